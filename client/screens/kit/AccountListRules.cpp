/*
 * Maps the two flags, an event and the path to the next flags and the screen to show, as a pure
 * function: the caller stores the flags and does the showing.
 */
#include "client/screens/kit/AccountListRules.h"

#include "client/core/ScreenNames.h"

AccountListStep NextAccountListStep(AccountListFlags now, AccountListEvent event,
                                    const std::string& Path) {
    switch (event) {
        case AccountListEvent::RegistrationAdd:
            // A fresh start: a flag left over from an earlier visit must not send the user back
            // before anything was inserted.
            return {{true, false}, AccountListShows::List};
        case AccountListEvent::InsertButton:
            // Insert marks the trip to the editor only for a list opened from registration: {true,
            // false} becomes {true, true}, while {false, false} stays as it is.
            return {{now.bRegistration, now.bSentToChild || now.bRegistration},
                    AccountListShows::Editor};
        case AccountListEvent::RecordPanel:
            return {now, AccountListShows::Editor};
        case AccountListEvent::ListShown:
            // Both flags are cleared on the way out, so the return happens once and a later
            // showing stays on the list.
            if (now.bRegistration && now.bSentToChild)
                return {{false, false}, AccountListShows::Registration};
            return {now, AccountListShows::List};
        case AccountListEvent::Back:
            // The destination depends on Path, not on the flags. A bSentToChild kept here has no
            // effect while bRegistration is false.
            return {{false, now.bSentToChild},
                    Path == screen_names::kRegistrationPath ? AccountListShows::Registration
                                                            : AccountListShows::MainScreen};
    }
    return {now, AccountListShows::List};
}
