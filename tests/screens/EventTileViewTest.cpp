// The tile widgets of the main screen follow the view: every found event has its tile record, the
// rows in view show through widgets that move from row to row as the view scrolls, and a record
// keeps its picture when its widget moves on. On the demo database with generated events.

#include "client/core/PicturePass.h"
#include "client/core/TileRows.h"
#include "client/core/TimingLog.h"
#include "client/screens/billing/PayWatchFrmU.h"
#include "client/screens/event/EventFrmU.h"
#include "client/shell/EventTiles.h"
#include "client/shell/FetchDataThread.h"
#include "client/shell/MainFrmU.h"
#include "platform/ui/FormFactory.h"
#include "tests/os/LoopbackServer.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/LogonFixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using coretest::kDemoEmail;
using coretest::kDemoPassword;
using logontest::DestroyForm;
using logontest::RunUntil;

namespace {

// Generated events in groups that the search field tells apart; the demo search finds them all.
// Names "G<count> row <index>", the index zero-padded to four digits; the later the date, the
// higher the index, so row r of a group of n shows index n - 1 - r.
std::string GroupName(int count) {
    return "G" + std::to_string(count) + " row";
}

std::string RowName(int count, int index) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", index);
    return GroupName(count) + " " + digits;
}

class TileView : public ::testing::Test {
protected:
    void SetUp() override {
        SetTimingLogSink([](const std::string&) {});
        fx = std::make_unique<coretest::DataModuleFixture>("tileview");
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

    // `count` events of their own group; free to watch, each with its own picture address under
    // `pictureBase` (none when empty).
    void AddGroup(int count, const std::string& pictureBase = "") const {
        const std::string picture =
            pictureBase.empty() ? "''" : "'" + pictureBase + "/row' || :i || '.png'";
        fx->Execute(
            "execute block as declare i integer = 0; begin while (i < " + std::to_string(count) +
            ") do begin insert into wEvents (ProducerID, Association, Event, EName, Address, City, "
            "State, "
            "BDate, BTIME, BANNER_URL, Schedule) values (1, 'TVIEW', " +
            std::to_string(count * 10000) + " + :i, '" + GroupName(count) +
            " ' || lpad(:i, 4, '0'), 'Street ' || :i, 'Wichita', 'KS', date '2030-01-01' + :i, "
            "time '14:05:00', " +
            picture + ", true); i = i + 1; end end");
    }

    static void SignInAndShow() {
        AppObj->Email = kDemoEmail;
        AppObj->UPassword = kDemoPassword;
        ASSERT_TRUE(AppObj->SignIn());
        MainFrm->Show();
    }

    // The search for one group, as the user types it and presses Refresh.
    static void Search(const std::string& text) {
        MainFrm->EventLookupFld->setText(QString::fromStdString(text));
        MainFrm->EventLookupBtnClick();
        ASSERT_TRUE(WaitForPass());
    }

    static bool WaitForPass() {
        return RunUntil([] {
            return MainFrm->LoadPictureThread != nullptr && MainFrm->LoadPictureThread->Finished();
        });
    }

    static QScrollBar* Bar() { return MainFrm->EventContainer->verticalScrollBar(); }
    static int ViewHeight() { return MainFrm->EventContainer->viewport()->height(); }
    static void ScrollTo(int offset) {
        Bar()->setValue(offset);
        QCoreApplication::processEvents();
    }

    static int WidgetBound() { return 3 * TileRowsPerPage(ViewHeight(), MainFrm->DefaultHeight); }

    // The rows the view shows now, a row cut at either edge included.
    static std::pair<int, int> RowsInView() {
        const double tile = MainFrm->DefaultHeight;
        const int count = static_cast<int>(EventImageBlocks.size());
        const int top = static_cast<int>(Bar()->value() / tile);
        const int bottom =
            std::min(count - 1, static_cast<int>((Bar()->value() + ViewHeight() - 1) / tile));
        return {top, bottom};
    }

    static std::vector<TTileLayout*> VisibleTileWidgets() {
        std::vector<TTileLayout*> shown;
        for (TTileLayout* layout :
             MainFrm->EventTilesHost->findChildren<TTileLayout*>(Qt::FindDirectChildrenOnly)) {
            if (layout->isVisibleTo(MainFrm->EventTilesHost)) shown.push_back(layout);
        }
        return shown;
    }

    // Every row in view shows through a widget in its slot, with its own texts; every shown
    // widget belongs to the one row that points at it.
    static void ExpectViewShowsItsRows(int count) {
        const auto [top, bottom] = RowsInView();
        for (int row = top; row <= bottom; ++row) {
            SCOPED_TRACE("row " + std::to_string(row));
            const TEventImageBlock& tile = *EventImageBlocks.at(static_cast<size_t>(row));
            EXPECT_EQ(tile.EventName, RowName(count, count - 1 - row));
            ASSERT_NE(tile.Layout, nullptr);
            EXPECT_TRUE(tile.Layout->isVisibleTo(MainFrm->EventTilesHost));
            EXPECT_EQ(tile.Layout->Tag, row);
            EXPECT_EQ(tile.Layout->y(),
                      static_cast<int>(std::lround(row * MainFrm->DefaultHeight)));
            EXPECT_EQ(tile.EventNameControl->text().toStdString(), tile.EventName);
            EXPECT_EQ(tile.EventLocationControl->text().toStdString(), tile.EventLocation);
            EXPECT_EQ(tile.EventTimeControl->text().toStdString(), "02:05 pm");
            EXPECT_EQ(tile.InfoControl->text().toStdString(),
                      tile.InfoText);  // name, or the failure text
        }
        const std::vector<TTileLayout*> shown = VisibleTileWidgets();
        std::set<int> rows;
        for (TTileLayout* layout : shown) {
            ASSERT_GE(layout->Tag, 0);
            ASSERT_LT(layout->Tag, count);
            EXPECT_EQ(EventImageBlocks[static_cast<size_t>(layout->Tag)]->Layout, layout);
            rows.insert(layout->Tag);
        }
        EXPECT_EQ(rows.size(), shown.size());  // no row shown twice
        EXPECT_LE(MainFrm->TileWidgetCount(), WidgetBound());
    }

    // Clicks the middle of what the view shows of the row, as the user would.
    static void ClickRowInView(int row) {
        QWidget* viewport = MainFrm->EventContainer->viewport();
        const double tile = MainFrm->DefaultHeight;
        const int rowTop = static_cast<int>(std::lround(row * tile)) - Bar()->value();
        const int top = std::max(0, rowTop);
        const int bottom = std::min(viewport->height() - 1, rowTop + static_cast<int>(tile) - 2);
        const QPoint at(viewport->width() / 2, (top + bottom) / 2);
        auto* target = dynamic_cast<TTileLayout*>(viewport->childAt(at));
        ASSERT_NE(target, nullptr) << "no tile under the mouse";
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(viewport, at));
    }

    std::unique_ptr<coretest::DataModuleFixture> fx;
};

TEST_F(TileView, WidgetsShowTheRowsInViewAndAClickOpensThatRow) {
    for (int count : {1, 3, 4, 1000}) AddGroup(count);
    SignInAndShow();
    for (int count : {0, 1, 3, 4, 1000}) {
        SCOPED_TRACE(std::to_string(count) + " events");
        Search(GroupName(count));
        ASSERT_EQ(static_cast<int>(EventImageBlocks.size()), count);
        if (count == 0) {
            EXPECT_TRUE(VisibleTileWidgets().empty());
            continue;
        }
        EXPECT_EQ(MainFrm->EventTilesHost->height(),
                  static_cast<int>(std::ceil(count * MainFrm->DefaultHeight)));
        // The top, a row cut in half in the middle, and the bottom.
        const int middle = static_cast<int>((count / 2 + 0.5) * MainFrm->DefaultHeight);
        for (int offset : std::set<int>{0, std::min(middle, Bar()->maximum()), Bar()->maximum()}) {
            SCOPED_TRACE("offset " + std::to_string(offset));
            ScrollTo(offset);
            ASSERT_EQ(Bar()->value(), offset);
            ExpectViewShowsItsRows(count);
            const auto [top, bottom] = RowsInView();
            for (int row = top; row <= bottom; ++row) {
                SCOPED_TRACE("click on row " + std::to_string(row));
                const TEventImageBlock& tile = *EventImageBlocks[static_cast<size_t>(row)];
                const int event = tile.EventID;
                ClickRowInView(row);
                EXPECT_EQ(AppObj->Event, event);
                EXPECT_EQ(AppObj->Association, "TVIEW");
                ASSERT_FALSE(MainFrm->isVisible());
                // Back, as the hub's Back button does it: a new search, the same rows.
                EventFrm->Hide();
                MainFrm->Show();
                ASSERT_TRUE(WaitForPass());
                ASSERT_EQ(static_cast<int>(EventImageBlocks.size()), count);
                ScrollTo(offset);
            }
        }
    }
}

// A small PNG and a server that hands it out for every address and counts the requests per path.
class PictureServer {
public:
    PictureServer() : server_([this](testenv::PeerConnection& peer) { Serve(peer); }) {
        QImage image(320, 180, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        png_.assign(buffer.data().begin(), buffer.data().end());
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(server_.Port()); }
    int Requests(const std::string& path) const {
        const std::lock_guard lock(mutex_);
        const auto found = requests_.find(path);
        return found == requests_.end() ? 0 : found->second;
    }
    int AllRequests() const {
        const std::lock_guard lock(mutex_);
        int all = 0;
        for (const auto& [path, count] : requests_) all += count;
        return all;
    }

private:
    void Serve(testenv::PeerConnection& peer) {
        std::string request;
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 8192) {
            const std::vector<unsigned char> got = peer.Read(1);
            if (got.empty()) return;
            request += static_cast<char>(got[0]);
        }
        const size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        {
            const std::lock_guard lock(mutex_);
            ++requests_[path];
        }
        peer.SendText("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                      std::to_string(png_.size()) + "\r\nConnection: close\r\n\r\n");
        peer.Send(png_);
    }

    std::vector<unsigned char> png_;
    mutable std::mutex mutex_;
    std::map<std::string, int> requests_;
    testenv::LoopbackServer server_;  // last: serves once the rest is in place
};

TEST_F(TileView, APictureScrolledAwayAndBackShowsWithoutASecondDownload) {
    PictureServer pictures;
    AddGroup(1000, pictures.Base());
    SignInAndShow();
    Search(GroupName(1000));
    // Row 5 shows index 994. A pass from where row 5 is at the top of the view.
    const std::string rowFive = "/row994.png";
    ScrollTo(static_cast<int>(std::ceil(5 * MainFrm->DefaultHeight)));
    MainFrm->StopPictureThread();
    MainFrm->StartPictureThread();
    ASSERT_TRUE(WaitForPass());
    ASSERT_EQ(pictures.Requests(rowFive), 1);
    const TEventImageBlock& tile = *EventImageBlocks[5];
    ASSERT_FALSE(tile.Dirty);
    ASSERT_NE(tile.Image, nullptr);
    EXPECT_FALSE(tile.Image->Bitmap().isNull());

    // Far away: row 5 gives up its widget, and the widget that took it over shows its own row's
    // picture, which was never loaded.
    ScrollTo(Bar()->maximum() / 2);
    EXPECT_EQ(tile.Layout, nullptr);
    EXPECT_EQ(tile.Image, nullptr);
    EXPECT_FALSE(tile.Picture.isNull());
    for (TTileLayout* layout : VisibleTileWidgets()) {
        const TEventImageBlock& shown = *EventImageBlocks[static_cast<size_t>(layout->Tag)];
        EXPECT_TRUE(shown.Dirty);
        EXPECT_TRUE(shown.Image->Bitmap().isNull()) << layout->Tag;
    }
    EXPECT_LE(MainFrm->TileWidgetCount(), WidgetBound());

    const int requestsBefore = pictures.AllRequests();
    ScrollTo(0);
    ASSERT_NE(tile.Layout, nullptr);
    EXPECT_TRUE(tile.Layout->isVisibleTo(MainFrm->EventTilesHost));
    EXPECT_FALSE(tile.Image->Bitmap().isNull());
    EXPECT_EQ(tile.Image->Bitmap().cacheKey(), tile.Picture.cacheKey());  // the kept picture itself
    RunUntil([] { return false; }, 200);
    EXPECT_EQ(pictures.Requests(rowFive), 1);
    EXPECT_EQ(pictures.AllRequests(), requestsBefore);  // scrolling fetches nothing
}

TEST(TilePictures, KeptNoLargerThanTwiceThePicturePanel) {
    struct Case {
        QSize downloaded;
        double tileHeight;
        QSize kept;
    };
    const std::vector<Case> cases = {
        {{320, 180}, 156.33, {320, 180}},    // small enough already
        {{1920, 1080}, 156.33, {400, 225}},  // wide: the panel's width decides
        {{400, 2000}, 156.33, {62, 314}},    // tall: the slot's height decides
        {{1920, 1080}, 300, {400, 225}},
        {{1920, 1080}, 0, {1920, 1080}},  // no slot laid out yet: nothing to fit
    };
    for (const Case& c : cases) {
        QImage image(c.downloaded, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const std::vector<unsigned char> bytes(buffer.data().begin(), buffer.data().end());
        EXPECT_EQ(DecodeTilePicture(bytes, TilePictureBound(c.tileHeight)).size(), c.kept)
            << c.downloaded.width() << "x" << c.downloaded.height();
    }
    EXPECT_THROW(DecodeTilePicture({'n', 'o', 'p', 'e'}, TilePictureBound(100)),
                 std::runtime_error);
    EXPECT_THROW(DecodeTilePicture({}, TilePictureBound(100)), std::runtime_error);
}

}  // namespace
