#pragma once
// The event tiles of the main screen: the tile record, the tile list, the tile template with its
// copies, the tile widgets of the view, and the tile texts. A tile shows the event's picture at
// its left and four text lines at its right; a click anywhere on it reaches its layout.
//
// Every found event has its tile record; only the rows in and near the view have widgets. A
// widget moves from row to row as the view scrolls, so a record's control fields point at the
// widget that shows its row just now, or are unset.

#include "client/core/TileRows.h"
#include "platform/db/Values.h"

#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;

// The tile's layout: its Tag is the tile's index, which is its row in the search result.
class TTileLayout : public QFrame {
public:
    explicit TTileLayout(QWidget* parent = nullptr);
    int Tag = 0;
    std::function<void(TTileLayout* Sender)> OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

// The tile's picture, fitted into the control with its proportions kept.
class TImageControl : public QWidget {
public:
    explicit TImageControl(QWidget* parent = nullptr);
    // Decodes a PNG, JPEG or any other format Qt reads. Throws std::runtime_error when the bytes
    // hold no picture; the control then keeps what it showed.
    void LoadFromStream(const std::vector<unsigned char>& bytes);
    // Shows a picture already decoded (none: an empty picture area).
    void SetBitmap(const QPixmap& bitmap);
    const QPixmap& Bitmap() const { return bitmap_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap bitmap_;
};

// A stretched picture filling its control (the template's second picture, kept hidden).
class TImageItem : public QWidget {
public:
    explicit TImageItem(QWidget* parent = nullptr);
    QPixmap Bitmap;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TEventImageBlock {
public:
    int32_t ID = 0;  // declared, not used
    std::string Association;
    int32_t EventID = 0;
    int32_t ProducerID = 0;
    std::string EventName;
    std::string EventDate;
    std::string EventTime;
    std::string EventLocation;
    // The picture still has to be fetched; cleared on the user-interface thread once it shows.
    bool Dirty = true;
    TImageControl* Image = nullptr;
    TImageItem* Image1 = nullptr;
    TTileLayout* Layout = nullptr;
    QLabel* LoadingControl = nullptr;  // the template has none
    QLabel* InfoControl = nullptr;     // hidden: the event name, or the picture failure text
    QLabel* EventNameControl = nullptr;
    QLabel* EventDateControl = nullptr;
    QLabel* EventTimeControl = nullptr;
    QLabel* EventLocationControl = nullptr;
    std::string Location;  // the picture's address
    // What the row shows whichever widget shows it: the loaded picture, scaled for the tile,
    // and the information label's text.
    QPixmap Picture;
    std::string InfoText;
};

using TEventImageBlocks = std::vector<std::unique_ptr<TEventImageBlock>>;
// Every tile of the last build, in row order; it owns the tile records (not their widgets, which
// belong to the main form).
extern TEventImageBlocks EventImageBlocks;

// The parts of one tile widget that show a row.
struct TTileControls {
    TTileLayout* Layout = nullptr;
    TImageControl* Image = nullptr;
    TImageItem* Image1 = nullptr;
    QLabel* LoadingControl = nullptr;
    QLabel* InfoControl = nullptr;
    QLabel* EventNameControl = nullptr;
    QLabel* EventDateControl = nullptr;
    QLabel* EventTimeControl = nullptr;
    QLabel* EventLocationControl = nullptr;
};

// The tile template as designed (641 x 161): the hidden label "lblRoomName", the hidden stretched
// Image1, the 200-unit ImagePanel with the picture icItem (holding the hidden lblLoading) and the
// EventInfoPanel with the four labels "Event Name", "Event Date", "Event Time", "Event Location".
TTileLayout* MakeTileTemplate(QWidget* parent);
// A copy of the template with the same parts and texts, made as a child of `parent`.
TTileLayout* CopyTileTemplate(const TTileLayout& source, QWidget* parent);
// Finds the tile's controls among the parts of a fresh copy, by class and the template's texts;
// other parts are skipped.
TTileControls FindTileControls(TTileLayout& copy);
// The same, into the tile record.
void TakeTileControls(TTileLayout& copy, TEventImageBlock& tile);
// The record's control fields := the widget's parts, or unset.
void AttachTileControls(TEventImageBlock& tile, const TTileControls& controls);
void DetachTileControls(TEventImageBlock& tile);
// Writes the record's texts and picture into the widget attached to it.
void ShowTile(const TEventImageBlock& tile);

// The tile widgets of the view. Each is a copy of the template, made when the view first needs
// it and then moved from row to row; how many there are depends on the view, not on the rows.
class TTileWidgets {
public:
    // place: puts the widget of a row into that row's slot.
    using Placer = std::function<void(TEventImageBlock& tile, int row)>;
    // onClick: the row of the clicked tile.
    TTileWidgets(const TTileLayout& source, QWidget* host, std::function<void(int row)> onClick);
    ~TTileWidgets();
    TTileWidgets(const TTileWidgets&) = delete;
    TTileWidgets& operator=(const TTileWidgets&) = delete;

    // Gives every row of `rows` a widget that shows it, and takes the widgets from the rows
    // outside. A widget already showing a row stays on it; spare widgets are hidden.
    void Bind(TileRowRange rows, TEventImageBlocks& tiles, const Placer& place);
    // Puts every widget that shows a row into its slot again (the slots changed size).
    void PlaceAll(TEventImageBlocks& tiles, const Placer& place);
    // Hides the widgets, last to first, detaches them from their rows and frees them once the
    // event loop is back: the tile being clicked may be among them.
    void Clear(TEventImageBlocks& tiles);
    int Count() const { return static_cast<int>(slots_.size()); }

private:
    struct Slot {
        TTileControls controls;
        int row = -1;  // none
    };
    Slot& NewSlot();

    const TTileLayout& source_;
    QWidget* host_;
    std::function<void(int row)> onClick_;
    std::vector<Slot> slots_;
};

// Pictures are kept no larger than twice the tile's picture panel each way (sharp on a
// double-density screen), never at their download size; smaller ones are kept as they are.
// No bound (an invalid size) while the slots have no height.
QSize TilePictureBound(double tileHeight);
// Decodes a PNG, JPEG or any other format Qt reads and scales it down into a valid `bound`,
// proportions kept. Throws std::runtime_error when the bytes hold no picture.
QImage DecodeTilePicture(const std::vector<unsigned char>& bytes, QSize bound);

// Tile texts.
// "hh:mm am" / "hh:mm pm": 12-hour clock, two-digit hour, lower case in every locale.
std::string EventTimeText(platform::db::TimeOfDay time);
// The system's short date form.
std::string EventDateText(const platform::db::Date& date);
// Address, city and state joined by ", "; empty parts are left out.
std::string EventLocationText(const std::string& address, const std::string& city,
                              const std::string& state);
