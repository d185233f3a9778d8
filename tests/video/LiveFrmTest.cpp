// The live broadcasts screen against the running database and streaming server: streams that
// play (pictures grabbed from the view), field streams that switch, camera buttons, comments,
// Join, the standings panel, and servers that refuse or never answer.

#include "client/core/AccountForgetting.h"
#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/ScreenArrival.h"
#include "client/core/ScreenNames.h"
#include "client/core/ScreenTable.h"
#include "client/player/inputs/DownloadProtocol.h"
#include "client/player/view/AVView.h"
#include "client/screens/Navigator.h"
#include "client/screens/event/EventFrmU.h"
#include "client/screens/kit/DatasetGrid.h"
#include "client/screens/kit/OutsideText.h"
#include "client/shell/MainFrmU.h"
#include "client/shell/ScreenRegistry.h"
#include "client/video/LiveFrmU.h"
#include "client/video/VODFrmU.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/LayoutGrid.h"
#include "tests/player/Waits.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/StreamPublisher.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/video/ListServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using playertest::PumpUntil;
using testsupport::StreamPublisher;

// Producer numbers of this test process: stream names on the shared server stay apart from the
// demo's and from tests running beside this one.
int OwnProducer(int k) {
    // Process 12345 with k = 3 gets 40000 + 2345 * 8 + 3 = 58763. Each test below takes k values
    // of its own, so two tests of this process never share a stream name or an event row.
    return 40000 + static_cast<int>(getpid() % 5000) * 8 + k;
}

// The first media port of the running streaming server.
int MediaPort() {
    // Static, so the server is looked up once for the whole run. Without one the usual RTMP port
    // is returned, and the tests that need no picture still have a port to set.
    static const testsupport::StreamingServerInfo server = testsupport::StreamingServer();
    return server.Available() ? server.rtmpPorts[0] : 1935;
}

// The address the screen has to open for a producer's own event. The tests publish here and never
// hand this address to the screen, so a picture proves that the screen built the same one from the
// media host, the port and the producer number.
std::string PPUser(int producer) {
    return testsupport::RtmpUrl(MediaPort(), "PP_User", "PID_" + std::to_string(producer));
}

// Two publishers told apart by their picture size (each a multiple of 16, so the view keeps it).
// The view takes its pictures at its painted size: the stream's size is the one it was told.
StreamPublisher::Options Sized(int width, int height) {
    StreamPublisher::Options o;
    o.width = width;
    o.height = height;
    return o;
}
const QSize kSmall(320, 240);
const QSize kLarge(480, 272);

// A null bitmap or one at most 16 wide does not count as a picture.
bool HasPicture() {
    const QImage& b = LiveFrm->MediaPlayerControl->Bitmap();
    return !b.isNull() && b.width() > 16;
}

// Both halves are needed: the size tells which stream is open, and the bitmap tells that a picture
// of it has arrived.
bool PictureOfSize(QSize size) {
    // A new stream size empties the bitmap until that stream's first picture.
    return LiveFrm->MediaPlayerControl->VideoSize() == size && HasPicture();
}

using testsupport::SilentListener;

class LiveFrmTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture comes first because the lines after it use DoruMod and AppObj. The settings
        // below are written anew for each test, so a changed host, port, FieldStream or AllowJoin
        // does not reach the next one.
        fx = std::make_unique<coretest::DataModuleFixture>("livefrm");
        DoruMod->CVConnected = true;
        coretest::SignInAs(1);
        AppObj->RName = "Dana Demo";
        AppObj->Media_Host = "127.0.0.1";
        AppObj->Media_Port = MediaPort();
        AppObj->Tournament = false;
        AppObj->FieldStream = false;
        AppObj->AllowJoin = false;
        AppObj->Path.clear();
    }
    void TearDown() override {
        // The screen goes before the fixture, while the data it works on is still there. A test
        // that never made the screen deletes a null pointer, which does nothing.
        delete LiveFrm;  // its global becomes null with it
        fx.reset();
    }

    // With fieldStream on, the event's streams come from the wFields and wMedia rows that a test
    // adds beside this one; without it the event row is itself a stream.
    void InsertEvent(int producer, int event, const std::string& name, bool fieldStream = false,
                     const std::string& association = "TEST") const {
        fx->Execute(
            "insert into wEvents (ProducerID, Association, Event, EName, Broadcast, Schedule, "
            "FieldStream)"
            " values (" +
            std::to_string(producer) + ", '" + association + "', " + std::to_string(event) + ", '" +
            name + "', TRUE, TRUE, " + (fieldStream ? "TRUE" : "FALSE") + ")");
    }
    // An event of two streams: its own (event 1) and a tournament member's (event 2).
    void InsertTwoStreamEvent(int producer, const std::string& first,
                              const std::string& second) const {
        // The update points the second row at the first through TPID and TEvent, which makes it a
        // member of event 1. Showing event 1 then lists two streams, so none opens by itself.
        InsertEvent(producer, 1, first);
        InsertEvent(producer, 2, second);
        fx->Execute("update wEvents set TPID = " + std::to_string(producer) +
                    ", TEvent = 1 where ProducerID = " + std::to_string(producer) +
                    " and Event = 2");
    }
    // The def flag decides where a camera turns up: a default camera of a field is a row of the
    // stream list, another one is a button beside the picture. Field 0 serves events that have no
    // fields.
    void InsertCamera(int producer, int field, int position, bool def, const std::string& ip,
                      const std::string& description) const {
        fx->Execute(
            "insert into wMedia (ProducerID, FieldNum, MPos, Def, IP, Description) values (" +
            std::to_string(producer) + ", " + std::to_string(field) + ", " +
            std::to_string(position) + ", " + (def ? "TRUE" : "FALSE") + ", '" + ip + "', '" +
            description + "')");
    }
    // Producer and event are set before Show, because showing is what queries the streams and
    // opens the only one there is. A test that needs a picture therefore has its publisher running
    // before it calls this.
    static void ShowFor(int producer, int event) {
        AppObj->ProducerID = producer;
        AppObj->Event = event;
        platform::ui::CreateForm(LiveFrm);
        LiveFrm->Show();
    }

    // Besides the database it holds the recorder of message boxes, fx->dialogs. An empty record at
    // the end of a test means that no error was reported along the way.
    std::unique_ptr<coretest::DataModuleFixture> fx;
};

TEST_F(LiveFrmTest, TheOnlyStreamOfAnEventPlaysAMovingPictureOnShowing) {
    const int producer = OwnProducer(0);
    InsertEvent(producer, 1, "Main Arena");
    StreamPublisher publisher(PPUser(producer));
    // The screen tries its only stream once, on showing; a publisher that came up later would
    // leave it at "No Streams".
    ASSERT_TRUE(publisher.WaitUntilPublished());

    ShowFor(producer, 1);
    EXPECT_TRUE(LiveFrm->StreamsPanel->isHidden());
    EXPECT_TRUE(LiveFrm->NoStreamLabel->isHidden());
    EXPECT_EQ(LiveFrm->iCurrentStreamProdID, producer);
    EXPECT_EQ(LiveFrm->iCurrentStreamEvent, 1);
    EXPECT_TRUE(AppObj->Live);
    // Show returns before a picture is there: the stream is open by then, but its first picture
    // has to be waited for.
    ASSERT_TRUE(PumpUntil(HasPicture, 5s));
    // Only painted, so converted to the painted size where that is smaller than the stream's.
    const TAVView* view = LiveFrm->MediaPlayerControl;
    // The size at which the view paints the stream, from the stream's size and its pixel aspect
    // ratio. The check on the bitmap means something only where this is smaller than the stream,
    // so the other case fails the test instead of passing it unnoticed.
    const QSize painted = view->PaintedSize(view->VideoSize(), LiveFrm->MediaPlayer->Sar());
    if (painted.isValid() && painted.width() < view->VideoSize().width()) {
        EXPECT_TRUE(PumpUntil([&] { return view->Bitmap().size() == painted; }, 3s))
            << "a bitmap of " << view->Bitmap().width() << "x" << view->Bitmap().height()
            << " where " << painted.width() << "x" << painted.height() << " is painted";
    } else {
        ADD_FAILURE() << "the test stream is not larger than the view: "
                      << view->VideoSize().width() << " wide in " << view->width();
    }
    // A deep copy with pixels of its own, so that the next picture cannot change the one it is
    // compared with.
    const QImage first = LiveFrm->MediaPlayerControl->Bitmap().copy();
    EXPECT_TRUE(PumpUntil([&] { return LiveFrm->MediaPlayerControl->Bitmap() != first; }, 3s))
        << "the picture stands still";

    // Hiding pauses; showing again re-queries and opens the only stream again.
    LiveFrm->Hide();
    // The pause is checked before showing again; otherwise the later check for a running player
    // would also pass on a screen that never paused.
    EXPECT_TRUE(LiveFrm->MediaPlayer->Paused());
    LiveFrm->Show();
    EXPECT_FALSE(LiveFrm->MediaPlayer->Paused());
    EXPECT_TRUE(fx->dialogs->Shown().empty()) << fx->dialogs->LastText();
}

TEST_F(LiveFrmTest, SeveralStreamsWaitForAChoiceAndAViewersOwnStreamPlaysFromPhone) {
    const int producer = OwnProducer(1);
    const int viewer = OwnProducer(2);
    InsertEvent(producer, 1, "A Main Arena");
    // A viewer's own stream is event 0 of the association 'ME', tied to the watched event by TPID
    // and TEvent. It plays from the application "Phone", where a producer's event plays from
    // "PP_User". The names begin with A and B, and the rows are expected in that order.
    fx->Execute(
        "insert into wEvents (ProducerID, Association, Event, EName, Tournament, THeader, TPID, "
        "TEvent)"
        " values (" +
        std::to_string(viewer) + ", 'ME', 0, 'B Viewer', TRUE, FALSE, " + std::to_string(producer) +
        ", 1)");
    StreamPublisher own(testsupport::RtmpUrl(MediaPort(), "Phone", "PID_" + std::to_string(viewer)),
                        Sized(kLarge.width(), kLarge.height()));
    // Only the viewer's stream is published. A picture in its size therefore proves that row 1 was
    // opened at the viewer's address, and row 0 is left to show the empty case.
    ASSERT_TRUE(own.WaitUntilPublished());

    ShowFor(producer, 1);
    EXPECT_EQ(DoruMod->wStreams.RecordCount(), 2);
    EXPECT_FALSE(LiveFrm->StreamsPanel->isHidden()) << "the list, to choose from";
    EXPECT_EQ(LiveFrm->LiveMenuBtn->property("StyleLookup").toString(), "arrowuptoolbutton");
    EXPECT_FALSE(LiveFrm->ChooseStreamLabel->isHidden());
    EXPECT_EQ(LiveFrm->ChooseStreamLabel->text(), "Choose a stream from the list to watch it.");
    EXPECT_FALSE(LiveFrm->MediaPlayer->Playing());
    // Zero means that no stream is chosen.
    EXPECT_EQ(LiveFrm->iCurrentStreamProdID, 0);

    // The button toggles the list: this click closes it, the next one opens it again for the
    // choice.
    QTest::mouseClick(LiveFrm->LiveMenuBtn, Qt::LeftButton);
    EXPECT_TRUE(LiveFrm->StreamsPanel->isHidden());
    QTest::mouseClick(LiveFrm->LiveMenuBtn, Qt::LeftButton);
    EXPECT_FALSE(LiveFrm->StreamsPanel->isHidden());
    LiveFrm->StreamsGrid->ClickRow(1);
    EXPECT_TRUE(LiveFrm->ChooseStreamLabel->isHidden());
    EXPECT_EQ(LiveFrm->iCurrentStreamProdID, viewer);
    EXPECT_EQ(LiveFrm->iCurrentStreamEvent, 0);
    ASSERT_TRUE(PumpUntil([] { return PictureOfSize(kLarge); }, 5s));
    EXPECT_TRUE(LiveFrm->NoStreamLabel->isHidden());

    // The producer publishes nothing: its row shows "No Streams", the list stays.
    LiveFrm->StreamsGrid->ClickRow(0);
    // Checked without waiting, because a refused stream is already known when the click on its row
    // returns.
    EXPECT_FALSE(LiveFrm->NoStreamLabel->isHidden());
    EXPECT_EQ(LiveFrm->NoStreamLabel->text(), "No Streams");
    EXPECT_EQ(DoruMod->wStreams.RecordCount(), 2);
    EXPECT_TRUE(fx->dialogs->Shown().empty()) << fx->dialogs->LastText();
}

TEST_F(LiveFrmTest, FieldRowsSwitchThePictureAndEachFieldBringsItsOwnCameras) {
    const int producer = OwnProducer(3);
    // The setting and the event's own FieldStream column are both switched on for the tests with
    // field streams.
    AppObj->FieldStream = true;
    InsertEvent(producer, 1, "Dressage", true);
    const std::string small = PPUser(producer) + "_f1";
    const std::string large = PPUser(producer) + "_f2";
    for (int field : {1, 2})
        fx->Execute("insert into wFields (ProducerID, FieldNum, Schedule) values (" +
                    std::to_string(producer) + ", " + std::to_string(field) + ", TRUE)");
    // The addresses are crossed: field 1 has the small stream as its default and the large one at
    // the side, field 2 the other way round. Opening a side camera in place of the default would
    // show at once as the wrong picture size.
    InsertCamera(producer, 1, 1, true, small, "Ring 1");
    InsertCamera(producer, 2, 1, true, large, "Ring 2");
    // Both fields have a side camera at position 2.
    InsertCamera(producer, 1, 2, false, large, "Judge A");
    // The same position as "Judge A" of field 1, so a button that was kept instead of replaced
    // would be caught by its caption.
    InsertCamera(producer, 2, 2, false, small, "Judge B");
    InsertCamera(producer, 2, 3, false, small, "Gate");
    StreamPublisher smallPublisher(small, Sized(kSmall.width(), kSmall.height()));
    StreamPublisher largePublisher(large, Sized(kLarge.width(), kLarge.height()));
    ASSERT_TRUE(smallPublisher.WaitUntilPublished());
    ASSERT_TRUE(largePublisher.WaitUntilPublished());

    ShowFor(producer, 1);
    // Five cameras but two rows: only the default camera of each field is a stream to choose.
    ASSERT_EQ(DoruMod->wStreams.RecordCount(), 2);
    EXPECT_TRUE(LiveFrm->CameraLayout->isHidden());

    LiveFrm->StreamsGrid->ClickRow(0);
    ASSERT_TRUE(PumpUntil([] { return PictureOfSize(kSmall); }, 5s));
    ASSERT_EQ(LiveFrm->CameraButtons().size(), 1u);
    // The name is built from the camera's position. Position 1 is the default camera, which is
    // already playing and gets no button.
    EXPECT_EQ(LiveFrm->CameraButtons()[0]->objectName(), "Camera2Btn");
    EXPECT_EQ(LiveFrm->CameraButtons()[0]->text(), "Judge A");
    // Eight for each of the seven characters of "Judge A", 56 in all.
    EXPECT_EQ(LiveFrm->CameraButtons()[0]->width(), 8 * 7);
    EXPECT_FALSE(LiveFrm->CameraLayout->isHidden());

    LiveFrm->StreamsGrid->ClickRow(1);
    ASSERT_TRUE(PumpUntil([] { return PictureOfSize(kLarge); }, 5s));
    ASSERT_EQ(LiveFrm->CameraButtons().size(), 2u);
    EXPECT_EQ(LiveFrm->CameraButtons()[0]->text(), "Judge B");
    EXPECT_EQ(LiveFrm->CameraButtons()[0]->CPos, 2);
    EXPECT_EQ(LiveFrm->CameraButtons()[0]->IP, small);
    EXPECT_EQ(LiveFrm->CameraButtons()[1]->objectName(), "Camera3Btn");
    // Counts the widgets really in the layout: the button of field 1 must be gone from there, not
    // only from the list of buttons.
    EXPECT_EQ(LiveFrm->CameraLayout->findChildren<TCameraBtn*>().size(), 2);
    EXPECT_TRUE(fx->dialogs->Shown().empty()) << fx->dialogs->LastText();

    // A camera button hides the picture and pauses it, a second click brings it back.
    LiveFrm->CameraButtons()[0]->click();
    EXPECT_TRUE(LiveFrm->MediaPlayerControl->isHidden());
    EXPECT_TRUE(LiveFrm->MediaPlayer->Paused());
    // This is the other camera's button, so the switch between picture and no picture is shared by
    // the buttons and not kept for each.
    LiveFrm->CameraButtons()[1]->click();
    EXPECT_FALSE(LiveFrm->MediaPlayerControl->isHidden());
    // Half the panel, rounded up: a panel 301 high gives a picture 151 high.
    EXPECT_EQ(LiveFrm->MediaPlayerControl->height(), (LiveFrm->StreamingPanel->height() + 1) / 2);
}

TEST_F(LiveFrmTest, AFieldAddressOutsideTheNetworkProtocolsIsRefused) {
    // A movie the player would play from a file: only the whitelist stands in the way.
    const std::string movie =
        testing::TempDir() + "live_whitelist_" + std::to_string(getpid()) + ".mp4";
    const std::string make =
        "/usr/bin/ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=red:size=64x64:rate=5"
        " -t 1 -pix_fmt yuv420p " +
        movie;
    // The movie has to exist and be complete, or the player would refuse it for that reason and
    // the test would say nothing about the whitelist.
    ASSERT_EQ(std::system(make.c_str()), 0);
    const int producer = OwnProducer(4);
    AppObj->FieldStream = true;
    InsertEvent(producer, 1, "Local File", true);
    fx->Execute("insert into wFields (ProducerID, FieldNum, Schedule) values (" +
                std::to_string(producer) + ", 1, TRUE)");
    // The same file as a plain path, behind "file:" and nested in "download:". Each is a default
    // camera, so the three give three rows.
    for (const std::string& ip : {movie, "file:" + movie, "download:file:" + movie})
        InsertCamera(producer, 1, 1, true, ip, "Local");
    // With a download file set, "download:" opens its nested address: only the whitelist keeps
    // that nested file from playing.
    const std::string copy =
        testing::TempDir() + "live_whitelist_copy_" + std::to_string(getpid()) + ".mp4";
    // This setting belongs to the process, not to the screen. The guard below resets it even when
    // an ASSERT leaves the test early, so later tests do not inherit a download file.
    SetDownloadFileName(copy);
    struct ResetDownload {
        ~ResetDownload() { SetDownloadFileName({}); }
    } resetDownload;

    ShowFor(producer, 1);
    ASSERT_EQ(DoruMod->wStreams.RecordCount(), 3);
    for (int row = 0; row < 3; ++row) {
        // Emptied for each row, so that the count of one below belongs to this click alone.
        fx->dialogs->Clear();
        LiveFrm->StreamsGrid->ClickRow(row);
        ASSERT_EQ(fx->dialogs->Shown().size(), 1u) << "row " << row;
        // Searching backwards from position 0 can match only at the start, so this checks how the
        // message begins.
        EXPECT_EQ(fx->dialogs->LastText().rfind("Failed to open the file:", 0), 0u)
            << fx->dialogs->LastText();
        EXPECT_FALSE(LiveFrm->MediaPlayer->Playing());
        // That text would mean that the open failed for want of a download file, before the nested
        // address was looked at.
        EXPECT_EQ(fx->dialogs->LastText().find("no download file name"), std::string::npos)
            << fx->dialogs->LastText();
    }
    std::remove(movie.c_str());
    std::remove(copy.c_str());
}

// The server closes the viewers when the publisher stops: the view empties and says "No Streams"
// within the player's time-out, and once the stream is published again it can be chosen again.
TEST_F(LiveFrmTest, AStreamWhosePublisherStopsEndsInNoStreamsAndCanBeChosenAgain) {
    const int producer = OwnProducer(22);
    InsertEvent(producer, 1, "Short Run");
    // Held by pointer, because a second publisher takes its place at the same address further
    // down.
    auto publisher = std::make_unique<StreamPublisher>(PPUser(producer));
    ASSERT_TRUE(publisher->WaitUntilPublished());
    ShowFor(producer, 1);
    ASSERT_TRUE(PumpUntil(HasPicture, 5s));
    // The limit comes from the player itself, in seconds, so the test follows a changed time-out.
    const auto timeout = std::chrono::seconds(LiveFrm->MediaPlayer->Timeout());

    publisher->Stop();
    EXPECT_TRUE(PumpUntil([] { return !LiveFrm->NoStreamLabel->isHidden(); }, timeout));
    EXPECT_EQ(LiveFrm->NoStreamLabel->text(), "No Streams");
    EXPECT_FALSE(LiveFrm->MediaPlayer->Playing());
    // The old picture has to be gone here. If it stayed, the wait for a picture after the second
    // choice would succeed at once without a new stream.
    EXPECT_TRUE(LiveFrm->MediaPlayerControl->Bitmap().isNull());
    EXPECT_TRUE(LiveFrm->MediaPlayerControl->VideoSize().isEmpty());

    publisher = std::make_unique<StreamPublisher>(PPUser(producer));
    ASSERT_TRUE(publisher->WaitUntilPublished());
    QTest::mouseClick(LiveFrm->LiveMenuBtn, Qt::LeftButton);
    LiveFrm->StreamsGrid->ClickRow(0);
    EXPECT_TRUE(LiveFrm->NoStreamLabel->isHidden());
    EXPECT_TRUE(PumpUntil(HasPicture, 5s));
    // A first picture alone could be followed by a standstill; a second, different one shows that
    // the reopened stream runs.
    const QImage first = LiveFrm->MediaPlayerControl->Bitmap().copy();
    EXPECT_TRUE(PumpUntil([&] { return LiveFrm->MediaPlayerControl->Bitmap() != first; }, 3s))
        << "the picture stands still";
    EXPECT_TRUE(fx->dialogs->Shown().empty()) << fx->dialogs->LastText();
}

// The closed port refuses at once, so 10 s must do although the time-out is 30 s. The silent
// listener never answers, so there the time-out of 2 s has to end the attempt, with room up to 20
// s.
TEST_F(LiveFrmTest, ServersThatRefuseOrNeverAnswerEndInNoStreams) {
    const int producer = OwnProducer(5);
    InsertEvent(producer, 1, "Down");
    SilentListener silent;
    struct Case {
        const char* what;
        int port;
        int timeout;  // s
        std::chrono::seconds bound;
    } cases[] = {
        {"closed port", coretest::ClosedLoopbackPort(), 30, 10s},
        {"silent listener", silent.Port(), 2, 20s},
    };
    for (const Case& c : cases) {
        AppObj->Media_Port = c.port;
        // The screen is made ahead of ShowFor so that its player exists and can be given the
        // time-out before a stream is opened. Hiding it makes the Show inside ShowFor a real
        // showing, which opens the stream.
        platform::ui::CreateForm(LiveFrm);
        LiveFrm->MediaPlayer->SetTimeout(c.timeout);
        LiveFrm->Hide();
        // The clock runs over ShowFor alone: opening happens inside it, so this is how long the
        // user would wait for the screen.
        const auto start = std::chrono::steady_clock::now();
        ShowFor(producer, 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, c.bound) << c.what;
        EXPECT_FALSE(LiveFrm->NoStreamLabel->isHidden()) << c.what;
        EXPECT_FALSE(LiveFrm->MediaPlayer->Playing()) << c.what;
    }
    EXPECT_TRUE(fx->dialogs->Shown().empty()) << fx->dialogs->LastText();
}

TEST_F(LiveFrmTest, PostedCommentsShowAsBubblesOfTheStreamOpenedLast) {
    const int producer = OwnProducer(6);
    InsertEvent(producer, 1, "Comment Arena");  // its only stream opens, published or not
    ShowFor(producer, 1);
    ASSERT_EQ(LiveFrm->iCurrentStreamProdID, producer);
    // Reads the bubbles back from the widgets, in the order they were added. Only labels named
    // "CommentText" count, not other labels in the list.
    const auto bubbles = [] {
        QStringList texts;
        for (QLabel* l :
             LiveFrm->CommentVertScrollBox->widget()->findChildren<QLabel*>("CommentText"))
            texts << l->text();
        return texts;
    };
    EXPECT_TRUE(bubbles().isEmpty());

    QTest::mouseClick(LiveFrm->PostCommentButton, Qt::LeftButton);  // empty: nothing posted
    EXPECT_TRUE(bubbles().isEmpty());

    const std::string typed(140, 'y');
    // Of 140 typed letters the field takes 135. A comment of exactly that length is posted further
    // down and must come through whole.
    QTest::keyClicks(LiveFrm->CommentEdit, QString::fromStdString(typed));
    EXPECT_EQ(LiveFrm->CommentEdit->text().size(), 135);
    LiveFrm->CommentEdit->setText("Great run!");
    QTest::mouseClick(LiveFrm->PostCommentButton, Qt::LeftButton);
    // After posting, the field is empty, the button is enabled again and the busy indicator is
    // hidden; the second comment below depends on the button.
    EXPECT_TRUE(LiveFrm->CommentEdit->text().isEmpty());
    EXPECT_TRUE(LiveFrm->PostCommentButton->isEnabled());
    EXPECT_TRUE(LiveFrm->AniIndicator1->isHidden());
    LiveFrm->CommentEdit->setText(QString(135, 'z'));
    QTest::mouseClick(LiveFrm->PostCommentButton, Qt::LeftButton);

    const QStringList shown = bubbles();
    // Only the two real comments, the older one first; the click on the empty field left no
    // bubble.
    ASSERT_EQ(shown.size(), 2);
    // A bubble reads comment, user name, time. The time differs from run to run, so only the part
    // before it is compared.
    EXPECT_TRUE(shown[0].startsWith("Great run! - Dana Demo - ")) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].startsWith(QString(135, 'z') + " - Dana Demo - "));
    // The bubble alone could be local. The row proves that the comment was stored once, under the
    // stream opened last and the customer signed in by SetUp.
    EXPECT_EQ(fx->CountRows(
                  "select * from WLIVESTREAMCOMMENTS where PRODID = " + std::to_string(producer) +
                  " and EVENT = 1 and CUSTID = 1 and COMMENT = 'Great run!'"),
              1);
}

// Another event's live screen shows nothing of the event watched before: no picture, no cameras,
// no comments. With several streams it opens on their list and says to choose one; until then
// nothing can be posted (no stream, no comment, and none under producer 0, event 0).
TEST_F(LiveFrmTest, AnotherEventShowsNothingOfThePreviousOneUntilAStreamIsChosen) {
    const int watched = OwnProducer(30);
    InsertEvent(watched, 1, "Prairie Field");
    // Nothing plays from this address; the camera is there only to give the first event a button
    // that has to disappear.
    InsertCamera(watched, 0, 2, false, "rtmp://127.0.0.1:1/none", "Judges");
    fx->Execute(
        "insert into WLIVESTREAMCOMMENTS (PRODID, EVENT, COMMENT, COMMENTDATE, CUSTID, "
        "USERNAME) values (" +
        std::to_string(watched) + ", 1, 'Go Prairie!', CURRENT_TIMESTAMP, 3, 'Gale Guest')");
    StreamPublisher publisher(PPUser(watched));
    ASSERT_TRUE(publisher.WaitUntilPublished());
    ShowFor(watched, 1);
    ASSERT_TRUE(PumpUntil(HasPicture, 5s));
    // The first event must really show a button and a comment, or finding none of them later would
    // prove nothing.
    ASSERT_EQ(LiveFrm->CameraButtons().size(), 1u);
    ASSERT_EQ(LiveFrm->CommentVertScrollBox->widget()->findChildren<QLabel*>("CommentText").size(),
              1);
    LiveFrm->CommentEdit->setText("Typed for Prairie, not posted");
    LiveFrm->Hide();  // back to the hub, then another event

    const int next = OwnProducer(31);
    InsertTwoStreamEvent(next, "Spring Arena", "Spring Warm-up");
    ShowFor(next, 1);
    ASSERT_EQ(DoruMod->wStreams.RecordCount(), 2);
    EXPECT_EQ(LiveFrm->iCurrentStreamProdID, 0);
    EXPECT_FALSE(LiveFrm->MediaPlayer->Playing());
    // Either sign is enough: no bitmap, or no stream size for the view to paint.
    EXPECT_TRUE(LiveFrm->MediaPlayerControl->Bitmap().isNull() ||
                LiveFrm->MediaPlayerControl->VideoSize().isEmpty())
        << "the previous event's last picture";
    EXPECT_TRUE(LiveFrm->CameraButtons().empty());
    EXPECT_TRUE(LiveFrm->CameraLayout->isHidden());
    EXPECT_TRUE(
        LiveFrm->CommentVertScrollBox->widget()->findChildren<QLabel*>("CommentText").isEmpty());
    EXPECT_FALSE(LiveFrm->StreamsPanel->isHidden());
    EXPECT_FALSE(LiveFrm->ChooseStreamLabel->isHidden());
    EXPECT_EQ(LiveFrm->CommentEdit->text().toStdString(), "") << "the comment typed there";

    // Zero for the current stream goes together with a disabled button. The handler is then called
    // directly, because a click on a disabled button would never reach it: it has to refuse by
    // itself.
    EXPECT_FALSE(LiveFrm->PostCommentButton->isEnabled());
    LiveFrm->CommentEdit->setText("Posted nowhere");
    LiveFrm->PostCommentButtonClick();
    // Searched by text over the whole table, so a comment stored under producer 0 would be found
    // as well.
    EXPECT_EQ(fx->CountRows("select * from WLIVESTREAMCOMMENTS where COMMENT = 'Posted nowhere'"),
              0);

    // Choosing a row lifts what was closed before: the stream is current, posting is possible and
    // the line asking for a choice is gone.
    LiveFrm->StreamsGrid->ClickRow(0);
    EXPECT_EQ(LiveFrm->iCurrentStreamProdID, next);
    EXPECT_TRUE(LiveFrm->PostCommentButton->isEnabled());
    EXPECT_TRUE(LiveFrm->ChooseStreamLabel->isHidden());
    LiveFrm->CommentEdit->setText("Posted on the stream");
    QTest::mouseClick(LiveFrm->PostCommentButton, Qt::LeftButton);
    EXPECT_EQ(fx->CountRows("select * from WLIVESTREAMCOMMENTS where PRODID = " +
                            std::to_string(next) + " and COMMENT = 'Posted on the stream'"),
              1);
}

// After a log-off the next account meets the same event's streams unchosen: the list and the
// line to choose one, no picture, no camera, no comment of the stream the first account watched.
TEST_F(LiveFrmTest, TheNextAccountMeetsTheEventsStreamsUnchosen) {
    const int producer = OwnProducer(32);
    InsertTwoStreamEvent(producer, "Arena One", "Arena Two");
    fx->Execute(
        "insert into WLIVESTREAMCOMMENTS (PRODID, EVENT, COMMENT, COMMENTDATE, CUSTID, "
        "USERNAME) values (" +
        std::to_string(producer) + ", 1, 'Seen by the first', CURRENT_TIMESTAMP, 3, 'Gale')");
    ShowFor(producer, 1);
    // No publisher runs here, yet the row counts as chosen: the current stream is set whether or
    // not it plays.
    LiveFrm->StreamsGrid->ClickRow(0);
    ASSERT_EQ(LiveFrm->iCurrentStreamProdID, producer);
    LiveFrm->Hide();

    // The same producer and event are shown again on purpose. A change of event cannot be what
    // empties the screen here; only this call stands between the two showings.
    ForgetAccountInScreens();
    ShowFor(producer, 1);
    EXPECT_EQ(LiveFrm->iCurrentStreamProdID, 0);
    EXPECT_FALSE(LiveFrm->MediaPlayer->Playing());
    EXPECT_TRUE(LiveFrm->CameraButtons().empty());
    EXPECT_FALSE(LiveFrm->StreamsPanel->isHidden());
    EXPECT_FALSE(LiveFrm->ChooseStreamLabel->isHidden());
    EXPECT_TRUE(
        LiveFrm->CommentVertScrollBox->widget()->findChildren<QLabel*>("CommentText").isEmpty());
    EXPECT_FALSE(LiveFrm->PostCommentButton->isEnabled());
}

// Stands in for the remote-stream screen: what Join hands it.
class RemoteStreamStub : public platform::ui::Form, public TakesArrival {
public:
    // An arrival without an own event changes nothing, so the numbers below keep their starting
    // values.
    void Arrive(const ScreenArrival& arrival) override {
        if (!arrival.ownEvent) return;
        eventID = arrival.ownEvent->MyEventID;
        eventProdID = arrival.ownEvent->MyEventProdID;
    }
    // Starts at -1 because 0 is a real answer: the viewer's own stream is event 0.
    int eventID = -1;
    int eventProdID = -1;
};
// A variable at namespace scope, because the registry fills it when the screen is first asked for;
// until then it is null.
RemoteStreamStub* RemoteStub = nullptr;

// Two viewers' own streams joined to the event: each choice plays the address of the row chosen,
// the second as much as the first.
TEST_F(LiveFrmTest, EachJoinedStreamChosenPlaysFromItsOwnAddress) {
    const int producer = OwnProducer(15);
    const int first = OwnProducer(16);
    const int second = OwnProducer(17);
    InsertEvent(producer, 1, "Arena");
    // Both viewers are tied to event 1 of the producer, which makes three rows: "Arena" as row 0,
    // "B First" as row 1 and "C Second" as row 2.
    for (const auto& [viewer, name] : {std::pair{first, "B First"}, std::pair{second, "C Second"}})
        fx->Execute(
            "insert into wEvents (ProducerID, Association, Event, EName, Tournament, THeader, "
            "TPID, TEvent) values (" +
            std::to_string(viewer) + ", 'ME', 0, '" + name + "', TRUE, FALSE, " +
            std::to_string(producer) + ", 1)");
    auto phone = [](int viewer) {
        return testsupport::RtmpUrl(MediaPort(), "Phone", "PID_" + std::to_string(viewer));
    };
    // The two streams differ in size, so the size of the picture tells whose stream is playing.
    StreamPublisher small(phone(first), Sized(kSmall.width(), kSmall.height()));
    StreamPublisher large(phone(second), Sized(kLarge.width(), kLarge.height()));
    ASSERT_TRUE(small.WaitUntilPublished());
    ASSERT_TRUE(large.WaitUntilPublished());

    ShowFor(producer, 1);
    ASSERT_EQ(DoruMod->wStreams.RecordCount(), 3);
    struct Step {
        int row;
        int viewer;
        QSize size;
    } steps[] = {{1, first, kSmall}, {2, second, kLarge}, {1, first, kSmall}};
    for (const Step& step : steps) {
        LiveFrm->StreamsGrid->ClickRow(step.row);
        EXPECT_EQ(LiveFrm->iCurrentStreamProdID, step.viewer) << "row " << step.row;
        EXPECT_TRUE(PumpUntil([&] { return PictureOfSize(step.size); }, 5s))
            << "row " << step.row << " shows a picture of another stream";
        EXPECT_TRUE(LiveFrm->NoStreamLabel->isHidden()) << "row " << step.row;
    }
    EXPECT_TRUE(fx->dialogs->Shown().empty()) << fx->dialogs->LastText();
}

// A stream that is refused (a name nobody publishes, a media host that is not a host) leaves the
// view empty, with the reason: "No Streams", and for the host the message naming it.
TEST_F(LiveFrmTest, ARefusedStreamShowsTheEmptyViewAndTheReason) {
    const int producer = OwnProducer(18);
    const int silent = OwnProducer(19);
    InsertEvent(producer, 1, "A Playing");
    // The member row "B Unpublished" becomes row 1 and has no publisher. Both cases click it; only
    // the media host differs between them.
    fx->Execute(
        "insert into wEvents (ProducerID, Association, Event, EName, Broadcast, Schedule, TPID, "
        "TEvent) values (" +
        std::to_string(silent) + ", 'TEST', 1, 'B Unpublished', TRUE, TRUE, " +
        std::to_string(producer) + ", 1)");
    StreamPublisher playing(PPUser(producer), Sized(kLarge.width(), kLarge.height()));
    ASSERT_TRUE(playing.WaitUntilPublished());
    ShowFor(producer, 1);
    ASSERT_EQ(DoruMod->wStreams.RecordCount(), 2);

    struct Case {
        const char* what;
        std::string host;
        std::string message;  // a part of the message shown, or none
    } cases[] = {
        {"a name nobody publishes", "127.0.0.1", ""},
        {"a media host with a path", "127.0.0.1/#", "Media_Host"},
    };
    for (const Case& c : cases) {
        fx->dialogs->Clear();
        // Each case starts from a picture that is really playing, with a good host. The host is
        // changed only afterwards, so an empty view can come only from the refused open.
        AppObj->Media_Host = "127.0.0.1";
        LiveFrm->StreamsGrid->ClickRow(0);
        ASSERT_TRUE(PumpUntil([] { return PictureOfSize(kLarge); }, 5s)) << c.what;
        AppObj->Media_Host = c.host;
        LiveFrm->StreamsGrid->ClickRow(1);
        // The condition never holds, so this just lets events run for half a second.
        PumpUntil([] { return false; }, 500ms);  // a late picture would land meanwhile
        EXPECT_FALSE(HasPicture()) << c.what << ": the last picture of the stream before stays";
        EXPECT_FALSE(LiveFrm->MediaPlayer->Playing()) << c.what;
        EXPECT_FALSE(LiveFrm->NoStreamLabel->isHidden()) << c.what;
        EXPECT_EQ(LiveFrm->NoStreamLabel->text(), "No Streams");
        // A stream that is not on the air is everyday business and brings no box; a host that
        // cannot be used is a wrong setting and has to be named.
        if (c.message.empty()) {
            EXPECT_TRUE(fx->dialogs->Shown().empty()) << c.what << ": " << fx->dialogs->LastText();
        } else {
            EXPECT_NE(fx->dialogs->LastText().find(c.message), std::string::npos)
                << c.what << ": " << fx->dialogs->LastText();
        }
    }
}

TEST_F(LiveFrmTest, JoinTiesTheViewersOwnStreamToTheWatchedEventAndHandsItOn) {
    // The stub takes the place of the real screen under its name before Join is clicked. It
    // records what is handed over, without the real screen's work.
    RegisterScreen(screen_names::kRemoteStreamForm, RemoteStub);
    coretest::SignInAs(4);
    AppObj->RName = "Cory Coach";
    AppObj->AllowJoin = false;
    ShowFor(OwnProducer(7), 1);
    EXPECT_TRUE(LiveFrm->JoinBtn->isHidden());

    // AllowJoin is changed while the screen is hidden and takes effect on the next showing.
    LiveFrm->Hide();
    AppObj->AllowJoin = true;
    // Joining twice must not add anything: the second pass has to find the producer and the event
    // made by the first, which the counts of one below check.
    for (int join = 0; join < 2; ++join) {
        LiveFrm->Show();
        ASSERT_FALSE(LiveFrm->JoinBtn->isHidden());
        QTest::mouseClick(LiveFrm->JoinBtn, Qt::LeftButton);
        EXPECT_FALSE(LiveFrm->Visible());
        ASSERT_NE(RemoteStub, nullptr);
        EXPECT_TRUE(RemoteStub->Visible());
        EXPECT_EQ(RemoteStub->eventID, 0);
        // The viewer's own producer, not the watched one: what is handed on is the viewer's
        // stream.
        EXPECT_EQ(RemoteStub->eventProdID, AppObj->MyProducerID);
        // Hidden again, so that the second pass cannot take the screen of the first for its own.
        RemoteStub->Hide();
    }
    // The way back from the remote-stream screen leads here.
    EXPECT_EQ(AppObj->Path, "LiveFrm");
    EXPECT_EQ(fx->CountRows("select * from wProducers where CustID = 4 and Association = 'ME'"), 1);
    // The viewer's event has to point at the watched producer; this TPID is what puts the stream
    // into that event's list.
    EXPECT_EQ(
        fx->CountRows("select * from wEvents e join wProducers p on p.ProducerID = e.ProducerID"
                      " where p.CustID = 4 and e.Association = 'ME' and e.Event = 0 and e.TPID = " +
                      std::to_string(OwnProducer(7))),
        1);
    EXPECT_TRUE(fx->dialogs->Shown().empty()) << fx->dialogs->LastText();
    delete RemoteStub;
    RegisterScreens();  // the real remote-stream screen again for the tests after this one
}

// No event row is inserted: the panel opens, asks and closes without a stream.
TEST_F(LiveFrmTest, TheStandingsPanelTogglesAndAsksForAClassAndRound) {
    ShowFor(OwnProducer(8), 1);
    EXPECT_TRUE(LiveFrm->StandingsPanel->isHidden());
    QTest::mouseClick(LiveFrm->StandingsButton, Qt::LeftButton);
    EXPECT_FALSE(LiveFrm->StandingsPanel->isHidden());
    QTest::mouseClick(LiveFrm->RefreshStandingsBtn, Qt::LeftButton);
    EXPECT_EQ(fx->dialogs->LastText(), "Choose a Class and Round!");
    QTest::mouseClick(LiveFrm->StandingsButton, Qt::LeftButton);
    EXPECT_TRUE(LiveFrm->StandingsPanel->isHidden());
}

// The standings panel's choosers lie at its top, inside its width, the lists wide enough to read.
TEST_F(LiveFrmTest, TheStandingsChoosersLieAtThePanelsTopInsideItsWidth) {
    ShowFor(OwnProducer(21), 1);
    // A fixed window size gives the limits of 150 below a meaning that does not depend on the
    // screen.
    LiveFrm->resize(800, 600);
    QTest::mouseClick(LiveFrm->StandingsButton, Qt::LeftButton);
    // The panel has just become visible; its layout places the choosers only when events are
    // processed.
    QApplication::processEvents();
    QWidget* panel = LiveFrm->StandingsPanel;
    for (QWidget* w : {static_cast<QWidget*>(LiveFrm->StandClassCombo),
                       static_cast<QWidget*>(LiveFrm->StandRoundCombo),
                       static_cast<QWidget*>(LiveFrm->RefreshStandingsBtn)}) {
        // Mapped into the panel's coordinates, however many widgets lie between the chooser and
        // the panel.
        const QRect r(w->mapTo(panel, QPoint(0, 0)), w->size());
        EXPECT_TRUE(panel->rect().contains(r)) << w->objectName().toStdString();
        EXPECT_LT(r.top(), 150) << w->objectName().toStdString() << " floats down the panel";
    }
    EXPECT_GE(LiveFrm->StandClassCombo->width(), 150);
    EXPECT_GE(LiveFrm->StandRoundCombo->width(), 150);
}

TEST_F(LiveFrmTest, AClickOnTheVideoShowsTheVolumeBarAndTheList) {
    ShowFor(OwnProducer(9), 1);
    // Hidden first, so that only the click can have brought it back.
    LiveFrm->VolumeTrackBar->hide();
    QTest::mouseClick(LiveFrm->MediaPlayerControl, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(LiveFrm->VolumeTrackBar->isHidden());
    EXPECT_FALSE(LiveFrm->StreamsPanel->isHidden());
    EXPECT_TRUE(LiveFrm->Timer1.Enabled());
    LiveFrm->VolumeTrackBar->setValue(25);
    // The bar counts to 100 and the player to 1, so 25 becomes 0.25.
    EXPECT_DOUBLE_EQ(LiveFrm->MediaPlayer->Volume(), 0.25);
    // The timer's handler is called directly instead of waiting for it; it hides the bar and stops
    // the timer, so one click leads to one hiding.
    LiveFrm->Timer1Timer();
    EXPECT_TRUE(LiveFrm->VolumeTrackBar->isHidden());
    EXPECT_FALSE(LiveFrm->Timer1.Enabled());
}

// Comments and stream names come from other users: a tag in them is shown, never interpreted (an
// image tag would read a file of the viewer's, or block on a pipe, while the label lays out).
TEST_F(LiveFrmTest, CommentsAndStreamNamesWithMarkupShowAsTheirText) {
    const int producer = OwnProducer(10);
    const std::string name = "<b>Arena</b> <img src=\"/dev/zero\">";
    InsertTwoStreamEvent(producer, "<b>Arena</b> <img src=\"/dev/zero\">", "Second");
    ShowFor(producer, 1);
    ASSERT_EQ(DoruMod->wStreams.RecordCount(), 2);
    QTest::mouseClick(LiveFrm->LiveMenuBtn, Qt::LeftButton);
    bool found = false;
    for (TElidedLabel* field : LiveFrm->StreamsGrid->findChildren<TElidedLabel*>("ENameFld")) {
        // There is one such label for each row; only the one with the markup is of interest.
        if (field->text().toStdString() != name) continue;
        found = true;
        EXPECT_EQ(field->textFormat(), Qt::PlainText);
        // The hint matters where the name is cut off, so the name has to be too long for its row
        // or the rest would test nothing.
        ASSERT_NE(field->ShownText(), field->text()) << "the name fits its row: no hint to read";
        EXPECT_TRUE(field->ShownText().startsWith("<b>Arena"))
            << "the start, which tells the streams apart: " << field->ShownText().toStdString();
        field->grab();  // painted: the hint is set
        QTextDocument tip;
        // Read as rich text, the way a tooltip may be shown, the hint has to give back the name
        // letter for letter. That works only if its angle brackets were escaped; otherwise the
        // tags would vanish from the plain text.
        tip.setHtml(field->toolTip());
        EXPECT_EQ(tip.toPlainText().toStdString(), name) << field->toolTip().toStdString();
    }
    // Without this the test would pass when no label carried the name at all.
    EXPECT_TRUE(found);

    const QString comment =
        "<b>bold</b> <img src=\"/dev/zero\"> <a href=\"http://x.test\">link</a>";
    LiveFrm->StreamsGrid->ClickRow(0);  // comments go with a stream
    LiveFrm->CommentEdit->setText(comment);
    QTest::mouseClick(LiveFrm->PostCommentButton, Qt::LeftButton);
    const auto labels =
        LiveFrm->CommentVertScrollBox->widget()->findChildren<QLabel*>("CommentText");
    ASSERT_FALSE(labels.isEmpty());
    for (QLabel* label : labels)
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    // The newest comment is the last label, and its tags are still there as typed.
    EXPECT_TRUE(labels.back()->text().startsWith(comment)) << labels.back()->text().toStdString();
    EXPECT_TRUE(fx->dialogs->Shown().empty()) << fx->dialogs->LastText();
}

// Names and comments from the database with "&" and of any length: a camera's caption shows its
// "&" (no shortcut mark), and a comment of one endless word wraps inside the list.
TEST_F(LiveFrmTest, AmpersandsShowAsTextAndLongCommentsStayInsideTheList) {
    const int producer = OwnProducer(20);
    InsertEvent(producer, 1, "Rock & Roll Arena");
    InsertCamera(producer, 0, 2, false, "rtmp://127.0.0.1:1/none", "Judges & Gate");
    ShowFor(producer, 1);
    LiveFrm->resize(800, 600);
    ASSERT_EQ(LiveFrm->CameraButtons().size(), 1u);
    const QString caption = LiveFrm->CameraButtons()[0]->text();
    // In a button's text a single "&" marks the next letter as a shortcut, while "&&" shows one
    // "&". No shortcut in the caption and the original text after undoing the doubling together
    // mean that the name was escaped correctly.
    EXPECT_TRUE(QKeySequence::mnemonic(caption).isEmpty()) << caption.toStdString();
    EXPECT_EQ(QString(caption).replace("&&", "&"), "Judges & Gate");

    // Taken before the long comment, to show afterwards that the comment did not squeeze the
    // picture.
    const int viewWidth = LiveFrm->MediaPlayerControl->width();
    // Added straight to the list, without the database. The user name is one unbroken word as
    // well, so both parts have to wrap.
    LiveFrm->AddCommentToVSB(std::string(135, 'w'), std::string(60, 'N'), "1/2/26 10:00 AM");
    QApplication::processEvents();
    QWidget* list = LiveFrm->CommentVertScrollBox->widget();
    // The width the list insists on must fit the visible part; a larger one would push the text
    // out of sight or widen the window.
    EXPECT_LE(list->minimumSizeHint().width(), LiveFrm->CommentVertScrollBox->viewport()->width());
    EXPECT_LE(LiveFrm->minimumSizeHint().width(), 800);
    EXPECT_EQ(LiveFrm->MediaPlayerControl->width(), viewWidth);
    EXPECT_TRUE(fx->dialogs->Shown().empty()) << fx->dialogs->LastText();
}

// The tool bar's ways out: Back to the hub only when the hub opened the screen, Event Info and
// Archives mark the way back to here.
TEST_F(LiveFrmTest, BackEventInfoAndArchivesGoWhereTheyShould) {
    struct Case {
        const char* what;
        std::string pathBefore;
        // A pointer to member, so that the table can name the button before the screen exists; it
        // is applied to LiveFrm once the screen is shown.
        QToolButton* TLiveFrm::*button;
        std::function<bool()> shown;
        std::string pathAfter;
    };
    // Each way to look for the target is a function, called after the click: the form variables
    // may still be null when the table is built.
    const Case cases[] = {
        {"Back from the hub", "EventFrm", &TLiveFrm::BackBtn,
         [] { return EventFrm && EventFrm->Visible(); }, "EventFrm"},
        {"Back from elsewhere", "MainFrm", &TLiveFrm::BackBtn,
         [] { return MainFrm && MainFrm->Visible(); }, "MainFrm"},
        {"Event Info", "EventFrm", &TLiveFrm::EventBtn,
         [] { return EventFrm && EventFrm->Visible(); }, "LiveFrm"},
        {"Archives", "EventFrm", &TLiveFrm::ArchivesBtn, [] { return VODFrm && VODFrm->Visible(); },
         "LiveFrm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A target left visible by the case before would pass the check without any click having
        // worked.
        for (platform::ui::Form* f :
             std::initializer_list<platform::ui::Form*>{EventFrm, MainFrm, VODFrm})
            if (f) f->Hide();
        AppObj->Path = c.pathBefore;
        ShowFor(OwnProducer(11), 1);
        QTest::mouseClick(LiveFrm->*c.button, Qt::LeftButton);
        EXPECT_FALSE(LiveFrm->Visible());
        EXPECT_TRUE(c.shown());
        // Back leaves the path as it was, while Event Info and Archives replace "EventFrm" with
        // "LiveFrm".
        EXPECT_EQ(AppObj->Path, c.pathAfter);
    }
    // These forms outlive the test, so they are hidden for the ones that follow.
    for (platform::ui::Form* f :
         std::initializer_list<platform::ui::Form*>{EventFrm, MainFrm, VODFrm})
        if (f) f->Hide();
}

// Refresh with a single stream opens it again at once.
TEST_F(LiveFrmTest, RefreshOpensTheOnlyStreamAgain) {
    const int producer = OwnProducer(12);
    InsertEvent(producer, 1, "Only");
    StreamPublisher publisher(PPUser(producer));
    ASSERT_TRUE(publisher.WaitUntilPublished());
    ShowFor(producer, 1);
    ASSERT_TRUE(PumpUntil(HasPicture, 5s));
    // The movie is closed and the current stream set to zero by hand, so the checks after the
    // click can be met only by a new open.
    LiveFrm->MediaPlayer->CloseMovie();
    LiveFrm->iCurrentStreamProdID = 0;
    ASSERT_FALSE(LiveFrm->MediaPlayer->Playing());
    QTest::mouseClick(LiveFrm->RefreshListBtn, Qt::LeftButton);
    EXPECT_EQ(LiveFrm->iCurrentStreamProdID, producer);
    // Checked right after the click: the open is complete when the handler returns.
    EXPECT_TRUE(LiveFrm->MediaPlayer->Playing());
    EXPECT_TRUE(LiveFrm->StreamsPanel->isHidden());
    EXPECT_TRUE(fx->dialogs->Shown().empty()) << fx->dialogs->LastText();
}

// The standings panel never shows what was chosen or fetched for the event shown before.
TEST_F(LiveFrmTest, TheStandingsPanelStartsEmptyForEachEvent) {
    ShowFor(OwnProducer(13), 1);
    // The panel is filled by hand, which needs no classes or results in the database.
    LiveFrm->StandClassCombo->addItem("Open 1D");
    LiveFrm->StandClassCombo->setCurrentIndex(0);
    LiveFrm->StandRoundCombo->addItem("1 Short Go");
    LiveFrm->TimedStandingsView->addTopLevelItem(
        new QTreeWidgetItem(QStringList{"Previous event's rider"}));
    LiveFrm->TimedStandingsView->show();
    LiveFrm->Hide();
    // The producer stays the same and only the event number changes, so comparing producers alone
    // would not be enough to notice the new event.
    ShowFor(OwnProducer(13), 2);
    EXPECT_EQ(LiveFrm->StandClassCombo->count(), 0);
    EXPECT_EQ(LiveFrm->StandRoundCombo->count(), 0);
    EXPECT_EQ(LiveFrm->TimedStandingsView->topLevelItemCount(), 0);
    EXPECT_TRUE(LiveFrm->TimedStandingsView->isHidden());
    EXPECT_TRUE(LiveFrm->GamesStandingsGrid->isHidden());
    EXPECT_TRUE(LiveFrm->JudgedStandingsGrid->isHidden());
}

// A failure names what failed: an HTTP stream that sends garbage after a failed "download:" open
// on the same player is not reported with the earlier open's text.
TEST_F(LiveFrmTest, AFailedOpenIsReportedWithItsOwnErrorNotAnEarlierOne) {
    videotest::ListServer garbage;
    // The answer itself succeeds with status 200, so the failure comes from the content, which is
    // no stream, and not from the connection.
    garbage.Answer(200, std::string(4096, '\x7f'));
    const int producer = OwnProducer(14);
    AppObj->FieldStream = true;
    InsertEvent(producer, 1, "Field", true);
    fx->Execute("insert into wFields (ProducerID, FieldNum, Schedule) values (" +
                std::to_string(producer) + ", 1, TRUE)");
    // Two default cameras of the same field give two rows, in the order of their positions: the
    // "download:" address first, the plain one second.
    InsertCamera(producer, 1, 1, true, "download:" + garbage.Base() + "/a", "A");
    InsertCamera(producer, 1, 2, true, garbage.Base() + "/b", "B");
    // Without a download file the first open fails and leaves behind an error text that mentions
    // "download:", the text that must not turn up again.
    SetDownloadFileName({});
    ShowFor(producer, 1);
    ASSERT_EQ(DoruMod->wStreams.RecordCount(), 2);
    LiveFrm->StreamsGrid->ClickRow(0);
    ASSERT_EQ(fx->dialogs->Shown().size(), 1u);
    EXPECT_NE(fx->dialogs->LastText().find("download:"), std::string::npos)
        << fx->dialogs->LastText();
    LiveFrm->StreamsGrid->ClickRow(1);
    // The record is not emptied in between: two boxes mean that the second open reported a failure
    // of its own, and the last text belongs to it.
    ASSERT_EQ(fx->dialogs->Shown().size(), 2u);
    EXPECT_EQ(fx->dialogs->LastText().find("download:"), std::string::npos)
        << fx->dialogs->LastText();
}

}  // namespace
