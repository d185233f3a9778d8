#pragma once
// The event tiles of the main screen: the tile record, the tile list, the tile template with its
// copies, and the tile texts. A tile shows the event's picture at its left and four text lines at
// its right; a click anywhere on it reaches its layout.

#include "platform/db/Values.h"

#include <QFrame>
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
};

// Every tile of the last build, in row order; it owns the tiles (not their widgets, which belong
// to the main form).
extern std::vector<std::unique_ptr<TEventImageBlock>> EventImageBlocks;

// The tile template as designed (641 x 161): the hidden label "lblRoomName", the hidden stretched
// Image1, the 200-unit ImagePanel with the picture icItem (holding the hidden lblLoading) and the
// EventInfoPanel with the four labels "Event Name", "Event Date", "Event Time", "Event Location".
TTileLayout* MakeTileTemplate(QWidget* parent);
// A copy of the template with the same parts and texts, made as a child of `parent`.
TTileLayout* CopyTileTemplate(const TTileLayout& source, QWidget* parent);
// Finds the tile's controls among the parts of its copy, by class and text; other parts are
// skipped.
void TakeTileControls(TTileLayout& copy, TEventImageBlock& tile);

// Tile texts.
// "hh:mm am" / "hh:mm pm": 12-hour clock, two-digit hour, lower case in every locale.
std::string EventTimeText(platform::db::TimeOfDay time);
// The system's short date form.
std::string EventDateText(const platform::db::Date& date);
// Address, city and state joined by ", "; empty parts are left out.
std::string EventLocationText(const std::string& address, const std::string& city, const std::string& state);
