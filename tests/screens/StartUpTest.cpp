// The start-up decision: which window the user sees first, from the saved-state record, the
// settings file, the echo service and the database, all real.

#include "client/core/SavedState.h"
#include "client/core/TimingLog.h"
#include "client/screens/account/DeviceInfoFrmU.h"
#include "client/shell/LogonFrmU.h"
#include "client/shell/MainFrmU.h"
#include "client/shell/SplashScreenFrmU.h"
#include "client/shell/StartUp.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogRecorder.h"
#include "tests/os/LoopbackServer.h"
#include "tests/support/client/CoreFixture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

using coretest::kDemoEmail;
using coretest::kDemoPassword;

namespace {

// What the previous run left in the saved-state store: nothing, a record with its last three bytes
// cut off, or a whole record.
enum class Record { None, Damaged, Present };
enum class Screen { Logon, Main, DeviceInfo };

// One row of the decision table. The rows are filled by position, so a change to the order of
// these fields changes what each row means.
struct StartCase {
    const char* name;
    Record record;
    bool stayLoggedIn;
    bool passwordStillValid;
    std::string currentScreen;
    bool echoUp;
    Screen expected;
    bool expectInitCV;                  // the start-up step itself tried to connect
    std::vector<std::string> messages;  // modal boxes, in order
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class StartUpFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Termination is static state that outlives a test, so it is cleared before this one runs
        // its own loop.
        platform::ui::Application::ResetTerminatedForTesting();
        db = testsupport::FreshDatabaseParams("startup", true);
        settings = coretest::SettingsFor(db);
        dialogs = platform::ui::Dialogs::InstallRecorder();
        SetTimingLogSink([this](const std::string& line) { timingLines.push_back(line); });
    }
    // FinishProgram comes first, while the sink and the dialog recorder can still take what
    // closing logs or shows. The sink holds a pointer to this fixture, so it must go before the
    // fixture does.
    void TearDown() override {
        FinishProgram();
        SetTimingLogSink(nullptr);
        dialogs.reset();
    }

    // Whether the start-up step tried to connect before it handed over to a screen (the sign-in
    // screen's own first showing connects by itself and is not counted).
    bool StartUpStepRanInitCV() const {
        // The log lines are read in order. Timer1Timer Begin opens the step; after it, InitCV
        // Begin before FormShow Begin gives true, and FormShow Begin before InitCV Begin gives
        // false. The end of the step, or a log without a step, also gives false.
        bool inStep = false;
        for (const auto& line : timingLines) {
            if (line.find("DoruMod.Timer1Timer Begin") != std::string::npos) inStep = true;
            if (inStep && line.find("LogonForm.FormShow Begin") != std::string::npos) return false;
            if (inStep && line.find("DoruMod.InitCV Begin") != std::string::npos) return true;
            if (line.find("DoruMod.Timer1Timer End") != std::string::npos) return false;
        }
        return false;
    }

    std::vector<std::string> timingLines;

    // The settings file and the saved-state record of "the previous run".
    void PrepareFiles(const StartCase& c) {
        PrepareFiles(c.record, c.stayLoggedIn, c.passwordStillValid, c.currentScreen);
    }
    // Writes the settings file for every case and the record only for Damaged and Present. Both
    // tests call this before CreateStartupForms, so the program finds the files as if an earlier
    // run had left them.
    void PrepareFiles(Record record, bool stayLoggedIn, bool passwordStillValid,
                      const std::string& currentScreen) {
        TAppObj previous;
        previous.Email = kDemoEmail;
        // Any password other than the demo account's stands for one changed after the file was
        // written.
        previous.UPassword = passwordStillValid ? kDemoPassword : "changed-since";
        previous.StayLoggedIn = stayLoggedIn;
        previous.SaveIni();
        if (record == Record::None) return;
        // These fields are set after SaveIni, so they can reach the record but not the settings
        // file.
        previous.App = "TVRapp";
        previous.MachineName = "PC1";
        previous.LoggedIn = true;
        previous.CustID = 1;
        previous.Path = "MainFrm";
        previous.CurrentScreen = currentScreen;
        std::vector<uint8_t> bytes = previous.SaveState();
        // Cutting the end leaves a record that starts correctly and stops too early. The size is
        // unsigned, so the record must have at least three bytes.
        if (record == Record::Damaged) bytes.resize(bytes.size() - 3);
        SavedStateStore().Save(bytes);
    }

    // Runs the loop until the start-up step has shown a screen (bounded).
    static void RunUntilAScreenShows() {
        // The start-up step runs from a timer, so it makes progress only while messages are
        // processed here. After 15 seconds the loop returns without failing, and the caller's
        // visibility checks report the missing screen.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 15000) {
            platform::ui::Application::ProcessMessages();
            const bool shown = (LogonFrm && LogonFrm->Visible()) ||
                               (MainFrm && MainFrm->Visible()) ||
                               (DeviceInfoFrm && DeviceInfoFrm->Visible());
            if (shown) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    TempUserFolders folders;
    platform::db::ConnectionParams db;
    InstallSettings settings;
    std::unique_ptr<platform::ui::DialogRecorder> dialogs;
};

class StartUp : public StartUpFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUp, ShowsTheRightFirstScreen) {
    const StartCase& c = GetParam();
    PrepareFiles(c);
    // Nothing listens on this port, so the echo connection is refused at once.
    if (!c.echoUp) settings.echoPort = coretest::ClosedLoopbackPort();

    // A fatal check, because the lines below use the forms without testing the pointers.
    ASSERT_TRUE(CreateStartupForms(settings));
    EXPECT_FALSE(LogonFrm->Visible());
    EXPECT_FALSE(MainFrm->Visible());
    ShowMainWindow();
    RunUntilAScreenShows();

    EXPECT_EQ(LogonFrm->Visible(), c.expected == Screen::Logon);
    EXPECT_EQ(MainFrm->Visible(), c.expected == Screen::Main);
    // Unlike the other two, this form may still be null when the start-up step chose another
    // screen.
    EXPECT_EQ(DeviceInfoFrm != nullptr && DeviceInfoFrm->Visible(),
              c.expected == Screen::DeviceInfo);
    EXPECT_FALSE(SplashScreenForm->Visible());
    EXPECT_FALSE(DoruMod->Visible());
    // The timer must not fire again, or the step would choose a screen a second time.
    EXPECT_FALSE(DoruMod->Timer1.Enabled());
    EXPECT_EQ(dialogs->Texts(), c.messages);

    EXPECT_EQ(StartUpStepRanInitCV(), c.expectInitCV);
    // The main and device screens are reached without the sign-in form, so the account must
    // already be in AppObj by then.
    if (c.expected != Screen::Logon) {
        EXPECT_TRUE(AppObj->LoggedIn);
        EXPECT_GT(AppObj->CustID, 0);
    }
}

const char* const kNoInternet = "There is no access to the internet!";
const char* const kCannotConnect = "Unable to connect to the Tavrolan server, app will terminate.";

// Without a usable record the step goes to sign-in without connecting; the other rows expect a
// connection attempt. With a whole record, EchoDown expects three boxes, while a cleared
// stay-signed-in flag, a changed password or an empty screen name leads to sign-in silently. Of
// the screen names, only DeviceInfoFrm has its own outcome: EventFrm ends in the main window. The
// closing function names each test by its case, so the names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    DecisionTable, StartUp,
    ::testing::Values(
        StartCase{"NoRecord", Record::None, true, true, "MainFrm", true, Screen::Logon, false, {}},
        StartCase{"DamagedRecord",
                  Record::Damaged,
                  true,
                  true,
                  "MainFrm",
                  true,
                  Screen::Logon,
                  false,
                  {}},
        StartCase{"EchoDown",
                  Record::Present,
                  true,
                  true,
                  "MainFrm",
                  false,
                  Screen::Logon,
                  true,
                  {kNoInternet, kNoInternet, kCannotConnect}},
        StartCase{"NotStayingSignedIn",
                  Record::Present,
                  false,
                  true,
                  "MainFrm",
                  true,
                  Screen::Logon,
                  true,
                  {}},
        StartCase{"PasswordChanged",
                  Record::Present,
                  true,
                  false,
                  "MainFrm",
                  true,
                  Screen::Logon,
                  true,
                  {}},
        StartCase{
            "NoCurrentScreen", Record::Present, true, true, "", true, Screen::Logon, true, {}},
        StartCase{
            "BackToMain", Record::Present, true, true, "MainFrm", true, Screen::Main, true, {}},
        StartCase{"BackToDeviceInfo",
                  Record::Present,
                  true,
                  true,
                  "DeviceInfoFrm",
                  true,
                  Screen::DeviceInfo,
                  true,
                  {}},
        StartCase{"OtherScreenMeansMain",
                  Record::Present,
                  true,
                  true,
                  "EventFrm",
                  true,
                  Screen::Main,
                  true,
                  {}}),
    [](const ::testing::TestParamInfo<StartCase>& p) { return std::string(p.param.name); });

// Whatever fails inside the start-up step, its message is shown and the sign-in form follows:
// the program never stays without a window.
enum class Fault {
    StateFolderCannotBeMade,
    SettingsFileCannotBeWritten,
    DatabaseErrorInLogIn,
    DatabaseErrorInDefaults
};

struct FaultCase {
    const char* name;
    Fault fault;
    const char* messagePart;  // in the first box
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class StartUpFault : public StartUpFixture, public ::testing::WithParamInterface<FaultCase> {
protected:
    // Breaks the running program's surroundings after the forms are made, so the fault hits the
    // start-up step itself.
    void Break(Fault fault) {
        const std::string root = folders.Root();
        switch (fault) {
            case Fault::StateFolderCannotBeMade: {
                // The temporary stream closes at the end of the statement, so the file exists
                // before the variable points below it. No folder can be made under a plain file.
                std::ofstream(root + "/not-a-folder") << "x";
                folders.Set("XDG_STATE_HOME", root + "/not-a-folder/state");
                break;
            }
            case Fault::SettingsFileCannotBeWritten: {
                const std::string ini = root + "/home/Documents/Tavrolan.INI";
                std::filesystem::remove(ini);
                std::filesystem::create_directories(ini);
                std::ofstream(ini + "/keeps-the-folder") << "x";
                break;
            }
            case Fault::DatabaseErrorInLogIn:
                // The sign-in's binding of the session fails.
                ExecuteAsOwner(
                    "create trigger BROKEN_SIGN_IN for wSessionAccount before insert as "
                    "declare x integer; begin x = 1 / 0; end");
                break;
            case Fault::DatabaseErrorInDefaults:
                // The column's value is worked out on reading, so the table change succeeds and
                // the division by zero comes up only when the program selects the column.
                ExecuteAsOwner("alter table wDefaults add BROKEN computed by (1 / 0)");
                break;
        }
    }
    // Only the state folder is put back, so that TearDown's FinishProgram has a usable path again.
    // The other faults stay in this test's own folders and database.
    void Mend(Fault fault) {
        if (fault == Fault::StateFolderCannotBeMade)
            folders.Set("XDG_STATE_HOME", folders.Root() + "/home/.local/state");
    }
    void ExecuteAsOwner(const std::string& sql) const {
        platform::db::Connection owner(testsupport::OwnerParams(db));
        owner.Open();
        owner.ExecuteImmediate(sql);
    }
};

// These files are those of the BackToMain case, which ends in the main window, so a visible
// sign-in form here can only come from the fault.
TEST_P(StartUpFault, ShowsTheMessageThenTheSignInForm) {
    const FaultCase& c = GetParam();
    PrepareFiles(Record::Present, true, true, "MainFrm");
    ASSERT_TRUE(CreateStartupForms(settings));
    Break(c.fault);
    ShowMainWindow();
    RunUntilAScreenShows();
    // Done before the checks, because a failing ASSERT leaves the test and would skip it.
    Mend(c.fault);

    EXPECT_TRUE(LogonFrm->Visible());
    EXPECT_FALSE(MainFrm->Visible());
    EXPECT_FALSE(DoruMod->Timer1.Enabled());
    ASSERT_FALSE(dialogs->Texts().empty());
    EXPECT_NE(dialogs->Texts().front().find(c.messagePart), std::string::npos)
        << dialogs->Texts().front();
    // The step must log its end even when something inside it failed.
    EXPECT_TRUE(std::any_of(timingLines.begin(), timingLines.end(), [](const std::string& l) {
        return l.find("DoruMod.Timer1Timer End") != std::string::npos;
    }));
}

// Both database faults divide by zero, so one word of that message serves for both; the file
// faults are known by the path in the message.
INSTANTIATE_TEST_SUITE_P(
    Faults, StartUpFault,
    ::testing::Values(
        FaultCase{"StateFolderCannotBeMade", Fault::StateFolderCannotBeMade, "not-a-folder"},
        FaultCase{"SettingsFileCannotBeWritten", Fault::SettingsFileCannotBeWritten,
                  "Tavrolan.INI"},
        FaultCase{"DatabaseErrorInLogIn", Fault::DatabaseErrorInLogIn, "divide"},
        FaultCase{"DatabaseErrorInDefaults", Fault::DatabaseErrorInDefaults, "divide"}),
    [](const ::testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.name); });

// Has no forms or database of its own, and its TearDown does not call FinishProgram: a test that
// makes the forms successfully must finish the program itself.
class ProgramEnd : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ui::Application::ResetTerminatedForTesting();
        dialogs = platform::ui::Dialogs::InstallRecorder();
    }
    void TearDown() override { dialogs.reset(); }
    TempUserFolders folders;
    std::unique_ptr<platform::ui::DialogRecorder> dialogs;
};

TEST_F(ProgramEnd, ClosingTheSignInWindowEndsTheLoopAndStoresTheRecord) {
    const auto db = testsupport::FreshDatabaseParams("programend", true);
    ASSERT_TRUE(CreateStartupForms(coretest::SettingsFor(db)));
    ShowMainWindow();
    // Close the sign-in window as the user would, once the start-up step has shown it.
    QTimer poll;
    // Run blocks until the loop ends, so the window has to be closed from inside the loop; the
    // timer looks for it every 20 ms.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (LogonFrm->Visible()) LogonFrm->close();
    });
    poll.start(20);
    // Watchdog, scoped to this test: a pending single-shot would end a later test's loop.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { platform::ui::Application::Terminate(); });
    watchdog.start(15000);
    platform::ui::Application::Instance()->Run();
    // The callback uses LogonFrm unchecked, so the timer stops before the program is taken down.
    poll.stop();
    FinishProgram();

    const std::vector<uint8_t> stored = SavedStateStore().Load();
    const auto record = DecodeSavedState(stored);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->App, "TVRapp");
    EXPECT_EQ(record->CustID, 0);
    EXPECT_FALSE(record->LoggedIn);
}

// The first connection gets the same reconnection attempts as any later one: a server that
// takes the connection and hangs up at once sees the first open and three more.
TEST_F(ProgramEnd, AFirstConnectionThatFailsIsRetriedBeforeTheProgramEnds) {
    testenv::LoopbackServer hangsUp([](testenv::PeerConnection&) {});
    auto settings = testsupport::Settings();
    settings.dbPort = hangsUp.Port();
    EXPECT_FALSE(CreateStartupForms(settings));
    EXPECT_EQ(hangsUp.Connections(), 4);
    // All four attempts together give the user a single box.
    EXPECT_EQ(dialogs->Shown().size(), 1u);
    EXPECT_EQ(DoruMod, nullptr);
}

TEST_F(ProgramEnd, AConnectionThatCannotOpenEndsTheProgramBeforeAnyWindow) {
    auto settings = testsupport::Settings();
    settings.dbPassword = "certainly-wrong-password";
    EXPECT_FALSE(CreateStartupForms(settings));
    ASSERT_EQ(dialogs->Shown().size(), 1u);
    // The box must not reveal the password that was tried.
    EXPECT_EQ(dialogs->LastText().find("certainly-wrong-password"), std::string::npos);
    EXPECT_NE(dialogs->LastText().find("Corvella"), std::string::npos);
    EXPECT_EQ(DoruMod, nullptr);
    EXPECT_EQ(LogonFrm, nullptr);
}

}  // namespace
