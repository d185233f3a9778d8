// The main screen's event tiles and the picture thread that fills them. The thread looks only
// at the rows in view and changes tiles only through hand-offs to the user-interface thread;
// tiles are cleared or rebuilt only once a running thread has been stopped and has ended.

#include "client/core/DoruModU.h"
#include "client/core/PicturePass.h"
#include "client/screens/kit/Widgets.h"
#include "client/shell/EventTiles.h"
#include "client/shell/FetchDataThread.h"
#include "client/shell/MainFrmU.h"
#include "platform/db/Dataset.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Synchronize.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr std::chrono::milliseconds kPicturePause{50};
// An event picture is a few hundred kilobytes; anything far larger is not one.
constexpr std::size_t kMaxPictureBytes = 5 * 1024 * 1024;
// No single picture may hold the pass for longer than this.
constexpr long kPictureTimeoutSeconds = 20;

// A download in progress when the stop comes is cut off, so no stop waits for a slow server.
platform::net::HttpSettings PictureHttpSettings(const std::string& caFile,
                                                TFetchDataThread* thread) {
    platform::net::HttpSettings settings;
    settings.caFile = caFile;
    settings.maxBodyBytes = kMaxPictureBytes;
    settings.totalTimeoutSeconds = kPictureTimeoutSeconds;
    settings.abortRequested = [thread] { return thread != nullptr && thread->Terminated(); };
    return settings;
}

}  // namespace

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
    if (events.Active() && !events.Eof()) {
        // The columns once, not per row: ten thousand rows are read here.
        const platform::db::Field association = events.FieldByName("Association");
        const platform::db::Field event = events.FieldByName("Event");
        const platform::db::Field producer = events.FieldByName("ProducerID");
        const platform::db::Field banner = events.FieldByName("BANNER_URL");
        const platform::db::Field name = events.FieldByName("EName");
        const platform::db::Field bdate = events.FieldByName("BDATE");
        const platform::db::Field btime = events.FieldByName("BTIME");
        const platform::db::Field address = events.FieldByName("ADDRESS");
        const platform::db::Field city = events.FieldByName("CITY");
        const platform::db::Field state = events.FieldByName("STATE");
        platform::db::Date lastDate{};
        std::string lastDateText;
        EventImageBlocks.reserve(static_cast<size_t>(std::max(0, events.RecordCount())));
        for (; !events.Eof(); events.Next()) {
            auto tile = std::make_unique<TEventImageBlock>();
            tile->Association = association.AsString();
            tile->EventID = event.AsInteger();
            tile->ProducerID = producer.AsInteger();
            tile->Location = banner.AsString();
            tile->EventName = name.AsString();
            if (!bdate.IsNull()) {
                // The search is in date order: most rows have the date of the row before.
                const platform::db::Date date = bdate.AsDate();
                if (lastDateText.empty() || date != lastDate) {
                    lastDate = date;
                    lastDateText = EventDateText(date);
                }
                tile->EventDate = lastDateText;
            }
            if (!btime.IsNull()) tile->EventTime = EventTimeText(btime.AsTime());
            tile->EventLocation =
                EventLocationText(address.AsString(), city.AsString(), state.AsString());
            tile->InfoText = tile->EventName;
            tile->Dirty = true;
            EventImageBlocks.push_back(std::move(tile));
        }
    }
    EventContainerResize();  // sizes the host for every row and gives the rows in view widgets
    EventTilesHost->setUpdatesEnabled(true);
    // A search that ran and found nothing says so where the tiles would be.
    ShowEmptyNote(NoEventsNote, events.Active() && EventImageBlocks.empty()
                                    ? QString("No events found.")
                                    : QString());
    NoEventsNote->setGeometry(0, 0, EventContainer->viewport()->width(),
                              NoEventsNote->sizeHint().height());
    NoEventsNote->raise();
    StartPictureThread();
}

// Hidden last to first, then freed once the event loop is back: the tile being clicked may be
// among them.
void TMainFrm::ClearEventTiles() {
    TileWidgets->Clear(EventImageBlocks);
    EventImageBlocks.clear();
}

// One column of slots, three to the visible height, one unit apart; the scroll box scrolls over
// the rest. Only the rows near the view have widgets to place.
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
    TileWidgets->PlaceAll(EventImageBlocks,
                          [this](TEventImageBlock& tile, int row) { PlaceTile(tile, row); });
    BindTilesInView();
    EventTilesHost->setUpdatesEnabled(true);
}

void TMainFrm::PlaceTile(TEventImageBlock& tile, int row) const {
    const double x = (row % 1) * DefaultWidth;
    const double y = row * DefaultHeight;
    tile.Layout->setGeometry(static_cast<int>(x), static_cast<int>(std::lround(y)),
                             static_cast<int>(DefaultWidth - 1),
                             static_cast<int>(DefaultHeight - 1));
    if (tile.Image1 != nullptr)
        tile.Image1->resize(tile.Image1->width(), static_cast<int>(DefaultHeight));
}

void TMainFrm::BindTilesInView() {
    if (TileWidgets == nullptr) return;  // the scroll bar speaks before the form is built
    const TileRowRange rows = BoundTileRows(EventContainer->verticalScrollBar()->value(),
                                            EventContainer->viewport()->height(), DefaultHeight,
                                            static_cast<int>(EventImageBlocks.size()));
    TileWidgets->Bind(rows, EventImageBlocks,
                      [this](TEventImageBlock& tile, int row) { PlaceTile(tile, row); });
}

int TMainFrm::TileWidgetCount() const {
    return TileWidgets == nullptr ? 0 : TileWidgets->Count();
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

bool TMainFrm::PictureThreadRunning() const {
    return LoadPictureThread != nullptr;
}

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
            // Into the row's record, which keeps it whichever widget shows the row later.
            TEventImageBlock& tile = *EventImageBlocks[row];
            tile.Picture =
                QPixmap::fromImage(DecodeTilePicture(bytes, TilePictureBound(DefaultHeight)));
            tile.Dirty = false;
            if (tile.Image != nullptr) tile.Image->SetBitmap(tile.Picture);
            if (repaint) EventContainer->viewport()->update();
        });
    };
    hooks.showFailure = [](int row, const std::string& text) {
        Synchronize([&] {
            TEventImageBlock& tile = *EventImageBlocks[row];
            tile.InfoText = text;
            if (tile.InfoControl != nullptr)
                tile.InfoControl->setText(QString::fromStdString(text));
        });
    };
    hooks.stopRequested = [thread] { return thread != nullptr && thread->Terminated(); };
    hooks.pause = [thread] {
        if (thread != nullptr)
            thread->Sleep(kPicturePause);
        else
            std::this_thread::sleep_for(kPicturePause);
    };
    hooks.scrollOffset = [this] { return static_cast<double>(PictureScrollOffset.load()); };
    return RunPicturePass(PictureContainerHeight, DefaultHeight, hooks);
}

bool TMainFrm::DownloadImage(const std::string& address, std::vector<unsigned char>& stream) {
    try {
        platform::net::HttpClient client(
            PictureHttpSettings(PictureCaFile, TFetchDataThread::CurrentThread()));
        stream = client.Get(address);
        return true;
    } catch (...) {
        return false;
    }
}
