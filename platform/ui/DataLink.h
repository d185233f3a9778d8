#pragma once
// The tie between a view and the dataset it follows, and the writes every bound control makes.

#include "platform/db/Dataset.h"

#include <QString>

#include <functional>
#include <stdexcept>
#include <string>

namespace platform::ui {

using platform::db::DataChange;
using platform::db::Dataset;

// A typed value the control cannot take; what() says why. Thrown from a post that a control
// stopped; shown by the default handler like any error.
struct RefusedValue : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A view's subscription to a dataset's notices, dropped with the view.
class DataLink {
public:
    DataLink(Dataset& dataset, platform::db::DataListener onChange)
        : dataset_(&dataset), handle_(dataset.Listen(std::move(onChange))) {}
    Dataset& GetDataset() const { return *dataset_; }

private:
    Dataset* dataset_;
    platform::db::DataListenerHandle handle_;
};

// Puts the dataset in edit when it browses (an empty one gets a new row), then writes the field.
void WriteField(Dataset& dataset, const std::string& field, platform::db::Value value);
// The dataset in edit or insert state, as a control being typed into needs it.
void EnsureEditing(Dataset& dataset);

// A cell of any row without moving, as shown (see DisplayText); "" for an unknown field or row.
QString CellText(const Dataset& dataset, int recNo, const std::string& field, int decimals = -1);
const platform::db::Value& CellValue(const Dataset& dataset, int recNo, const std::string& field);

// The part that every single-field control shares: it follows the current row, notes when the
// user changed the control, writes the control's value when asked (leaving, or a post starting)
// and refuses a bad one.
class FieldBinding {
public:
    // show: put the field's value into the control. take: the control's value for the field;
    // throws RefusedValue when it cannot be taken.
    FieldBinding(Dataset& dataset, std::string field, std::function<void()> show,
                 std::function<platform::db::Value()> take);

    Dataset& GetDataset() const { return link_.GetDataset(); }
    const std::string& FieldName() const { return field_; }
    // The field of the current row; the dataset must be open.
    platform::db::Field GetField() const { return GetDataset().FieldByName(field_); }
    bool HasRow() const;  // open, with a current row

    // The user changed the control: the dataset goes to edit at once, the value is written later.
    void Touched();
    bool Dirty() const { return dirty_; }
    // Writes the pending value. A refused one is shown through Dialogs when showRefusal is set,
    // else thrown as RefusedValue. Returns whether nothing was refused.
    bool Write(bool showRefusal);
    // Shows the field's value again, dropping what was typed.
    void Show();
    // True while the binding puts a value into the control (its change signals are not the user).
    bool Showing() const { return showing_ > 0; }

    std::function<void()> OnWritten;  // after a value went into the row

private:
    void Changed(DataChange change, int fieldIndex);

    std::string field_;
    std::function<void()> show_;
    std::function<platform::db::Value()> take_;
    int showing_ = 0;
    bool writing_ = false;
    bool dirty_ = false;
    DataLink link_;
};

}  // namespace platform::ui
