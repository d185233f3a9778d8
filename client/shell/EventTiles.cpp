/*
 * Keeps a small set of tile widgets and moves them between the records of a longer list as the
 * view scrolls. A widget is a rebuilt copy of the template; its parts are found once by class and
 * placeholder text, then attached to a record, whose texts and picture are written into them. The
 * record keeps the content, so a widget can leave a row and another can show it later. Clicks come
 * back through the layout's Tag. The rest decodes pictures to a bounded size and formats the
 * tile's texts.
 */
#include "client/shell/EventTiles.h"

#include "client/screens/kit/Formats.h"
#include "client/screens/kit/OutsideText.h"

#include <QDate>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

TEventImageBlocks EventImageBlocks;

namespace {

constexpr int kDesignWidth = 641;
constexpr int kDesignHeight = 161;
constexpr int kImagePanelWidth = 200;
constexpr int kInfoLineHeight = 17;

// These texts are also keys: the template's labels are filled with them and FindTileControls
// recognises each label by its text. They must stay different from one another.
const char* const kRoomNameText = "lblRoomName";
const char* const kLoadingText = "Loading...";
const char* const kNameText = "Event Name";
const char* const kDateText = "Event Date";
const char* const kTimeText = "Event Time";
const char* const kLocationText = "Event Location";

// Parts of a tile take no clicks: every click lands on the tile's layout.
template <class T>
T* NoHitTest(T* widget) {
    // Returns its argument, so a widget can be created and made click-through in one expression.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = NoHitTest(new QLabel(text, parent));
    label->setObjectName(name);
    return label;
}

// One line of a tile, plain text (event names come from the database): a line longer than the
// tile is shortened with "...", text() staying whole.
QLabel* MakeInfoLine(QWidget* parent, const char* name, const QString& text) {
    QLabel* label = NoHitTest(new TElidedLabel(text, parent));
    label->setObjectName(name);
    label->setFixedHeight(kInfoLineHeight);
    return label;
}

// Colours through palettes rather than style sheets: a style sheet makes every part of every
// tile slower to build and to show.
void Fill(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, QColor(0x1d, 0x27, 0x33));
    widget->setPalette(palette);
    // A child widget does not paint its palette's window colour unless this is set.
    widget->setAutoFillBackground(true);
}

}  // namespace

// --- controls ------------------------------------------------------------------------------------

TTileLayout::TTileLayout(QWidget* parent) : QFrame(parent) {
    setObjectName("TemplatePictureItem");
    setCursor(Qt::PointingHandCursor);
}

void TTileLayout::mousePressEvent(QMouseEvent* event) {
    // Another button pressed while the left one is held sets this to false, so the following left
    // release is no click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void TTileLayout::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs both press and release on this tile; dragging off it before letting go
    // cancels.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    // The handler runs last, after the state is reset, because it may clear the tiles, this one
    // included.
    if (click && OnClick) OnClick(this);
}

TImageControl::TImageControl(QWidget* parent) : QWidget(parent) {}

void TImageControl::LoadFromStream(const std::vector<unsigned char>& bytes) {
    // The invalid QSize means no bound, so the picture keeps its full size. Decoding comes first,
    // so a throw leaves the old picture in place.
    SetBitmap(QPixmap::fromImage(DecodeTilePicture(bytes, QSize())));
}

void TImageControl::SetBitmap(const QPixmap& bitmap) {
    // Saves a repaint when a widget without a picture moves to a row that has none either.
    if (bitmap.isNull() && bitmap_.isNull()) return;
    bitmap_ = bitmap;
    update();
}

void TImageControl::paintEvent(QPaintEvent*) {
    if (bitmap_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Smaller pictures are enlarged as well. In the 190 x 141 area of a design-size tile, a 400 x
    // 300 picture becomes 188 x 141 and is drawn 1 unit from the left.
    const QSize fitted = bitmap_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                       fitted);
    painter.drawPixmap(target, bitmap_);
}

TImageItem::TImageItem(QWidget* parent) : QWidget(parent) {}

void TImageItem::paintEvent(QPaintEvent*) {
    if (Bitmap.isNull()) return;
    QPainter painter(this);
    painter.drawPixmap(rect(), Bitmap);
}

// --- template and copies -------------------------------------------------------------------------

TTileLayout* MakeTileTemplate(QWidget* parent) {
    auto* tile = new TTileLayout(parent);
    tile->resize(kDesignWidth, kDesignHeight);
    Fill(tile, Qt::white);

    QLabel* roomName = MakeLabel(tile, "lblRoomName", kRoomNameText);
    roomName->hide();
    // Like the room name, this part is never added to a layout, so it takes no room in the tile.
    auto* image1 = NoHitTest(new TImageItem(tile));
    image1->setObjectName("Image1");
    image1->hide();

    auto* imagePanel = NoHitTest(new QFrame(tile));
    imagePanel->setObjectName("ImagePanel");
    imagePanel->setFixedWidth(kImagePanelWidth);
    Fill(imagePanel, Qt::white);
    auto* icItem = NoHitTest(new TImageControl(imagePanel));
    icItem->setObjectName("icItem");
    QLabel* loading = MakeLabel(icItem, "lblLoading", "lblLoading");
    loading->hide();
    auto* imageLayout = new QVBoxLayout(imagePanel);
    imageLayout->setContentsMargins(10, 10, 0, 10);
    imageLayout->addWidget(icItem);

    auto* infoPanel = NoHitTest(new QFrame(tile));
    infoPanel->setObjectName("EventInfoPanel");
    auto* info = new QVBoxLayout(infoPanel);
    info->setContentsMargins(14, 10, 8, 4);
    info->setSpacing(4);
    QLabel* name = MakeInfoLine(infoPanel, "Label1", kNameText);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    info->addWidget(name);
    info->addWidget(MakeInfoLine(infoPanel, "Label2", kDateText));
    info->addWidget(MakeInfoLine(infoPanel, "Label3", kTimeText));
    info->addWidget(MakeInfoLine(infoPanel, "Label4", kLocationText));
    // Takes up spare height, so the four lines stay together at the top of a taller tile.
    info->addStretch(1);

    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(imagePanel);
    // The text side takes the whole rest of the width: 441 of 641 units at design size.
    row->addWidget(infoPanel, 1);
    return tile;
}

TTileLayout* CopyTileTemplate(const TTileLayout& source, QWidget* parent) {
    TTileLayout* copy = MakeTileTemplate(parent);
    copy->resize(source.size());
    // Texts as the template holds them now.
    const QList<QLabel*> from = source.findChildren<QLabel*>();
    // Labels are paired by position. This works because source and copy come from the same builder
    // and so list their labels in the same order; a label added to the source alone could shift
    // the pairs.
    const QList<QLabel*> to = copy->findChildren<QLabel*>();
    for (qsizetype i = 0; i < from.size() && i < to.size(); ++i) to[i]->setText(from[i]->text());
    return copy;
}

// Must run while the labels still hold the template's texts. Once ShowTile has written a row into
// them, they no longer match.
TTileControls FindTileControls(TTileLayout& copy) {
    TTileControls controls;
    for (QWidget* part : copy.findChildren<QWidget*>()) {
        // The two picture classes declare no Q_OBJECT, so qobject_cast cannot tell them apart and
        // dynamic_cast is used.
        if (auto* image = dynamic_cast<TImageControl*>(part)) {
            controls.Image = image;
        } else if (auto* stretched = dynamic_cast<TImageItem*>(part)) {
            controls.Image1 = stretched;
        } else if (auto* label = qobject_cast<QLabel*>(part)) {
            const QString text = label->text();
            if (text == kRoomNameText)
                controls.InfoControl = label;
            else if (text == kLoadingText)
                controls.LoadingControl = label;
            else if (text == kNameText)
                controls.EventNameControl = label;
            else if (text == kDateText)
                controls.EventDateControl = label;
            else if (text == kTimeText)
                controls.EventTimeControl = label;
            else if (text == kLocationText)
                controls.EventLocationControl = label;
        }
    }
    controls.Layout = &copy;
    return controls;
}

void TakeTileControls(TTileLayout& copy, TEventImageBlock& tile) {
    AttachTileControls(tile, FindTileControls(copy));
}

// Copies pointers only; the widgets stay owned by their Qt parent.
void AttachTileControls(TEventImageBlock& tile, const TTileControls& controls) {
    tile.Layout = controls.Layout;
    tile.Image = controls.Image;
    tile.Image1 = controls.Image1;
    tile.LoadingControl = controls.LoadingControl;
    tile.InfoControl = controls.InfoControl;
    tile.EventNameControl = controls.EventNameControl;
    tile.EventDateControl = controls.EventDateControl;
    tile.EventTimeControl = controls.EventTimeControl;
    tile.EventLocationControl = controls.EventLocationControl;
}

// A default TTileControls has every pointer null, so this unsets all the fields at once.
void DetachTileControls(TEventImageBlock& tile) {
    AttachTileControls(tile, TTileControls{});
}

// A detached record has null controls and writes nothing, so this may be called for rows out of
// view.
void ShowTile(const TEventImageBlock& tile) {
    const auto setText = [](QLabel* label, const std::string& text) {
        if (label != nullptr) label->setText(QString::fromStdString(text));
    };
    setText(tile.InfoControl, tile.InfoText);
    setText(tile.EventNameControl, tile.EventName);
    setText(tile.EventDateControl, tile.EventDate);
    setText(tile.EventTimeControl, tile.EventTime);
    setText(tile.EventLocationControl, tile.EventLocation);
    // An empty picture is passed on too, which removes the one left by the row the widget showed
    // before.
    if (tile.Image != nullptr) tile.Image->SetBitmap(tile.Picture);
}

// --- the widgets of the view ---------------------------------------------------------------------

TTileWidgets::TTileWidgets(const TTileLayout& source, QWidget* host,
                           std::function<void(int row)> onClick)
    : source_(source), host_(host), onClick_(std::move(onClick)) {}

// The widgets belong to the host and go with it.
TTileWidgets::~TTileWidgets() = default;

// The reference returned lasts only until the next slot is added, since the vector may move its
// elements.
TTileWidgets::Slot& TTileWidgets::NewSlot() {
    TTileLayout* copy = CopyTileTemplate(source_, host_);
    // Tag is read at the moment of the click, so a widget that was moved reports its present row.
    // The lambda holds `this`, so this object must live as long as its tiles can be clicked.
    copy->OnClick = [this](TTileLayout* Sender) {
        if (onClick_) onClick_(Sender->Tag);
    };
    slots_.push_back({FindTileControls(*copy), -1});
    return slots_.back();
}

// Works in two passes: first it finds the slots that stay and those that are free, then it fills
// the uncovered rows. Going from rows 0-4 to 2-6, the slots of 2, 3 and 4 stay, those of 0 and 1
// take 5 and 6, and no widget is made.
void TTileWidgets::Bind(TileRowRange rows, TEventImageBlocks& tiles, const Placer& place) {
    const int rowCount = static_cast<int>(tiles.size());
    std::vector<bool> shown(static_cast<size_t>(std::max(rows.count, 0)), false);
    std::vector<size_t> spare;
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        if (slot.row >= 0 && slot.row < rowCount && rows.Contains(slot.row)) {
            shown[static_cast<size_t>(slot.row - rows.first)] = true;
            // A slot that stays is neither rewritten nor placed again; PlaceAll does the placing
            // when slot sizes change.
            continue;
        }
        // The list may have become shorter since the last call, so a row past its end has no
        // record to detach.
        if (slot.row >= 0 && slot.row < rowCount)
            DetachTileControls(*tiles[static_cast<size_t>(slot.row)]);
        slot.row = -1;
        // Indexes are kept, not pointers, because NewSlot may move the slots in memory.
        spare.push_back(i);
    }
    size_t nextSpare = 0;
    for (int row = rows.first; row <= rows.Last() && row < rowCount; ++row) {
        if (row < 0 || shown[static_cast<size_t>(row - rows.first)]) continue;
        Slot& slot = nextSpare < spare.size() ? slots_[spare[nextSpare++]] : NewSlot();
        slot.row = row;
        TEventImageBlock& tile = *tiles[static_cast<size_t>(row)];
        // The order matters: ShowTile writes through the fields attached here, and the widget is
        // placed before it is shown so that it does not appear at its old spot.
        AttachTileControls(tile, slot.controls);
        slot.controls.Layout->Tag = row;
        ShowTile(tile);
        place(tile, row);
        slot.controls.Layout->show();
    }
    // Left-over widgets stay in the list with row -1, ready for a later call.
    for (; nextSpare < spare.size(); ++nextSpare) slots_[spare[nextSpare]].controls.Layout->hide();
}

void TTileWidgets::PlaceAll(TEventImageBlocks& tiles, const Placer& place) {
    for (Slot& slot : slots_) {
        if (slot.row >= 0 && slot.row < static_cast<int>(tiles.size()))
            place(*tiles[static_cast<size_t>(slot.row)], slot.row);
    }
}

// Pass the list the widgets were bound to, before it is emptied or rebuilt: the stored rows are
// indexes into it.
void TTileWidgets::Clear(TEventImageBlocks& tiles) {
    for (auto slot = slots_.rbegin(); slot != slots_.rend(); ++slot) {
        if (slot->row >= 0 && slot->row < static_cast<int>(tiles.size())) {
            DetachTileControls(*tiles[static_cast<size_t>(slot->row)]);
        }
        // deleteLater waits for the event loop, so the widget is hidden now to vanish at once.
        slot->controls.Layout->hide();
        slot->controls.Layout->deleteLater();
    }
    slots_.clear();
}

// --- pictures ------------------------------------------------------------------------------------

QSize TilePictureBound(double tileHeight) {
    // Written as a negation so that a NaN height is caught as well.
    if (!(tileHeight > 0)) return {};  // no slot laid out: nothing to fit into
    // A height of 160.4 is rounded up to 161 and gives a bound of 400 x 322.
    return {2 * kImagePanelWidth, 2 * static_cast<int>(std::ceil(tileHeight))};
}

QImage DecodeTilePicture(const std::vector<unsigned char>& bytes, QSize bound) {
    QImage image;
    if (bytes.empty() || !image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                             static_cast<int>(bytes.size()))) {
        throw std::runtime_error("Bitmap: the data is not a picture of a known format");
    }
    // Exceeding the bound in one direction is enough: with 400 x 322, a 1600 x 900 picture becomes
    // 400 x 225.
    if (bound.isValid() && (image.width() > bound.width() || image.height() > bound.height())) {
        image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

// --- texts ---------------------------------------------------------------------------------------

std::string EventTimeText(platform::db::TimeOfDay time) {
    using namespace std::chrono;
    // Seconds are cut off, not rounded, and the remainder turns a full 24:00 into 00:00.
    const auto minutesOfDay = duration_cast<minutes>(time).count() % (24 * 60);
    const int hour = static_cast<int>(minutesOfDay / 60);
    const int minute = static_cast<int>(minutesOfDay % 60);
    // Hours 0 and 12 both read 12 on this clock: 00:05 gives "12:05 am", 12:05 gives "12:05 pm"
    // and 13:05 gives "01:05 pm".
    const int clockHour = hour % 12 == 0 ? 12 : hour % 12;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d %s", clockHour, minute, hour < 12 ? "am" : "pm");
    return text;
}

std::string EventDateText(const platform::db::Date& date) {
    return RegionalShortDate(date).toStdString();
}

std::string EventLocationText(const std::string& address, const std::string& city,
                              const std::string& state) {
    std::string text;
    for (const std::string* part : {&address, &city, &state}) {
        if (part->empty()) continue;
        // The separator goes in only once something precedes it, so an empty address with "Oslo"
        // and "NO" gives "Oslo, NO". Three empty parts give an empty text.
        if (!text.empty()) text += ", ";
        text += *part;
    }
    return text;
}
