// The archive screen against the real streaming server and web server: the files of a list play
// one after another as the list rule says, with the three open options, a picture and sound; the
// position bar follows without seeking; highlights are marked and played in a playing file; a
// failed list request leaves the playing file going.

#include "tests/video/VODFixture.h"

#include "client/player/engine/AVPlayer.h"
#include "client/player/view/AVView.h"
#include "tests/player/PlayerProbe.h"
#include "tests/support/StreamPublisher.h"

#include <QSlider>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>

namespace {

using namespace videotest;
namespace fs = std::filesystem;

// A producer number of this process alone: the list folder is shared with every other test.
const int kProducer = 7000000 + static_cast<int>(::getpid());
constexpr int kEvent = 1;

// Test files in the server's on-demand folder, made once per run and removed at its end.
class VodMedia : public ::testing::Environment {
public:
    static std::string Name(const std::string& stem) {
        return "vodtest_" + std::to_string(::getpid()) + "_" + stem + ".mp4";
    }

    void SetUp() override {
        server = testsupport::StreamingServer();
        if (!server.Available() || server.vodFolder.empty()) return;
        for (const auto& [stem, seconds] :
             {std::pair<const char*, int>{"a", 2}, {"b", 2}, {"c", 2}, {"long", 8}}) {
            const fs::path target = fs::path(server.vodFolder) / Name(stem);
            std::string output;
            const int status = testsupport::RunCaptured(
                {"ffmpeg",
                 "-nostdin",
                 "-hide_banner",
                 "-loglevel",
                 "error",
                 "-y",
                 "-f",
                 "lavfi",
                 "-i",
                 "testsrc2=size=320x240:rate=24:duration=" + std::to_string(seconds),
                 "-f",
                 "lavfi",
                 "-i",
                 "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds),
                 "-c:v",
                 "libx264",
                 "-preset",
                 "veryfast",
                 "-g",
                 "12",
                 "-pix_fmt",
                 "yuv420p",
                 "-c:a",
                 "aac",
                 "-movflags",
                 "+faststart",
                 "-shortest",
                 target.string()},
                std::chrono::seconds(60), output);
            if (status != 0) {
                error = "ffmpeg: " + output;
                return;
            }
            fs::permissions(target, fs::perms::others_read | fs::perms::group_read,
                            fs::perm_options::add);
            made.push_back(target);
        }
        ready = true;
    }

    void TearDown() override {
        std::error_code ignored;
        for (const fs::path& file : made) fs::remove(file, ignored);
        if (!server.listsFolder.empty())
            fs::remove_all(fs::path(server.listsFolder) / std::to_string(kProducer), ignored);
    }

    static inline testsupport::StreamingServerInfo server;
    static inline bool ready = false;
    static inline std::string error;
    std::vector<fs::path> made;
};

const auto* const kMedia = ::testing::AddGlobalTestEnvironment(new VodMedia);

// The list file /dir_list.php answers for archive `rnd` of the test producer's event.
void WriteList(const std::string& rnd, const std::string& body) {
    const fs::path folder =
        fs::path(VodMedia::server.listsFolder) / std::to_string(kProducer) / std::to_string(kEvent);
    fs::create_directories(folder);
    fs::permissions(fs::path(VodMedia::server.listsFolder) / std::to_string(kProducer),
                    fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(folder, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    std::ofstream(folder / rnd, std::ios::binary) << body;
    fs::permissions(folder / rnd, fs::perms::others_read, fs::perm_options::add);
}

// The list body of the stems, each name followed by "|" when `closed`.
std::string ListOf(const std::vector<std::string>& stems, bool closed) {
    std::string body;
    for (std::size_t i = 0; i < stems.size(); ++i) {
        body += VodMedia::Name(stems[i]);
        if (closed || i + 1 < stems.size()) body += "|";
    }
    return body;
}

bool ShowsAPicture(TAVView* view) {
    const QImage shot = view->grab().toImage();
    int lit = 0;
    for (int y = 0; y < shot.height(); y += 8)
        for (int x = 0; x < shot.width(); x += 8)
            if (qGray(shot.pixel(x, y)) > 40) ++lit;
    return lit > 20;
}

class VODPlayback : public VODFrmTest {
protected:
    std::string ListBase() const override { return VodMedia::server.archiveListUrl; }

    void SetUp() override {
        if (!VodMedia::ready)
            GTEST_SKIP() << "no streaming server with an on-demand folder " << VodMedia::error;
        VODFrmTest::SetUp();
        AppObj->ProducerID = kProducer;
        AppObj->Event = kEvent;
        AppObj->Media_Port = VodMedia::server.rtmpPorts.front();
        int order = 0;
        for (const char* rnd : {"open3", "closed3", "single", "long"}) {
            fx->Execute(
                "insert into wArchives (ProducerID, Event, isProduct, Finished, Archived, EOrder, "
                "ADate, ATime, "
                "Description, RndName) values (" +
                std::to_string(kProducer) + ", " + std::to_string(kEvent) +
                ", false, true, true, " + std::to_string(order++) +
                ", DATE '2026-01-01', TIME '10:00:00', '" + rnd + "', '" + rnd + "')");
        }
        WriteList("open3", ListOf({"a", "b", "c"}, false));
        WriteList("closed3", ListOf({"a", "b", "c"}, true));
        WriteList("single", ListOf({"a"}, false));
        WriteList("long", ListOf({"long"}, true));
        VODFrm->Show();
    }

    // Plays the archive to its end; the files in the order they were opened.
    std::vector<std::string> PlayThrough(int item, int expectedFiles) {
        std::vector<std::string> opened;
        Choose(item);
        if (!Messages().empty()) return {"message: " + Messages().front()};
        opened.push_back(VODFrm->sCurrentFileName);
        RunUntil(
            [&] {
                if (VODFrm->sCurrentFileName != opened.back())
                    opened.push_back(VODFrm->sCurrentFileName);
                return VODFrm->PlayCounter >= expectedFiles;
            },
            20000);
        // Nothing further opens after the last file ended.
        RunUntil([] { return false; }, 300);
        if (VODFrm->sCurrentFileName != opened.back()) opened.push_back(VODFrm->sCurrentFileName);
        return opened;
    }
};

std::vector<std::string> Names(const std::vector<std::string>& stems) {
    std::vector<std::string> names;
    for (const auto& stem : stems) names.push_back(VodMedia::Name(stem));
    return names;
}

TEST_F(VODPlayback, TheListRuleDecidesWhichFilesPlayAndChoosingAgainStartsAtTheFirst) {
    struct Case {
        int item;
        std::vector<std::string> played;
    } cases[] = {
        {0, {"a", "b"}},       // "a|b|c": the last name is not played
        {1, {"a", "b", "c"}},  // "a|b|c|": every name
        {2, {"a"}},            // "a"
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlayThrough(c.item, static_cast<int>(c.played.size())), Names(c.played))
            << "item " << c.item;
        EXPECT_EQ(VODFrm->PlayCounter, static_cast<int>(c.played.size())) << "item " << c.item;
    }
    Choose(0);
    EXPECT_EQ(VODFrm->PlayCounter, 0);
    EXPECT_EQ(VODFrm->sCurrentFileName, VodMedia::Name("a"));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(VODPlayback, AFileOpensWithTheThreeOptionsAndShowsAPictureWhileItsSoundClockRuns) {
    Choose(3);
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(VODFrm->AVPlayer1->Options(),
              (std::vector<std::string>{"analyzeduration=100000", "probesize=500000", "sync=ext"}));
    EXPECT_TRUE(VODFrm->AVPlayer1->Playing());
    EXPECT_NEAR(VODFrm->PlayerTrackBar->maximum(), 8, 1);
    EXPECT_TRUE(RunUntil([] { return ShowsAPicture(VODFrm->AVView1); }, 5000));
    const double first = VODFrm->AVPlayer1->Position();
    RunUntil([] { return false; }, 1000);
    EXPECT_GT(VODFrm->AVPlayer1->Position(), first + 0.5);
    // The sound track was found and drives the clock.
    EXPECT_GT(VODFrm->AVPlayer1->AudioStreamCount(), 0);
    EXPECT_GE(VODFrm->AVPlayer1->AudioStreamIndex(), 0);
    EXPECT_TRUE(RunUntil([] { return VODFrm->AVPlayer1->AudioCallbackTime() > 0; }, 3000));
    EXPECT_DOUBLE_EQ(VODFrm->AVPlayer1->Volume(), 0.5);  // the volume bar's 50
}

TEST_F(VODPlayback, TheFollowerMovesTheBarWithoutSeekingAndTheUsersNextMoveSeeks) {
    Choose(3);
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    ASSERT_TRUE(RunUntil([] { return VODFrm->AVPlayer1->Position() >= 2.0; }, 8000));
    VODFrm->Timer2.SetEnabled(true);
    VODFrm->TrackingWaitCount = 3;
    VODFrm->Timer2Timer();
    const double position = VODFrm->AVPlayer1->Position();
    EXPECT_NEAR(VODFrm->PlayerTrackBar->value(), position, 1.0);
    EXPECT_TRUE(VODFrm->Timer2.Enabled()) << "the follower's own move was taken for a seek";
    EXPECT_FALSE(VODFrm->FUserDrag);
    EXPECT_EQ(VODFrm->TrackingWaitCount, 3);

    // The mouse resting over the bar: the bar stays.
    VODFrm->PlayerTrackBarMouseEnter();
    RunUntil([] { return false; }, 1200);
    const int resting = VODFrm->PlayerTrackBar->value();
    VODFrm->Timer2Timer();
    EXPECT_EQ(VODFrm->PlayerTrackBar->value(), resting);
    VODFrm->PlayerTrackBarMouseLeave();

    // The user's move: a seek. Until it lands the follower leaves the knob where the user put
    // it; once it has landed the knob follows playback again at once.
    ASSERT_TRUE(RunUntil([] { return VODFrm->AVPlayer1->Position() >= 3.5; }, 8000));
    VODFrm->PlayerTrackBar->setValue(0);
    EXPECT_TRUE(VODFrm->Timer2.Enabled());
    EXPECT_EQ(VODFrm->TrackingWaitCount, 0);
    if (VODFrm->AVPlayer1->Position() > 3.0) {
        VODFrm->Timer2Timer();
        EXPECT_EQ(VODFrm->PlayerTrackBar->value(), 0)
            << "the knob went back to where the seek came from";
    }
    EXPECT_TRUE(RunUntil(
        [] { return VODFrm->AVPlayer1->Position() > 1.0 && VODFrm->AVPlayer1->Position() < 2.5; },
        8000));
    VODFrm->Timer2Timer();
    EXPECT_NEAR(VODFrm->PlayerTrackBar->value(), VODFrm->AVPlayer1->Position(), 1.0);
    EXPECT_GT(VODFrm->PlayerTrackBar->value(), 0)
        << "the knob follows playback after the seek landed";
}

// "x - 0.1 and x + 0.6": a press stores the player's position of that moment, a little later.
std::string Around(double position) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << position - 0.1 << " and " << position + 0.6;
    return text.str();
}

TEST_F(VODPlayback, AHighlightMarkedWhilePlayingIsStoredAndPlaysToItsEnd) {
    Choose(3);
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    // The stored positions are compared with where the player stood at each press, so a busy
    // machine that lets the clock run past 2 s or 4 s does not fail the test.
    ASSERT_TRUE(RunUntil([] { return VODFrm->AVPlayer1->Position() >= 2.0; }, 8000));
    const double begin = VODFrm->AVPlayer1->Position();
    VODFrm->BookmarkButtonClick();
    VODFrm->ImageButtonClick();
    ASSERT_TRUE(RunUntil([] { return VODFrm->AVPlayer1->Position() >= 4.0; }, 8000));
    const double end = VODFrm->AVPlayer1->Position();
    VODFrm->BookmarkButtonClick();
    AnswerDescriptionDialog(true, "Two to four");
    VODFrm->BookmarkButtonClick();
    const std::string file = VodMedia::Name("long");
    EXPECT_EQ(fx->CountRows(
                  "select * from VIDEOBOOKMARKS where VIDEONAME = 'Two to four' and FILENAME = '" +
                  file + "' and CUSTID = 1 and PRODID = " + std::to_string(kProducer) +
                  " and EVENTID = " + std::to_string(kEvent) + " and STARTPOINTER between " +
                  Around(begin) + " and ENDPOINTER between " + Around(end) +
                  " and IMAGEPOINTER between " + Around(begin) +
                  " and DELETED = false and PUBLIC = true"),
              1);

    // After reopening, the highlight is offered and marked; playing it pauses at its end.
    Choose(3);
    ASSERT_EQ(VODFrm->HighlightsComboBox->count(), 1);
    EXPECT_EQ(VODFrm->Markers().size(), 3u);
    ASSERT_TRUE(RunUntil([] { return VODFrm->AVPlayer1->Position() > 0.5; }, 8000))
        << "the file plays again";
    VODFrm->HighlightsComboBox->setCurrentIndex(0);
    VODFrm->PlayHighlightButtonClick();
    EXPECT_TRUE(VODFrm->bIsPlayingHighlight);
    // On a busy machine the seek to the highlight's start can take a few seconds to show.
    EXPECT_TRUE(RunUntil(
        [] {
            VODFrm->Timer2Timer();
            return VODFrm->AVPlayer1->Paused();
        },
        20000))
        << TAVPlayerProbe::EngineState(*VODFrm->AVPlayer1);
    EXPECT_FALSE(VODFrm->bIsPlayingHighlight);
    EXPECT_GE(VODFrm->AVPlayer1->Position(), VODFrm->dHighlightEnd - 0.1);
    EXPECT_LT(VODFrm->AVPlayer1->Position(), VODFrm->dHighlightEnd + 1.5);
}

TEST_F(VODPlayback, AFailedListRequestLeavesThePlayingFileGoing) {
    Choose(3);
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    fx->Execute("update wArchives set RndName = 'no_such_list' where ProducerID = " +
                std::to_string(kProducer) + " and RndName = 'single'");
    Choose(2);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("status 404"), std::string::npos) << Messages()[0];
    EXPECT_EQ(VODFrm->sCurrentFileName, VodMedia::Name("long"));
    const double now = VODFrm->AVPlayer1->Position();
    RunUntil([] { return false; }, 800);
    EXPECT_TRUE(VODFrm->AVPlayer1->Playing());
    EXPECT_GT(VODFrm->AVPlayer1->Position(), now);
}

std::vector<std::string> ChooserItems() {
    std::vector<std::string> items;
    for (int i = 0; i < VODFrm->VodCombo->count(); ++i)
        items.push_back(VODFrm->VodCombo->itemText(i).toStdString());
    return items;
}

// While a file plays, the chooser entered again (after the comment panel hid and showed) keeps its
// rows and the archive chosen; an archive added meanwhile joins the rows, the choice staying on
// the archive playing.
TEST_F(VODPlayback, TheChooserKeepsItsRowsAndItsChoiceWhileAFilePlays) {
    Choose(3);
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    ASSERT_TRUE(VODFrm->AVPlayer1->Playing());
    const std::vector<std::string> rows = ChooserItems();
    ASSERT_EQ(rows.size(), 4u);
    VODFrm->CommentButtonClick();
    VODFrm->CommentButtonClick();
    VODFrm->VodComboEnter();
    EXPECT_EQ(ChooserItems(), rows);
    EXPECT_EQ(VODFrm->VodCombo->currentIndex(), 3);
    EXPECT_EQ(VODFrm->Archives[3].fName, "long");

    fx->Execute(
        "insert into wArchives (ProducerID, Event, isProduct, Finished, Archived, EOrder, ADate, "
        "ATime, Description, RndName) values (" +
        std::to_string(kProducer) + ", " + std::to_string(kEvent) +
        ", false, true, true, -1, DATE '2026-01-01', TIME '09:00:00', 'earlier', 'earlier')");
    VODFrm->VodComboEnter();
    EXPECT_EQ(VODFrm->VodCombo->count(), 5);
    EXPECT_EQ(VODFrm->VodCombo->currentIndex(), 4);
    EXPECT_EQ(VODFrm->VodCombo->currentText().toStdString(), rows[3]);
    EXPECT_EQ(VODFrm->sCurrentFileName, VodMedia::Name("long"));
    EXPECT_TRUE(VODFrm->AVPlayer1->Playing());
    EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// Play/Pause pressed with nothing loaded pauses the player: the file chosen next opens paused on
// its first picture, and Play plays it.
TEST_F(VODPlayback, AFileChosenWhilePausedShowsItsFirstPicture) {
    VODFrm->PlayBtnClick();
    ASSERT_TRUE(VODFrm->AVPlayer1->Paused());
    Choose(3);
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_TRUE(RunUntil([] { return ShowsAPicture(VODFrm->AVView1); }, 8000)) << "a black picture";
    EXPECT_EQ(VODFrm->PlayButtonStyle(), "playtoolbutton");
    VODFrm->PlayBtnClick();
    EXPECT_FALSE(VODFrm->AVPlayer1->Paused());
    const double first = VODFrm->AVPlayer1->Position();
    EXPECT_TRUE(RunUntil([&] { return VODFrm->AVPlayer1->Position() > first + 0.5; }, 8000));
}

// Play pressed at once, while the file chosen paused still plays to its first picture: it plays.
TEST_F(VODPlayback, PlayPressedBeforeThePausedFilesFirstPictureStillPlays) {
    VODFrm->PlayBtnClick();
    ASSERT_TRUE(VODFrm->AVPlayer1->Paused());
    Choose(3);
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    VODFrm->PlayBtnClick();
    EXPECT_EQ(VODFrm->PlayButtonStyle(), "pausetoolbutton");
    const double first = VODFrm->AVPlayer1->Position();
    EXPECT_TRUE(RunUntil([&] { return VODFrm->AVPlayer1->Position() > first + 0.5; }, 8000));
    EXPECT_FALSE(VODFrm->AVPlayer1->Paused());
}

// The screen left while a file played and shown again for another event (after a pass purchase,
// say) shows none of the earlier event's pictures, and Play does not play its file on.
TEST_F(VODPlayback, ShownForAnotherEventTheEarlierEventsFileIsGone) {
    Choose(3);
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    ASSERT_TRUE(RunUntil([] { return ShowsAPicture(VODFrm->AVView1); }, 8000));
    VODFrm->Hide();
    AppObj->Event = kEvent + 1;
    VODFrm->Show();
    EXPECT_FALSE(ShowsAPicture(VODFrm->AVView1)) << "the earlier event's picture";
    EXPECT_EQ(VODFrm->PlayButtonStyle(), "playtoolbutton");
    VODFrm->PlayBtnClick();
    RunUntil([] { return false; }, 500);
    EXPECT_FALSE(VODFrm->AVPlayer1->Playing());
    EXPECT_FALSE(ShowsAPicture(VODFrm->AVView1));
    // Shown again for the same event, the file chosen stays.
    AppObj->Event = kEvent;
    VODFrm->Hide();
    VODFrm->Show();
    Choose(3);
    ASSERT_TRUE(RunUntil([] { return ShowsAPicture(VODFrm->AVView1); }, 8000));
    VODFrm->Hide();
    VODFrm->Show();
    EXPECT_TRUE(ShowsAPicture(VODFrm->AVView1));
}

}  // namespace
