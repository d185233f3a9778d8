/*
 * Ties one dataset field to a control's show and take functions and decides when values travel
 * between them. Touched marks the control dirty and puts a browsing dataset in edit, Write stores
 * the taken value, and Show displays the field and drops the mark. Dataset notices arrive in
 * Changed, which writes before a post and otherwise mostly shows the field again. While writing_
 * is set, notices caused by the binding's own calls are ignored.
 */
#include "platform/ui/DataLink.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/InputRules.h"

namespace platform::ui {

namespace db = platform::db;

void EnsureEditing(Dataset& dataset) {
    if (dataset.State() == db::DatasetState::Browse) dataset.Edit();
}

void WriteField(Dataset& dataset, const std::string& field, db::Value value) {
    EnsureEditing(dataset);
    dataset.FieldByName(field).SetValue(std::move(value));
}

const db::Value& CellValue(const Dataset& dataset, int recNo, const std::string& field) {
    // Static because the function returns a reference, which must outlive the call.
    static const db::Value kNull;
    if (!dataset.Active()) return kNull;
    const int index = dataset.FieldIndex(field);
    return index < 0 ? kNull : dataset.CellAt(recNo, index);
}

QString CellText(const Dataset& dataset, int recNo, const std::string& field, int decimals) {
    return DisplayText(CellValue(dataset, recNo, field), decimals);
}

FieldBinding::FieldBinding(Dataset& dataset, std::string field, std::function<void()> show,
                           std::function<db::Value()> take)
    : field_(std::move(field)),
      show_(std::move(show)),
      take_(std::move(take)),
      link_(dataset, [this](DataChange change, int index) { Changed(change, index); }) {}

bool FieldBinding::HasRow() const {
    const Dataset& ds = GetDataset();
    return ds.Active() && ds.RecNo() >= 0 && ds.HasField(field_);
}

void FieldBinding::Touched() {
    if (Showing() || writing_) return;
    if (!GetDataset().Active()) return;
    dirty_ = true;
    // Switching to edit sends notices back to Changed; the flag stops them from showing the old
    // value over what was just typed.
    writing_ = true;
    try {
        EnsureEditing(GetDataset());
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
}

bool FieldBinding::Write(bool showRefusal) {
    if (!dirty_ || writing_) return true;
    if (!GetDataset().Active()) {
        dirty_ = false;
        return true;
    }
    db::Value value;
    try {
        value = take_();
    } catch (const RefusedValue& refused) {
        // The dirty mark stays set after a refusal, so the next Write tries again. Without
        // showRefusal the exception travels on to the caller.
        if (!showRefusal) throw;
        Dialogs::ShowMessage(refused.what());
        return false;
    }
    writing_ = true;
    try {
        WriteField(GetDataset(), field_, std::move(value));
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
    dirty_ = false;
    if (OnWritten) OnWritten();
    return true;
}

void FieldBinding::Show() {
    dirty_ = false;
    // A counter rather than a flag, so a nested Show does not end the outer one's protection.
    ++showing_;
    try {
        show_();
    } catch (...) {
        --showing_;
        throw;
    }
    --showing_;
}

void FieldBinding::Changed(DataChange change, int fieldIndex) {
    if (writing_) return;
    switch (change) {
        case DataChange::UpdateRecord:
            Write(false);  // a refused value stops the post
            return;
        case DataChange::FieldChanged:
            if (fieldIndex == GetDataset().FieldIndex(field_)) Show();
            return;
        case DataChange::StateChanged:
            // Going to edit keeps what is being typed; a cancel or a new row shows the row again.
            if (GetDataset().State() == db::DatasetState::Edit) return;
            Show();
            return;
        default:
            Show();
            return;
    }
}

}  // namespace platform::ui
