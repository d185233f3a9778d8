// The family-member and animal lists' flags: each (flags, event) pair gives the next flags and
// the screen shown.

#include "client/screens/kit/AccountListRules.h"

#include <gtest/gtest.h>

namespace {

using E = AccountListEvent;
using S = AccountListShows;

constexpr AccountListFlags kIdle{false, false};
constexpr AccountListFlags kFromRegistration{true, false};
constexpr AccountListFlags kSentToEditor{true, true};
constexpr AccountListFlags kStaleSent{false, true};

TEST(AccountListRules, EachStateAndEventLeadsToTheNextStateAndScreen) {
    struct Case {
        const char* name;
        AccountListFlags now;
        AccountListEvent event;
        const char* path;
        AccountListStep expected;
    };
    const Case cases[] = {
        {"registration's Add", kIdle, E::RegistrationAdd, "RegFrm", {kFromRegistration, S::List}},
        {"Add after a stale flag starts afresh",
         kStaleSent,
         E::RegistrationAdd,
         "RegFrm",
         {kFromRegistration, S::List}},
        {"Insert from registration",
         kFromRegistration,
         E::InsertButton,
         "RegFrm",
         {kSentToEditor, S::Editor}},
        {"record panel from registration",
         kFromRegistration,
         E::RecordPanel,
         "RegFrm",
         {kFromRegistration, S::Editor}},
        {"shown again after an insert from registration",
         kSentToEditor,
         E::ListShown,
         "RegFrm",
         {kIdle, S::Registration}},
        {"shown again after editing from registration",
         kFromRegistration,
         E::ListShown,
         "RegFrm",
         {kFromRegistration, S::List}},
        {"Back to registration", kFromRegistration, E::Back, "RegFrm", {kIdle, S::Registration}},
        {"Back keeps the sent flag",
         kSentToEditor,
         E::Back,
         "RegFrm",
         {kStaleSent, S::Registration}},
        {"Back from the menu", kIdle, E::Back, "MainFrm", {kIdle, S::MainScreen}},
        {"Insert from the menu", kIdle, E::InsertButton, "MainFrm", {kIdle, S::Editor}},
        {"shown again after an insert from the menu",
         kIdle,
         E::ListShown,
         "MainFrm",
         {kIdle, S::List}},
        {"record panel from the menu", kIdle, E::RecordPanel, "MainFrm", {kIdle, S::Editor}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AccountListStep step = NextAccountListStep(c.now, c.event, c.path);
        EXPECT_EQ(step.next.bRegistration, c.expected.next.bRegistration);
        EXPECT_EQ(step.next.bSentToChild, c.expected.next.bSentToChild);
        EXPECT_EQ(step.shows, c.expected.shows);
    }
}

// Opened once from the menu with an insert and later from registration: the list is shown and
// does not jump back to registration before the user has inserted. The menu's insert leaves no
// flag behind at any step (a later registration visit would otherwise inherit it), and so the
// first showing of the later visit is the list.
TEST(AccountListRules, AnInsertFromTheMenuDoesNotSendALaterRegistrationVisitBack) {
    AccountListFlags flags;
    for (const E event : {E::InsertButton, E::ListShown, E::Back}) {
        flags = NextAccountListStep(flags, event, "MainFrm").next;
        EXPECT_EQ(flags, kIdle) << "after event " << static_cast<int>(event);
    }
    flags = NextAccountListStep(flags, E::RegistrationAdd, "RegFrm").next;
    EXPECT_EQ(flags, kFromRegistration);
    EXPECT_EQ(NextAccountListStep(flags, E::ListShown, "RegFrm").shows, S::List);
}

// The flag an earlier registration visit left (inserted, then Back) is dropped by the next
// registration visit, after menu visits in between too.
TEST(AccountListRules, AFlagLeftByAnEarlierRegistrationVisitDoesNotSendTheNextOneBack) {
    AccountListFlags flags;
    flags = NextAccountListStep(flags, E::RegistrationAdd, "RegFrm").next;
    flags = NextAccountListStep(flags, E::InsertButton, "RegFrm").next;
    flags = NextAccountListStep(flags, E::Back, "RegFrm").next;
    ASSERT_EQ(flags, kStaleSent);
    for (const E event : {E::InsertButton, E::ListShown, E::Back})
        flags = NextAccountListStep(flags, event, "MainFrm").next;
    flags = NextAccountListStep(flags, E::RegistrationAdd, "RegFrm").next;
    EXPECT_EQ(NextAccountListStep(flags, E::ListShown, "RegFrm").shows, S::List);
}

}  // namespace
