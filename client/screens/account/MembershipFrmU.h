#pragma once
// One membership of the signed-in account, edited in the shared wMembers dataset on the row the
// list made current.

#include "client/screens/kit/ToolBarScreen.h"

#include <QStringList>

class QPushButton;

namespace platform::ui {
class TBoundComboBox;
class TBoundEdit;
}  // namespace platform::ui

class TMembershipFrm : public TToolBarScreen {
public:
    TMembershipFrm();

    platform::ui::TBoundEdit* Edit1 = nullptr;                 // ASSOCIATION
    platform::ui::TBoundEdit* Edit2 = nullptr;                 // STATE
    platform::ui::TBoundEdit* Edit3 = nullptr;                 // DISTRICT
    platform::ui::TBoundEdit* Edit4 = nullptr;                 // MEMBER
    platform::ui::TBoundEdit* Edit5 = nullptr;                 // RANK, kept hidden
    platform::ui::TBoundComboBox* AssociationCombo = nullptr;  // kept hidden
    QPushButton* UpdateButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* DeleteButton = nullptr;

    void BackBtnClick() override { CancelButtonClick(); }
    void Reload() override { CancelButtonClick(); }
    void UpdateButtonClick();
    void CancelButtonClick();
    void DeleteButtonClick();

protected:
    void FormShow() override;
    // Closing the editor's window returns to the list; the program goes on.
    void FormClose() override { CancelButtonClick(); }
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TMembershipFrm* MembershipFrm;
