/*
 * Checks the life of a form from creation through showing, placing, closing and key releases to
 * destruction. CreateForm and the form's methods run the virtual handlers; ProbeForm counts those
 * calls and can run a test's own action inside them. Exceptions thrown in handlers are expected in
 * the fixture's dialogs recorder, not at the caller, while a constructor's exception does reach
 * the caller. The main form and the list of created forms are shared by the whole process, so
 * tests that touch them clean up after themselves.
 */
#include "platform/ui/Form.h"

#include "ProbeForm.h"
#include "UiTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/Keys.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform::ui;
using uitest::ProbeForm;

namespace {

class FormTest : public uitest::UiTest {};

// --- creation through the factory ------------------------------------------------------------

class TSelfAware : public Form {
public:
    bool sawItselfInGlobal = false;
    int creates = 0;
    void FormCreate() override;
};
// FormCreate compares this global with its own address, so the check holds only if CreateForm
// assigns the pointer before it runs the handler.
TSelfAware* SelfAware = nullptr;
void TSelfAware::FormCreate() {
    ++creates;
    sawItselfInGlobal = (SelfAware == this);
}

class TFailingCreate : public Form {
public:
    void FormCreate() override { throw std::runtime_error("Create handler failed"); }
};

class TFailingConstructor : public Form {
public:
    TFailingConstructor() { throw std::runtime_error("cannot open the database"); }
};

// The second call finds the pointer already set and must return the same form, which leaves
// creates at 1.
TEST_F(FormTest, CreateFormMakesOneInstanceAndRunsFormCreateOnceWithTheGlobalSet) {
    TSelfAware* first = CreateForm(SelfAware);
    TSelfAware* second = CreateForm(SelfAware);

    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(SelfAware->creates, 1);
    EXPECT_TRUE(SelfAware->sawItselfInGlobal);
    EXPECT_TRUE(FormRegistry::Owns(SelfAware));
    EXPECT_FALSE(SelfAware->Visible()) << "creating does not show";
    EXPECT_TRUE(SelfAware->isWindow());

    delete SelfAware;  // the registry forgets a form deleted early
    EXPECT_FALSE(FormRegistry::Owns(SelfAware));
    // CreateForm returns the existing form for a pointer that is set, so a stale address here
    // would be handed out again if the test were repeated.
    SelfAware = nullptr;
}

TEST_F(FormTest, ExceptionInFormCreateIsShownAndTheFormStillExists) {
    TFailingCreate* FailingCreate = nullptr;
    CreateForm(FailingCreate);

    ASSERT_NE(FailingCreate, nullptr);
    EXPECT_EQ(dialogs->Texts(), std::vector<std::string>{"Create handler failed"});
    // Deleting the form also takes it off the registry, so a later DestroyAll does not meet it.
    delete FailingCreate;
}

// A constructor that throws leaves no form behind, so the pointer stays null and the caller has to
// handle the error; no dialog reports it.
TEST_F(FormTest, ConstructorExceptionGoesToTheCallerAndLeavesTheInstanceNull) {
    TFailingConstructor* FailingConstructor = nullptr;
    EXPECT_THROW(CreateForm(FailingConstructor), std::runtime_error);
    EXPECT_EQ(FailingConstructor, nullptr);
    EXPECT_TRUE(dialogs->Shown().empty());
}

// Forms made by CreateForm are destroyed newest first, each after its save-state and destroy
// handlers, while Qt is still up.
std::vector<std::string> lifeLog;
class TLogged : public Form {
public:
    explicit TLogged(std::string name) : name_(std::move(name)) {}
    ~TLogged() override { lifeLog.push_back(name_ + " gone"); }
    void FormSaveState() override { lifeLog.push_back(name_ + " saves"); }
    void FormDestroy() override { lifeLog.push_back(name_ + " destroys"); }

private:
    std::string name_;
};
// CreateForm gets no constructor arguments, so each logged form needs its own class with a default
// constructor that passes the name on.
class TFirstLogged : public TLogged {
public:
    TFirstLogged() : TLogged("first") {}
};
class TSecondLogged : public TLogged {
public:
    TSecondLogged() : TLogged("second") {}
    void FormSaveState() override { throw std::runtime_error("cannot store the session"); }
};

TEST_F(FormTest, ApplicationFormsAreDestroyedNewestFirstAfterTheirHandlers) {
    // The log is a global that outlives the test, so entries from an earlier run would break the
    // exact comparison below.
    lifeLog.clear();
    TFirstLogged* FirstLogged = nullptr;
    TSecondLogged* SecondLogged = nullptr;
    CreateForm(FirstLogged);
    CreateForm(SecondLogged);

    FormRegistry::DestroyAll();

    // The second form's save handler throws before it logs anything, so its entries start with
    // "second destroys". The first form then logs all three steps.
    EXPECT_EQ(lifeLog, (std::vector<std::string>{"second destroys", "second gone", "first saves",
                                                 "first destroys", "first gone"}));
    EXPECT_EQ(dialogs->Texts(), std::vector<std::string>{"cannot store the session"})
        << "a failing handler does not stop the destruction";
}

// --- showing and hiding ----------------------------------------------------------------------

TEST_F(FormTest, FormShowRunsOnEveryShowingButNotForAFormAlreadyVisible) {
    ProbeForm form;
    form.Show();
    form.Show();  // already visible: brought to the front only
    EXPECT_EQ(form.shows, 1);
    EXPECT_TRUE(form.Visible());

    form.Hide();
    form.Hide();  // already hidden
    EXPECT_EQ(form.hides, 1);
    EXPECT_FALSE(form.Visible());

    form.Show();
    EXPECT_EQ(form.shows, 2);
}

// Only Show() and Hide() run the handlers. The lower-case show() and hide() are QWidget's and
// change visibility without them.
TEST_F(FormTest, SpontaneousShowAndHideRunNoHandler) {
    ProbeForm form;
    form.show();  // the window system's show, not Show()
    ASSERT_TRUE(form.isVisible());
    form.hide();
    EXPECT_EQ(form.shows, 0);
    EXPECT_EQ(form.hides, 0);
}

TEST_F(FormTest, FormShowThatHidesItselfLeavesTheFormHidden) {
    // The start-up pattern: the first form's show handler hides it and shows the next one.
    ProbeForm splash;
    ProbeForm next;
    splash.onShow = [&] {
        splash.Hide();
        next.Show();
    };
    splash.Show();

    // Hide() ran while splash.Show() was still in progress, so Show() must not make the form
    // visible again after its handler returns.
    EXPECT_FALSE(splash.Visible());
    EXPECT_TRUE(next.Visible());
    EXPECT_EQ(splash.shows, 1);
    EXPECT_EQ(splash.hides, 1);
    EXPECT_EQ(next.shows, 1);
}

TEST_F(FormTest, ExceptionInFormShowIsShownAndTheFormStaysVisible) {
    ProbeForm form;
    form.onShow = [] { throw std::runtime_error("Show handler failed"); };
    form.Show();

    EXPECT_TRUE(form.Visible());
    ASSERT_EQ(dialogs->Shown().size(), 1u);
    EXPECT_EQ(dialogs->Shown()[0].text, "Show handler failed");
}

// One row per kind of form: the size given to SetDesignedSize and the size expected after the
// first Show(). A full-window form designed at 640 by 480 is expected at 800 by 600, so its
// designed size does not count.
struct PlacementCase {
    const char* name;
    bool fullWindow;
    QSize designed;
    QSize expected;
};

class FormPlacementTest : public FormTest, public ::testing::WithParamInterface<PlacementCase> {};

// Centred: the window's outer frame sits in the middle of the free area (within the frame's own
// width, which the window system tells only once the window has been shown).
void ExpectCentred(const QWidget& form) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = form.frameGeometry();
    // The left and right frame borders together. One more pixel is allowed because QRect::center()
    // rounds to whole pixels, so a frame without borders may still be off by 1.
    const int slack = frame.width() - form.width();
    EXPECT_LE(std::abs(frame.center().x() - available.center().x()), slack + 1) << "horizontally";
    EXPECT_LE(std::abs(frame.center().y() - available.center().y()), slack + 1) << "vertically";
}

TEST_P(FormPlacementTest, EveryShowSizesAndCentresTheWindow) {
    const auto& c = GetParam();
    ProbeForm form;
    form.SetFullWindow(c.fullWindow);
    form.SetDesignedSize(c.designed.width(), c.designed.height());

    form.Show();
    EXPECT_EQ(form.size(), c.expected);
    ExpectCentred(form);

    // Moved and resized by the user, hidden, shown again.
    form.setGeometry(5, 7, 300, 200);
    form.Hide();
    form.Show();
    // The designed form keeps the user's 300 by 200, while the full-window form goes back to 800
    // by 600. Both must leave position 5, 7 and be centred again.
    EXPECT_EQ(form.size(), c.fullWindow ? c.expected : QSize(300, 200))
        << "only full-window forms resize on every showing";
    ExpectCentred(form);
}

// The last argument turns the row's name into the test's suffix, so names must be unique and hold
// only characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Forms, FormPlacementTest,
    ::testing::Values(PlacementCase{"FullWindow", true, {640, 480}, {800, 600}},
                      PlacementCase{"Designed", false, {320, 240}, {320, 240}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(FormTest, CaptionKeepsItsText) {
    ProbeForm form;
    // The escapes are the UTF-8 bytes of an accented capital and small E. Each hex escape ends at
    // the next character that is not a hex digit, here v and n; a letter from a to f in that place
    // would be read as part of it.
    form.SetCaption("Sign in / Register \xC3\x89v\xC3\xA9nement");
    EXPECT_EQ(form.Caption(), "Sign in / Register \xC3\x89v\xC3\xA9nement");
}

// --- closing ---------------------------------------------------------------------------------

struct CloseCase {
    const char* name;
    std::function<void(ProbeForm&)> close;
};

class FormCloseTest : public FormTest, public ::testing::WithParamInterface<CloseCase> {};

// Close(), QWidget's close() and a bare close event must all end in one FormClose and one
// FormHide, whichever of them starts the closing.
TEST_P(FormCloseTest, FormCloseRunsOnceAndTheFormHides) {
    ProbeForm form;
    form.Show();
    GetParam().close(form);

    EXPECT_EQ(form.closes, 1);
    EXPECT_EQ(form.hides, 1);
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(Application::Terminated())
        << "a form that is not the main form does not end the program";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FormCloseTest,
    ::testing::Values(CloseCase{"CloseMethod", [](ProbeForm& f) { f.Close(); }},
                      CloseCase{"WidgetClose", [](ProbeForm& f) { f.close(); }},
                      CloseCase{"WindowSystemCloseEvent",
                                [](ProbeForm& f) {
                                    QCloseEvent event;
                                    // sendEvent delivers the event before it returns and does not
                                    // take ownership, so it can live on the stack and the counters
                                    // can be read straight away.
                                    QCoreApplication::sendEvent(&f, &event);
                                }}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(FormTest, ClosingAHiddenFormStillRunsFormClose) {
    ProbeForm dataModule;  // a form that is never left visible is closed to end the program
    dataModule.Close();
    EXPECT_EQ(dataModule.closes, 1);
    // Nothing was visible, so closing has nothing to hide and FormHide does not run.
    EXPECT_EQ(dataModule.hides, 0);
}

TEST_F(FormTest, CloseHandlerThatClosesItsOwnFormAgainRunsOnce) {
    ProbeForm form;
    // Without a guard against closing during FormClose, this handler would call itself without
    // end.
    form.onClose = [&] { form.Close(); };
    form.Show();
    form.Close();
    EXPECT_EQ(form.closes, 1);
    EXPECT_FALSE(form.Visible());
}

TEST_F(FormTest, ExceptionInFormCloseIsShownAndTheFormStillHides) {
    ProbeForm form;
    form.onClose = [] { throw std::runtime_error("Close handler failed"); };
    form.Show();
    form.close();
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(dialogs->LastText(), "Close handler failed");
}

// The closing passes from screen to dataModule to splash, each from inside the previous form's
// FormClose. Neither dataModule nor splash was ever shown, so this also relies on Close() running
// the handler of a hidden form.
TEST_F(FormTest, ClosingAScreenWhoseHandlerClosesTheMainFormEndsTheProgram) {
    ProbeForm splash;
    ProbeForm dataModule;
    ProbeForm screen;
    Application::SetMainForm(&splash);
    dataModule.onClose = [&] { splash.Close(); };
    screen.onClose = [&] { dataModule.Close(); };
    screen.Show();

    screen.close();  // the user closes the screen's window

    EXPECT_EQ(splash.closes, 1);
    EXPECT_TRUE(Application::Terminated());
    Application::SetMainForm(nullptr);
}

TEST_F(FormTest, DestroyedMainFormIsNoLongerTheMainForm) {
    {
        ProbeForm splash;
        Application::SetMainForm(&splash);
    }
    // The block has ended the form's life, so anything but null here would be a dangling pointer.
    EXPECT_EQ(Application::MainForm(), nullptr);
}

// --- keys ------------------------------------------------------------------------------------

TEST_F(FormTest, FormKeyUpGetsTheKeyCodeAndModifiers) {
    ProbeForm form;
    form.Show();
    QTest::keyRelease(&form, Qt::Key_Back);
    QTest::keyRelease(&form, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyRelease(&form, Qt::Key_Tab);

    // Three calls give four entries: QTest follows a key release that has a modifier with the
    // release of the modifier key, which puts Shift at index 2 and moves Tab to index 3.
    ASSERT_EQ(form.keyUps.size(), 4u);
    EXPECT_EQ(form.keyUps[0].first, keys::HardwareBack);
    // Compared with the number as well, so that changing the constant itself is noticed.
    EXPECT_EQ(form.keyUps[0].first, 137);
    EXPECT_EQ(form.keyUps[1].first, keys::Return);
    EXPECT_EQ(form.keyUps[1].second, Qt::ShiftModifier);
    EXPECT_EQ(form.keyUps[2].first, keys::Shift) << "the modifier's own release";
    EXPECT_EQ(form.keyUps[3].first, keys::Tab);
}

TEST_F(FormTest, ExceptionInFormKeyUpIsShown) {
    ProbeForm form;
    form.onKeyUp = [](int) { throw std::runtime_error("Key handler failed"); };
    form.Show();
    QTest::keyRelease(&form, Qt::Key_Escape);
    EXPECT_EQ(dialogs->LastText(), "Key handler failed");
    QTest::keyRelease(&form, Qt::Key_Escape);
    // ProbeForm stores the key before it runs onKeyUp, so both releases are counted although the
    // action throws each time.
    EXPECT_EQ(form.keyUps.size(), 2u) << "the form keeps handling keys";
}

}  // namespace
