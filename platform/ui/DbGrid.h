#pragma once
// An editable grid over a dataset. Its current row is the dataset's; typing in a cell puts the
// row in edit, and the cell's text goes into the row when the cell is left or the dataset posts
// or moves (checked first: a bad value is refused with a message and nothing is written; a
// refused cell stops the post). The row is posted when the dataset posts it (moving to another
// row, a navigator's Post or Insert). Button columns offer a button per row under a per-row rule.

#include "platform/ui/DataLink.h"

#include <QBasicTimer>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;

namespace platform::ui {

enum class CellKind { Text, Check, Integer, Date, Button };

struct DbGridColumn {
    std::string field;  // empty for a button column
    std::string title;
    int width = 64;
    CellKind kind = CellKind::Text;
    bool readOnly = false;
    bool visible = true;
    bool centred = false;
    int decimals = -1;  // floats and currency with fixed decimals
    int maxLength = 0;  // Text: at most this many characters (0: any)
    int64_t minimum = std::numeric_limits<int32_t>::min();  // Integer
    int64_t maximum = std::numeric_limits<int32_t>::max();
    // Button columns: the caption, whether a row offers the button at all and whether it can be
    // pressed there (no rule: every row), and what a press does (the row is current already).
    QString caption;
    std::function<bool(const Dataset&, int recNo)> shown;
    std::function<bool(const Dataset&, int recNo)> enabled;
    std::function<void(int recNo)> onClick;
};

class DbGridModel;
class DbGridDelegate;

class TDbGrid : public QTableView {
public:
    TDbGrid(QWidget* parent, const char* name, Dataset& dataset, std::vector<DbGridColumn> columns);
    ~TDbGrid() override;

    void SetReadOnly(bool readOnly);
    // The column whose field or, failing that, title matches; nothing happens for no match.
    void SetColumnVisible(const std::string& fieldOrTitle, bool visible);
    void SetColumnReadOnly(const std::string& fieldOrTitle, bool readOnly);
    int ColumnOf(const std::string& fieldOrTitle) const;  // -1 when none
    const DbGridColumn& Column(int column) const;

    std::function<void()> OnDoubleClick;  // the row is current already

    // What typing the text into the cell and leaving it does; false when refused (the message
    // is shown once the events run).
    bool SetCellText(int recNo, int column, const QString& text);
    // What a click on the cell's check box does.
    bool ToggleCheck(int recNo, int column);
    // What a click on the row's button does; false when the row offers none or it is disabled.
    bool ClickButton(int recNo, int column);
    bool ButtonShown(int recNo, int column) const;
    bool ButtonEnabled(int recNo, int column) const;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class DbGridDelegate;
    void EditorOpened(QLineEdit* editor, const QModelIndex& index);
    void EditorClosing(QWidget* editor);
    void CellTyped();
    void TakeOpenEditor();  // throws RefusedValue when its text is refused
    void DropOpenEditor();
    void RowsChanged(int first, int last);

    void Changed(DataChange change, int fieldIndex);
    void FollowCurrentRow();
    void ApplyColumns();
    void FitColumns();

    Dataset& dataset_;
    std::unique_ptr<DbGridModel> model_;
    bool following_ = false;
    int notices_ = 0;             // inside a notice of the dataset: the grid does not move it then
    bool ownChange_ = false;      // the grid itself is moving or writing the dataset
    QPointer<QLineEdit> editor_;  // the cell being typed in, if any
    QPersistentModelIndex editorIndex_;
    bool committing_ = false;  // a post is taking the cell being typed in
    std::string lastRefusal_;
    // A click on a cell of the selected row opens it for typing once no double click can follow;
    // a key pressed meanwhile opens it at once, with that key.
    QBasicTimer clickEdit_;
    QPersistentModelIndex clickedCell_;
    bool pressedOnSelected_ = false;
    int rowsShown_ = 0;
    bool fitting_ = false;
    DataLink link_;
};

}  // namespace platform::ui
