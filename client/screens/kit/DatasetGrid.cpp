/*
 * Shows a dataset in a table view through a model that reads cells straight from the dataset and
 * keeps no copy of the rows. DatasetWatch passes the dataset's open and close events to the
 * subscribed grids. On a close the grid stores its scroll position and resets the model; on a
 * reopen it resets again, and restores the position if statement and parameters are unchanged.
 * Column widths and the empty note are brought up to date after each of these steps and on a
 * resize.
 */
#include "client/screens/kit/DatasetGrid.h"

#include "client/screens/kit/Widgets.h"
#include "platform/db/Dataset.h"
#include "platform/db/ValueConvert.h"
#include "platform/ui/ColumnFit.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

using platform::db::Dataset;
using platform::db::Value;

namespace {

// A dataset has one AfterOpen and one AfterClose; this hands them to every grid that shows it
// and to the handler that was there before. The handlers installed stay on the dataset and look
// the grids up on every call, so a grid may go before or after its dataset.
class DatasetWatch {
public:
    using Handler = std::function<void(bool opened)>;

    // The key identifies the subscriber for Unsubscribe. It is not checked for duplicates:
    // subscribing twice with one key means two calls per event.
    static void Subscribe(Dataset& dataset, const void* key, Handler handler) {
        Entry& entry = Entries()[&dataset];
        // Installed once per dataset; a new dataset at the address of a gone one gets it again.
        if (dataset.AfterOpen.target<Relay>() == nullptr) {
            // The old handler is moved into the Relay before the Relay takes its place, so it goes
            // on being called. The target<Relay>() test above keeps a second grid from wrapping a
            // Relay in another, which would notify the grids twice.
            dataset.AfterOpen = Relay{&dataset, true, std::move(dataset.AfterOpen)};
            dataset.AfterClose = Relay{&dataset, false, std::move(dataset.AfterClose)};
        }
        entry.handlers.emplace_back(key, std::move(handler));
    }

    // Uses the dataset's address only as a map key and removes all handlers under the key. The
    // entry itself stays, possibly empty, and the installed Relay then finds nobody to call.
    static void Unsubscribe(Dataset& dataset, const void* key) {
        auto found = Entries().find(&dataset);
        if (found == Entries().end()) return;
        auto& handlers = found->second.handlers;
        handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                      [key](const auto& h) { return h.first == key; }),
                       handlers.end());
    }

private:
    struct Relay {
        const Dataset* dataset;
        bool opened;
        std::function<void(Dataset&)> previous;
        void operator()(Dataset& d) const {
            // The earlier handler runs first, so the grids see the dataset as that handler leaves
            // it.
            if (previous) previous(d);
            Notify(dataset, opened);
        }
    };
    struct Entry {
        std::vector<std::pair<const void*, Handler>> handlers;
    };
    static std::map<const Dataset*, Entry>& Entries() {
        static std::map<const Dataset*, Entry> entries;
        return entries;
    }
    static void Notify(const Dataset* dataset, bool opened) {
        auto found = Entries().find(dataset);
        if (found == Entries().end()) return;
        // The loop runs over a copy, since erasing from the live vector would invalidate its
        // iterators. A handler removed during the round is therefore still called from the copy.
        const auto handlers = found->second.handlers;  // a handler may unsubscribe
        for (const auto& h : handlers) h.second(opened);
    }
};

// The statement and parameter values of an open dataset, to tell a refresh of the same rows
// from a different query.
std::string StatementOf(Dataset& dataset) {
    // Each parameter goes on its own line as name=value, so the same SQL for round 1 and for round
    // 2 gives different texts.
    std::string text = dataset.SQL();
    for (const std::string& name : dataset.ParamNames())
        text +=
            '\n' + name + '=' + platform::db::ValueToString(dataset.ParamByName(name).AsValue());
    return text;
}

}  // namespace

class DatasetGridModel : public QAbstractTableModel {
public:
    DatasetGridModel(Dataset& dataset, std::vector<GridColumn> columns)
        : dataset_(dataset), columns_(std::move(columns)) {
        ResolveFields();
    }

    int rowCount(const QModelIndex& parent) const override {
        // A closed dataset counts as having no rows, so the view asks for no cells while the field
        // indexes are -1. A valid parent gives 0 because table cells have no children.
        return parent.isValid() || !dataset_.Active() ? 0 : dataset_.RecordCount();
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(columns_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const GridColumn& column = columns_[static_cast<size_t>(index.column())];
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(column.centred ? Qt::AlignCenter
                                                      : (Qt::AlignLeft | Qt::AlignVCenter));
        if (role != Qt::DisplayRole) return {};
        // Recorded only for display text, after the other roles have returned. The member is
        // mutable because data() is const.
        highestRowRead_ = std::max(highestRowRead_, index.row());
        return CellText(
            dataset_.CellAt(index.row(), fieldIndex_[static_cast<size_t>(index.column())]),
            column.decimals);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return QString::fromStdString(columns_[static_cast<size_t>(section)].title);
    }

    void Reset() {
        beginResetModel();
        // Field positions are looked up again inside the reset, before the view can ask for cells,
        // because a reopened dataset may order its fields differently.
        ResolveFields();
        endResetModel();
    }

    const std::vector<GridColumn>& Columns() const { return columns_; }
    int HighestRowRead() const { return highestRowRead_; }

private:
    void ResolveFields() {
        fieldIndex_.clear();
        // Keeps one entry per column, in column order, so that data() can use the column number as
        // index into both vectors.
        for (const GridColumn& c : columns_)
            fieldIndex_.push_back(dataset_.Active() ? dataset_.FieldIndex(c.field) : -1);
    }

    static QVariant CellText(const Value& value, int decimals) {
        if (platform::db::IsNullValue(value)) return QString();
        // Only doubles follow the column's decimals: 12.5 has two digits after the separator with
        // decimals 2 and one with -1. The group separator is left out, so 1234.5 appears without a
        // mark after the 1; the decimal separator is the default locale's.
        if (const auto* d = std::get_if<double>(&value)) {
            QLocale plain;
            plain.setNumberOptions(QLocale::OmitGroupSeparator);
            return plain.toString(*d, 'f',
                                  decimals < 0 ? QLocale::FloatingPointShortest : decimals);
        }
        return QString::fromStdString(platform::db::ValueToString(value));
    }

    Dataset& dataset_;
    std::vector<GridColumn> columns_;
    std::vector<int> fieldIndex_;
    mutable int highestRowRead_ = -1;
};

TDatasetGrid::TDatasetGrid(QWidget* parent, const char* name, Dataset& dataset,
                           std::vector<GridColumn> columns)
    : QTableView(parent),
      dataset_(dataset),
      model_(std::make_unique<DatasetGridModel>(dataset, std::move(columns))) {
    setObjectName(name);
    setModel(model_.get());
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setHighlightSections(false);
    FitColumns();

    // Held by shared_ptr because Notify calls copies of the handlers: a string captured by value
    // would be updated in the copy and lost, and the next reopen would compare with an outdated
    // statement.
    auto lastStatement =
        std::make_shared<std::string>(dataset.Active() ? StatementOf(dataset) : std::string());
    DatasetWatch::Subscribe(dataset_, this, [this, lastStatement](bool opened) {
        if (!opened) return Closing();
        std::string statement = StatementOf(dataset_);
        // The comparison has to come before the move, which replaces the remembered statement with
        // the new one.
        const bool same = statement == *lastStatement;
        *lastStatement = std::move(statement);
        Reopened(same);
    });
}

TDatasetGrid::~TDatasetGrid() {
    // The subscription must end here, because the handler captures this. The model is detached as
    // well, since the member model_ is destroyed before the QTableView base that points to it.
    DatasetWatch::Unsubscribe(dataset_, this);
    setModel(nullptr);
}

int TDatasetGrid::HighestRowRead() const {
    return model_->HighestRowRead();
}

void TDatasetGrid::FitColumns() {
    if (fitting_) return;  // a width set here may resize the viewport
    fitting_ = true;
    // The fit starts from the widths stated in the columns, not from the present ones, so repeated
    // resizes do not build on earlier results.
    std::vector<int> stated;
    for (const GridColumn& c : model_->Columns()) stated.push_back(c.width);
    platform::ui::FitColumns(*this, stated);
    fitting_ = false;
}

void TDatasetGrid::SetEmptyNote(const QString& text) {
    emptyText_ = text;
    // The label is created on the first non-empty text and then kept; a later empty text reuses it
    // and shows nothing.
    if (emptyNote_ == nullptr && !text.isEmpty())
        emptyNote_ = MakeEmptyNote(viewport(), "EmptyNote");
    ShowEmptyNoteWhenEmpty();
}

void TDatasetGrid::ShowEmptyNoteWhenEmpty() {
    if (emptyNote_ == nullptr) return;
    // A closed dataset does not count as empty, so the note does not show between a close and the
    // next open.
    const bool empty = dataset_.Active() && dataset_.IsEmpty();
    ShowEmptyNote(emptyNote_, empty ? emptyText_ : QString());
    emptyNote_->setGeometry(0, 0, viewport()->width(), emptyNote_->sizeHint().height());
}

void TDatasetGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    FitColumns();
    ShowEmptyNoteWhenEmpty();
}

void TDatasetGrid::Closing() {
    // Read before the reset, which leaves the model without rows and so can take the scroll range
    // away.
    scrollBeforeClose_ = verticalScrollBar()->value();
    model_->Reset();
    FitColumns();
    ShowEmptyNoteWhenEmpty();
}

// The same statement again (a refresh of the same round) keeps the scroll position.
void TDatasetGrid::Reopened(bool sameStatement) {
    model_->Reset();
    if (sameStatement) {
        // The layout is forced now because a scroll bar clamps values to its range: before the new
        // rows are laid out, the stored position could be cut to 0. If fewer rows come back, the
        // clamp stops at the new end.
        doItemsLayout();
        verticalScrollBar()->setValue(scrollBeforeClose_);
    }
    FitColumns();
    ShowEmptyNoteWhenEmpty();
}
