// The remote-stream screen against the running streaming server: the publish address, recording
// of the own stream while a test publisher sends it, the requests each press sends (counted in the
// server's access log), refused logins, and a server that is down or silent.

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/ScreenNames.h"
#include "client/screens/Navigator.h"
#include "client/screens/event/EventFrmU.h"
#include "client/shell/MainFrmU.h"
#include "client/video/LiveFrmU.h"
#include "client/video/RemoteStreamFrmU.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/Guard.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/StreamPublisher.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/FormTesting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Own producer numbers no other test run uses at the same time on the shared server.
int UniqueProducer(int row = 0) {
    // Process 1234567 gives 234567 * 10, so row 3 becomes 82345673. The last digit is the row,
    // which must stay within 0 to 9 or it runs into the next process's numbers; the largest
    // result, 89999999, fits an int.
    return 80000000 + static_cast<int>(::getpid() % 1000000) * 10 + row;
}

using clienttest::DestroyForm;

// The recording login is an installation setting the data module keeps; tests change it while
// the screen is shown, as an administrator editing the settings between two presses would.
InstallSettings& RecordingSettings() {
    // The cast writes to the object behind the reference, so an edit stays in force for later
    // presses until a test sets it back.
    return const_cast<InstallSettings&>(DoruMod->Settings());
}

// Lines of the access log for the stream's recording requests with the given action.
int RequestsInLog(const std::string& log, int producer, const std::string& action) {
    // A log that cannot be opened yields no lines and therefore a count of 0, not an error.
    std::ifstream in(log);
    // The closing "&" ends the number: without it PID_8000001 would also count the requests of
    // PID_80000012.
    const std::string stream = "streamname=PID_" + std::to_string(producer) + "&";
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        // All three parts must stand on the same line, so a start for one stream and a stop for
        // another are never mixed into one match.
        if (line.find("/livestreamrecord?") != std::string::npos &&
            line.find(stream) != std::string::npos &&
            line.find("action=" + action) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

using testsupport::SizeOf;

using testsupport::SilentListener;

// Counts its paintings; a timer asks it to repaint every 20 ms.
class PaintCounter : public QWidget {
public:
    PaintCounter() {
        resize(60, 60);
        // Ticks rise only when the timer's handler runs, paints only when a paint event arrives.
        // Keeping them apart lets a test tell a wait that merely repaints from one that runs every
        // handler.
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            ++ticks;
            // Only schedules a repaint; Qt may merge several requests into one paint event, so
            // paints need not keep up with ticks.
            update();
        });
        timer_.start(20);
    }
    int ticks = 0;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }

private:
    QTimer timer_;
};

class RemoteStreamFrmTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = testsupport::StreamingServer();
        // Skipping here also skips the test body, but TearDown still runs, with fx empty and no
        // form created by this test.
        if (!server.Available() || server.recordingUser.empty()) {
            GTEST_SKIP() << "no streaming server with recording control in the settings file; run "
                            "services/start.sh";
        }
        fx = std::make_unique<coretest::DataModuleFixture>("remotestream");
        DoruMod->CVConnected = true;
        coretest::SignInAs(1);  // demo@, watching the Spring Barrel Classic live
        AppObj->Email = coretest::kDemoEmail;
        AppObj->ProducerID = 1;
        AppObj->Association = "TBRA";
        AppObj->Event = 1;
        // GetEvent comes after the producer, association and event number that select the row. A
        // failure here is fatal, so no test body runs without its event.
        ASSERT_TRUE(AppObj->GetEvent());
        AppObj->Media_Host = "127.0.0.1";
        AppObj->Media_Port = server.rtmpPorts.front();
        AppObj->Live = true;
        // Path names the screen Back returns to; the press test relies on it to find the live
        // screen again.
        AppObj->Path = screen_names::kLiveFrm;
        // The own stream takes its name from this number, and the server is shared, so it has to
        // differ from that of other runs.
        AppObj->MyProducerID = UniqueProducer();
    }

    void TearDown() override {
        // The forms go before the fixture, while the data they work with is still there. Back and
        // Join can bring up screens a test did not create itself, so all four are covered.
        DestroyForm(RemoteStreamForm);
        DestroyForm(EventFrm);
        DestroyForm(LiveFrm);
        DestroyForm(MainFrm);
        fx.reset();
    }

    static void ShowScreen() {
        platform::ui::CreateForm(RemoteStreamForm);
        RemoteStreamForm->Show();
    }

    // Waits until nginx has written the requests' log lines (it logs just after answering).
    int LoggedRequests(int producer, const std::string& action, int expected) const {
        int count = 0;
        // Polls until the count reaches the expected one or the time is up, then returns the last
        // count read. Surplus requests are returned as they are and so fail the caller's exact
        // comparison.
        testsupport::WaitUntil(
            [&] {
                count = RequestsInLog(server.accessLog, producer, action);
                return count >= expected;
            },
            1s, {}, 50ms);
        return count;
    }

    testsupport::StreamingServerInfo server;
    std::unique_ptr<coretest::DataModuleFixture> fx;
};

// The publish address needs no streaming server: these run wherever the database does.
class RemoteStreamAddressTest : public ::testing::Test {
protected:
    // Leaves the producer number and port to each test, which must set them before showing the
    // form, since the address is put together on showing.
    void SetUp() override {
        fx = std::make_unique<coretest::DataModuleFixture>("remoteaddress");
        DoruMod->CVConnected = true;
        coretest::SignInAs(1);
        AppObj->Media_Host = "127.0.0.1";
        AppObj->Live = true;
        AppObj->Path = screen_names::kLiveFrm;
    }
    void TearDown() override {
        DestroyForm(RemoteStreamForm);
        fx.reset();
    }
    static void ShowScreen() {
        platform::ui::CreateForm(RemoteStreamForm);
        RemoteStreamForm->Show();
    }
    std::unique_ptr<coretest::DataModuleFixture> fx;
};

// A media host that is not a host is refused naming the setting; no address is shown.
TEST_F(RemoteStreamAddressTest, ABadMediaHostIsRefusedNamingTheSetting) {
    AppObj->MyProducerID = 17;
    AppObj->Media_Port = 1935;
    AppObj->Media_Host = "127.0.0.1/#";
    platform::ui::CreateForm(RemoteStreamForm);
    // Only the showing is guarded: it is where the host is checked, and the refusal has to arrive
    // as a single dialog text.
    platform::ui::Guard([] { RemoteStreamForm->Show(); });
    ASSERT_EQ(fx->dialogs->Texts().size(), 1u);
    EXPECT_NE(fx->dialogs->LastText().find("Media_Host"), std::string::npos)
        << fx->dialogs->LastText();
    // The message alone is not enough; the edit must not offer the unusable address for copying.
    EXPECT_EQ(RemoteStreamForm->RTMPEdit->text().toStdString().find("127.0.0.1/#"),
              std::string::npos);
}

TEST_F(RemoteStreamAddressTest, ShowsThePublishAddressOfTheOwnStream) {
    AppObj->MyProducerID = 17;
    AppObj->Media_Port = 1935;
    ShowScreen();
    EXPECT_EQ(RemoteStreamForm->RTMPEdit->text().toStdString(),
              "rtmp://127.0.0.1:1935/Phone/PID_17");
    EXPECT_TRUE(RemoteStreamForm->RTMPEdit->isReadOnly());
    // The alignment value also carries vertical flags, so the horizontal bit is masked out before
    // comparing.
    EXPECT_EQ(RemoteStreamForm->RTMPEdit->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(RemoteStreamForm->Caption(), "My Stream");
    EXPECT_TRUE(RemoteStreamForm->StreamNamePanel->isHidden()) << "a name cannot be set";
    EXPECT_FALSE(RemoteStreamForm->FullWindow());
    EXPECT_EQ(RemoteStreamForm->size(), QSize(640, 480));
    EXPECT_EQ(RemoteStreamForm->StartRecordingButton->height(), 88);
    EXPECT_EQ(RemoteStreamForm->StopRecordingButton->height(), 88);
    EXPECT_EQ(RemoteStreamForm->StartRecordingButton->text(), "Start Recording");
    EXPECT_EQ(RemoteStreamForm->StopRecordingButton->text(), "Stop Recording");

    // Every showing starts as not recording.
    RemoteStreamForm->bRecording = true;
    RemoteStreamForm->Hide();
    AppObj->MyProducerID = 123456;
    RemoteStreamForm->Show();
    EXPECT_FALSE(RemoteStreamForm->bRecording);
    EXPECT_EQ(RemoteStreamForm->RTMPEdit->text().toStdString(),
              "rtmp://127.0.0.1:1935/Phone/PID_123456");
}

TEST_F(RemoteStreamFrmTest, JoinHandsTheOwnEventOverAndShowsTheScreen) {
    platform::ui::CreateForm(LiveFrm);
    LiveFrm->Show();
    // Starts with a different Path, so that finding kLiveFrm afterwards proves the hand-over wrote
    // it.
    AppObj->Path = screen_names::kEventFrm;
    // The two numbers are the own event and its producer, in that order; 0 is a valid event
    // number, the one JoinBroadcast gives.
    ShowRemoteStream(*LiveFrm, 0, 5);
    ASSERT_NE(RemoteStreamForm, nullptr);
    EXPECT_TRUE(RemoteStreamForm->Visible());
    EXPECT_FALSE(LiveFrm->Visible());
    EXPECT_EQ(AppObj->Path, screen_names::kLiveFrm);
    EXPECT_EQ(RemoteStreamForm->MyEventID, 0);
    EXPECT_EQ(RemoteStreamForm->MyEventProdID, 5);
}

TEST_F(RemoteStreamFrmTest, RecordsThePublishedOwnStreamBetweenStartAndStop) {
    const int producer = AppObj->MyProducerID;
    testsupport::StreamPublisher::Options options;
    options.width = 320;
    options.height = 240;
    // Long enough to outlast the waits below, so the recording ends through the Stop press and not
    // because the stream ran out.
    options.seconds = 60;
    testsupport::StreamPublisher publisher(
        testsupport::RtmpUrl(AppObj->Media_Port, "Phone", "PID_" + std::to_string(producer)),
        options);
    // Start must not be pressed earlier: while nothing is published the server has nothing to
    // record, and the answer would be a different one.
    ASSERT_TRUE(publisher.WaitUntilPublished());
    ShowScreen();

    // Taken before the press, so the time measured up to the stop covers the whole recording and
    // can serve as its upper limit.
    const auto started = std::chrono::steady_clock::now();
    RemoteStreamForm->StartRecordingButton->click();
    EXPECT_TRUE(RemoteStreamForm->bRecording);
    EXPECT_EQ(RemoteStreamForm->RecordingAnswerLabel->text(), "Recording started.");
    // Pressed again while it records: the server has nothing to do, and the screen knows why.
    RemoteStreamForm->StartRecordingButton->click();
    EXPECT_EQ(RemoteStreamForm->RecordingAnswerLabel->text(), "Recording is already running.");
    // Looks for the files of this stream and compares two sizes, since a file that exists but
    // stays the same size would not prove that video is being written.
    const auto [files, first, grown] =
        testsupport::WatchRecording(server.recordingsFolder, "PID_" + std::to_string(producer));
    ASSERT_EQ(files.size(), 1u) << "no recording of PID_" << producer << " in "
                                << server.recordingsFolder;
    EXPECT_GT(grown, first) << "the recording does not grow";

    // Gives the recording enough material for the lower limit of 1.5 seconds checked on the
    // finished file.
    std::this_thread::sleep_for(1500ms);
    RemoteStreamForm->StopRecordingButton->click();
    const double recorded =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_FALSE(RemoteStreamForm->bRecording);
    EXPECT_EQ(RemoteStreamForm->RecordingAnswerLabel->text(), "Recording stopped.");
    const auto stopped = SizeOf(files[0]);
    // The publisher is still sending during this second, so an unchanged size shows that the stop
    // took effect on the server.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(SizeOf(files[0]), stopped) << "the recording grows after the stop";
    EXPECT_TRUE(fx->dialogs->Texts().empty()) << fx->dialogs->LastText();

    const auto probe = testsupport::ProbeVideo(files[0].string(), 20s, false);
    EXPECT_TRUE(probe.ok) << probe.error;
    EXPECT_EQ(probe.width, 320);
    EXPECT_EQ(probe.height, 240);
    EXPECT_GT(probe.duration, 1.5);
    // One second of slack on the measured time: if the presses and waits took 5 seconds, the file
    // must be shorter than 6.
    EXPECT_LT(probe.duration, recorded + 1.0);
    // The recordings folder belongs to the shared server, so the test clears away what it caused
    // there.
    for (const auto& file : files) fs::remove(file);
}

TEST_F(RemoteStreamFrmTest, EachPressSendsItsRequestAndBackStopsOnlyARunningRecording) {
    enum Press { Start, Stop, Back };
    struct Case {
        const char* what;
        std::vector<Press> presses;
        int starts;
        int stops;
    };
    // The two numbers are the start and stop requests expected. The buttons send on each press,
    // even a second Stop with nothing running. Back sends a stop only while bRecording is set, and
    // Start sets it even when the server had nothing to record, hence one stop for "Start, Back"
    // and none after an explicit Stop.
    const Case cases[] = {
        {"Start, Start", {Start, Start}, 2, 0},
        {"Start, Back", {Start, Back}, 1, 1},
        {"Start, Stop, Back", {Start, Stop, Back}, 1, 1},
        {"Stop, Stop", {Stop, Stop}, 0, 2},
        {"Back", {Back}, 0, 0},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Nobody publishes these streams: the server answers 204, which is done, not a failure.
        const int producer = UniqueProducer(++row);
        AppObj->MyProducerID = producer;
        ShowScreen();
        for (const Press press : c.presses) {
            if (press == Start) RemoteStreamForm->StartRecordingButton->click();
            if (press == Stop) RemoteStreamForm->StopRecordingButton->click();
            if (press == Back) RemoteStreamForm->BackBtn->click();
            if (press == Start) {
                EXPECT_EQ(RemoteStreamForm->RecordingAnswerLabel->text(),
                          "Nothing to record: nothing is being published to this address yet.");
            }
            if (press == Stop) {
                EXPECT_EQ(RemoteStreamForm->RecordingAnswerLabel->text(),
                          "Nothing to stop: no recording was running.");
            }
        }
        EXPECT_EQ(LoggedRequests(producer, "startRecording", c.starts), c.starts);
        EXPECT_EQ(LoggedRequests(producer, "stopRecording", c.stops), c.stops);
        // Back stands last wherever it occurs, so looking at the last press is enough. A new case
        // has to keep to that, because Back leaves the screen.
        const bool wentBack = c.presses.back() == Back;
        EXPECT_EQ(RemoteStreamForm->Visible(), !wentBack);
        if (wentBack) {
            ASSERT_NE(LiveFrm, nullptr);
            EXPECT_TRUE(LiveFrm->Visible()) << "Back returns to the live screen Join came from";
            EXPECT_TRUE(EventFrm == nullptr || !EventFrm->Visible());
            // Hidden again so that the next case cannot find the live screen visible merely
            // because this one left it so.
            LiveFrm->Hide();
        } else {
            RemoteStreamForm->Hide();
        }
        EXPECT_TRUE(fx->dialogs->Texts().empty()) << fx->dialogs->LastText();
    }
}

TEST_F(RemoteStreamFrmTest, ARefusedLoginIsAFailureAndKeepsTheScreen) {
    const int producer = AppObj->MyProducerID;
    // A copy, not a reference: the setting itself is overwritten below and needs this value to be
    // restored.
    const std::string password = RecordingSettings().recordingPassword;
    const std::string wrong = password + "-wrong";
    ShowScreen();

    RecordingSettings().recordingPassword = wrong;
    RemoteStreamForm->StartRecordingButton->click();
    // Fatal, since LastText is read next. The message has to carry the status 401 as well as words
    // a user understands.
    ASSERT_EQ(fx->dialogs->Texts().size(), 1u);
    EXPECT_NE(fx->dialogs->LastText().find("401"), std::string::npos) << fx->dialogs->LastText();
    EXPECT_NE(fx->dialogs->LastText().find("refused the recording login"), std::string::npos)
        << fx->dialogs->LastText();
    EXPECT_FALSE(RemoteStreamForm->bRecording);
    EXPECT_TRUE(
        testsupport::RecordingsOf(server.recordingsFolder, "PID_" + std::to_string(producer))
            .empty());

    // Started with the right login; the login changes before Back: its stop is refused.
    RecordingSettings().recordingPassword = password;
    RemoteStreamForm->StartRecordingButton->click();
    EXPECT_TRUE(RemoteStreamForm->bRecording);
    RecordingSettings().recordingPassword = wrong;
    // Back must first stop the running recording. When that is refused, leaving would abandon a
    // recording that still runs, so the screen stays, keeps bRecording and opens neither of the
    // other screens.
    RemoteStreamForm->BackBtn->click();
    // One text from the refused Start and one from the refused Back; the accepted Start between
    // them adds none.
    ASSERT_EQ(fx->dialogs->Texts().size(), 2u);
    EXPECT_NE(fx->dialogs->LastText().find("401"), std::string::npos) << fx->dialogs->LastText();
    EXPECT_TRUE(RemoteStreamForm->Visible());
    EXPECT_TRUE(RemoteStreamForm->bRecording);
    EXPECT_TRUE(EventFrm == nullptr || !EventFrm->Visible());
    EXPECT_TRUE(LiveFrm == nullptr || !LiveFrm->Visible());

    // Checks every message shown so far, because the login must not appear in a dialog whether it
    // was the right or the wrong one.
    for (const std::string& text : fx->dialogs->Texts()) {
        EXPECT_EQ(text.find(password), std::string::npos) << text;
        EXPECT_EQ(text.find(wrong), std::string::npos) << text;
    }
    RecordingSettings().recordingPassword = password;
}

TEST_F(RemoteStreamFrmTest, AServerThatIsDownOrSilentEndsInAMessageWhileTheWindowRepaints) {
    ShowScreen();
    // Nothing listens: refused at once.
    RecordingSettings().recordingPort = std::to_string(testsupport::UnusedLoopbackPort());
    QElapsedTimer clock;
    clock.start();
    RemoteStreamForm->StartRecordingButton->click();
    // A refused connection fails straight away; the wide limit only catches a request that sits
    // waiting for a time-out instead.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(fx->dialogs->Texts().size(), 1u);
    EXPECT_FALSE(RemoteStreamForm->bRecording);

    // A listener that never answers: the short time-out ends the request; meanwhile the
    // interface thread goes on painting.
    SilentListener silent;
    RecordingSettings().recordingPort = std::to_string(silent.Port());
    // Lowered on the form itself so that the silent server costs the test about a second.
    RemoteStreamForm->RequestSeconds = 1;
    PaintCounter counter;
    counter.show();
    // Lets the first paint and any due tick happen before the counts are taken, so they are not
    // credited to the wait.
    QCoreApplication::processEvents();
    const int paintsBefore = counter.paints;
    const int ticksBefore = counter.ticks;
    // Queued here and not painted yet. No event loop runs between this line and the check except
    // inside the press, so a higher paint count must come from the wait.
    counter.update();  // a repaint due while the request waits
    RemoteStreamForm->StartRecordingButton->click();
    EXPECT_EQ(fx->dialogs->Texts().size(), 2u);
    EXPECT_FALSE(RemoteStreamForm->bRecording);
    // At 20 ms a tick, a one-second wait that ran the ordinary event loop would add around 50.
    // None may be added: handlers running inside the wait could press buttons or close the form in
    // the middle of the request.
    EXPECT_EQ(counter.ticks, ticksBefore) << "a timer's handler ran inside the wait";
    EXPECT_GE(counter.paints - paintsBefore, 1) << "the window did not repaint during the wait";
    for (const std::string& text : fx->dialogs->Texts()) {
        EXPECT_EQ(text.find(RecordingSettings().recordingPassword), std::string::npos) << text;
    }
}

}  // namespace
