#pragma once
// Animal list of the signed-in account: one panel per animal (order, name, "Go Right"), by order.

#include "client/screens/kit/AccountListScreen.h"

class QPushButton;

class TAnimalsFrm : public TAccountListScreen {
public:
    TAnimalsFrm();

    platform::ui::TBindNavigator* CrittersNav = nullptr;
    QPushButton* Button2 = nullptr;  // "+": stored hidden, nothing shows it

    void CrittersNavClick() { NavigatorClick(); }
    void Button1Click() { RecordPanelClick(); }
    // The editor on the current record, nothing inserted.
    void Button2Click();

protected:
    void FormCreate() override;
    void Reload() override;
};

extern TAnimalsFrm* AnimalsFrm;
