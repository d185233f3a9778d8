#include "client/screens/billing/UnpaidInvoiceFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/ScreenNames.h"
#include "client/screens/kit/Formats.h"
#include "platform/os/Clock.h"

#include <QLabel>
#include <QLineEdit>

TUnpaidInvoiceFrm* UnpaidInvoiceFrm = nullptr;

// Open lines have no paid state: the status label stays hidden here.
TUnpaidInvoiceFrm::TUnpaidInvoiceFrm() {
    Status->hide();
    InvoiceFld->setText("Open");
}

const char* TUnpaidInvoiceFrm::ScreenName() const {
    return screen_names::kUnpaidInvoiceFrm;
}

// The same layout whichever screen led here: registration, the ledger or the payment's Back.
void TUnpaidInvoiceFrm::FormShow() {
    AppObj->ProducerID = ProducerID;
    AppObj->Association = Association;
    AppObj->Event = Event;
    AppObj->GetEvent();
    ReloadLines();
    ENameFld->setText(QString::fromStdString(AppObj->EName));
    DateFld->setText(RegionalShortDate(platform::os::Today()));
    BringToFront();
    ApplyOpenLineLayout();
    SetHorsesOn(ProducerID, Association, Event);
}

void TUnpaidInvoiceFrm::ReloadLines() {
    AppObj->RefreshUnpaidInvoice(ProducerID, Event, Association);
    BalanceFld->setText(RegionalMoney(AppObj->IBalance));
}
