#pragma once
// The one door between screens. Screens are reached by name (ScreenNames.h) through the table
// the shell registers, so a screen includes no other screen's header and the door includes none;
// what a screen needs on arrival travels with the hand-off (ScreenArrival.h).

#include "client/core/ScreenNames.h"

#include <string>

namespace platform::ui {
class Form;
}

// Creates the target on first use, hides `from` and shows the target. The target exists before
// `from` goes, so a failing creation leaves `from` shown.
void HandOff(platform::ui::Form& from, const std::string& target);
// Shows the screen, creating it on first use.
void ShowScreen(const std::string& name);

// Registration's Add buttons: the family-member or animal list, marked as opened from there.
void HandOffToAccountList(platform::ui::Form& from, const std::string& list);
// Hides `from` and shows the open-lines screen of the given event.
void ShowOpenLines(platform::ui::Form& from, int ProducerID, int Event,
                   const std::string& Association);

// The invoice screens' Add to Invoice: registration for the current event with every class unticked
// (the tick rule unticks their rounds with them).
void HandOffToRegistrationUnticked(platform::ui::Form& from);

// Hides `from` and shows the target (the line-deletion confirmation, the payment screen), which
// returns to `opener` when it is done or left.
void ShowReturningTo(platform::ui::Form& from, const std::string& target,
                     const std::string& opener);
// Hides `from` and both invoice screens and shows the ledger; with checkShowAll its "Show All" is
// the one box checked (after a payment).
void ShowLedgerLeavingInvoices(platform::ui::Form& from, bool checkShowAll);
// Join's hand-off: Path := "LiveFrm", the remote-stream screen created on first use, given the own
// event's number and producer number, `from` hidden, the screen shown.
void ShowRemoteStream(platform::ui::Form& from, int MyEventID, int MyEventProdID);

// The way back of every screen the hub opens.
void ShowEventHub();
void ShowMainScreen();
// Hides a video screen and shows where its Back leads (VideoBackTargetFor).
void ReturnFromVideo(platform::ui::Form& from, bool followsLive);
