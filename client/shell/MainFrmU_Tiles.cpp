// The main screen's event tiles and the picture thread that fills them. The thread looks only
// at the rows in view and changes tiles only through hand-offs to the user-interface thread;
// tiles are cleared or rebuilt only once a running thread has been stopped and has ended.

#include "client/core/DoruModU.h"
#include "client/shell/EventTiles.h"
#include "client/shell/FetchDataThread.h"
#include "client/shell/MainFrmU.h"
#include "client/core/PicturePass.h"
#include "platform/db/Dataset.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Synchronize.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <chrono>
#include <cmath>

namespace {

constexpr std::chrono::milliseconds kPicturePause{50};
// An event picture is a few hundred kilobytes; anything far larger is not one.
constexpr std::size_t kMaxPictureBytes = 5 * 1024 * 1024;
// No single picture may hold the pass for longer than this.
constexpr long kPictureTimeoutSeconds = 20;

// A download in progress when the stop comes is cut off, so no stop waits for a slow server.
platform::net::HttpSettings PictureHttpSettings(const std::string& caFile, TFetchDataThread* thread) {
    platform::net::HttpSettings settings;
    settings.caFile = caFile;
    settings.maxBodyBytes = kMaxPictureBytes;
    settings.totalTimeoutSeconds = kPictureTimeoutSeconds;
    settings.abortRequested = [thread] { return thread != nullptr && thread->Terminated(); };
    return settings;
}

} // namespace

TMainFrm::~TMainFrm() {
    StopPictureThread();
    EventImageBlocks.clear();  // their widgets go with the form
}

void TMainFrm::FormClose() {
    StopPictureThread();
    TClosingForm::FormClose();
}

// --- building ------------------------------------------------------------------------------------

void TMainFrm::BuildEventTiles() {
    StopPictureThread();  // the thread reads the tile list: only now may it change
    ClearEventTiles();
    EventTilesHost->setUpdatesEnabled(false);
    platform::db::Dataset& events = DoruMod->wEvents;
    const double tileHeight = EventContainer->viewport()->height() / 3.0;
    if (events.Active()) {
        for (; !events.Eof(); events.Next()) {
            auto tile = std::make_unique<TEventImageBlock>();
            tile->Association = events.FieldByName("Association").AsString();
            tile->EventID = events.FieldByName("Event").AsInteger();
            tile->ProducerID = events.FieldByName("ProducerID").AsInteger();
            tile->Location = events.FieldByName("BANNER_URL").AsString();
            tile->EventName = events.FieldByName("EName").AsString();
            const auto bdate = events.FieldByName("BDATE");
            if (!bdate.IsNull()) tile->EventDate = EventDateText(bdate.AsDate());
            const auto btime = events.FieldByName("BTIME");
            if (!btime.IsNull()) tile->EventTime = EventTimeText(btime.AsTime());
            tile->EventLocation =
                EventLocationText(events.FieldByName("ADDRESS").AsString(), events.FieldByName("CITY").AsString(),
                                  events.FieldByName("STATE").AsString());
            tile->Dirty = true;

            TTileLayout* copy = CopyTileTemplate(*TemplatePictureItem, EventTilesHost);
            copy->Tag = static_cast<int>(EventImageBlocks.size());
            copy->resize(copy->width(), static_cast<int>(tileHeight));
            copy->OnClick = [this](TTileLayout* Sender) {
                const int row = Sender->Tag;
                platform::ui::Guard([this, row] { EventItemClick(row); });
            };
            TakeTileControls(*copy, *tile);
            tile->Image1->resize(tile->Image1->width(), static_cast<int>(tileHeight));

            const QString name = QString::fromStdString(tile->EventName);
            tile->InfoControl->setText(name);
            tile->EventNameControl->setText(name);
            tile->EventDateControl->setText(QString::fromStdString(tile->EventDate));
            tile->EventTimeControl->setText(QString::fromStdString(tile->EventTime));
            tile->EventLocationControl->setText(QString::fromStdString(tile->EventLocation));
            copy->show();
            EventImageBlocks.push_back(std::move(tile));
        }
    }
    EventContainerResize();
    EventTilesHost->setUpdatesEnabled(true);
    StartPictureThread();
}

// Hidden last to first, then freed once the event loop is back: the tile being clicked may be
// among them.
void TMainFrm::ClearEventTiles() {
    for (auto tile = EventImageBlocks.rbegin(); tile != EventImageBlocks.rend(); ++tile) {
        if ((*tile)->Layout == nullptr) continue;
        (*tile)->Layout->hide();
        (*tile)->Layout->deleteLater();
    }
    EventImageBlocks.clear();
}

// One column of slots, three to the visible height, one unit apart; the scroll box scrolls over
// the rest.
void TMainFrm::EventContainerResize() {
    const int count = static_cast<int>(EventImageBlocks.size());
    const int viewHeight = EventContainer->viewport()->height();
    int width = EventContainer->width();
    if (EventContainer->verticalScrollBar()->isVisible() || count > 3) {
        width -= EventContainer->verticalScrollBar()->sizeHint().width();
    }
    DefaultWidth = static_cast<float>(width / 1.0);
    DefaultHeight = static_cast<float>(viewHeight / 3.0);
    EventTilesHost->setUpdatesEnabled(false);
    EventTilesHost->resize(width, static_cast<int>(std::ceil(count * DefaultHeight)));
    for (int i = 0; i < count; ++i) {
        const double x = (i % 1) * DefaultWidth;
        const double y = i * DefaultHeight;
        EventImageBlocks[i]->Layout->setGeometry(static_cast<int>(x), static_cast<int>(std::lround(y)),
                                                 static_cast<int>(DefaultWidth - 1), static_cast<int>(DefaultHeight - 1));
    }
    EventTilesHost->setUpdatesEnabled(true);
}

// --- the picture thread --------------------------------------------------------------------------

void TMainFrm::StartPictureThread() {
    // What the thread reads of the container, taken while no thread runs.
    PictureContainerHeight = static_cast<float>(EventContainer->viewport()->height());
    PictureScrollOffset = EventContainer->verticalScrollBar()->value();
    PictureCaFile = DoruMod != nullptr ? DoruMod->Settings().caFile : std::string();
    LoadPictureThread = new TFetchDataThread([this] { LoadVisiblePictures(); });
}

void TMainFrm::StopPictureThread() {
    if (LoadPictureThread == nullptr) return;
    LoadPictureThread->Terminate();
    LoadPictureThread->WaitFor();  // serves the thread's hand-offs meanwhile
    delete LoadPictureThread;
    LoadPictureThread = nullptr;
}

bool TMainFrm::PictureThreadRunning() const { return LoadPictureThread != nullptr; }

void TMainFrm::LoadVisiblePictures() {
    TFetchDataThread* thread = TFetchDataThread::CurrentThread();
    RefreshCurrentPage();
    if (thread != nullptr && !thread->Terminated()) thread->Sleep(kPicturePause);
}

bool TMainFrm::RefreshCurrentPage() {
    TFetchDataThread* thread = TFetchDataThread::CurrentThread();
    using platform::ui::Synchronize;
    PicturePassHooks hooks;
    hooks.tileCount = [] { return static_cast<int>(EventImageBlocks.size()); };
    hooks.dirty = [](int row) { return EventImageBlocks[row]->Dirty; };
    hooks.location = [](int row) { return EventImageBlocks[row]->Location; };
    hooks.download = [this](const std::string& address, std::vector<unsigned char>& bytes) {
        return DownloadImage(address, bytes);
    };
    hooks.showPicture = [this](int row, const std::vector<unsigned char>& bytes, bool repaint) {
        Synchronize([&] {
            TEventImageBlock& tile = *EventImageBlocks[row];
            tile.Image->LoadFromStream(bytes);
            tile.Dirty = false;
            if (repaint) EventContainer->viewport()->update();
        });
    };
    hooks.showFailure = [](int row, const std::string& text) {
        Synchronize([&] { EventImageBlocks[row]->InfoControl->setText(QString::fromStdString(text)); });
    };
    hooks.stopRequested = [thread] { return thread != nullptr && thread->Terminated(); };
    hooks.pause = [thread] {
        if (thread != nullptr) thread->Sleep(kPicturePause);
        else std::this_thread::sleep_for(kPicturePause);
    };
    hooks.scrollOffset = [this] { return static_cast<double>(PictureScrollOffset.load()); };
    return RunPicturePass(PictureContainerHeight, DefaultHeight, hooks);
}

bool TMainFrm::DownloadImage(const std::string& address, std::vector<unsigned char>& stream) {
    try {
        platform::net::HttpClient client(PictureHttpSettings(PictureCaFile, TFetchDataThread::CurrentThread()));
        stream = client.Get(address);
        return true;
    } catch (...) {
        return false;
    }
}
