// The event hub: the panels it offers for an event (flags, dates against a pinned "today",
// archives), the favourite box and its rows, where Back goes, and the screen each button opens.

#include "client/screens/event/ComingFrmU.h"
#include "client/screens/event/DragFrmU.h"
#include "client/screens/event/DrawFrmU.h"
#include "client/screens/event/EventDetailFrmU.h"
#include "client/screens/event/EventFrmU.h"
#include "client/screens/event/EventHubRules.h"
#include "client/screens/event/ProducerInfoFrmU.h"
#include "client/screens/event/RegistrationFrmU.h"
#include "client/screens/event/ResultsFrmU.h"
#include "client/screens/event/ScheduleFrmU.h"
#include "client/screens/event/StandingsFrmU.h"
#include "client/shell/MainFrmU.h"
#include "client/video/HighlightsFrmU.h"
#include "client/video/LiveFrmU.h"
#include "client/video/VODFrmU.h"
#include "platform/db/Dataset.h"
#include "platform/os/Clock.h"
#include "platform/ui/FormFactory.h"
#include "tests/support/PinnedDay.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/FormTesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using namespace std::chrono;
using platform::db::Date;

// Having a producer of its own keeps the rows these tests insert apart from the demo's, so counts
// and panels depend only on what a test wrote.
constexpr int kProducer = 7;  // no demo row uses it
constexpr const char* kAssociation = "TEST";

using testsupport::kToday;
using testsupport::LocalNoon;
using testsupport::Sql;
using testsupport::SqlDate;

// Text with each "{}" replaced by the next argument, as a stream writes it.
template <class... Args>
std::string Format(std::string_view text, const Args&... args) {
    // The arguments are written straight to the stream and never searched again, so a "{}" inside
    // an argument stays as it is. The text needs at least one "{}" for each argument; further ones
    // are left in the output. Format("Live={} Path={}", true, "VODFrm") gives "Live=true
    // Path=VODFrm", the bool spelled out because of boolalpha.
    std::ostringstream out;
    out << std::boolalpha;
    const auto put = [&](const auto& arg) {
        const auto at = text.find("{}");
        out << text.substr(0, at) << arg;
        // Drops the part already written together with the two characters of "{}", so the next
        // argument finds the next placeholder.
        text.remove_prefix(at + 2);
    };
    (put(args), ...);
    // What follows the last placeholder is still unwritten after the arguments are used up.
    out << text;
    return out.str();
}

using clienttest::DestroyForm;

// Reads the panels back into the type the expectations are written in, so a whole hub is compared
// with one ==. isHidden() tells of a panel's own state, so a panel scrolled out of view still
// counts as offered. The last member of OfferedPanels is not filled in here: the tables expect
// false for it, and the tests check ArchivesPanel separately.
OfferedPanels PanelsShown() {
    OfferedPanels shown;
    shown.registration = !EventFrm->Panel1->isHidden();
    shown.standings = !EventFrm->StandingsPanel->isHidden();
    shown.draws = !EventFrm->DrawsPanel->isHidden();
    shown.liveStreams = !EventFrm->LiveStreamsPanel->isHidden();
    shown.results = !EventFrm->ResultsPanel->isHidden();
    shown.drags = !EventFrm->DragsPanel->isHidden();
    return shown;
}

// Spells the panels out for failure messages. It names the six that PanelsShown() reads, so a new
// panel has to be added in both places.
std::string Describe(const OfferedPanels& p) {
    return Format("registration={} standings={} draws={} liveStreams={} results={} drags={}",
                  p.registration, p.standings, p.draws, p.liveStreams, p.results, p.drags);
}

// Gives each test its own data module and its own forms. A test inserts rows, calls ShowHub() to
// load the event and run the hub's show step, then reads the widgets or clicks them. AppObj
// carries the chosen event, Live and Path between the screens, so a test that cares about those
// values sets them itself.
class EventFrmTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first: DoruMod and the sign-in below need the data module to exist.
        fx = std::make_unique<coretest::DataModuleFixture>("eventfrm");
        DoruMod->CVConnected = true;
        coretest::SignInAs(1);  // demo@
        AppObj->Email = coretest::kDemoEmail;
    }

    void TearDown() override {
        // Removes the pinned clock, also after tests that never pinned it, so no later test
        // inherits the day.
        platform::os::SetNowForTesting({});
        // The forms go before the fixture, because they work on the data module it owns. A test
        // opens only some of these screens, so many of the pointers can still be null here.
        DestroyForm(EventFrm);
        DestroyForm(MainFrm);
        DestroyForm(LiveFrm);
        DestroyForm(VODFrm);
        DestroyForm(HighlightsFrm);
        DestroyForm(RegistrationFrm);
        DestroyForm(ResultsFrm);
        DestroyForm(StandingsFrm);
        DestroyForm(DragFrm);
        DestroyForm(DrawFrm);
        DestroyForm(ComingFrm);
        DestroyForm(ScheduleFrm);
        DestroyForm(ProducerInfoFrm);
        DestroyForm(EventDetailFrm1);
        fx.reset();
    }

    // Makes the program's "today" the same day the inserted dates are counted from, which the
    // tests about running, past and coming events need. Noon leaves hours on both sides before the
    // date would change. TearDown() undoes it.
    static void PinToday() {
        platform::os::SetNowForTesting([] { return LocalNoon(kToday); });
    }

    // One event's settings, with defaults that offer nothing: no flag set and a single day 20 days
    // ahead, so a case names only what it changes. Some cases fill it by position, as in {-1, 1,
    // true, ...}, so reordering the members would silently change their meaning.
    struct Flags {
        int firstDay = 20;  // days from today
        int lastDay = 20;
        bool takeRegs = false;
        bool standings = false;
        bool draws = false;
        bool drags = false;
        bool results = false;
        bool broadcast = false;
    };

    // The event number goes in twice, as the key and in the name, so event 1 is called "Hub Test
    // 1" and a test can tell from the title which row the hub shows. A different association
    // allows a second event with the same producer and number.
    void InsertEvent(int event, const Flags& f,
                     const std::string& association = kAssociation) const {
        fx->Execute(
            Format("insert into wEvents (ProducerID, Association, Event, EName, Memo, City, State, "
                   "BDate, EDate, TakeRegs, "
                   "Standings, Draws, Drags, Results, Broadcast) values ({}, '{}', {}, 'Hub Test "
                   "{}', 'About the event', "
                   "'Amarillo', 'TX', {}, {}, {}, {}, {}, {}, {}, {})",
                   kProducer, association, event, event, SqlDate(f.firstDay), SqlDate(f.lastDay),
                   Sql(f.takeRegs), Sql(f.standings), Sql(f.draws), Sql(f.drags), Sql(f.results),
                   Sql(f.broadcast)));
    }

    // The row always counts as finished, so Archived alone decides between a recording and an
    // archive. RndName is built from both numbers, as in "r7_1", which keeps the names of
    // different events apart.
    void InsertArchive(int producer, int event, bool archived) const {
        fx->Execute(
            Format("insert into wArchives (ProducerID, Event, Finished, Archived, EOrder, RndName) "
                   "values ({}, {}, TRUE, {}, 1, 'r{}_{}')",
                   producer, event, Sql(archived), producer, event));
    }

    // Writes straight to the table, past the box and its handler. That is how the tests make
    // states the box itself would not leave, such as two rows for one event.
    void InsertFavorite(int event) const {
        fx->Execute(
            Format("insert into wFavorites (UserName, CustID, ProducerID, Association, Event) "
                   "values ('{}', 1, {}, '{}', {})",
                   coretest::kDemoEmail, kProducer, kAssociation, event));
    }

    // Counts by customer and event without looking at UserName, so rows are found whatever login
    // name they carry.
    int FavoriteRows(int event) const {
        return fx->CountRows(
            Format("select * from wFavorites where CustID = 1 and ProducerID = {} and "
                   "Association = '{}' and Event = {}",
                   kProducer, kAssociation, event));
    }

    // As the tile selection leaves things: the event loaded, then the hub shown.
    static void ShowHub(int producer, const std::string& association, int event) {
        // GetEvent() is called after the three key values are set, as it takes no arguments and
        // has to find the event through them.
        AppObj->ProducerID = producer;
        AppObj->Association = association;
        AppObj->Event = event;
        // A failed ASSERT leaves this helper only; the calling test goes on with whatever the hub
        // showed before.
        ASSERT_TRUE(AppObj->GetEvent());
        platform::ui::CreateForm(EventFrm);
        // The hub may still be visible from an earlier call. Hiding it first makes Show() a real
        // change, so the show step runs again for the new event.
        EventFrm->Hide();
        EventFrm->Show();
    }
    static void ShowHub(int event) { ShowHub(kProducer, kAssociation, event); }

    std::unique_ptr<coretest::DataModuleFixture> fx;
};

// --- offered panels -----------------------------------------------------------------------------

TEST_F(EventFrmTest, OffersThePanelsOfTheEventsFlagsAndDates) {
    PinToday();
    struct Case {
        const char* what;
        Flags flags;
        OfferedPanels expected;
    };
    // Live Streams depends on the dates alone: it is offered when today lies within first and last
    // day, both included. With days 0 to 2 it is there; with -3 to -1 or 1 to 2 it is not, even
    // though those two cases set the broadcast flag.
    const Case cases[] = {
        {"every flag false", {}, {}},
        {"starts and ends today", {.firstDay = 0, .lastDay = 0}, {.liveStreams = true}},
        {"ends today", {.firstDay = -2, .lastDay = 0}, {.liveStreams = true}},
        {"starts today", {.firstDay = 0, .lastDay = 2}, {.liveStreams = true}},
        {"ended yesterday, broadcast", {.firstDay = -3, .lastDay = -1, .broadcast = true}, {}},
        {"starts tomorrow, broadcast", {.firstDay = 1, .lastDay = 2, .broadcast = true}, {}},
        {"takes registrations", {.takeRegs = true}, {.registration = true}},
        {"standings and results",
         {.standings = true, .results = true},
         {.standings = true, .results = true}},
        {"draws and drags", {.draws = true, .drags = true}, {.draws = true, .drags = true}},
        {"everything, running",
         {-1, 1, true, true, true, true, true, true},
         {true, true, true, true, true, true, false}},
    };
    int event = 1;
    // Every case gets an event number of its own, so its row cannot collide with the one before.
    // The hub form is reused throughout, which also shows that panels offered for one case are
    // hidden again for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InsertEvent(event, c.flags);
        ShowHub(event++);
        EXPECT_EQ(PanelsShown(), c.expected) << Describe(PanelsShown());
        // Checked apart from the panels, because the button and the Live Streams panel follow
        // different rules: a broadcast event that ended yesterday has the button but not the
        // panel.
        EXPECT_EQ(!EventFrm->BroadcastBtn->isHidden(), c.flags.broadcast)
            << "the Live button follows Broadcast alone";
        EXPECT_TRUE(EventFrm->ArchivesPanel->isHidden());
        for (QFrame* always : {EventFrm->WhosComingPanel, EventFrm->SchedulePanel,
                               EventFrm->ProducerInfoPanel, EventFrm->PoliciesPanel}) {
            EXPECT_FALSE(always->isHidden()) << always->objectName().toStdString();
        }
        EXPECT_EQ(EventFrm->MenuRegistrationBtn->text().toStdString(),
                  c.flags.takeRegs ? "Registration" : "No Registrations");
    }
}

// The middle of the bar's darkest rows, as a share of its height: where the eye takes the handle.
double DarkestPartOf(QScrollBar& bar) {
    // Works on the painted picture, not on the bar's value, so a style that paints the groove
    // darker than the handle is noticed.
    const QImage image = bar.grab().toImage();
    // One column down the middle is enough: the handle and the groove differ along the height.
    const int x = image.width() / 2;
    std::vector<int> shade;
    for (int y = 0; y < image.height(); ++y) shade.push_back(qGray(image.pixel(x, y)));
    // The comparison is reversed, so the "smallest" element is the largest grey value. That is why
    // the first result is the lightest row and the second the darkest.
    const auto [lightest, darkest] =
        std::minmax_element(shade.begin(), shade.end(), [](int a, int b) { return a > b; });
    // Halfway between the extremes, so no fixed colour is assumed: greys of 240 and 100 give 170,
    // and only the rows of 100 count as dark.
    const int middle = (*lightest + *darkest) / 2;
    double sum = 0;
    int count = 0;
    for (int y = 0; y < static_cast<int>(shade.size()); ++y) {
        if (shade[static_cast<size_t>(y)] >= middle) continue;
        sum += y;
        ++count;
    }
    // The average row as a share of the height: rows 0 to 19 of 100 give 9.5 / 100, about 0.1. A
    // bar of one single shade has no row below the middle and gives -1.
    return count == 0 ? -1 : sum / count / image.height();
}

// The part of the hub's scroll bar that looks like the handle moves with the list: at its top
// with the first entries shown, at its bottom with the last.
TEST_F(EventFrmTest, TheScrollBarsHandleMovesWithTheList) {
    // All flags are set to make the list as long as possible, since the bar needs more entries
    // than fit.
    InsertEvent(1, {-1, 1, true, true, true, true, true, true});
    ShowHub(1);
    EventFrm->resize(800, 600);
    // Lets the resize and the layout take effect; the bar's range is only right after that.
    QApplication::processEvents();
    QScrollBar& bar = *EventFrm->Layout1Scroll->verticalScrollBar();
    ASSERT_GT(bar.maximum(), 0) << "every entry fits: nothing to scroll";
    bar.setValue(0);
    QApplication::processEvents();
    const double atTop = DarkestPartOf(bar);
    bar.setValue(bar.maximum());
    QApplication::processEvents();
    const double atEnd = DarkestPartOf(bar);
    // Rules out the -1 of a bar without a dark part, which would pass the "less than 0.5" check
    // below.
    EXPECT_GE(atTop, 0);
    EXPECT_LT(atTop, 0.5) << "the first entries shown, the handle seems to lie low";
    EXPECT_GT(atEnd, 0.5) << "the last entries shown, the handle seems to lie high";
    EXPECT_EQ(EventFrm->size(), QSize(800, 600));
}

TEST_F(EventFrmTest, ShowsTheEventsTexts) {
    InsertEvent(1, {});
    ShowHub(1);
    EXPECT_EQ(EventFrm->Caption(), "Event Info");
    EXPECT_EQ(EventFrm->EName->text().toStdString(), "Hub Test 1");
    EXPECT_EQ(EventFrm->EventMemo->toPlainText().toStdString(), "About the event");
    EXPECT_EQ(EventFrm->CityLbl->text().toStdString(), "Amarillo");
    EXPECT_EQ(EventFrm->StateLbl->text().toStdString(), "TX");
    EXPECT_EQ(EventFrm->size(), QSize(800, 600));
}

// A failed statement makes the data module reconnect, which closes the event row; the hub shown
// again reads it again instead of showing an empty event.
TEST_F(EventFrmTest, IsWholeAgainAfterADatabaseErrorClosedTheEventRow) {
    PinToday();
    InsertEvent(1, {.takeRegs = true});
    ShowHub(1);
    AppObj->Live = true;  // opened from the live screen: Back still goes there
    // A query of the test's own on the shared connection: the error has to happen there for the
    // reconnection to reach the hub's event row.
    platform::db::Query bad(DoruMod->Corvella);
    bad.SetSQL("insert into wNames (CustID, EMail) values (1, 'dup@tavrolan.test')");  // key in use
    EXPECT_THROW(bad.ExecSQL(), platform::db::DbError);
    // The rest of the test means something only if the row really was closed, so the test stops
    // here otherwise.
    ASSERT_FALSE(DoruMod->wEvent.Active()) << "the reconnection closes the event row";

    EventFrm->Hide();
    EventFrm->Show();
    EXPECT_EQ(EventFrm->EName->text().toStdString(), "Hub Test 1");
    EXPECT_EQ(EventFrm->EventMemo->toPlainText().toStdString(), "About the event");
    EXPECT_EQ(EventFrm->CityLbl->text().toStdString(), "Amarillo");
    EXPECT_EQ(EventFrm->StateLbl->text().toStdString(), "TX");
    EXPECT_FALSE(EventFrm->Panel1->isHidden()) << "Registration offered";
    EXPECT_TRUE(AppObj->Live) << "only the row is read again";
    // Put back, because Live decides where Back goes.
    AppObj->Live = false;
}

// The demo as a user meets it: every listed event against what its hub offers.
TEST_F(EventFrmTest, OffersTheRightPanelsForTheDemoEvents) {
    struct Case {
        int producer;
        const char* association;
        int event;
        OfferedPanels expected;
        bool archives;
        bool broadcast;
    };
    // Members left out of an expectation are false. Archives and the Live button have columns of
    // their own because PanelsShown() covers neither: PYSL 4 offers no panel at all and still has
    // the Live button.
    const Case cases[] = {
        {1, "TBRA", 1, {true, true, true, true, true, true, false}, false, true},  // running
                                                                                   // classic
        {1, "TBRA", 2, {.registration = true, .draws = true}, false, true},  // future futurity
        {1, "TBRA", 3, {.standings = true, .results = true}, true, true},    // archived finals
        {2,
         "PYSL",
         1,
         {.standings = true, .liveStreams = true, .results = true},
         true,
         true},                           // tournament
        {2, "PYSL", 4, {}, false, true},  // ended yesterday
        {3,
         "HDS",
         1,
         {.registration = true, .standings = true, .results = true},
         false,
         true},                           // starts tomorrow
        {3, "HDS", 2, {}, false, false},  // every flag false
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Format("{} {} {}", c.producer, c.association, c.event));
        ShowHub(c.producer, c.association, c.event);
        EXPECT_EQ(PanelsShown(), c.expected) << Describe(PanelsShown());
        EXPECT_EQ(!EventFrm->ArchivesPanel->isHidden(), c.archives);
        EXPECT_EQ(!EventFrm->BroadcastBtn->isHidden(), c.broadcast);
    }
}

TEST_F(EventFrmTest, ArchivesCountForTheProducerAndEventNumberWhateverTheAssociation) {
    struct Case {
        const char* what;
        int producer;
        int event;
        bool archived;
        bool shown;
    };
    // Producer 0 stands for "insert nothing". Each of the last two cases differs from the matching
    // one in a single number, so a lookup that ignored the producer or the event number would fail
    // one of them.
    const Case cases[] = {
        {"no archive", 0, 0, false, false},
        {"recorded, not archived", kProducer, 1, false, false},
        {"archived, same producer and event number", kProducer, 1, true, true},
        {"archived, another producer", kProducer + 1, 1, true, false},
        {"archived, another event number", kProducer, 2, true, false},
    };
    InsertEvent(1, {});
    InsertEvent(1, {}, "OTHER");  // the same producer and number under another association
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the whole table, the demo's rows included, so the archive of one case cannot
        // make the panel appear in the next.
        fx->Execute("delete from wArchives");
        if (c.producer != 0) InsertArchive(c.producer, c.event, c.archived);
        ShowHub(kProducer, kAssociation, 1);
        EXPECT_EQ(!EventFrm->ArchivesPanel->isHidden(), c.shown);
        // The archive row has no association, so the event under "OTHER" has to give the same
        // answer as the first one.
        ShowHub(kProducer, "OTHER", 1);
        EXPECT_EQ(!EventFrm->ArchivesPanel->isHidden(), c.shown);
    }
}

// --- favourite box ------------------------------------------------------------------------------

TEST_F(EventFrmTest, FavoriteBoxIsCheckedExactlyWhenOneRowExists) {
    // The order of the three hubs matters, as the form and its box are kept between them. Event 1
    // has no row and leaves the box unchecked, event 2 has one and checks it, and event 3 has two,
    // which is not exactly one, so the show step unchecks it.
    InsertEvent(1, {});
    InsertEvent(2, {});
    InsertEvent(3, {});
    InsertFavorite(2);
    InsertFavorite(3);
    InsertFavorite(3);

    ShowHub(1);
    EXPECT_FALSE(EventFrm->FavoriteCk->isChecked());
    EXPECT_EQ(FavoriteRows(1), 0);

    ShowHub(2);
    EXPECT_TRUE(EventFrm->FavoriteCk->isChecked());
    EXPECT_EQ(FavoriteRows(2), 1) << "checking from the show step writes nothing";

    // The box was checked by the previous event: unchecking it deletes the duplicates.
    ShowHub(3);
    // The change from checked to unchecked runs the box's handler just as a click would, and that
    // handler deletes every row of the event now loaded.
    EXPECT_FALSE(EventFrm->FavoriteCk->isChecked());
    EXPECT_EQ(FavoriteRows(3), 0);
}

TEST_F(EventFrmTest, DuplicateRowsStayWhenTheBoxWasUncheckedAlready) {
    InsertEvent(1, {});
    InsertEvent(3, {});
    InsertFavorite(3);
    InsertFavorite(3);
    // Event 1 comes first to leave the box unchecked. For event 3 it is then set to the state it
    // already has, and Qt signals no change for that, so the delete does not run.
    ShowHub(1);
    ShowHub(3);
    EXPECT_FALSE(EventFrm->FavoriteCk->isChecked());
    EXPECT_EQ(FavoriteRows(3), 2) << "a box left as it was runs nothing";
}

TEST_F(EventFrmTest, CheckingAddsOneRowAndUncheckingRemovesThemAll) {
    InsertEvent(1, {});
    ShowHub(1);
    EventFrm->FavoriteCk->click();
    EXPECT_EQ(FavoriteRows(1), 1);
    // Counts once more with UserName in the condition, which FavoriteRows() leaves out, to see
    // that the new row carries the signed-in address.
    EXPECT_EQ(
        fx->CountRows(Format("select * from wFavorites where UserName = '{}' and CustID = 1 and "
                             "ProducerID = {} and Association = '{}' and Event = 1",
                             coretest::kDemoEmail, kProducer, kAssociation)),
        1);

    InsertFavorite(1);  // a duplicate, as another client might leave it
    EventFrm->FavoriteCk->click();
    EXPECT_FALSE(EventFrm->FavoriteCk->isChecked());
    EXPECT_EQ(FavoriteRows(1), 0);

    EventFrm->FavoriteCk->click();
    EventFrm->FavoriteCk->click();
    EventFrm->FavoriteCk->click();
    EXPECT_TRUE(EventFrm->FavoriteCk->isChecked());
    EXPECT_EQ(FavoriteRows(1), 1) << "checked, unchecked, checked leaves exactly one row";
}

TEST_F(EventFrmTest, CheckingWhenTheRowExistsWritesNothing) {
    InsertEvent(1, {});
    InsertEvent(2, {});
    // The hub is shown before the rows are inserted, so the box starts unchecked and the click
    // below is a check, not an uncheck.
    ShowHub(1);
    InsertFavorite(1);
    InsertFavorite(1);  // rows that appeared while the hub was open
    EventFrm->FavoriteCk->click();
    // Still 2 and not 3: checking looks for an existing row before it inserts one.
    EXPECT_EQ(FavoriteRows(1), 2);
    EXPECT_EQ(fx->CountRows("select * from wFavorites where CustID = 1"), 3 + 2)
        << "the demo's three stay";
}

// --- Back ---------------------------------------------------------------------------------------

TEST_F(EventFrmTest, BackGoesToLiveThenToTheArchivesThenToTheMainScreen) {
    struct Case {
        bool live;
        const char* path;
        const char* expected;
    };
    // Live wins over Path, as the first two rows show. Without Live only "VODFrm" leads to the
    // archives; any other path, the empty one included, ends at the main screen.
    const Case cases[] = {
        {true, "VODFrm", "Event Broadcasts"},     {true, "MainFrm", "Event Broadcasts"},
        {false, "VODFrm", "Archived Broadcasts"}, {false, "EventFrm", "Tavrolan"},
        {false, "LiveFrm", "Tavrolan"},           {false, "", "Tavrolan"},
    };
    InsertEvent(1, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(Format("Live={} Path={}", c.live, c.path));
        ShowHub(1);
        // Set after ShowHub(), so these are the values in force when Back is clicked.
        AppObj->Live = c.live;
        AppObj->Path = c.path;
        EventFrm->BackBtn->click();
        EXPECT_FALSE(EventFrm->isVisible());
        int visible = 0;
        // The element type is written out because the three pointers have different form types,
        // from which a plain braced list could not deduce a common one.
        for (platform::ui::Form* f :
             std::initializer_list<platform::ui::Form*>{LiveFrm, VODFrm, MainFrm}) {
            // A screen no case has opened yet is still a null pointer.
            if (f == nullptr || !f->isVisible()) continue;
            ++visible;
            EXPECT_EQ(f->Caption(), c.expected);
            // Hidden again, so the next case counts only the screen it opened itself.
            f->Hide();
        }
        EXPECT_EQ(visible, 1);
        EXPECT_EQ(AppObj->Path, c.path) << "Back leaves Path alone";
    }
}

// --- the buttons --------------------------------------------------------------------------------

TEST_F(EventFrmTest, EachButtonOpensItsScreenAndOnlyHighlightsWritesPath) {
    PinToday();
    // Every flag, a date range around today and an archive are needed together, otherwise some of
    // the buttons below would not be visible.
    InsertEvent(1, {-1, 1, true, true, true, true, true, true});
    InsertArchive(kProducer, 1, true);
    struct Case {
        const char* what;
        std::function<QAbstractButton*()> button;
        std::function<platform::ui::Form*()> screen;
        const char* caption;
    };
    // Buttons and screens are given as functions because the pointers are not ready when the table
    // is built: ShowHub() creates the hub later, and a screen may exist only after its click.
    const Case cases[] = {
        {"Live", [] { return EventFrm->BroadcastBtn; }, [] { return LiveFrm; }, "Event Broadcasts"},
        {"Live Streams", [] { return EventFrm->LiveStreamsBtn; }, [] { return LiveFrm; },
         "Event Broadcasts"},
        {"Archives", [] { return EventFrm->ArchivesBtn; }, [] { return VODFrm; },
         "Archived Broadcasts"},
        {"Registration", [] { return EventFrm->RegistrationBtn; }, [] { return RegistrationFrm; },
         "Registration"},
        {"Results", [] { return EventFrm->ResultsBtn; }, [] { return ResultsFrm; },
         "Event Results"},
        {"Standings", [] { return EventFrm->StandingsBtn; }, [] { return StandingsFrm; },
         "Standings"},
        {"Drags", [] { return EventFrm->DragBtn; }, [] { return DragFrm; }, "The Drag"},
        {"Draws", [] { return EventFrm->DrawBtn; }, [] { return DrawFrm; }, "Draw Form"},
        {"Who's Coming", [] { return EventFrm->WhosComingBtn; }, [] { return ComingFrm; },
         "Who's Coming"},
        {"Schedule", [] { return EventFrm->ScheduleBtn; }, [] { return ScheduleFrm; }, "Schedule"},
        {"Producer Info", [] { return EventFrm->ProducerInfoBtn; }, [] { return ProducerInfoFrm; },
         "Producer Info"},
        {"Policies", [] { return EventFrm->PoliciesButton; }, [] { return EventDetailFrm1; },
         "Event Details"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowHub(1);
        // A known value before each click, so a button that writes Path is caught by the check
        // after it.
        AppObj->Path = "MainFrm";
        QAbstractButton* button = c.button();
        ASSERT_TRUE(button->isVisible()) << "offered for this event";
        button->click();
        EXPECT_FALSE(EventFrm->isVisible());
        platform::ui::Form* screen = c.screen();
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(screen->Caption(), c.caption);
        EXPECT_EQ(AppObj->Path, "MainFrm");
        // Live and Live Streams open the same form; without this the second of them would find it
        // visible already.
        screen->Hide();
    }

    ShowHub(1);
    // click() works on a button that is not shown as long as it is enabled, so the handler can be
    // reached without its entry.
    EventFrm->HighlightsButton->click();  // its entry is hidden; the handler still works
    ASSERT_NE(HighlightsFrm, nullptr);
    EXPECT_TRUE(HighlightsFrm->isVisible());
    EXPECT_EQ(AppObj->Path, "EventFrm");
}

// A screen is created once and shown again on the next visit.
TEST_F(EventFrmTest, OpenedScreensAreKeptAndReturnToTheHub) {
    InsertEvent(1, {});
    ShowHub(1);
    EventFrm->ScheduleBtn->click();
    // Remembers the address, so the second visit can be told from a newly created form.
    TScheduleFrm* first = ScheduleFrm;
    ScheduleFrm->BackBtn->click();
    EXPECT_FALSE(ScheduleFrm->isVisible());
    EXPECT_TRUE(EventFrm->isVisible());
    EventFrm->ScheduleBtn->click();
    EXPECT_EQ(ScheduleFrm, first);
    EXPECT_TRUE(ScheduleFrm->isVisible());
}

}  // namespace
