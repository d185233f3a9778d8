// Names as long as their columns hold (events, producers, classes, family members, animals,
// teams, archives, cameras): every screen keeps its 800 x 600 window, and nothing in it asks for
// more room than the window has, so no control is pushed out of sight. Lists, buttons and
// captions shorten or wrap their texts instead. Before and after, a screen shown for names of
// ordinary length keeps its size too (a window once widened stayed so).

#include "client/core/ScreenNames.h"
#include "client/core/TimingLog.h"
#include "client/screens/account/AnimalsFrmU.h"
#include "client/screens/account/ChildrenFrmU.h"
#include "client/screens/account/DelMyTeamFrmU.h"
#include "client/screens/account/MyEventsFrmU.h"
#include "client/screens/account/MyTeamFrmU.h"
#include "client/screens/account/RostersFrmU.h"
#include "client/screens/account/TeamsFrmU.h"
#include "client/screens/billing/LedgerFrmU.h"
#include "client/screens/billing/PayWatchFrmU.h"
#include "client/screens/billing/PaymentFrmU.h"
#include "client/screens/billing/UnpaidInvoiceFrmU.h"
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
#include "client/screens/kit/OutsideText.h"
#include "client/shell/MainFrmU.h"
#include "client/video/LiveFrmU.h"
#include "client/video/VODFrmU.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/LayoutGrid.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/FormTesting.h"
#include "tests/support/client/LogonFixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

namespace {

using logontest::DestroyForm;

// Serves both as the exact size a shown form must have and as the upper bound for what its
// contents may ask for.
const QSize kWindow(800, 600);

// A name of n characters in words of wide letters, as a long real name is.
std::string Long(size_t n, const std::string& start) {
    // Appends blocks of ten characters until the text is long enough, then cuts it to exactly n.
    // Long(30, "State") starts with 6 characters, grows to 16, 26 and 36, and is cut to 30. The
    // same arguments give the same text, and rows that must match by class name rely on this.
    std::string name = start + " ";
    while (name.size() < n) name += "Wmwm Wmwm ";
    name.resize(n);
    return name;
}

// Puts the text in single quotes as an SQL literal. Nothing is escaped, so the text must hold no
// single quote itself; the names built by Long here consist of letters and blanks.
std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

// One entry of the list that Screens builds: a label for the failure trace and a function that
// opens the screen and returns its form. The form is looked up when the function runs, so an entry
// can exist before its form does.
struct ShownScreen {
    const char* what;
    std::function<platform::ui::Form*()> show;  // shows the screen as a user reaches it
};

// Takes the global pointer by reference, so the pointer returned is the one that holds the form
// after CreateForm has run, not a copy read before.
template <class T>
T* Shown(T*& form) {
    platform::ui::CreateForm(form)->Show();
    return form;
}

// Runs the screens on a demo database of its own per test. A test lengthens the names first, then
// signs in and picks an event, and then opens forms, so what the screens load is already long.
class LongNames : public ::testing::Test {
protected:
    void SetUp() override {
        // Swallows the timing lines, which these tests do not look at.
        SetTimingLogSink([](const std::string&) {});
        fx = std::make_unique<coretest::DataModuleFixture>("longnames");
        DoruMod->CVConnected = true;
    }
    void TearDown() override {
        // Hides the forms in a pass of their own, so that none of them is destroyed while another
        // one of the list is still showing. The null check is needed because a test opens just
        // some of them: the drop-down test itself asks for two.
        for (platform::ui::Form* form : std::initializer_list<platform::ui::Form*>{
                 LiveFrm,      VODFrm,          EventFrm,        RegistrationFrm, ChildrenFrm,
                 AnimalsFrm,   TeamsFrm,        MyTeamFrm,       RostersFrm,      DelMyTeamFrm,
                 StandingsFrm, DrawFrm,         DragFrm,         ResultsFrm,      ComingFrm,
                 ScheduleFrm,  ProducerInfoFrm, EventDetailFrm1, LedgerFrm,       UnpaidInvoiceFrm,
                 PaymentFrm,   PayWatchFrm,     MyEventsFrm,     MainFrm})
            if (form != nullptr) form->Hide();
        DestroyForm(LiveFrm);
        DestroyForm(VODFrm);
        DestroyForm(EventFrm);
        DestroyForm(RegistrationFrm);
        DestroyForm(ChildrenFrm);
        DestroyForm(AnimalsFrm);
        DestroyForm(TeamsFrm);
        DestroyForm(MyTeamFrm);
        DestroyForm(RostersFrm);
        DestroyForm(DelMyTeamFrm);
        DestroyForm(StandingsFrm);
        DestroyForm(DrawFrm);
        DestroyForm(DragFrm);
        DestroyForm(ResultsFrm);
        DestroyForm(ComingFrm);
        DestroyForm(ScheduleFrm);
        DestroyForm(ProducerInfoFrm);
        DestroyForm(EventDetailFrm1);
        DestroyForm(LedgerFrm);
        DestroyForm(UnpaidInvoiceFrm);
        DestroyForm(PaymentFrm);
        DestroyForm(PayWatchFrm);
        DestroyForm(MyEventsFrm);
        DestroyForm(MainFrm);
        // The data module goes after the forms, so that it still exists while they are being
        // destroyed.
        fx.reset();
        SetTimingLogSink({});
    }

    // Every demo row that shows a name gets one of its column's full length.
    void LengthenEveryName() const {
        // There is no where clause, so the events of the other producers get the long name too.
        // That is why the test must shorten producer 2's event again before its second pass.
        fx->Execute("update wEvents set EName = " + Quoted(Long(100, "Event")) + ", City = " +
                    Quoted(Long(60, "City")) + ", State = " + Quoted(Long(30, "State")));
        fx->Execute("update wProducers set RNAME = " + Quoted(Long(100, "Producer")) +
                    ", Contact = " + Quoted(Long(100, "Contact")));
        fx->Execute("update wClasses set Comments = " + Quoted(Long(200, "About")));
        fx->Execute("update wClassesDet set RName = " + Quoted(Long(60, "Round")));
        fx->Execute("update wChildren set RNAME = " + Quoted(Long(100, "Child")));
        fx->Execute("update wHorses set HORSE = " + Quoted(Long(60, "Horse")));
        // Also moves the teams to customer 1, so that the team screens of that account have long
        // rows to list. Without it, teams of other accounts would keep their owner.
        fx->Execute("update wTeams set CUSTID = 1, TNAME = " + Quoted(Long(60, "Team")) +
                    ", COACH = " + Quoted(Long(60, "Coach")) +
                    ", TCLASS = " + Quoted(Long(60, "Class")));
        fx->Execute("update wArchives set Description = " + Quoted(Long(200, "Archive")));
        fx->Execute("update wMedia set Description = " + Quoted(Long(60, "Camera")));
        // A class of the event with a name as long as its column, for every chooser.
        fx->Execute(
            "insert into wClasses (ProducerID, Association, Event, EClass, EOrder) values (1, "
            "'TBRA', 1, " +
            Quoted(Long(60, "Class")) + ", 99)");
        // Long(60, "Class") yields the same text as in the wClasses insert, so this round belongs
        // to that class. The update of wClassesDet above has already run, hence the round name is
        // given in full length here.
        fx->Execute(
            "insert into wClassesDet (ProducerID, Association, Event, EClass, Round, RName) "
            "values (1, 'TBRA', 1, " +
            Quoted(Long(60, "Class")) + ", 1, " + Quoted(Long(60, "Round")) + ")");
    }

    // Returns void because the ASSERT macros leave a function with a plain return. A failure
    // therefore ends this helper and is recorded, but the calling test carries on.
    static void SignIn() {
        AppObj->Email = coretest::kDemoEmail;
        AppObj->UPassword = coretest::kDemoPassword;
        ASSERT_TRUE(AppObj->SignIn());
    }
    // The three key fields must be set before GetEvent, which is called without arguments and
    // loads the event they name.
    static void UseEvent(int producer, const char* association, int event) {
        AppObj->ProducerID = producer;
        AppObj->Association = association;
        AppObj->Event = event;
        ASSERT_TRUE(AppObj->GetEvent());
    }

    // Builds the list without opening anything: the lambdas capture nothing and read the global
    // form pointers when they are called. The test can therefore ask for a fresh list in each of
    // its two passes.
    static std::vector<ShownScreen> Screens() {
        return {
            {"main screen", [] { return Shown(MainFrm); }},
            {"event hub", [] { return Shown(EventFrm); }},
            {"registration",
             [] {
                 // Calls the enter handlers directly, in place of a user moving into the
                 // drop-downs, so that the lists are filled before an entry is picked. Index 1 is
                 // the second entry, and picking it puts a long name in the field.
                 Shown(RegistrationFrm);
                 RegistrationFrm->NamesComboEnter();
                 RegistrationFrm->AnimalsComboEnter();
                 RegistrationFrm->NamesCombo->setCurrentIndex(1);
                 return RegistrationFrm;
             }},
            {"family members", [] { return Shown(ChildrenFrm); }},
            {"animals", [] { return Shown(AnimalsFrm); }},
            {"teams", [] { return Shown(TeamsFrm); }},
            {"team editor",
             [] {
                 // The editor is reached by clicking the first team, not by creating it here.
                 // MyTeamFrm is read after that click, so the pointer returned is the one the
                 // click left behind.
                 Shown(TeamsFrm);
                 TeamsFrm->TeamsGrid->ClickRow(0);
                 return MyTeamFrm;
             }},
            {"roster", [] { return Shown(RostersFrm); }},
            {"team deletion", [] { return Shown(DelMyTeamFrm); }},
            {"standings",
             [] {
                 // Entering the class drop-down loads its choices, so the screen is measured with
                 // the long class names in it.
                 Shown(StandingsFrm);
                 StandingsFrm->StandClassComboEnter();
                 return StandingsFrm;
             }},
            {"draws", [] { return Shown(DrawFrm); }},
            {"drags", [] { return Shown(DragFrm); }},
            {"results", [] { return Shown(ResultsFrm); }},
            {"who is coming", [] { return Shown(ComingFrm); }},
            {"schedule", [] { return Shown(ScheduleFrm); }},
            {"producer", [] { return Shown(ProducerInfoFrm); }},
            {"policies", [] { return Shown(EventDetailFrm1); }},
            {"live with the standings panel and the stream list",
             [] {
                 // The menu button is pressed just when the stream list is hidden, so a list that
                 // is already open stays open. The check is repeated after the row click, since
                 // choosing a stream may have closed the panel, and the screen is to be measured
                 // with both panels showing.
                 Shown(LiveFrm);
                 LiveFrm->StandingsButtonClick();
                 LiveFrm->StandClassComboEnter();
                 if (LiveFrm->StreamsPanel->isHidden()) LiveFrm->LiveMenuBtnClick();
                 LiveFrm->StreamsGrid->ClickRow(0);  // its cameras
                 if (LiveFrm->StreamsPanel->isHidden()) LiveFrm->LiveMenuBtnClick();
                 return LiveFrm;
             }},
            {"archives",
             [] {
                 // The list has to be filled by the enter handler before index 0 can select its
                 // first archive.
                 Shown(VODFrm);
                 VODFrm->VodComboEnter();
                 VODFrm->VodCombo->setCurrentIndex(0);
                 return VODFrm;
             }},
            {"ledger", [] { return Shown(LedgerFrm); }},
            {"pay-to-watch", [] { return Shown(PayWatchFrm); }},
            {"my events", [] { return Shown(MyEventsFrm); }},
        };
    }

    // The shown controls that ask for more than the window's width, to tell which one does.
    static std::string WiderThanTheWindow(const QWidget& form) {
        // The result starts with "wider:" even when no control is named. A bare "wider:" in a
        // failure therefore means that no single control is too wide and that the sum of
        // neighbours in a layout is.
        std::string names;
        for (const QWidget* w : form.findChildren<QWidget*>()) {
            if (w->isVisible() && w->minimumSizeHint().width() > kWindow.width())
                names += " " + w->objectName().toStdString();
        }
        return "wider:" + names;
    }

    // The shown texts and buttons that reach past the window's right edge (a list's columns
    // pushed out by a long name); those inside a scrolling view scroll to show.
    static std::string PastTheRightEdge(const QWidget& form) {
        // Collects object names, each with a blank before it, so an empty result means that
        // nothing sticks out. It checks labels and buttons, the latter including check boxes and
        // tool buttons, and passes over hidden ones.
        std::string names;
        for (const QWidget* w : form.findChildren<QWidget*>()) {
            if (!w->isVisible() ||
                (!qobject_cast<const QLabel*>(w) && !qobject_cast<const QAbstractButton*>(w)))
                continue;
            bool scrolls = false;
            // Climbs from the control's parent up to the form, which is left out, and remembers
            // whether a scroll area lies on the way.
            for (const QWidget* p = w->parentWidget(); p != nullptr && p != &form;
                 p = p->parentWidget())
                scrolls = scrolls || qobject_cast<const QAbstractScrollArea*>(p) != nullptr;
            if (scrolls) continue;
            // The point at x = width is one past the control's last pixel, so a label at 700 that
            // is 100 wide gives 800 and just fits in an 800 wide form; one pixel more is reported.
            // Mapping to the form makes the check work at any nesting depth.
            if (w->mapTo(&form, QPoint(w->width(), 0)).x() > form.width())
                names += " " + w->objectName().toStdString();
        }
        return names;
    }

    // Opens one screen, lets its layout settle, measures it and hides it again, so that the next
    // screen is not shown on top of it.
    static void ExpectKeepsItsWindow(const ShownScreen& s) {
        SCOPED_TRACE(s.what);
        platform::ui::Form* form = s.show();
        ASSERT_NE(form, nullptr);
        // Layout requests are posted events, and handling one can post another, so a single round
        // could measure a form that is still changing.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_EQ(form->size(), kWindow);
        const QSize wanted = form->minimumSizeHint();
        // The size check alone would not notice contents squeezed below their minimum, so the
        // minimum is compared as well. The list of wide controls is built just when the check
        // fails, as gtest evaluates the streamed text then.
        EXPECT_LE(wanted.width(), kWindow.width()) << WiderThanTheWindow(*form);
        EXPECT_LE(wanted.height(), kWindow.height());
        EXPECT_EQ(PastTheRightEdge(*form), "");
        form->Hide();
    }

    // Held by pointer so that TearDown can decide when it goes: after the forms and before the
    // timing sink is reset.
    std::unique_ptr<coretest::DataModuleFixture> fx;
};

TEST_F(LongNames, EveryScreenKeepsItsWindowAndRoomForItsControls) {
    // Points the media screens at a closed port on this machine, so that the live and archive
    // screens find no media server and the test does not depend on one.
    AppObj->Media_Host = "127.0.0.1";
    AppObj->Media_Port = coretest::ClosedLoopbackPort();
    LengthenEveryName();
    SignIn();
    UseEvent(1, "TBRA", 1);
    for (const ShownScreen& s : Screens()) ExpectKeepsItsWindow(s);
    // The same screens for an event with short names again: still the window's size.
    fx->Execute("update wEvents set EName = 'Short' where ProducerID = 2");
    // Has to follow the update, because GetEvent reads the event's name. In this second pass just
    // the event name is short: families, animals, teams and the rest keep their long names. The
    // forms were hidden, not destroyed, after the first pass.
    UseEvent(2, "PYSL", 1);
    for (const ShownScreen& s : Screens()) ExpectKeepsItsWindow(s);
}

// A drop-down's list of long names drops down inside the window, its items shortened there.
TEST_F(LongNames, TheListsOfTheDropDownsStayInsideTheirWindow) {
    LengthenEveryName();
    SignIn();
    UseEvent(1, "TBRA", 3);
    // Here the function returns a drop-down that is already filled, not the form it sits on.
    struct Case {
        const char* what;
        std::function<QComboBox*()> open;
    };
    const Case cases[] = {
        {"family member to register",
         [] {
             Shown(RegistrationFrm);
             RegistrationFrm->NamesComboEnter();
             return RegistrationFrm->NamesCombo;
         }},
        {"archive",
         [] {
             Shown(VODFrm);
             VODFrm->VodComboEnter();
             return VODFrm->VodCombo;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QComboBox* combo = c.open();
        // Stops the test on an empty list, where count() - 1 would be -1 and would clear the
        // selection instead of choosing the last item.
        ASSERT_GT(combo->count(), 0);
        // The chosen long name is drawn shortened to the field.
        combo->setCurrentIndex(combo->count() - 1);
        const QString shown = ShownChoice(*combo);
        // Expects the single ellipsis character, not three dots: its presence shows that the text
        // was cut to fit. The next check makes sure that what is left is narrower than the field.
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_LT(combo->fontMetrics().horizontalAdvance(shown), combo->width());
        QWidget* window = combo->window();
        // Qt keeps a popup on the screen by itself. If the window ended where the screen does,
        // that alone could keep the list inside, and the check would prove nothing about the
        // drop-down.
        window->move(-50, 50);  // its right edge on the screen, short of the screen's
        QApplication::processEvents();
        combo->showPopup();
        QApplication::processEvents();
        // The popup's view lives in a top-level window of its own, and that window's frame is what
        // has to stay inside.
        QWidget* list = combo->view()->window();
        ASSERT_TRUE(list->isVisible());
        const int windowRight = window->mapToGlobal(QPoint(window->width(), 0)).x();
        // QRect::right() is the last pixel inside, so 1 is added to get the edge. A list starting
        // at 100 and 600 wide has right() 699 and ends at 700, which is then comparable with
        // windowRight.
        EXPECT_LE(list->geometry().right() + 1, windowRight)
            << "the list reaches " << list->geometry().right() + 1 - windowRight << " px past ("
            << list->geometry().left() << ".." << list->geometry().right() << ", window ends at "
            << windowRight << ")";
        combo->hidePopup();
        QApplication::processEvents();
        // Opening the list must not have widened the window either.
        EXPECT_EQ(window->size(), kWindow);
    }
}

}  // namespace
