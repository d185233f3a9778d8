// The event tiles of the main screen on the demo database, with the pictures served by the
// project's web server (nginx: HTTP and HTTPS with the set-up's test CA) or by a loopback peer
// that accepts and never answers.

#include "client/core/PicturePass.h"
#include "client/core/TimingLog.h"
#include "client/screens/billing/PayWatchFrmU.h"
#include "client/screens/event/EventFrmU.h"
#include "client/screens/kit/OutsideText.h"
#include "client/shell/EventTiles.h"
#include "client/shell/FetchDataThread.h"
#include "client/shell/MainFrmU.h"
#include "platform/ui/FormFactory.h"
#include "tests/os/LoopbackServer.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/LogonFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using coretest::kDemoEmail;
using coretest::kDemoPassword;
using logontest::DestroyForm;
using logontest::RunUntil;

namespace {

// demo@'s search result, top to bottom (dates descending).
const std::vector<std::string> kDemoRows = {
    "Dressage Clinic Day",  "Summer Barrel Futurity",    "Heartland Dressage Open",
    "Dana's Practice Runs", "Spring Barrel Classic",     "Prairie Cup Tournament",
    "Youth Soccer Clinic",  "Panhandle Soccer Festival", "Winter Barrel Finals"};

class EventTiles : public ::testing::Test {
protected:
    void SetUp() override {
        web = testsupport::Settings();
        if (web.picturesUrl.empty() || web.securePicturesUrl.empty()) {
            GTEST_SKIP() << "no web server in the settings file; run services/start.sh";
        }
        SetTimingLogSink([](const std::string&) {});
        fx = std::make_unique<coretest::DataModuleFixture>("tiles");
        DoruMod->CVConnected = true;
        platform::ui::CreateForm(MainFrm);
    }
    void TearDown() override {
        DestroyForm(EventFrm);
        DestroyForm(PayWatchFrm);
        DestroyForm(MainFrm);
        fx.reset();
        SetTimingLogSink({});
    }

    // The picture address of the event that shows in the given row.
    void SetPicture(int row, const std::string& url) const {
        std::string name = kDemoRows.at(static_cast<size_t>(row));
        for (size_t at = name.find('\''); at != std::string::npos; at = name.find('\'', at + 2))
            name.insert(at, "'");
        fx->Execute("update wEvents set BANNER_URL = '" + url + "' where EName = '" + name + "'");
    }

    static void SignInAndShow() {
        AppObj->Email = kDemoEmail;
        AppObj->UPassword = kDemoPassword;
        ASSERT_TRUE(AppObj->SignIn());
        MainFrm->Show();
    }

    // Serves the thread's hand-offs until its one pass is over.
    static bool WaitForPass() {
        return RunUntil([] {
            return MainFrm->LoadPictureThread != nullptr && MainFrm->LoadPictureThread->Finished();
        });
    }

    static const TEventImageBlock& Tile(int row) {
        return *EventImageBlocks.at(static_cast<size_t>(row));
    }
    static bool HasPicture(int row) { return !Tile(row).Image->Bitmap().isNull(); }
    static std::string Info(int row) { return Tile(row).InfoControl->text().toStdString(); }

    std::unique_ptr<coretest::DataModuleFixture> fx;
    InstallSettings web;
};

TEST_F(EventTiles, OneTilePerFoundEventWithItsTextsAndSlot) {
    SignInAndShow();
    ASSERT_EQ(EventImageBlocks.size(), kDemoRows.size());
    const int viewHeight = MainFrm->EventContainer->viewport()->height();
    EXPECT_FLOAT_EQ(MainFrm->DefaultHeight, static_cast<float>(viewHeight / 3.0));
    for (int row = 0; row < static_cast<int>(kDemoRows.size()); ++row) {
        const TEventImageBlock& tile = Tile(row);
        EXPECT_EQ(tile.EventNameControl->text().toStdString(), kDemoRows[row]);
        EXPECT_EQ(tile.Layout->Tag, row);
        EXPECT_EQ(tile.Layout->y(), static_cast<int>(std::lround(row * MainFrm->DefaultHeight)));
        EXPECT_EQ(tile.Layout->height(), static_cast<int>(MainFrm->DefaultHeight - 1));
        EXPECT_TRUE(tile.Layout->isVisibleTo(MainFrm->EventTilesHost));
        EXPECT_EQ(tile.LoadingControl, nullptr);  // the template has no "Loading..." label
        EXPECT_FALSE(tile.InfoControl->isVisibleTo(tile.Layout));
    }
    // Heartland Dressage Open starts tomorrow at 08:00; Dana's own event has no place at all.
    EXPECT_EQ(Tile(2).EventTimeControl->text().toStdString(), "08:00 am");
    EXPECT_EQ(Tile(2).EventLocationControl->text().toStdString(),
              "Heartland Equestrian Center, 31 Equestrian Way, Topeka, KS");
    EXPECT_EQ(Tile(3).EventTimeControl->text().toStdString(), "06:00 pm");
    EXPECT_EQ(Tile(3).EventLocationControl->text().toStdString(), "");
    EXPECT_EQ(Tile(1).Association, "TBRA");
    EXPECT_EQ(Tile(1).EventID, 2);
    EXPECT_EQ(Tile(1).ProducerID, 1);
    EXPECT_TRUE(WaitForPass());
}

// A name longer than its tile is shortened with "..." at the tile's edge, not cut off there.
TEST_F(EventTiles, ANameLongerThanItsTileEndsInAnEllipsis) {
    fx->Execute(
        "update wEvents set EName = EName || ' and a name going on and on, word after "
        "word, past the end of its tile' where EName = 'Spring Barrel Classic'");
    SignInAndShow();
    QApplication::processEvents();
    const TEventImageBlock* tile = nullptr;
    for (const auto& block : EventImageBlocks)
        if (block->EventName.rfind("Spring Barrel Classic and", 0) == 0) tile = block.get();
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(tile->EventNameControl, nullptr);
    QLabel& name = *tile->EventNameControl;
    EXPECT_EQ(name.text().toStdString(), tile->EventName) << "the text stays whole";
    const QRect line(name.mapTo(tile->Layout, QPoint(0, 0)), name.size());
    EXPECT_LE(line.right(), tile->Layout->width()) << "the line reaches past its tile";
    auto* elided = dynamic_cast<TElidedLabel*>(&name);
    ASSERT_NE(elided, nullptr) << "the line is cut off at the tile's edge";
    EXPECT_TRUE(elided->ShownText().endsWith(QChar(0x2026))) << elided->ShownText().toStdString();
    EXPECT_LE(name.fontMetrics().horizontalAdvance(elided->ShownText()), name.width());
    EXPECT_TRUE(WaitForPass());
}

TEST_F(EventTiles, PngAndJpegLoadOverHttpAndHttpsAndA404IsReported) {
    SetPicture(0, web.picturesUrl + "/ pattern .png");  // blanks are removed
    SetPicture(1, web.picturesUrl + "/pattern.jpg");
    SetPicture(2, web.securePicturesUrl + "/pattern.png");
    SetPicture(3, web.securePicturesUrl + "/pattern.jpg");
    SetPicture(4, web.picturesUrl + "/missing.png");
    SetPicture(5, web.picturesUrl + "/pattern.png");  // below the rows of the pass
    SignInAndShow();
    ASSERT_TRUE(WaitForPass());
    for (int row = 0; row < 4; ++row) {
        EXPECT_TRUE(HasPicture(row)) << row;
        EXPECT_FALSE(Tile(row).Dirty) << row;
        EXPECT_EQ(Tile(row).Image->Bitmap().size(), QSize(320, 180)) << row;
        EXPECT_EQ(Info(row), kDemoRows[row]);
    }
    EXPECT_FALSE(HasPicture(4));
    EXPECT_TRUE(Tile(4).Dirty);
    EXPECT_EQ(Info(4), "Unable to Load Image:" + web.picturesUrl + "/missing.png");
    EXPECT_FALSE(HasPicture(5));
    EXPECT_TRUE(Tile(5).Dirty);
    EXPECT_TRUE(fx->dialogs->Texts().empty());
}

TEST_F(EventTiles, BytesThatAreNoPictureEndThePassSilently) {
    SetPicture(0, web.picturesUrl + "/pattern.png");
    SetPicture(1, web.picturesUrl + "/not-a-picture.png");
    SetPicture(2, web.picturesUrl + "/pattern.png");
    SignInAndShow();
    ASSERT_TRUE(WaitForPass());
    EXPECT_TRUE(HasPicture(0));
    EXPECT_FALSE(HasPicture(1));
    EXPECT_TRUE(Tile(1).Dirty);
    EXPECT_EQ(Info(1), kDemoRows[1]);  // no failure text either
    EXPECT_FALSE(HasPicture(2));       // never fetched: the pass ended
    EXPECT_TRUE(fx->dialogs->Texts().empty());
}

// The longest wait between the ticks of a 10 ms timer while it runs: how long the interface
// could not answer.
class TimerGaps {
public:
    TimerGaps() {
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, sinceLast_.restart()); });
        sinceLast_.start();
        timer_.start(10);
    }
    qint64 LongestMs() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer sinceLast_;
    qint64 longest_ = 0;
};

TEST_F(EventTiles, RefreshAndCloseDoNotWaitForAStalledPictureServer) {
    // The server never answers and never hangs up, however long the test waited.
    testenv::LoopbackServer stalled(
        [](testenv::PeerConnection& peer) { peer.StaySilentUntilStopped(); });
    const std::string url = "http://127.0.0.1:" + std::to_string(stalled.Port()) + "/stall.png";
    SetPicture(0, url);
    SignInAndShow();
    ASSERT_TRUE(RunUntil([&] { return stalled.Connections() == 1; }));

    // Refresh while the download hangs, from the message loop as a click would come.
    bool refreshed = false;
    std::chrono::steady_clock::duration refreshTook{};
    TimerGaps gaps;
    QTimer::singleShot(0, [&] {
        const auto started = std::chrono::steady_clock::now();
        MainFrm->EventLookupBtnClick();
        refreshTook = std::chrono::steady_clock::now() - started;
        refreshed = true;
    });
    ASSERT_TRUE(RunUntil([&] { return refreshed; }));
    RunUntil([] { return false; }, 100);  // a few ticks after it
    // The client's own limits are 20 s; the stop cuts the download off long before, and the
    // interface answers again within a moment.
    EXPECT_LT(refreshTook, std::chrono::seconds(10));
    EXPECT_LT(gaps.LongestMs(), 3000);

    // A whole new set of tiles, none left half cleared.
    ASSERT_EQ(EventImageBlocks.size(), kDemoRows.size());
    int visibleTiles = 0;
    for (TTileLayout* layout :
         MainFrm->EventTilesHost->findChildren<TTileLayout*>(Qt::FindDirectChildrenOnly)) {
        if (layout->isVisibleTo(MainFrm->EventTilesHost)) ++visibleTiles;
    }
    EXPECT_EQ(visibleTiles, static_cast<int>(kDemoRows.size()));
    for (int row = 0; row < static_cast<int>(kDemoRows.size()); ++row) {
        EXPECT_EQ(Tile(row).EventNameControl->text().toStdString(), kDemoRows[row]);
        EXPECT_TRUE(Tile(row).Dirty);
        EXPECT_EQ(Tile(row).Layout->Tag, row);
    }

    ASSERT_TRUE(RunUntil([&] { return stalled.Connections() == 2; }));  // the new pass hangs again
    const auto closing = std::chrono::steady_clock::now();
    {
        TimerGaps closeGaps;
        QTimer::singleShot(0, [] { MainFrm->Close(); });
        ASSERT_TRUE(RunUntil([] { return !MainFrm->PictureThreadRunning(); }));
        RunUntil([] { return false; }, 100);
        EXPECT_LT(closeGaps.LongestMs(), 3000);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(10));
    EXPECT_FALSE(MainFrm->PictureThreadRunning());
}

TEST_F(EventTiles, AClickOnATileOpensItsEvent) {
    SignInAndShow();
    ASSERT_TRUE(WaitForPass());
    TTileLayout* tile = Tile(0).Layout;  // Dressage Clinic Day: HDS 2, free to watch
    // On the text panel: the click goes through the tile's parts to its layout.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() - 20, tile->height() / 2));
    EXPECT_EQ(AppObj->Association, "HDS");
    EXPECT_EQ(AppObj->Event, 2);
    EXPECT_FALSE(MainFrm->isVisible());
}

}  // namespace
