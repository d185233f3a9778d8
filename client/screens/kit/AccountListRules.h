#pragma once
// The two flags of the family-member and animal lists, and what each event of a list does with
// them: opened from registration and sent to the editor by Insert, the next showing of the list
// returns straight to registration.

#include <compare>
#include <string>

struct AccountListFlags {
    bool bRegistration = false;  // the list was opened from the registration screen
    bool bSentToChild = false;   // ... and its Insert button sent the user to the editor
    auto operator<=>(const AccountListFlags&) const = default;
};

enum class AccountListEvent {
    RegistrationAdd,  // registration's "Add" opens the list
    InsertButton,     // the navigator has inserted a row
    RecordPanel,      // a record's panel (or the animal list's hidden "+")
    ListShown,        // the list is shown again (its editor was left by any button)
    Back,
};

enum class AccountListShows { List, Editor, Registration, MainScreen };

struct AccountListStep {
    AccountListFlags next;
    AccountListShows shows;
    auto operator<=>(const AccountListStep&) const = default;
};

// `Path` is AppObj's: "RegFrm" when registration opened the list.
AccountListStep NextAccountListStep(AccountListFlags now, AccountListEvent event,
                                    const std::string& Path);
