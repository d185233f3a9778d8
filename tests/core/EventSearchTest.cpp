// The event search: the statement built from the search profile, and what it finds in the demo
// events (the hidden association, test mode, tournaments, case and empty values).

#include "client/core/EventSearch.h"
#include "tests/support/client/CoreFixture.h"

#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::db::Value;
using Params = std::vector<std::pair<std::string, Value>>;

// --- the statement ------------------------------------------------------------------------------

const std::string kSelect =
    "select ProducerID, Association, Event, EName, BDate, BTIME, Address, City, State, BANNER_URL "
    "from wEvents "
    "where\n";
// For ordinary accounts the hidden association is bound as :Association, so a chosen association
// has to travel under another name, :Association1, further down. The tournament pair lets a row
// through when it is a tournament header (Tournament and THeader both true) or belongs to no
// tournament (:Tourney is bound to false). A tournament member has Tournament true and THeader
// false, so it fails both branches.
const std::string kOrdinaryBase =
    "Association <> :Association and TestMode = :TestMode and Schedule = :Schedule and "
    "((Tournament = :Tournament and THeader = :THeader) or Tournament = :Tourney)\n";
// For producers one of the two flags is enough, as both are bound to true, whereas an ordinary
// account needs Schedule true and TestMode false. The hidden association is bound as :DEMO here,
// which leaves :Association free for the chosen one.
const std::string kProducerBase =
    "(Schedule = :Schedule or TestMode = :TestMode) and "
    "((Tournament = :Tournament and THeader = :THeader) or Tournament = :Tourney) and "
    "Association <> :DEMO\n";
// The name decides among events of the same date, so the result order is repeatable; the demo
// tests below compare whole lists and rely on it.
const std::string kOrder = "order by BDate desc, EName\n";
// The parameters are compared as a vector, so their order counts as well as their names and
// values: they stand in the order in which the placeholders appear in the statement.
const Params kOrdinaryParams = {{"Association", std::string("DEMO1")},
                                {"TestMode", false},
                                {"Schedule", true},
                                {"Tournament", true},
                                {"THeader", true},
                                {"Tourney", false}};
// The same order rule gives another sequence here, because the producer base starts with the flags
// and ends with the hidden association.
const Params kProducerParams = {{"Schedule", true},   {"TestMode", true},
                                {"Tournament", true}, {"THeader", true},
                                {"Tourney", false},   {"DEMO", std::string("DEMO1")}};

// The base is taken by value, so the shared constants stay unchanged. The additions go to the end
// because the profile's conditions follow the base conditions in the statement.
Params Plus(Params base, const Params& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// Each case pairs a profile with the exact statement and parameters expected from
// BuildEventSearch. The text is compared whole, line breaks included, so a change in the wording
// or order of a fragment has to be made here too.
TEST(EventSearchStatement, ProfileDecidesTheFragmentsAndParameters) {
    struct Case {
        const char* name;
        EventSearchInputs in;
        std::string sql;
        Params params;
    };
    EventSearchInputs everything;
    everything.lookupText = "Cup";
    everything.useCategory = true;
    everything.category = "Equine";
    everything.type = "Dressage";
    everything.useLocation = true;
    everything.city = "topeka";
    everything.state = "ks";
    everything.useAssociation = true;
    everything.association = "HDS";
    // The copy differs in the producer flag alone, so both bases are checked with the same
    // conditions behind them.
    EventSearchInputs everythingProducer = everything;
    everythingProducer.producer = true;

    // Name, city and state fold case by applying upper to both sides, while category and type are
    // compared as stored. The cast gives the parameter a length of its own, so a value longer than
    // the column can still be bound. The doubled backslash is one backslash in the SQL, the same
    // character that LiteralLikeText puts before wildcards.
    const std::string allConditions =
        "and upper(EName) like upper(cast(:EName as varchar(8191))) escape '\\'\n"
        "and ECategory = :ECategory\n"
        "and EType = :EType\n"
        "and upper(City) = upper(cast(:City as varchar(8191)))\n"
        "and upper(State) = upper(cast(:State as varchar(8191)))\n";
    // The name is wrapped in % on both sides, so Cup becomes %Cup% and matches anywhere in a name.
    // City and state are bound as typed, since the statement does the folding.
    const Params allValues = {{"EName", std::string("%Cup%")},
                              {"ECategory", std::string("Equine")},
                              {"EType", std::string("Dressage")},
                              {"City", std::string("topeka")},
                              {"State", std::string("ks")}};

    // A condition appears when its group is switched on and its own value is not empty. The values
    // within a group are independent: a type without a category gives the six base parameters plus
    // EType, seven in all. Members not named in an initializer keep their defaults, so the empty
    // profile also checks that the groups are off by default.
    const Case cases[] = {
        {"ordinary, empty profile", {}, kSelect + kOrdinaryBase + kOrder, kOrdinaryParams},
        {"producer, empty profile",
         {.producer = true},
         kSelect + kProducerBase + kOrder,
         kProducerParams},
        {"switched-off groups add nothing although filled",
         {.useCategory = false,
          .category = "Equine",
          .type = "Soccer",
          .useLocation = false,
          .city = "x",
          .state = "y",
          .useAssociation = false,
          .association = "HDS"},
         kSelect + kOrdinaryBase + kOrder,
         kOrdinaryParams},
        {"switched-on groups with empty values add nothing",
         {.useCategory = true, .useLocation = true, .useAssociation = true},
         kSelect + kOrdinaryBase + kOrder,
         kOrdinaryParams},
        {"type without category",
         {.useCategory = true, .type = "Soccer"},
         kSelect + kOrdinaryBase + "and EType = :EType\n" + kOrder,
         Plus(kOrdinaryParams, {{"EType", std::string("Soccer")}})},
        {"state without city",
         {.useLocation = true, .state = "ks"},
         kSelect + kOrdinaryBase + "and upper(State) = upper(cast(:State as varchar(8191)))\n" +
             kOrder,
         Plus(kOrdinaryParams, {{"State", std::string("ks")}})},
        {"ordinary, every condition", everything,
         kSelect + kOrdinaryBase + allConditions + "and Association = :Association1\n" + kOrder,
         Plus(Plus(kOrdinaryParams, allValues), {{"Association1", std::string("HDS")}})},
        {"producer, every condition", everythingProducer,
         kSelect + kProducerBase + allConditions + "and Association = :Association\n" + kOrder,
         Plus(Plus(kProducerParams, allValues), {{"Association", std::string("HDS")}})},
    };
    for (const Case& c : cases) {
        // The cases share the same two checks, so the trace is what tells which case failed.
        SCOPED_TRACE(c.name);
        const EventSearchStatement statement = BuildEventSearch(c.in);
        EXPECT_EQ(statement.sql, c.sql);
        EXPECT_EQ(statement.params, c.params);
    }
}

// Text typed by the user may hold quotes and SQL. It has to arrive as a bound value, with the
// statement the same whatever was typed.
TEST(EventSearchStatement, SearchTextTravelsAsAParameterOnly) {
    const EventSearchStatement statement = BuildEventSearch({.lookupText = "x' or 1=1 --"});
    // None of the fixed fragments contains 1=1, so finding it would mean that the typed text was
    // put into the statement.
    EXPECT_EQ(statement.sql.find("1=1"), std::string::npos);
    // With the search text as the sole condition, EName is the last parameter, right after those
    // of the base.
    EXPECT_EQ(statement.params.back(),
              (std::pair<std::string, Value>{"EName", std::string("%x' or 1=1 --%")}));
}

// Percent sign, underscore and backslash each get a backslash in front. The backslash needs it as
// well, otherwise the one in a\b would be read as an escape for the b.
TEST(EventSearchStatement, WildcardsOfTheSearchTextAreEscaped) {
    const std::pair<const char*, const char*> cases[] = {
        {"Cup", "Cup"},     {"%", "\\%"}, {"_", "\\_"}, {"50%_off", "50\\%\\_off"},
        {"a\\b", "a\\\\b"}, {"", ""},
    };
    for (const auto& [text, pattern] : cases) EXPECT_EQ(LiteralLikeText(text), pattern) << text;
    // The typed % becomes \% and is then wrapped, giving %\%%: the outer two signs are wildcards
    // and the middle pair is a literal percent sign.
    EXPECT_EQ(BuildEventSearch({.lookupText = "%"}).params.back(),
              (std::pair<std::string, Value>{"EName", std::string("%\\%%")}));
}

// A column name cannot be bound as a parameter and therefore goes into the SQL as text. That is
// why the function has to refuse names it does not know instead of passing them on.
TEST(EventSearchStatement, ProfileWritesOnlyTheEightProfileColumns) {
    EXPECT_EQ(ProfileColumnUpdateSql("ECity"),
              "update vNames set ECity = :ECity where CustID = :CustID");
    EXPECT_THROW(ProfileColumnUpdateSql("UPassword"), std::invalid_argument);
    // The name starts with a valid column but carries more SQL behind it, so it has to be compared
    // as a whole and not by its beginning.
    EXPECT_THROW(ProfileColumnUpdateSql("ECity = 'x', Priv"), std::invalid_argument);
}

// --- against the demo events ----------------------------------------------------------------

class EventSearchDemo : public ::testing::Test {
protected:
    // One database serves the whole suite, because building it for each test would repeat the same
    // work. A test that changes a row must therefore put it back, or the lists expected by the
    // others no longer hold.
    static void SetUpTestSuite() {
        fx = new coretest::DataModuleFixture("eventsearch");
        // Without this flag ShowEvents leaves the dataset as it was, and the tests would look at
        // an old or empty result.
        DoruMod->CVConnected = true;
    }
    static void TearDownTestSuite() {
        delete fx;
        fx = nullptr;
    }
    // The profile lives in the global AppObj and would otherwise carry over from one test to the
    // next.
    void SetUp() override { ResetProfile(); }

    // Clears the values as well as the switches. A value left behind comes into force as soon as a
    // later case switches its group on: the city amarillo left from one case would empty the
    // result of the state case for ks. It is static, and the table test calls it between its cases
    // too.
    static void ResetProfile() {
        AppObj->Use_Category = false;
        AppObj->ECategory.clear();
        AppObj->EType.clear();
        AppObj->Use_Location = false;
        AppObj->ECity.clear();
        AppObj->EState.clear();
        AppObj->Use_Association = false;
        AppObj->EAssociation.clear();
    }

    // The names found, in the order of the result.
    static std::vector<std::string> Found() {
        std::vector<std::string> names;
        auto& events = DoruMod->wEvents;
        // The walk leaves the cursor at the end, so a test that checks the starting row has to do
        // so before calling this.
        for (events.First(); !events.Eof(); events.Next())
            names.push_back(events.FieldByName("EName").AsString());
        return names;
    }

    static coretest::DataModuleFixture* fx;
};

coretest::DataModuleFixture* EventSearchDemo::fx = nullptr;

// Nine names in result order, latest date first. Index 3, Dana's Practice Runs, is today's event,
// and the producer test inserts its extra name at that position.
const std::vector<std::string> kOrdinaryAll = {
    "Dressage Clinic Day",  "Summer Barrel Futurity",    "Heartland Dressage Open",
    "Dana's Practice Runs", "Spring Barrel Classic",     "Prairie Cup Tournament",
    "Youth Soccer Clinic",  "Panhandle Soccer Festival", "Winter Barrel Finals"};

TEST_F(EventSearchDemo, OrdinaryAccountsSeeScheduledEventsNewestFirst) {
    AppObj->ShowEvents();
    // Row numbers start at 0, so this says that the search leaves the cursor on the first event.
    // It is checked before Found moves the cursor.
    EXPECT_EQ(DoruMod->wEvents.RecNo(), 0);
    // Not listed: test mode, unscheduled, tournament members, the DEMO1 showcase, the Join row.
    EXPECT_EQ(Found(), kOrdinaryAll);
}

TEST_F(EventSearchDemo, ProducersAlsoSeeTestEventsButNeverDemoOrTournamentMembers) {
    // Runs the producer form of the statement, whose result is the ordinary list plus the test
    // event.
    AppObj->ShowTestEvents();
    std::vector<std::string> expected = kOrdinaryAll;
    expected.insert(expected.begin() + 3,
                    "Arena Camera Test");  // today, like "Dana's ...": by name
    EXPECT_EQ(Found(), expected);
}

// Here the question is which events are found, so results are compared as sets; the order is
// covered by the two tests above.
TEST_F(EventSearchDemo, ProfileAndSearchTextFilter) {
    struct Case {
        const char* name;
        bool producer;
        std::string text;
        // A plain function pointer is enough because the lambdas capture nothing and write to the
        // global AppObj. Each one sets just the fields in which its case differs from an empty
        // profile.
        void (*profile)();
        std::set<std::string> expected;
    };
    // Shared by the city case and the last case, where further conditions that these events also
    // meet must not change the result.
    const std::set<std::string> amarillo = {"Spring Barrel Classic", "Summer Barrel Futurity",
                                            "Winter Barrel Finals"};
    const Case cases[] = {
        {"name in any case, anywhere", false, "cUP", [] {}, {"Prairie Cup Tournament"}},
        {"name of members and the showcase only", false, "demo", [] {}, {}},
        {"name of members and the showcase only, producer", true, "Demo", [] {}, {}},
        {"city typed in lower case", false, "",
         [] {
             AppObj->Use_Location = true;
             AppObj->ECity = "amarillo";
         },
         amarillo},
        {"city in lower case, producer",
         true,
         "",
         [] {
             // The same city as in the case before, now in capitals; the producer form adds the
             // test event held there.
             AppObj->Use_Location = true;
             AppObj->ECity = "AMARILLO";
         },
         {"Spring Barrel Classic", "Summer Barrel Futurity", "Winter Barrel Finals",
          "Arena Camera Test"}},
        {"state only",
         false,
         "",
         [] {
             AppObj->Use_Location = true;
             AppObj->EState = "ks";
         },
         {"Prairie Cup Tournament", "Youth Soccer Clinic", "Heartland Dressage Open",
          "Dressage Clinic Day"}},
        {"city and state",
         false,
         "",
         [] {
             // City and state are joined with and: two of the four Kansas events drop out because
             // they are not in Dodge City.
             AppObj->Use_Location = true;
             AppObj->ECity = "Dodge City";
             AppObj->EState = "Ks";
         },
         {"Prairie Cup Tournament", "Youth Soccer Clinic"}},
        {"location switched off", false, "",
         [] {
             // The switch stays off, so the filled city and state are ignored and the full
             // ordinary list comes back.
             AppObj->ECity = "amarillo";
             AppObj->EState = "tx";
         },
         std::set<std::string>(kOrdinaryAll.begin(), kOrdinaryAll.end())},
        {"category only",
         false,
         "",
         [] {
             AppObj->Use_Category = true;
             AppObj->ECategory = "Equine";
         },
         {"Spring Barrel Classic", "Summer Barrel Futurity", "Winter Barrel Finals",
          "Heartland Dressage Open", "Dressage Clinic Day"}},
        {"type only (e.g. left by the last opened event)",
         false,
         "",
         [] {
             // The category stays empty and adds no condition. Dana's Practice Runs is found by
             // its type here, though the category Equine above does not include it.
             AppObj->Use_Category = true;
             AppObj->EType = "Barrel Racing";
         },
         {"Spring Barrel Classic", "Summer Barrel Futurity", "Winter Barrel Finals",
          "Dana's Practice Runs"}},
        {"category and type must match exactly",
         false,
         "",
         [] {
             // Category and type are compared without folding, so the lower-case category finds
             // nothing even though the type is spelled as stored.
             AppObj->Use_Category = true;
             AppObj->ECategory = "team sports";
             AppObj->EType = "Soccer";
         },
         {}},
        {"hidden association filter",
         false,
         "",
         [] {
             AppObj->Use_Association = true;
             AppObj->EAssociation = "HDS";
         },
         {"Heartland Dressage Open", "Dressage Clinic Day"}},
        {"hidden association filter, producer",
         true,
         "",
         [] {
             AppObj->Use_Association = true;
             AppObj->EAssociation = "TBRA";
         },
         {"Spring Barrel Classic", "Summer Barrel Futurity", "Winter Barrel Finals",
          "Arena Camera Test"}},
        {"the showcase association chosen, producer",
         true,
         "",
         [] {
             // The base already excludes DEMO1 and the filter asks for exactly DEMO1. The two
             // conditions contradict each other, so the showcase stays hidden even when chosen by
             // name.
             AppObj->Use_Association = true;
             AppObj->EAssociation = "DEMO1";
         },
         {}},
        {"everything at once", false, "barrel",
         [] {
             // Text, place, category, type and association apply together, and each one has to
             // accept an event for it to be listed.
             AppObj->Use_Location = true;
             AppObj->ECity = "amarillo";
             AppObj->Use_Category = true;
             AppObj->ECategory = "Equine";
             AppObj->EType = "Barrel Racing";
             AppObj->Use_Association = true;
             AppObj->EAssociation = "TBRA";
         },
         amarillo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset has to come before the profile function, which relies on starting from an
        // empty profile.
        ResetProfile();
        c.profile();
        if (c.producer) {
            AppObj->ShowTestEvents(c.text);
        } else {
            AppObj->ShowEvents(c.text);
        }
        const std::vector<std::string> found = Found();
        EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), c.expected);
    }
}

// A parameter inside UPPER() takes the column's length: the pattern of a full-length name (two
// longer) and texts longer than the column must still work.
TEST_F(EventSearchDemo, LongSearchValuesWork) {
    // The name is 95 + 5 = 100 characters, so its search pattern with the two % signs has 102.
    fx->Execute("update wEvents set EName = '" + std::string(95, 'N') + "-long', City = '" +
                std::string(60, 'c') + "', State = '" + std::string(30, 's') +
                "' where ProducerID = 3 and Event = 2");
    // The values searched for differ from the stored ones in case alone, so the long values go
    // through the folding on both sides.
    AppObj->Use_Location = true;
    AppObj->ECity = std::string(60, 'C');
    AppObj->EState = std::string(30, 'S');
    ASSERT_NO_THROW(AppObj->ShowEvents(std::string(95, 'n') + "-LONG"));
    EXPECT_EQ(Found().size(), 1u);
    // Longer than the column: simply nothing matches.
    AppObj->ECity = std::string(70, 'c');
    // The city is now 70 characters against 60 stored, and the name lacks the stored ending. The
    // search must return an empty result and not raise an error.
    ASSERT_NO_THROW(AppObj->ShowEvents(std::string(100, 'n')));
    EXPECT_TRUE(Found().empty());
    // Restores the demo row, since the other tests in this suite expect its name and place.
    fx->Execute(
        "update wEvents set EName = 'Dressage Clinic Day', City = 'Topeka', State = 'KS' "
        "where ProducerID = 3 and Event = 2");
}

// The user's % and _ match themselves, not every event.
TEST_F(EventSearchDemo, WildcardsInTheSearchTextMatchLiterally) {
    // Gives one event a name with a real underscore and a real percent sign, so a literal match
    // has exactly one event to find.
    fx->Execute(
        "update wEvents set EName = 'Half_Price 50% Day' where ProducerID = 3 and Event = 2");
    // The last three would go wrong if wildcards came through: %Cup would find the Prairie Cup
    // Tournament, and a_e would match the "age" in Dressage. A lone backslash has to be escaped
    // itself, or it would take away the meaning of the % behind it.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"%", {"Half_Price 50% Day"}},
        {"_", {"Half_Price 50% Day"}},
        {"0%", {"Half_Price 50% Day"}},
        {"f_p", {"Half_Price 50% Day"}},
        {"%Cup", {}},
        {"a_e", {}},
        {"\\", {}},
    };
    for (const auto& [text, expected] : cases) {
        AppObj->ShowEvents(text);
        EXPECT_EQ(Found(), expected) << text;
    }
    fx->Execute(
        "update wEvents set EName = 'Dressage Clinic Day' where ProducerID = 3 and Event = 2");
}

// The first search leaves one event in the dataset. The second, without a connection, would list
// nine if it ran, so the single name shows that the old result was kept.
TEST_F(EventSearchDemo, NotConnectedKeepsThePreviousResult) {
    AppObj->ShowEvents("cup");
    DoruMod->CVConnected = false;
    AppObj->ShowEvents();
    // The flag is shared by the suite, so it is switched back before the check.
    DoruMod->CVConnected = true;
    EXPECT_EQ(Found(), std::vector<std::string>{"Prairie Cup Tournament"});
}

// The tiles read the key, name, start, place and picture address of every found event; the
// pictures and memos stay on the server until an event is opened.
TEST_F(EventSearchDemo, ResultHoldsWhatTheTilesReadAndNoBlobs) {
    AppObj->ShowEvents();
    auto& events = DoruMod->wEvents;
    // Stops here on an empty result, so the columns are checked on a search that found something.
    ASSERT_FALSE(events.IsEmpty());
    for (const char* column : {"ProducerID", "Association", "Event", "EName", "BDATE", "BTIME",
                               "ADDRESS", "CITY", "STATE", "BANNER_URL"})
        EXPECT_TRUE(events.HasField(column)) << column;
    // Names are matched whole: BANNER has to be missing while BANNER_URL is there.
    for (const char* column : {"Memo", "BANNER", "DISCLAIMER", "PWText", "Rules"})
        EXPECT_FALSE(events.HasField(column)) << column;
}

}  // namespace
