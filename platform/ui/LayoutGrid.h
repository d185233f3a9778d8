#pragma once
// A column of record panels over a dataset: a fixed number of panels in view, each showing one
// row, with a scroll bar (and the wheel) over all rows. The screen builds a panel's widgets once
// per slot and fills a slot from its row; a click on a panel, or on the transparent button that
// covers it, makes that row current and then calls the screen's handler. The panels follow the
// dataset: opening, closing, posting, deleting and moving show the rows again.

#include "platform/ui/DataLink.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QFrame;
class QScrollBar;
class QVBoxLayout;

namespace platform::ui {

class TLayoutGrid : public QWidget {
public:
    TLayoutGrid(QWidget* parent, const char* name, Dataset& dataset);

    // Panels in view; the panels are built again (BuildPanel) when it changes.
    void SetRowCount(int rowsInView);
    int RowCount() const { return rowsInView_; }
    void SetPanelHeight(int pixels);
    int PanelHeight() const { return panelHeight_; }

    // Makes the widgets of a panel (once per slot); FillPanel shows row recNo in it.
    std::function<void(QWidget* panel, int slot)> BuildPanel;
    std::function<void(QWidget* panel, int recNo)> FillPanel;
    // After a click on a panel made its row current.
    std::function<void(int recNo)> OnPanelClick;

    // A flat transparent button over the whole panel, kept on top and at the panel's size;
    // its click is the panel's click.
    QAbstractButton* AddCoveringButton(QWidget* panel, const char* name);

    int TopRow() const { return top_; }
    void ScrollTo(int topRow);
    int SlotCount() const { return static_cast<int>(slots_.size()); }
    QWidget* Panel(int slot) const;
    // The slot that shows the row, -1 when it is out of view.
    int SlotOf(int recNo) const;
    // What a click on the row's panel does (scrolling it into view first).
    void ClickRow(int recNo);
    // Shows the rows again (after BuildPanel or FillPanel changed).
    void Refill();

    QSize sizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Rebuild();
    void Changed(DataChange change);
    void KeepCurrentInView();
    void PanelClicked(int slot);

    Dataset& dataset_;
    int rowsInView_ = 5;
    int panelHeight_ = 41;
    int top_ = 0;
    std::vector<QFrame*> slots_;
    QWidget* area_;
    QVBoxLayout* column_;
    QScrollBar* bar_;
    DataLink link_;
};

}  // namespace platform::ui
