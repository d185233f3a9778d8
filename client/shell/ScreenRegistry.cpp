/*
 * Ties screen names to the global form pointers that stand for them, so that other code can ask
 * for a screen by name; the live screen, for instance, hands over to kEventFrm and kVODFrm without
 * touching those forms. RegisterScreens does this in one pass and keeps no state of its own. It
 * has to run before the first hand-over by name, and CreateStartupForms calls it before anything
 * else.
 */
#include "client/shell/ScreenRegistry.h"

#include "client/core/ScreenNames.h"
#include "client/core/ScreenTable.h"
#include "client/screens/account/AccountFrmU.h"
#include "client/screens/account/AnimalFrmU.h"
#include "client/screens/account/AnimalsFrmU.h"
#include "client/screens/account/BankFrmU.h"
#include "client/screens/account/ChildFrmU.h"
#include "client/screens/account/ChildrenFrmU.h"
#include "client/screens/account/DelMyEventFrmU.h"
#include "client/screens/account/DelMyTeamFrmU.h"
#include "client/screens/account/DeviceInfoFrmU.h"
#include "client/screens/account/EmailFrmU.h"
#include "client/screens/account/MembershipFrmU.h"
#include "client/screens/account/MembershipsFrmU.h"
#include "client/screens/account/MyEventDateFrmU.h"
#include "client/screens/account/MyEventFrmU.h"
#include "client/screens/account/MyEventJoinsFrmU.h"
#include "client/screens/account/MyEventsFrmU.h"
#include "client/screens/account/MyTeamFrmU.h"
#include "client/screens/account/RostersFrmU.h"
#include "client/screens/account/TeamsFrmU.h"
#include "client/screens/billing/DeleteInvoiceFrmU.h"
#include "client/screens/billing/DeleteJournalRecFrmU.h"
#include "client/screens/billing/InvoiceFrmU.h"
#include "client/screens/billing/InvoiceScreenForms.h"
#include "client/screens/billing/LedgerFrmU.h"
#include "client/screens/billing/PayWatchFrmU.h"
#include "client/screens/billing/PaymentFrmU.h"
#include "client/screens/billing/RefundFrmU.h"
#include "client/screens/billing/UnpaidInvoiceFrmU.h"
#include "client/screens/event/BannerFrmU.h"
#include "client/screens/event/ComingFrmU.h"
#include "client/screens/event/DragFrmU.h"
#include "client/screens/event/DrawFrmU.h"
#include "client/screens/event/EventDetailFrmU.h"
#include "client/screens/event/EventFrmU.h"
#include "client/screens/event/ProducerInfoFrmU.h"
#include "client/screens/event/RegistrationFrmU.h"
#include "client/screens/event/ResultsFrmU.h"
#include "client/screens/event/ScheduleFrmU.h"
#include "client/screens/event/StandingsFrmU.h"
#include "client/screens/event/WaiverFrmU.h"
#include "client/shell/EulaFrmU.h"
#include "client/shell/LogonFrmU.h"
#include "client/shell/MainFrmU.h"
#include "client/shell/SplashScreenFrmU.h"
#include "client/video/HighlightsFrmU.h"
#include "client/video/LiveFrmU.h"
#include "client/video/RemoteStreamFrmU.h"
#include "client/video/VODFrmU.h"

using namespace screen_names;

// Runs before CreateStartupForms creates its first form, so globals such as SplashScreenForm and
// LiveFrm are still null here. An entry is therefore about the variable and not about a living
// form, and no line here may use a form's members.
void RegisterScreens() {
    // Passed as the third argument for DeviceInfoFrm alone; the other calls leave that argument at
    // its default. The name spares the reader a bare true at the call.
    constexpr bool kRestorable = true;  // the start-up step may return to it

    // Registering a form does not create it: CreateStartupForms creates the splash, sign-in and
    // main forms itself, and EventDetailFrm1 from the next group.
    RegisterScreen(kSplashScreenForm, SplashScreenForm);
    RegisterScreen(kLogonFrm, LogonFrm);
    RegisterScreen(kEulaFrm, EulaFrm);
    RegisterScreen(kMainFrm, MainFrm);

    RegisterScreen(kEventFrm, EventFrm);
    RegisterScreen(kEventDetailFrm1, EventDetailFrm1);
    RegisterScreen(kComingFrm, ComingFrm);
    RegisterScreen(kDrawFrm, DrawFrm);
    RegisterScreen(kDragFrm, DragFrm);
    RegisterScreen(kStandingsFrm, StandingsFrm);
    RegisterScreen(kResultsFrm, ResultsFrm);
    RegisterScreen(kScheduleFrm, ScheduleFrm);
    RegisterScreen(kProducerInfoFrm, ProducerInfoFrm);
    RegisterScreen(kRegistrationFrm, RegistrationFrm);
    RegisterScreen(kWaiverFrm, WaiverFrm);
    RegisterScreen(kBannerFrm, BannerFrm);

    RegisterScreen(kAccountFrm, AccountFrm);
    RegisterScreen(kChildrenFrm, ChildrenFrm);
    RegisterScreen(kAnimalsFrm, AnimalsFrm);
    RegisterScreen(kTeamsFrm, TeamsFrm);
    RegisterScreen(kMembershipsFrm, MembershipsFrm);
    RegisterScreen(kMyEventsFrm, MyEventsFrm);
    RegisterScreen(kMyEventFrm, MyEventFrm);
    RegisterScreen(kMyEventDateFrm, MyEventDateFrm);
    RegisterScreen(kMyEventJoinsFrm, MyEventJoinsFrm);
    RegisterScreen(kDelMyEventFrm, DelMyEventFrm);
    RegisterScreen(kDeviceInfoFrm, DeviceInfoFrm, kRestorable);
    RegisterScreen(kChildFrm, ChildFrm);
    RegisterScreen(kAnimalFrm, AnimalFrm);
    RegisterScreen(kMyTeamFrm, MyTeamFrm);
    RegisterScreen(kRostersFrm, RostersFrm);
    RegisterScreen(kDelMyTeamFrm, DelMyTeamFrm);
    RegisterScreen(kEmailFrm, EmailFrm);
    RegisterScreen(kBankFrm, BankFrm);
    RegisterScreen(kMembershipFrm, MembershipFrm);

    RegisterScreen(kLedgerFrm, LedgerFrm);
    RegisterScreen(kInvoiceFrm, InvoiceFrm);
    RegisterScreen(kUnpaidInvoiceFrm, UnpaidInvoiceFrm);
    RegisterScreen(kPayWatchFrm, PayWatchFrm);
    RegisterScreen(kRefundFrm, RefundFrm);
    // The one call here that names no screen, so a search of this function for a screen name
    // misses whatever it registers. Look there too before adding an invoice screen.
    RegisterInvoiceScreenForms();
    RegisterScreen(kDeleteInvoiceFrm, DeleteInvoiceFrm);
    RegisterScreen(kDeleteJournalRecFrm, DeleteJournalRecFrm);
    RegisterScreen(kPaymentFrm, PaymentFrm);

    // The live screen also writes kLiveFrm into AppObj->Path before it hands over, so the name
    // used there and the name registered here have to stay the same.
    RegisterScreen(kLiveFrm, LiveFrm);
    RegisterScreen(kVODFrm, VODFrm);
    RegisterScreen(kHighlightsFrm, HighlightsFrm);
    RegisterScreen(kRemoteStreamForm, RemoteStreamForm);
}
