#pragma once
// Family-member list of the signed-in account: one panel per member, by name.

#include "client/screens/kit/AccountListScreen.h"

class QLabel;

class TChildrenFrm : public TAccountListScreen {
public:
    TChildrenFrm();

    QToolButton* ChildBackBtn = nullptr;
    platform::ui::TBindNavigator* ChildrenNav = nullptr;

    void ChildBackBtnClick() { BackBtnClick(); }
    void ChildrenNavClick() { NavigatorClick(); }
    void Button1Click() { RecordPanelClick(); }

protected:
    void FormCreate() override;
    void Reload() override;
};

extern TChildrenFrm* ChildrenFrm;
