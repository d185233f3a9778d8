/*
 * Shows a dataset's rows in a table and turns typing, ticks and button presses into changes of its
 * current row. Painting pulls values from the dataset through the model, while edits go back
 * through the model's write callback, which moves the dataset to the edited row and writes the
 * field. The dataset's notices come in through one handler that repaints, rebuilds the rows or
 * takes the text of the open cell before a post. Since view and dataset can each move the current
 * row, following_, notices_ and ownChange_ mark which side began a change, so that one move does
 * not set off another.
 */
#include "platform/ui/DbGrid.h"

#include "platform/db/ValueConvert.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/InputRules.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTimer>

namespace platform::ui {

namespace db = platform::db;

// Keeps the column settings but no cell values: data() reads the dataset at each call. The view
// therefore has to be told of a changed row count through Reset and of changed values through
// RowsChanged.
class DbGridModel : public QAbstractTableModel {
public:
    DbGridModel(Dataset& dataset, std::vector<DbGridColumn> columns)
        : dataset_(dataset), columns_(std::move(columns)) {}

    int rowCount(const QModelIndex& parent) const override {
        // A table cell has no children, so a valid parent gives 0. A closed dataset also counts as
        // 0 rows, which keeps the view from asking for cells.
        return parent.isValid() || !dataset_.Active() ? 0 : dataset_.RecordCount();
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(columns_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const DbGridColumn& c = columns_[static_cast<size_t>(index.column())];
        if (c.kind == CellKind::Button) return {};
        const db::Value& v = CellValue(dataset_, index.row(), c.field);
        switch (role) {
            case Qt::DisplayRole:
                return c.kind == CellKind::Check ? QVariant()
                                                 : QVariant(DisplayText(v, c.decimals));
            case Qt::EditRole:
                return DisplayText(v, c.decimals);
            case Qt::CheckStateRole:
                if (c.kind != CellKind::Check) return {};
                // Null is tested before the conversion, so an empty value shows as an unchecked
                // box.
                return (!db::IsNullValue(v) && db::ValueToBool(v)) ? Qt::Checked : Qt::Unchecked;
            case Qt::TextAlignmentRole:
                if (c.centred) return QVariant::fromValue(Qt::AlignCenter);
                if (c.kind == CellKind::Integer)
                    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
                return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
            default:
                return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return QString::fromStdString(columns_[static_cast<size_t>(section)].title);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // A check column is made checkable instead of editable: a click then arrives in setData
        // with CheckStateRole, and no line editor opens over the box.
        if (Editable(index.column())) {
            if (columns_[static_cast<size_t>(index.column())].kind == CellKind::Check)
                f |= Qt::ItemIsUserCheckable;
            else
                f |= Qt::ItemIsEditable;
        }
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        // No dataChanged is emitted here. The repaint follows from the dataset's FieldChanged
        // notice, which Changed passes on to RowsChanged.
        if (!write) return false;
        return write(index.row(), index.column(), value, role);
    }

    bool Editable(int column) const {
        const DbGridColumn& c = columns_[static_cast<size_t>(column)];
        // A column without a field has nothing to write to, so it counts as read-only whatever its
        // kind.
        return !readOnly && !c.readOnly && c.kind != CellKind::Button && !c.field.empty();
    }

    void Reset() {
        beginResetModel();
        endResetModel();
    }
    void RowsChanged(int first, int last) {
        // Callers may pass an empty range: with no rows shown, Changed asks for 0 to -1, and
        // without a current row the dataset may give -1 for both ends.
        if (first < 0 || last < first || columns_.empty()) return;
        emit dataChanged(index(first, 0), index(last, static_cast<int>(columns_.size()) - 1));
    }

    std::vector<DbGridColumn>& Columns() { return columns_; }
    std::function<bool(int, int, const QVariant&, int)> write;
    bool readOnly = false;

private:
    Dataset& dataset_;
    std::vector<DbGridColumn> columns_;
};

// Draws the button of a button column and makes the editors that check what is typed.
class DbGridDelegate : public QStyledItemDelegate {
public:
    DbGridDelegate(TDbGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const DbGridColumn& c = grid_->Column(index.column());
        if (c.kind != CellKind::Button) return QStyledItemDelegate::paint(painter, option, index);
        if (!grid_->ButtonShown(index.row(), index.column())) return;
        QStyleOptionButton button;
        // Leaves 2 pixels free on each side, so a 64 by 24 cell rectangle holds a 60 by 20 button.
        button.rect = option.rect.adjusted(2, 2, -2, -2);
        button.text = c.caption;
        button.state = QStyle::State_Raised;
        if (grid_->ButtonEnabled(index.row(), index.column()))
            button.state |= QStyle::State_Enabled;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const DbGridColumn& c = grid_->Column(index.column());
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        // A maxLength of 0 means any length, while setMaxLength(0) would block all typing, hence
        // the test.
        if (c.kind == CellKind::Text && c.maxLength > 0) edit->setMaxLength(c.maxLength);
        // The pattern only keeps out other characters. An empty text, a lone sign or a number out
        // of range can still be typed, and SetCellText judges those when the cell is left.
        if (c.kind == CellKind::Integer)
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[+-]?\\d*")), edit));
        (void)option;
        grid_->EditorOpened(edit, index);
        return edit;
    }

    // A box or another window taking the focus leaves the cell open, with its text, for when
    // the user comes back (a refused value is corrected there).
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Returning false hands the event on to the editor but skips the base class, which
            // would commit the text and close the cell.
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        // The grid must forget the editor first: the base class deletes it later, from the event
        // loop, so until then editor_ would still point to a closing widget.
        grid_->EditorClosing(editor);
        QStyledItemDelegate::destroyEditor(editor, index);
    }

private:
    TDbGrid* grid_;
};

// link_ is the last member declared, so notices can arrive only once the other members exist, and
// the subscription ends before they are destroyed. The dataset is held by reference and must
// outlive the grid.
TDbGrid::TDbGrid(QWidget* parent, const char* name, Dataset& dataset,
                 std::vector<DbGridColumn> columns)
    : QTableView(parent),
      dataset_(dataset),
      model_(std::make_unique<DbGridModel>(dataset, std::move(columns))),
      link_(dataset, [this](DataChange change, int fieldIndex) { Changed(change, fieldIndex); }) {
    setObjectName(QString::fromLatin1(name));
    model_->write = [this](int row, int column, const QVariant& value, int role) {
        if (role == Qt::CheckStateRole) return ToggleCheck(row, column);
        if (role != Qt::EditRole) return false;
        return SetCellText(row, column, value.toString());
    };
    setModel(model_.get());
    setItemDelegate(new DbGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on a selected cell is handled here (mouseReleaseEvent): the view's own waits for
    // the double-click time and drops every key typed meanwhile.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setHighlightSections(false);
    ApplyColumns();
    // The row count the view knows about. Changed compares it with the dataset's to choose between
    // a repaint and a full reset.
    rowsShown_ = model_->rowCount({});
    FollowCurrentRow();
}

TDbGrid::~TDbGrid() {
    // The members, model_ among them, are destroyed before the QTableView base, so the view lets
    // go of the model while it still exists.
    setModel(nullptr);
}

const DbGridColumn& TDbGrid::Column(int column) const {
    // at() throws std::out_of_range for a bad index; a -1 from ColumnOf becomes a huge size_t and
    // throws too.
    return model_->Columns().at(static_cast<size_t>(column));
}

// Tries the fields of all columns, ignoring case, before it looks at a title, which must match
// exactly. With a first column titled "Name" and a second with field "name", asking for "Name"
// gives 1, not 0. Among equal matches the first column wins, and a button column, having no field,
// is found by its title.
int TDbGrid::ColumnOf(const std::string& fieldOrTitle) const {
    const auto& columns = model_->Columns();
    const QString wanted = QString::fromStdString(fieldOrTitle);
    for (size_t i = 0; i < columns.size(); ++i)
        if (!columns[i].field.empty() &&
            QString::fromStdString(columns[i].field).compare(wanted, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].title == fieldOrTitle) return static_cast<int>(i);
    return -1;
}

void TDbGrid::ApplyColumns() {
    const auto& columns = model_->Columns();
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        setColumnWidth(c, columns[static_cast<size_t>(c)].width);
        setColumnHidden(c, !columns[static_cast<size_t>(c)].visible);
    }
    FitColumns();
}

void TDbGrid::SetReadOnly(bool readOnly) {
    model_->readOnly = readOnly;
    model_->Reset();
}

void TDbGrid::SetColumnVisible(const std::string& fieldOrTitle, bool visible) {
    const int c = ColumnOf(fieldOrTitle);
    if (c < 0) return;
    // Stored in the column as well as set on the view, because ApplyColumns sets visibility from
    // the stored value after each reset made in Changed.
    model_->Columns()[static_cast<size_t>(c)].visible = visible;
    setColumnHidden(c, !visible);
    FitColumns();
}

void TDbGrid::SetColumnReadOnly(const std::string& fieldOrTitle, bool readOnly) {
    const int c = ColumnOf(fieldOrTitle);
    if (c < 0) return;
    // Needs no reset, as Editable reads the setting at each call. A cell already open stays open,
    // but SetCellText asks Editable again and then takes nothing from it.
    model_->Columns()[static_cast<size_t>(c)].readOnly = readOnly;
}

namespace {

// A box shown from inside a cell's commit would run while the editor is being closed; it waits
// until the events run.
void ShowLater(QObject* context, std::string message) {
    // The grid is the timer's context, so a grid destroyed before the timer fires shows no box.
    // The text is moved into the lambda because the caller's string is gone by then.
    QTimer::singleShot(0, context,
                       [message = std::move(message)] { Dialogs::ShowMessage(message); });
}

// The exception_ptr keeps the exception alive after the catch block has ended, until
// HandleException gets it from the event loop.
void ReportLater(QObject* context, std::exception_ptr error) {
    QTimer::singleShot(0, context, [error] { HandleException(error); });
}

// Sets a flag for a scope and puts back what it was, also when the scope throws.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = was_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool was_;
};

// Counts how deep the nesting is. A notice raised while another is handled takes notices_ from 1
// to 2 and back to 1, so the outer one still counts as running.
class CountScope {
public:
    explicit CountScope(int& count) : count_(count) { ++count_; }
    ~CountScope() { --count_; }
    CountScope(const CountScope&) = delete;
    CountScope& operator=(const CountScope&) = delete;

private:
    int& count_;
};

bool Editing(const Dataset& dataset) {
    return dataset.State() == db::DatasetState::Edit || dataset.State() == db::DatasetState::Insert;
}

}  // namespace

void TDbGrid::FitColumns() {
    if (fitting_) return;  // a width set here may resize the viewport
    const FlagScope inFit(fitting_);
    std::vector<int> stated;
    for (const DbGridColumn& c : model_->Columns()) stated.push_back(c.width);
    // Passes the stated width of each column, hidden ones included, so that positions match the
    // view's columns. The call is qualified because the member of the same name hides the free
    // function.
    platform::ui::FitColumns(*this, stated);
}

void TDbGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    FitColumns();
}

// Works in two stages: the text is checked and converted by the column's kind, and only an
// accepted value reaches the dataset. A refused text therefore neither moves the dataset nor puts
// a row in edit.
bool TDbGrid::SetCellText(int recNo, int column, const QString& text) {
    if (column < 0 || column >= model_->columnCount({}) || !model_->Editable(column)) return false;
    if (!dataset_.Active() || recNo < 0 || recNo >= dataset_.RecordCount()) return false;
    const DbGridColumn& c = Column(column);
    db::Value value;
    std::string refusal;
    // Blank text clears an Integer or Date cell to null. In a Text cell blanks are content, so
    // they go through the length check instead.
    if (text.trimmed().isEmpty() && c.kind != CellKind::Text) {
        value = std::monostate{};
    } else if (c.kind == CellKind::Integer) {
        const auto checked = CheckInteger(text, c.minimum, c.maximum, 0, c.field);
        if (checked.Ok())
            value = *checked.value;
        else
            refusal = CellIntegerRefusal(c.title, text, c.minimum, c.maximum);
    } else if (c.kind == CellKind::Date) {
        const auto checked = CheckDate(text);
        if (checked.Ok())
            value = *checked.value;
        else
            refusal = CellDateRefusal(c.title, text);
    } else {
        const auto checked = CheckLength(text, c.maxLength);
        if (checked.Ok())
            value = checked.value->toStdString();
        else
            refusal = CellTextRefusal(c.title, c.maxLength);
    }
    if (!refusal.empty()) {
        if (committing_)
            lastRefusal_ = refusal;  // the stopped post reports it
        else
            ShowLater(this, refusal);
        return false;
    }
    // The same text again writes nothing, so leaving a cell untouched keeps the row browsing.
    const db::Value& stored = CellValue(dataset_, recNo, c.field);
    // Compares what is shown, not what is stored: with two decimals, a stored 1.2345 shown as 1.23
    // keeps its digits when the cell is left untouched. For Text the shown text alone decides, so
    // a null shown as empty is not replaced by an empty string; other kinds must also agree on
    // being null.
    if (DisplayText(stored, c.decimals) == text &&
        (c.kind == CellKind::Text || db::IsNullValue(value) == db::IsNullValue(stored)))
        return true;
    // Inside a notice the dataset is on its way somewhere: a cell of another row is not taken.
    if (dataset_.RecNo() != recNo && notices_ > 0) return false;
    try {
        // The move may post the old row and the write may change the state. With the flag set,
        // Changed neither takes the open editor a second time nor closes it for these notices.
        const FlagScope own(ownChange_);
        if (dataset_.RecNo() != recNo) dataset_.MoveTo(recNo);
        WriteField(dataset_, c.field, std::move(value));
    } catch (...) {
        ReportLater(this, std::current_exception());
        return false;
    }
    return true;
}

bool TDbGrid::ToggleCheck(int recNo, int column) {
    if (column < 0 || column >= model_->columnCount({}) || !model_->Editable(column)) return false;
    if (!dataset_.Active() || recNo < 0 || recNo >= dataset_.RecordCount()) return false;
    const DbGridColumn& c = Column(column);
    if (c.kind != CellKind::Check) return false;
    const db::Value& now = CellValue(dataset_, recNo, c.field);
    // Null counts as unchecked, so the first toggle of an empty cell writes true and the next one
    // false; null does not come back.
    const bool checked = !db::IsNullValue(now) && db::ValueToBool(now);
    if (dataset_.RecNo() != recNo && notices_ > 0) return false;
    try {
        // ownChange_ stays unset here, so if this move posts the old row, a text cell still open
        // there is taken first and can stop the move.
        if (dataset_.RecNo() != recNo) dataset_.MoveTo(recNo);
        WriteField(dataset_, c.field, !checked);
    } catch (...) {
        ReportLater(this, std::current_exception());
        return false;
    }
    return true;
}

bool TDbGrid::ButtonShown(int recNo, int column) const {
    if (column < 0 || column >= model_->columnCount({})) return false;
    const DbGridColumn& c = Column(column);
    if (c.kind != CellKind::Button || !dataset_.Active() || recNo < 0 ||
        recNo >= dataset_.RecordCount())
        return false;
    // The row is known to exist by now, so a rule may read the dataset at recNo without checking
    // it.
    return !c.shown || c.shown(dataset_, recNo);
}

bool TDbGrid::ButtonEnabled(int recNo, int column) const {
    if (!ButtonShown(recNo, column)) return false;
    const DbGridColumn& c = Column(column);
    return !c.enabled || c.enabled(dataset_, recNo);
}

bool TDbGrid::ClickButton(int recNo, int column) {
    if (!ButtonEnabled(recNo, column)) return false;
    const DbGridColumn& c = Column(column);
    bool done = false;
    Guard([&] {
        if (dataset_.RecNo() != recNo) dataset_.MoveTo(recNo);
        // onClick relies on its row being current, so the position is checked again in case the
        // move ended elsewhere.
        if (dataset_.RecNo() != recNo) return;
        // Set before the handler runs: the result says that the press was accepted, not that
        // onClick succeeded.
        done = true;
        if (c.onClick) c.onClick(recNo);
    });
    return done;
}

void TDbGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Must be worked out before the base class runs, since that selects the pressed row and each
    // press would then look like one on a selected row.
    pressedOnSelected_ = index.isValid() && event->button() == Qt::LeftButton &&
                         selectionModel() != nullptr && selectionModel()->isSelected(index);
    QTableView::mousePressEvent(event);
}

void TDbGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseReleaseEvent(event);
    if (!index.isValid() || event->button() != Qt::LeftButton) return;
    if (Column(index.column()).kind == CellKind::Button) {
        ClickButton(index.row(), index.column());
        return;
    }
    if (pressedOnSelected_ && index == currentIndex() && model_->Editable(index.column()) &&
        Column(index.column()).kind != CellKind::Check && !editor_) {
        // The cell is only remembered here. A double click or a key stops the timer; otherwise
        // timerEvent opens the cell, provided it is still current.
        clickedCell_ = index;
        clickEdit_.start(QApplication::doubleClickInterval(), this);
    }
    // A double click sends a second release without a plain press before it. With the flag still
    // set, that release would start the timer again.
    pressedOnSelected_ = false;
}

void TDbGrid::timerEvent(QTimerEvent* event) {
    // The view runs timers of its own through the same event, so other ids must reach the base
    // class.
    if (event->timerId() != clickEdit_.timerId()) {
        QTableView::timerEvent(event);
        return;
    }
    // A QBasicTimer repeats until stopped, so it is ended after its first tick.
    clickEdit_.stop();
    if (clickedCell_.isValid() && clickedCell_ == currentIndex() && !editor_) edit(clickedCell_);
    clickedCell_ = QPersistentModelIndex();
}

// Typing opens the cell with the key typed, also right after the click that selected it.
void TDbGrid::keyPressEvent(QKeyEvent* event) {
    clickEdit_.stop();
    QTableView::keyPressEvent(event);
}

void TDbGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    clickEdit_.stop();
    const QModelIndex index = indexAt(event->position().toPoint());
    // The release that follows still reaches mouseReleaseEvent, so the second click of a quick
    // pair presses the button again.
    if (index.isValid() && Column(index.column()).kind == CellKind::Button) return;
    QTableView::mouseDoubleClickEvent(event);
    // In an editable cell a double click belongs to the cell, so the callback runs just for other
    // cells and for the empty area.
    if (OnDoubleClick &&
        (!index.isValid() || !model_->Editable(index.column()) || model_->readOnly))
        Guard([this] { OnDoubleClick(); });
}

void TDbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Carries a move of the view over to the dataset. Changes that FollowCurrentRow makes, or that
    // happen inside a notice, came from the dataset and must not be sent back to it.
    if (following_ || notices_ > 0 || !current.isValid() || !dataset_.Active()) return;
    // Moving between columns of one row also lands here and must not touch the dataset.
    if (current.row() == dataset_.RecNo()) return;
    try {
        dataset_.MoveTo(current.row());
    } catch (...) {
        // The row could not be left (its post was refused): it stays current for correction.
        ReportLater(this, std::current_exception());
        // The view is still in the middle of changing its current cell, so the return to the
        // dataset's row waits for the event loop.
        QTimer::singleShot(0, this, [this] { FollowCurrentRow(); });
    }
}

void TDbGrid::FollowCurrentRow() {
    // Tells currentChanged that this move comes from the dataset, so it does not call MoveTo in
    // return.
    following_ = true;
    const int row = dataset_.Active() ? dataset_.RecNo() : -1;
    if (row >= 0 && row < model_->rowCount({})) {
        // Keeps the user's column, or starts at 0 without one, and steps right past hidden
        // columns: with column 0 hidden and 1 visible, the current cell becomes column 1. The
        // search ends at the last column even if that is hidden.
        int column = currentIndex().isValid() ? currentIndex().column() : 0;
        while (column < model_->columnCount({}) - 1 && isColumnHidden(column)) ++column;
        setCurrentIndex(model_->index(row, column));
    } else {
        setCurrentIndex({});
    }
    following_ = false;
}

void TDbGrid::EditorOpened(QLineEdit* editor, const QModelIndex& index) {
    editor_ = editor;
    editorIndex_ = index;
    // textEdited fires for the user's typing but not for setText, so filling the editor with the
    // cell's value does not put the row in edit.
    connect(editor, &QLineEdit::textEdited, this, [this] { CellTyped(); });
}

void TDbGrid::EditorClosing(QWidget* editor) {
    // An editor the grid has already let go of may be destroyed after a new one has opened; the
    // new one must not be forgotten for it.
    if (editor_ != editor) return;
    editor_ = nullptr;
    editorIndex_ = QPersistentModelIndex();
}

// The first key typed puts the cell's row in edit, so that whatever posts or moves the dataset
// (a navigator's Post or Insert, another row) takes the cell's text first or is stopped by it.
void TDbGrid::CellTyped() {
    if (!editor_ || !editorIndex_.isValid() || notices_ > 0 || !dataset_.Active()) return;
    const int row = editorIndex_.row();
    // Runs for each key typed, but once the row is current and in edit there is nothing left to
    // do.
    if (dataset_.RecNo() == row && Editing(dataset_)) return;
    try {
        // Without the flag, a post of the old row during the move would make Changed take and
        // close this cell at its first character.
        const FlagScope own(ownChange_);
        if (dataset_.RecNo() != row) dataset_.MoveTo(row);
        EnsureEditing(dataset_);
    } catch (...) {
        ReportLater(this, std::current_exception());
    }
}

void TDbGrid::TakeOpenEditor() {
    if (!editor_ || !editorIndex_.isValid()) return;
    const QString text = editor_->text();
    // Makes SetCellText leave the reason in lastRefusal_ instead of showing a box. The throw below
    // then carries it to whoever started the post, so the user sees one message.
    committing_ = true;
    lastRefusal_.clear();
    const bool taken = SetCellText(editorIndex_.row(), editorIndex_.column(), text);
    committing_ = false;
    if (!taken && !lastRefusal_.empty()) throw RefusedValue(lastRefusal_);  // stays open
    DropOpenEditor();
}

void TDbGrid::DropOpenEditor() {
    if (!editor_) return;
    QLineEdit* editor = editor_;
    // Cleared before closeEditor, which leads back into EditorClosing through the delegate; by
    // then the grid no longer regards this editor as open. The typed text is not written.
    editor_ = nullptr;
    editorIndex_ = QPersistentModelIndex();
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// An open editor keeps what is being typed: the rows are only repainted then.
void TDbGrid::RowsChanged(int first, int last) {
    if (editor_)
        viewport()->update();
    else
        model_->RowsChanged(first, last);
    FitColumns();  // a changed amount may be wider
}

void TDbGrid::Changed(DataChange change, int fieldIndex) {
    (void)fieldIndex;
    // Covers the whole handler, so selection changes caused by a reset or a repaint below do not
    // move the dataset in the middle of its own change.
    const CountScope inNotice(notices_);
    // Cases that return keep the model's rows and update the view in place. Those that break fall
    // through to the full reset below.
    switch (change) {
        case DataChange::UpdateRecord:
            // The cell being typed in goes into the row before it is posted (a refused one
            // stops the post); a write of the grid's own is that cell already.
            if (!ownChange_) TakeOpenEditor();
            return;
        case DataChange::FieldChanged:
            RowsChanged(dataset_.RecNo(), dataset_.RecNo());
            return;
        case DataChange::Scrolled:
            // An editor on the new current row survives, as when CellTyped moves the dataset to
            // the row being typed in.
            if (editor_ && editorIndex_.row() != dataset_.RecNo()) DropOpenEditor();
            FollowCurrentRow();
            return;
        case DataChange::StateChanged:
        case DataChange::Posted:
            // A row cancelled or posted elsewhere leaves nothing to type into.
            if (!ownChange_ && !Editing(dataset_)) DropOpenEditor();
            // With the same number of rows a repaint is enough and the current cell is kept. If 5
            // rows are shown and an insert makes it 6, the view has to be reset to learn of the
            // new row.
            if (model_->rowCount({}) == rowsShown_) {
                RowsChanged(0, rowsShown_ - 1);
                return;
            }
            break;
        case DataChange::Opened:
        case DataChange::Closed:
        case DataChange::Deleted:
            // Closed before the reset, because the row under the editor may be gone or have
            // another number.
            DropOpenEditor();
            break;
    }
    model_->Reset();
    rowsShown_ = model_->rowCount({});
    ApplyColumns();
    // Comes last because the reset clears the view's current cell, and the column it picks depends
    // on which ones ApplyColumns has hidden.
    FollowCurrentRow();
}

}  // namespace platform::ui
