/*
 * Gives each screen name one spelling that code registering, looking up or comparing screens can
 * share. The constants of the main group have the text of their own identifier without the leading
 * k, while the one after them has a text of its own. All are inline, so the translation units that
 * include them share one definition. They are plain C string pointers: the screen table takes
 * std::string and compares by content, whereas == between two raw pointers compares addresses.
 */
#pragma once
// The names by which screens are known: the registry key of each screen, and the values of
// AppObj->Path (where a screen was opened from) and AppObj->CurrentScreen (restored at start-up).

namespace screen_names {

inline constexpr const char* kSplashScreenForm = "SplashScreenForm";
inline constexpr const char* kLogonFrm = "LogonFrm";
inline constexpr const char* kEulaFrm = "EulaFrm";
inline constexpr const char* kMainFrm = "MainFrm";
inline constexpr const char* kEventFrm = "EventFrm";
// The digit belongs to the name, as it does in the form global EventDetailFrm1; the text without
// it is a different key.
inline constexpr const char* kEventDetailFrm1 = "EventDetailFrm1";
inline constexpr const char* kComingFrm = "ComingFrm";
inline constexpr const char* kDrawFrm = "DrawFrm";
inline constexpr const char* kDragFrm = "DragFrm";
inline constexpr const char* kStandingsFrm = "StandingsFrm";
inline constexpr const char* kResultsFrm = "ResultsFrm";
inline constexpr const char* kScheduleFrm = "ScheduleFrm";
inline constexpr const char* kProducerInfoFrm = "ProducerInfoFrm";
// Not interchangeable with kRegistrationPath, whose text is "RegFrm": a comparison of the two
// texts is false.
inline constexpr const char* kRegistrationFrm = "RegistrationFrm";
inline constexpr const char* kWaiverFrm = "WaiverFrm";
inline constexpr const char* kBannerFrm = "BannerFrm";
inline constexpr const char* kAccountFrm = "AccountFrm";
inline constexpr const char* kChildrenFrm = "ChildrenFrm";
inline constexpr const char* kAnimalsFrm = "AnimalsFrm";
inline constexpr const char* kTeamsFrm = "TeamsFrm";
inline constexpr const char* kMembershipsFrm = "MembershipsFrm";
inline constexpr const char* kMyEventsFrm = "MyEventsFrm";
// One letter apart from kMyEventsFrm. Lookup is by exact text, so a mix-up is not caught by the
// compiler.
inline constexpr const char* kMyEventFrm = "MyEventFrm";
inline constexpr const char* kMyEventDateFrm = "MyEventDateFrm";
inline constexpr const char* kMyEventJoinsFrm = "MyEventJoinsFrm";
inline constexpr const char* kDelMyEventFrm = "DelMyEventFrm";
inline constexpr const char* kDeviceInfoFrm = "DeviceInfoFrm";
inline constexpr const char* kLedgerFrm = "LedgerFrm";
inline constexpr const char* kInvoiceFrm = "InvoiceFrm";
inline constexpr const char* kUnpaidInvoiceFrm = "UnpaidInvoiceFrm";
inline constexpr const char* kPayWatchFrm = "PayWatchFrm";
inline constexpr const char* kLiveFrm = "LiveFrm";
inline constexpr const char* kVODFrm = "VODFrm";
inline constexpr const char* kHighlightsFrm = "HighlightsFrm";
inline constexpr const char* kEmailFrm = "EmailFrm";
inline constexpr const char* kBankFrm = "BankFrm";
// Singular, and a separate key from kMembershipsFrm.
inline constexpr const char* kMembershipFrm = "MembershipFrm";
inline constexpr const char* kRefundFrm = "RefundFrm";
inline constexpr const char* kDeleteInvoiceFrm = "DeleteInvoiceFrm";
inline constexpr const char* kDeleteJournalRecFrm = "DeleteJournalRecFrm";
inline constexpr const char* kPaymentFrm = "PaymentFrm";
inline constexpr const char* kRemoteStreamForm = "RemoteStreamForm";
inline constexpr const char* kChildFrm = "ChildFrm";
inline constexpr const char* kAnimalFrm = "AnimalFrm";
inline constexpr const char* kMyTeamFrm = "MyTeamFrm";
inline constexpr const char* kRostersFrm = "RostersFrm";
inline constexpr const char* kDelMyTeamFrm = "DelMyTeamFrm";

// Path values that are not screen names.
inline constexpr const char* kRegistrationPath = "RegFrm";

}  // namespace screen_names
