// Own events on a fresh demo database: a new event's producer row and number, the type's banner,
// the pass flag, the checks before posting, the join list and deleting an event with its joins.

#include "client/core/MyEventRules.h"
#include "tests/support/client/CoreFixture.h"

#include "platform/db/Dataset.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using platform::db::Dataset;
using platform::db::DatasetState;

namespace {

using namespace std::chrono;

// An empty refusal means that the input is accepted. The input lists name, amount, first and last
// date, then start and end time.
TEST(MyEventRules, NameAmountAndOrderOfTheDates) {
    const platform::db::Date day{year{2026}, month{12}, std::chrono::day{17}};
    const platform::db::Date nextDay{year{2026}, month{12}, std::chrono::day{18}};
    const auto at = [](int h, int m) {
        return duration_cast<platform::db::TimeOfDay>(hours(h) + minutes(m));
    };
    struct Case {
        MyEventInput input;
        const char* refusal;
    };
    // Times are compared only when both dates are the same: 9:00 to 8:00 passes over two days,
    // while 9:00 to 8:59 on one day is refused and 9:00 to 9:00 is accepted. A missing date or
    // time skips the comparison. A name of spaces counts as no name, and an amount one unit below
    // zero is already refused.
    const Case cases[] = {
        {{"Open", platform::db::Currency::FromInteger(5), day, nextDay, at(9, 0), at(8, 0)}, ""},
        {{"Open", std::nullopt, day, day, at(9, 0), at(9, 0)}, ""},
        {{"Open", std::nullopt, day, day, at(9, 0), std::nullopt}, ""},
        {{"Open", std::nullopt, std::nullopt, day, std::nullopt, std::nullopt}, ""},
        {{"", {}, {}, {}, {}, {}}, "Enter an event name."},
        {{"   ", {}, {}, {}, {}, {}}, "Enter an event name."},
        {{"Open", platform::db::Currency::FromUnits(-1), {}, {}, {}, {}},
         "The amount cannot be negative."},
        {{"Open", std::nullopt, nextDay, day, {}, {}}, "The event cannot end before it begins."},
        {{"Open", std::nullopt, day, day, at(9, 0), at(8, 59)},
         "The event cannot end before it begins."},
    };
    for (const Case& c : cases) EXPECT_EQ(MyEventRefusal(c.input), c.refusal) << c.input.EName;
}

class MyEventServices : public ::testing::Test {
protected:
    // The database is shared by the suite, so rows stored by one test are still there for the
    // next. The tests work with their own keys or compare counts taken before and after.
    static void SetUpTestSuite() { fx = std::make_unique<coretest::DataModuleFixture>("myevents"); }
    static void TearDownTestSuite() { fx.reset(); }
    void SetUp() override {
        DoruMod->CVConnected = true;
        // Closes the editor's dataset, so that no half-entered row from an earlier test is left in
        // it.
        DoruMod->wMyEvent.Close();
    }

    // A new own event of the account, as the editor starts it: keys from the after-insert handler.
    Dataset& NewEvent(int custId) {
        coretest::SignInAs(custId);
        AppObj->ProducerID = 0;
        AppObj->Association = "ME";
        // No stored event has this number, so the dataset opens without an existing event; the
        // real number arrives with the Append below.
        AppObj->Event = -1;
        AppObj->OpenMyEvent();
        DoruMod->wMyEvent.Append();
        return DoruMod->wMyEvent;
    }
    static int Count(const std::string& sql) { return fx->CountRows(sql); }

    static std::unique_ptr<coretest::DataModuleFixture> fx;
};
std::unique_ptr<coretest::DataModuleFixture> MyEventServices::fx;

// A join entry needs one @ with text before it, and a domain with a dot that is neither its first
// nor its last character. Spaces are refused, and so is a list of two addresses in one entry.
TEST(MyEventRules, AJoinEntryIsAnEMailAddressComparedWithoutCase) {
    const std::string hint = "Enter an e-mail address, such as name@example.com.";
    struct Case {
        const char* text;
        bool taken;
    };
    const Case cases[] = {{"guest@tavrolan.test", true},
                          {"A.B+c@x.example.org", true},
                          {"guest", false},
                          {"@x.test", false},
                          {"a@x", false},
                          {"a@.test", false},
                          {"a@x.test.", false},
                          {"a b@x.test", false},
                          {"a@b@x.test", false},
                          {"a@x.test, b@x.test", false}};
    for (const Case& c : cases) {
        const std::string refusal = JoinAddressRefusal(c.text);
        if (c.taken)
            EXPECT_EQ(refusal, "") << c.text;
        else
            EXPECT_EQ(refusal, "'" + std::string(c.text) + "' is not an e-mail address. " + hint);
    }
    // With nothing typed there is nothing to quote, so the hint stands alone.
    EXPECT_EQ(JoinAddressRefusal(""), hint);
    EXPECT_TRUE(SameJoinAddress("Guest@Tavrolan.TEST", "guest@tavrolan.test"));
    EXPECT_FALSE(SameJoinAddress("guest@tavrolan.test", "guest2@tavrolan.test"));
}

// Both parts are needed: number 0 under another association, or another number under ME, is not
// that row.
TEST(MyEventRules, JoinsOwnStreamRowIsEventZeroOfTheOwnAssociation) {
    EXPECT_TRUE(IsOwnStreamRow("ME", 0));
    EXPECT_FALSE(IsOwnStreamRow("ME", 1));
    EXPECT_FALSE(IsOwnStreamRow("TBRA", 0));
}

TEST_F(MyEventServices, NewEventsMakeTheProducerRowOnceNumberOnAndTakeTheTypesBanner) {
    // Gives Soccer an entry with a picture address, which still leads to an empty banner in the
    // cases below, whereas Dressage takes over the picture address of its type.
    fx->Execute(
        "insert into wApps (ECategory, App, AppImage) values ('Team Sports', 'Soccer', "
        "'http://x/2.png')");
    struct Case {
        const char* type;
        const char* banner;
    };
    const Case cases[] = {
        {"Dressage", "http://127.0.0.1:8080/pictures/102.png"}, {"Soccer", ""}, {"Curling", ""}};
    int event = 0;
    for (const Case& c : cases) {
        Dataset& row = NewEvent(4);
        ++event;
        // The number is given when the row is appended, before anything is posted. Account 4 has
        // no own events yet, so the three passes get 1, 2 and 3.
        EXPECT_EQ(AppObj->Event, event) << "highest + 1";
        row.FieldByName("ENAME").SetString(std::string("Coach's ") + c.type);
        row.FieldByName("ETYPE").SetString(c.type);
        // Charged for the first event only, so the PAYALL check below sees both true and false.
        row.FieldByName("PAYWATCH").SetBoolean(event == 1);
        AppObj->PostMyEvent(true);
        EXPECT_EQ(row.State(), DatasetState::Browse);
        // The producer number is read back from AppObj: NewEvent set it to 0, and by now it has
        // been replaced by that of the account's producer row.
        const std::string key = " where ProducerID = " + std::to_string(AppObj->ProducerID) +
                                " and Association = 'ME' and Event = " + std::to_string(event);
        // An event without a banner may hold null or an empty text, and coalesce makes the two
        // count as the same.
        EXPECT_EQ(Count("select * from wEvents" + key + " and coalesce(BANNER_URL, '') = '" +
                        c.banner + "'"),
                  1)
            << c.type;
        EXPECT_EQ(Count("select * from wEvents" + key +
                        " and PAYALL = " + (event == 1 ? "true" : "false")),
                  1)
            << "the pass follows Charge Amount";
    }
    // Three events were stored, but the producer row was made for the first and used again for the
    // others.
    EXPECT_EQ(Count("select * from wProducers where CustID = 4 and Association = 'ME'"), 1);
    EXPECT_TRUE(AppObj->MyEventStored());
}

// PostMyEvent checks the input before it writes, so a refusal arrives as an exception whose text
// can be shown to the user.
TEST_F(MyEventServices, BadInputPostsNothingAndKeepsTheRowForCorrection) {
    using platform::db::Currency;
    struct Case {
        const char* name;
        std::optional<Currency> amount;
        bool endsEarly;
        const char* why;
    };
    const Case cases[] = {
        {"", std::nullopt, false, "Enter an event name."},
        {"Priced", Currency::FromInteger(-5), false, "The amount cannot be negative."},
        {"Dated", std::nullopt, true, "The event cannot end before it begins."},
    };
    const int before = Count("select * from wEvents");
    for (const Case& c : cases) {
        Dataset& row = NewEvent(1);
        row.FieldByName("ENAME").SetString(c.name);
        if (c.amount) row.FieldByName("PAYALLAMT").SetCurrency(*c.amount);
        // Ends on 1 May after beginning on 2 May; without times the dates alone decide.
        if (c.endsEarly) {
            row.FieldByName("BDATE").SetDate(platform::db::Date{year{2026}, month{5}, day{2}});
            row.FieldByName("EDATE").SetDate(platform::db::Date{year{2026}, month{5}, day{1}});
        }
        try {
            AppObj->PostMyEvent(false);
            ADD_FAILURE() << c.why;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.why);
        }
        // The row is still being inserted, so the user can correct it and post again. Cancel then
        // drops it before the next case starts a new one.
        EXPECT_EQ(row.State(), DatasetState::Insert);
        row.Cancel();
    }
    EXPECT_EQ(Count("select * from wEvents"), before);
}

TEST_F(MyEventServices, JoinsAreSavedOnceEachAndGoWithTheirEvent) {
    coretest::SignInAs(1);
    AppObj->ProducerID = 5;
    AppObj->Association = "ME";
    AppObj->Event = 1;
    EXPECT_THAT(AppObj->MyEventJoins(), ::testing::ElementsAre("guest@tavrolan.test"));
    AppObj->SaveMyEventJoins(
        {"a@x.test", "a@x.test", "GUEST@Tavrolan.test", "b@x.test", "A@X.TEST"});
    EXPECT_THAT(AppObj->MyEventJoins(),
                ::testing::UnorderedElementsAre("guest@tavrolan.test", "a@x.test", "b@x.test"))
        << "once each, whatever the case";
    AppObj->SaveMyEventJoins({"guest@tavrolan.test", "a@x.test"});
    EXPECT_THAT(AppObj->MyEventJoins(),
                ::testing::UnorderedElementsAre("guest@tavrolan.test", "a@x.test"))
        << "an address no longer listed goes";

    // A join with the same producer and association but another event number, to show that the
    // deletion goes by the full key.
    fx->Execute(
        "insert into wJoins (ProducerID, Association, Event, EMail) values (5, 'ME', 2, "
        "'other@x.test')");
    // Takes no argument: the event deleted is the one whose three keys were set in AppObj above.
    AppObj->DeleteMyEvent();
    EXPECT_EQ(
        Count("select * from wEvents where ProducerID = 5 and Association = 'ME' and Event = 1"),
        0);
    EXPECT_EQ(Count("select * from wJoins where ProducerID = 5 and Event = 1"), 0);
    EXPECT_EQ(Count("select * from wJoins where ProducerID = 5 and Event = 2"), 1)
        << "another event's";

    // A real event of a producer is not deleted here.
    AppObj->ProducerID = 1;
    AppObj->Association = "TBRA";
    AppObj->Event = 1;
    // The refusal has to come before anything is removed, so the count afterwards still finds the
    // event.
    EXPECT_THROW(AppObj->DeleteMyEvent(), std::runtime_error);
    EXPECT_EQ(
        Count("select * from wEvents where ProducerID = 1 and Association = 'TBRA' and Event = 1"),
        1);
}

}  // namespace
