#pragma once
// Memberships of the signed-in account in associations: record panels over the shared wMembers
// dataset, reloaded on every showing, and a navigator that only inserts.

#include "client/screens/kit/ToolBarScreen.h"

namespace platform::ui {
class TBindNavigator;
class TLayoutGrid;
}  // namespace platform::ui

class TMembershipsFrm : public TMenuScreen {
public:
    TMembershipsFrm();

    platform::ui::TBindNavigator* MembersNav = nullptr;
    platform::ui::TLayoutGrid* wwLayoutGrid1 = nullptr;

    void MembersNavClick();        // the navigator has inserted a new row
    void Button1Click(int recNo);  // a record panel

protected:
    void FormShow() override;
};

extern TMembershipsFrm* MembershipsFrm;
