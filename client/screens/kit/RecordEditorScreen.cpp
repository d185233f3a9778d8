/*
 * Edits the current row of a dataset shared with a list screen, and goes back to that list by
 * name. FormShow keeps a copy of the row's values. To learn whether something was typed, the bound
 * controls are made to write into the row, which is then compared with that copy, so FormShow has
 * to run first. Update posts the row; the other ways out cancel a pending edit or insert before
 * they leave.
 */
#include "client/screens/kit/RecordEditorScreen.h"

#include "client/screens/Navigator.h"
#include "client/screens/kit/OncePerPress.h"
#include "client/screens/kit/Widgets.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

using platform::db::DatasetState;

namespace {

constexpr int kPanelWidth = 420;

bool Editing(const platform::db::Dataset& ds) {
    return ds.State() == DatasetState::Edit || ds.State() == DatasetState::Insert;
}

}  // namespace

TRecordEditorScreen::TRecordEditorScreen(const std::string& caption, platform::db::Dataset& dataset,
                                         std::string list, std::function<void(int32_t)> deleteRow,
                                         RequiredName name)
    : TToolBarScreen(caption),
      dataset_(dataset),
      list_(std::move(list)),
      deleteRow_(std::move(deleteRow)),
      name_(std::move(name)) {
    auto* content = new QWidget(Body());
    auto* centre = new QGridLayout(content);
    Panel1 = new QWidget(content);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedWidth(kPanelWidth);
    centre->addWidget(Panel1, 0, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(Panel1);
    fields_ = new QFormLayout();
    column->addLayout(fields_);
    auto* buttons = new QHBoxLayout();
    UpdateButton = MakeButton(Panel1, "UpdateButton", "Update", style::kEditHeight);
    CancelButton = MakeButton(Panel1, "CancelButton", "Cancel", style::kEditHeight);
    DeleteButton = MakeButton(Panel1, "DeleteButton", "Delete", style::kEditHeight);
    for (QPushButton* button : {UpdateButton, CancelButton, DeleteButton})
        buttons->addWidget(button);
    column->addLayout(buttons);
    SetBody(content);

    // Update and Delete write, so they are taken once per press; Cancel writes nothing and is
    // connected plainly.
    OnWritingClick(UpdateButton, [this] { UpdateButtonClick(); });
    OnClick(CancelButton, [this] { CancelButtonClick(); });
    OnWritingClick(DeleteButton, [this] { DeleteButtonClick(); });
}

void TRecordEditorScreen::UpdateButtonClick() {
    // With no edit or insert pending there is nothing to post, and the button just returns to the
    // list.
    if (Editing(dataset_)) {
        dataset_.Notify(platform::db::DataChange::UpdateRecord);  // the edits write what was typed
        // Trimmed, so a name of spaces counts as blank. Nothing has been posted or cancelled at
        // this point, so the user can go on typing.
        if (QString::fromStdString(dataset_.FieldByName(name_.column).AsString())
                .trimmed()
                .isEmpty()) {
            platform::ui::Dialogs::ShowMessage(name_.blankMessage);
            return;
        }
        dataset_.Post();  // throws when refused: the editor stays for correction
    }
    ReturnToList();
}

void TRecordEditorScreen::FormShow() {
    shownRow_ = CurrentRow();
}

std::vector<platform::db::Value> TRecordEditorScreen::CurrentRow() const {
    std::vector<platform::db::Value> row;
    // A closed or empty dataset gives an empty row, so its fields are not read.
    if (!dataset_.Active() || dataset_.IsEmpty()) return row;
    for (int i = 0; i < dataset_.FieldCount(); ++i) row.push_back(dataset_.FieldAt(i).AsValue());
    return row;
}

bool TRecordEditorScreen::ChangedSinceShown() {
    // Tested first, so the controls are not made to write into a row that is not being edited.
    if (!Editing(dataset_)) return false;
    try {
        dataset_.Notify(platform::db::DataChange::UpdateRecord);
    } catch (const std::exception&) {
        return true;  // something was typed that the row cannot take
    }
    // Values are compared, so a text that was changed and then typed back counts as unchanged.
    return CurrentRow() != shownRow_;
}

void TRecordEditorScreen::CancelButtonClick() {
    // The question comes only after a real change; any answer but Yes keeps the editor and what
    // was typed.
    if (ChangedSinceShown() &&
        platform::ui::Dialogs::MessageDlg(
            "Discard your changes?", platform::ui::DialogType::Confirmation,
            {platform::ui::DialogButton::Yes, platform::ui::DialogButton::No}) !=
            platform::ui::DialogButton::Yes)
        return;
    DiscardPending();
    ReturnToList();
}

void TRecordEditorScreen::Reload() {
    // Unlike Cancel, this drops typed changes without asking.
    DiscardPending();
    ReturnToList();
}

void TRecordEditorScreen::DeleteButtonClick() {
    // Read before a pending insert is dropped: afterwards another row would be current.
    const int32_t rec =
        dataset_.Active() && !dataset_.IsEmpty() ? dataset_.FieldByName("REC").AsInteger() : 0;
    // A row with REC 0 was not stored yet: no question is asked, deleteRow_ is not called, and
    // dropping the pending insert is all that happens.
    if (rec > 0 && platform::ui::Dialogs::MessageDlg(
                       name_.deleteQuestion, platform::ui::DialogType::Confirmation,
                       {platform::ui::DialogButton::Yes, platform::ui::DialogButton::No}) !=
                       platform::ui::DialogButton::Yes)
        return;
    // Cancelled before the deletion, so no edit is left open on the row that goes.
    DiscardPending();
    if (rec > 0) deleteRow_(rec);
    ReturnToList();
}

void TRecordEditorScreen::FormClose() {
    // Closing asks nothing, even when something was typed.
    DiscardPending();
    ShowScreen(list_);
}

void TRecordEditorScreen::DiscardPending() {
    // Does nothing without a pending edit or insert, so callers need not test first.
    if (Editing(dataset_)) dataset_.Cancel();
}

void TRecordEditorScreen::ReturnToList() {
    HandOff(*this, list_);
}
