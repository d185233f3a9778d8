#include "client/screens/Navigator.h"

#include "client/core/AppUnits.h"
#include "client/core/ScreenTable.h"
#include "client/screens/NavigationRules.h"
#include "client/screens/billing/InvoiceHeader.h"
#include "client/screens/billing/LedgerFrmU.h"
#include "client/screens/event/RegistrationFrmU.h"
#include "client/screens/kit/AccountListScreen.h"
#include "client/screens/kit/ReturnsToOpener.h"
#include "platform/ui/Form.h"

using namespace screen_names;

void HandOff(platform::ui::Form& from, const std::string& target) {
    platform::ui::Form& to = ScreenNamed(target);
    from.Hide();
    to.Show();
}

void HandOffToAccountList(platform::ui::Form& from, const std::string& list) {
    platform::ui::Form& to = ScreenNamed(list);
    from.Hide();
    if (auto* accountList = dynamic_cast<TAccountListScreen*>(&to))
        accountList->OpenedFromRegistration();
    to.Show();
}

void ShowOpenLines(platform::ui::Form& from, int ProducerID, int Event,
                   const std::string& Association) {
    platform::ui::Form& to = ScreenNamed(kUnpaidInvoiceFrm);
    from.Hide();
    if (auto* invoice = dynamic_cast<TInvoiceScreenForm*>(&to)) {
        invoice->ProducerID = ProducerID;
        invoice->Event = Event;
        invoice->Association = Association;
    }
    to.Show();
}

void HandOffToRegistrationUnticked(platform::ui::Form& from) {
    platform::ui::Form& to = ScreenNamed(kRegistrationFrm);
    if (auto* registration = dynamic_cast<TRegistrationFrm*>(&to)) registration->UntickClasses();
    from.Hide();
    to.Show();
}

void ShowReturningTo(platform::ui::Form& from, const std::string& target,
                     const std::string& opener) {
    platform::ui::Form& to = ScreenNamed(target);
    if (auto* returning = dynamic_cast<TReturnsToOpener*>(&to)) returning->Opener = opener;
    from.Hide();
    to.Show();
}

void ShowLedgerLeavingInvoices(platform::ui::Form& from, bool checkShowAll) {
    platform::ui::Form& to = ScreenNamed(kLedgerFrm);
    from.Hide();
    for (const char* invoiceScreen : {kUnpaidInvoiceFrm, kInvoiceFrm})
        if (platform::ui::Form* screen = ExistingScreen(invoiceScreen)) screen->Hide();
    if (auto* ledger = dynamic_cast<TLedgerFrm*>(&to); ledger && checkShowAll)
        ledger->CheckShowAllOnly();
    to.Show();
}

void ShowRemoteStream(platform::ui::Form& from, int MyEventID, int MyEventProdID) {
    AppObj->Path = kLiveFrm;
    platform::ui::Form& to = ScreenNamed(kRemoteStreamForm);
    from.Hide();
    if (auto* remote = dynamic_cast<RemoteStreamTarget*>(&to))
        remote->SetOwnEvent(MyEventID, MyEventProdID);
    to.Show();
}

void ShowScreen(const std::string& name) {
    ScreenNamed(name).Show();
}

void ShowEventHub() {
    ShowScreen(kEventFrm);
}

void ShowMainScreen() {
    ShowScreen(kMainFrm);
}

void ReturnFromVideo(platform::ui::Form& from, bool followsLive) {
    from.Hide();
    switch (VideoBackTargetFor(followsLive, AppObj->Live, AppObj->Path)) {
        case BackTarget::LiveScreen:
            ShowScreen(kLiveFrm);
            break;
        case BackTarget::EventHub:
            ShowEventHub();
            break;
        case BackTarget::MainScreen:
            ShowMainScreen();
            break;
        case BackTarget::ArchiveScreen:
            ShowScreen(kVODFrm);
            break;
    }
}
