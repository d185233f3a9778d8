/*
 * Moves the user from one screen to another by name. A hand-off looks up its target first, then
 * hides the screen being left, delivers any arrival data and shows the target; the ways back use
 * the Live flag and Path kept in AppObj.
 */
#include "client/screens/Navigator.h"

#include "client/core/AppUnits.h"
#include "client/core/ScreenArrival.h"
#include "client/core/ScreenTable.h"
#include "client/screens/NavigationRules.h"
#include "platform/ui/Form.h"

using namespace screen_names;

namespace {

// Hands `to` what it needs on arrival, when it takes anything.
void Deliver(platform::ui::Form& to, const ScreenArrival& arrival) {
    // The cast gives null for a form that is no TakesArrival, and the arrival is then dropped.
    if (auto* taker = dynamic_cast<TakesArrival*>(&to)) taker->Arrive(arrival);
}

}  // namespace

void HandOff(platform::ui::Form& from, const std::string& target) {
    platform::ui::Form& to = ScreenNamed(target);
    from.Hide();
    to.Show();
}

void HandOffToAccountList(platform::ui::Form& from, const std::string& list) {
    platform::ui::Form& to = ScreenNamed(list);
    from.Hide();
    // Delivered before Show, so the list already knows where it was opened from when its showing
    // code runs.
    Deliver(to, {.fromRegistration = true});
    to.Show();
}

void ShowOpenLines(platform::ui::Form& from, int ProducerID, int Event,
                   const std::string& Association) {
    platform::ui::Form& to = ScreenNamed(kUnpaidInvoiceFrm);
    from.Hide();
    Deliver(to, {.event = ArrivalEvent{ProducerID, Event, Association}});
    to.Show();
}

void HandOffToRegistrationUnticked(platform::ui::Form& from) {
    platform::ui::Form& to = ScreenNamed(kRegistrationFrm);
    // Delivered while `from` is still shown: should Arrive throw, the user keeps the screen they
    // were on.
    Deliver(to, {.untickClasses = true});
    from.Hide();
    to.Show();
}

void ShowReturningTo(platform::ui::Form& from, const std::string& target,
                     const std::string& opener) {
    platform::ui::Form& to = ScreenNamed(target);
    Deliver(to, {.opener = opener});
    from.Hide();
    to.Show();
}

void ShowLedgerLeavingInvoices(platform::ui::Form& from, bool checkShowAll) {
    platform::ui::Form& to = ScreenNamed(kLedgerFrm);
    from.Hide();
    // ExistingScreen is used in place of ScreenNamed so that an invoice screen is not created
    // merely to be hidden.
    for (const char* invoiceScreen : {kUnpaidInvoiceFrm, kInvoiceFrm})
        if (platform::ui::Form* screen = ExistingScreen(invoiceScreen)) screen->Hide();
    if (checkShowAll) Deliver(to, {.showAllOnly = true});
    to.Show();
}

void ShowRemoteStream(platform::ui::Form& from, int MyEventID, int MyEventProdID) {
    // Set ahead of the lookup, so a screen created by it already finds the new Path.
    AppObj->Path = kLiveFrm;
    platform::ui::Form& to = ScreenNamed(kRemoteStreamForm);
    from.Hide();
    Deliver(to, {.ownEvent = ArrivalOwnEvent{MyEventID, MyEventProdID}});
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
    // With followsLive false, Live true and Path kEventFrm this goes to the hub; with followsLive
    // true the same state goes to the live screen.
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
