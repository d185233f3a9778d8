#pragma once
// "Delete Record?": removes the journal line that was current when its "X" was pressed (a race
// entry with its paired extra-item line), then returns to the invoice screen that opened it.

#include "client/core/BillingRules.h"
#include "client/screens/kit/ConfirmationScreen.h"
#include "client/screens/kit/ReturnsToOpener.h"

class TDeleteJournalRecFrm : public TConfirmationScreen, public TReturnsToOpener {
public:
    TDeleteJournalRecFrm();

    void YesBtnClick() override;
    void BackBtnClick() override;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    JournalLineRef line_;
};

extern TDeleteJournalRecFrm* DeleteJournalRecFrm;
