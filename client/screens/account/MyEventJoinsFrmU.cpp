/*
 * Edits the list of addresses that may join the event held by the editor. FormShow fills EmailList
 * from AppObj, adding and deleting change only that widget, and Save passes the whole list back to
 * AppObj in one call. The widget is the working copy between showing and saving, so Cancel and
 * Back can leave without undoing anything. Both Save and Cancel return to the event editor.
 */
#include "client/screens/account/MyEventJoinsFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/MyEventRules.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/Widgets.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TMyEventJoinsFrm* MyEventJoinsFrm = nullptr;

TMyEventJoinsFrm::TMyEventJoinsFrm() : TToolBarScreen("My Event Joins") {
    ToolBar().title->setText("Joins");
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    EmailList = new QListWidget(body);
    EmailList->setObjectName("EmailList");
    column->addWidget(EmailList, 1);

    auto* addRow = new QHBoxLayout;
    AddEmailEdit = MakeEdit(body, "AddEmailEdit", style::kEditHeight);
    AddEmailEdit->setMaxLength(100);
    AddEmailEdit->setPlaceholderText("E-mail address of someone who may join");
    AddToListButton = MakeButton(body, "AddToListButton", "Add", style::kEditHeight);
    AddEmailButton = MakeButton(body, "AddEmailButton", "+", style::kEditHeight);
    AddEmailButton->hide();
    DeleteEmailButton = MakeButton(body, "DeleteEmailButton", "-", style::kEditHeight);
    addRow->addWidget(AddEmailEdit, 1);
    addRow->addWidget(AddToListButton);
    addRow->addWidget(AddEmailButton);
    addRow->addWidget(DeleteEmailButton);
    column->addLayout(addRow);

    auto* buttons = new QHBoxLayout;
    SaveButton = MakeButton(body, "SaveButton", "Save", style::kEditHeight);
    CancelButton = MakeButton(body, "CancelButton", "Cancel", style::kEditHeight);
    buttons->addWidget(SaveButton);
    buttons->addWidget(CancelButton);
    column->addLayout(buttons);

    OnClick(AddToListButton, [this] { AddToListButtonClick(); });
    OnClick(DeleteEmailButton, [this] { DeleteEmailButtonClick(); });
    OnClick(SaveButton, [this] { SaveButtonClick(); });
    OnClick(CancelButton, [this] { CancelButtonClick(); });
    SetBody(body);
}

// The list of the event the editor holds; its row in wMyEvent is left as the editor has it.
void TMyEventJoinsFrm::FormShow() {
    // Drops what a cancelled visit left behind; without it the stored addresses would be appended
    // to those.
    EmailList->clear();
    AddEmailEdit->clear();  // nothing typed on an earlier visit is offered again
    for (const std::string& email : AppObj->MyEventJoins())
        EmailList->addItem(QString::fromStdString(email));
}

// An address is listed once, whatever its case; the list is stored only by Save.
void TMyEventJoinsFrm::AddToListButtonClick() {
    const std::string email = AddEmailEdit->text().trimmed().toStdString();
    // Blank input, or spaces alone, is ignored without a message.
    if (email.empty()) return;
    // The result is the message to show, or empty when the address is accepted. After a refusal
    // the typed text stays in the edit for correction, because it is cleared only further down.
    const std::string refusal = JoinAddressRefusal(email);
    if (!refusal.empty()) {
        platform::ui::Dialogs::ShowMessage(refusal);
        return;
    }
    AddEmailEdit->clear();
    // A match is selected instead of being added again: with three entries and a match on the
    // second, row 1 becomes current and the count stays 3.
    for (int i = 0; i < EmailList->count(); ++i) {
        if (SameJoinAddress(EmailList->item(i)->text().toStdString(), email)) {
            EmailList->setCurrentRow(i);
            return;
        }
    }
    EmailList->addItem(QString::fromStdString(email));
}

void TMyEventJoinsFrm::DeleteEmailButtonClick() {
    QListWidgetItem* item = EmailList->currentItem();
    // A list widget can have a current item that is not selected, so both are checked and only a
    // highlighted address is removed.
    if (item == nullptr || !item->isSelected()) return;
    // Deleting the item also takes it out of the list widget, so no separate removal is needed.
    delete item;
}

// Sends the complete list in the order shown, even when it is empty; a removed address is conveyed
// by its absence. If saving throws, the hand-off is skipped and the list stays on screen.
void TMyEventJoinsFrm::SaveButtonClick() {
    std::vector<std::string> emails;
    for (int i = 0; i < EmailList->count(); ++i)
        emails.push_back(EmailList->item(i)->text().toStdString());
    AppObj->SaveMyEventJoins(emails);
    HandOff(*this, screen_names::kMyEventFrm);
}

void TMyEventJoinsFrm::CancelButtonClick() {
    HandOff(*this, screen_names::kMyEventFrm);
}

void TMyEventJoinsFrm::BackBtnClick() {
    CancelButtonClick();
}
