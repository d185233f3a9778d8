// The updater's start-up, confirmation, connection step and timers against the real servers.

#include "tests/updater/UpdaterFixture.h"

#include <gmock/gmock.h>

#include <QElapsedTimer>
#include <QProgressBar>

#include <csignal>

#include "tests/support/LoopbackPort.h"
#include "tests/support/SilentNameServer.h"

namespace updatertest {
namespace {

using platform::ui::DialogButton;
using testing::HasSubstr;

int ClosedLoopbackPort() {
    return testsupport::UnusedLoopbackPort();
}

// The derived class is empty; it only gives these tests a suite of their own, so the FTP server,
// key and service database from the fixture's suite set-up serve each test below.
class RunSequence : public UpdaterTest {};

TEST_F(RunSequence, WindowHasItsCaptionSizeAndTwoBarsWithoutText) {
    Start({});
    EXPECT_EQ(MainFrm->Caption(), "Kelvanto Update");
    EXPECT_EQ(MainFrm->size(), QSize(499, 25));
    EXPECT_EQ(MainFrm->ProgressBar1->width(), 152);
    EXPECT_EQ(MainFrm->ProgressBar2->width(), 172);
    EXPECT_FALSE(MainFrm->ProgressBar1->isTextVisible());
    // Start only constructs the parts. The timers must still be off here, because the run switches
    // them on one after the other, beginning with Timer1 once the confirmation is answered Yes.
    for (platform::ui::Timer* timer :
         {&UpdateMod->Timer1, &UpdateMod->Timer2, &UpdateMod->Timer3}) {
        EXPECT_FALSE(timer->Enabled());
        EXPECT_EQ(timer->Interval(), 3000);
    }
}

TEST_F(RunSequence, WithoutAnIdentifierOnlyTheIdentificationBoxAndNoConnection) {
    // No argument and an empty argument must end alike; the trace shows 0 for the first pass and 1
    // for the second.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{""}}) {
        SCOPED_TRACE(args.size());
        // The first pass leaves the end request set and one box recorded. Without these two resets
        // the second pass would find Terminated() true before it had done anything, and would
        // count two boxes.
        platform::ui::Application::ResetTerminatedForTesting();
        dialogs_->Clear();
        Start(args);
        MainFrm->FormShow();
        ASSERT_EQ(dialogs_->Shown().size(), 1u);
        EXPECT_EQ(dialogs_->Shown()[0].caption, "Tavrolan");
        EXPECT_EQ(dialogs_->Shown()[0].text, "Unable to identify app to update, Aborting process!");
        EXPECT_TRUE(Terminated());
        EXPECT_FALSE(UpdateMod->Timer1.Enabled());
        EXPECT_FALSE(ServerMod->Corvella.Connected());
    }
}

TEST_F(RunSequence, TheConfirmationNamesTheAppAndNoEndsWithoutTouchingADatabase) {
    Start({"TVRapp"});
    // The answer has to be scripted before FormShow, since the box is opened and answered inside
    // that call.
    dialogs_->Script({DialogButton::No});
    MainFrm->FormShow();
    ASSERT_EQ(dialogs_->Shown().size(), 1u);
    EXPECT_EQ(dialogs_->Shown()[0].caption, "Tavrolan!");
    EXPECT_EQ(dialogs_->Shown()[0].text, "TVRapp is about to be updated, continue?");
    EXPECT_EQ(dialogs_->Shown()[0].buttons,
              (platform::ui::DialogButtons{DialogButton::Yes, DialogButton::No}));
    EXPECT_TRUE(Terminated());
    // The connection step hangs on Timer1, so a timer that is still off shows that the step was
    // not merely late but not scheduled.
    EXPECT_FALSE(UpdateMod->Timer1.Enabled());
    EXPECT_FALSE(ServerMod->Corvella.Connected());
    EXPECT_FALSE(ServerMod->KXDatabase.Connected());
    EXPECT_EQ(MainFrm->AppStr, "TVRapp");
    EXPECT_EQ(MainFrm->AppVersion1, "");
}

TEST_F(RunSequence, ProgramFolderIsTheUpdatersOwnWithATrailingSlash) {
    Start({"TVRapp", "100129", "ignored"});
    dialogs_->Script({DialogButton::Yes});
    MainFrm->FormShow();
    // The updater's code runs inside the test program here, so its own folder is that of the
    // running executable. Neither the working folder nor the bare program name "KXUpdate9" that
    // Start puts first may decide it.
    EXPECT_EQ(UpdateMod->PrgmDir, fs::read_symlink("/proc/self/exe").parent_path().string() + "/");
    EXPECT_EQ(MainFrm->AppVersion1, "100129");
    EXPECT_TRUE(UpdateMod->Timer1.Enabled());
    EXPECT_FALSE(Terminated());
}

// One row per outcome of the connection step.
TEST_F(RunSequence, ConnectionStepOutcomes) {
    // Each value stands for one condition that the switch below changes after a fresh SetUp and
    // before Connect, so a row fails for that condition alone.
    enum class Setup {
        EchoDown,
        DatabaseDown,
        NoBlock,
        TwoBlocks,
        BadPort,
        FtpDisabled,
        DisabledNullPort,
        DisabledZeroPort,
        NoRegistry,
        MissingFile,
        DesktopEchoDown
    };
    // One expected outcome: texts lists the boxes after the confirmation, first lines only, and
    // caption is the window's last one. A true ends means the run requested its end; the bars then
    // remain enabled and the caption is still that of the step it was in.
    struct Case {
        const char* name;
        std::string app;
        Setup setup;
        std::vector<std::string> texts;
        std::string caption;
        bool ends;
    };
    // The two kinds of run fail differently. A client (TVRapp) stays open with "Update failed:
    // ..." in its caption, and an unreachable Corvella brings no box at all; a desktop run
    // (KXdesk) shows its boxes and ends.
    const Case cases[] = {
        {"client, echo unreachable",
         "TVRapp",
         Setup::EchoDown,
         {},
         "Update failed: unable to connect to Corvella",
         false},
        {"client, echo answers, database does not open",
         "TVRapp",
         Setup::DatabaseDown,
         {},
         "Update failed: unable to connect to Corvella",
         false},
        {"block 1 deleted",
         "TVRapp",
         Setup::NoBlock,
         {"Unable to load FTP parameters!"},
         "Update failed: Unable to load FTP parameters!",
         false},
        {"block 1 twice",
         "TVRapp",
         Setup::TwoBlocks,
         {"Unable to load FTP parameters!"},
         "Update failed: Unable to load FTP parameters!",
         false},
        {"port outside 1-65535",
         "TVRapp",
         Setup::BadPort,
         {"Unable to load FTP parameters!"},
         "Update failed: Unable to load FTP parameters!",
         false},
        {"FTP disabled",
         "TVRapp",
         Setup::FtpDisabled,
         {"FTP has been disabled!"},
         "Update failed: FTP has been disabled!",
         false},
        {"FTP disabled, no port",
         "TVRapp",
         Setup::DisabledNullPort,
         {"FTP has been disabled!"},
         "Update failed: FTP has been disabled!",
         false},
        {"FTP disabled, port 0",
         "TVRapp",
         Setup::DisabledZeroPort,
         {"FTP has been disabled!"},
         "Update failed: FTP has been disabled!",
         false},
        {"desktop, no registry file",
         "KXdesk",
         Setup::NoRegistry,
         {"Unable to access KXDatabase."},
         "Connecting to KXDatabase",
         true},
        {"desktop, registry names a missing file",
         "KXdesk",
         Setup::MissingFile,
         {"Unable to connect to x.fdb!", "Unable to access KXDatabase."},
         "Connecting to KXDatabase",
         true},
        {"desktop, echo down",
         "KXdesk",
         Setup::DesktopEchoDown,
         {"Unable to access Corvella."},
         "Connecting to Tavrolan Server",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs emptied tables, an enabled block 1, default settings and a new recorder,
        // so the fixture's own steps are repeated by hand. The framework still calls SetUp before
        // the first row and TearDown after the last, which works because TearDown can run on parts
        // that are already gone.
        TearDown();
        SetUp();
        switch (c.setup) {
            case Setup::EchoDown:
                settings_.echoPort = ClosedLoopbackPort();
                break;
            case Setup::NoBlock:
                Admin("delete from wBlocks");
                break;
            case Setup::TwoBlocks:
                // SetUp has already stored block 1 and the primary key forbids a second one, so
                // the key has to go before the insert can make two. It is put back at the end of
                // this row.
                Admin("alter table wBlocks drop constraint PK_WBLOCKS");
                Admin("insert into wBlocks (Block, Media_Host, FTP_Enabled) values (1, 'b', TRUE)");
                break;
            case Setup::BadPort:
                // 70000 can be stored in the column but lies above 65535, so the row is found and
                // then turned down for its port.
                Admin("update wBlocks set FTP_Port = 70000");
                break;
            case Setup::DatabaseDown:
                // The echo settings stay as they were, so the run gets past the echo check and
                // fails when it opens the database.
                settings_.dbAlias = work_ + "/no-such-database.fdb";
                break;
            case Setup::FtpDisabled:
                SetBlock(false, ftp_->Port());
                break;
            case Setup::DisabledNullPort:
                // SetBlock takes a number, so NULL needs the second statement. With FTP disabled,
                // an unusable port must still give the "disabled" text, which means the flag has
                // to be judged before the port.
                SetBlock(false, 0);
                Admin("update wBlocks set FTP_Port = NULL");
                break;
            case Setup::DisabledZeroPort:
                SetBlock(false, 0);
                break;
            case Setup::NoRegistry:
                // SetUp emptied the work folder, so nothing exists under this name.
                settings_.registryFile = work_ + "/none.ini";
                break;
            case Setup::MissingFile:
                // The registry file is valid but no database was created. The run therefore shows
                // two boxes: first the one naming x.fdb, then the general one.
                WriteRegistry("local", work_ + "/", "x.fdb");
                break;
            case Setup::DesktopEchoDown:
                // A desktop run opens its local database before it turns to Corvella. Without a
                // working local database it would end there and not reach the closed echo port.
                MakeLocalDatabase();
                settings_.echoPort = ClosedLoopbackPort();
                break;
        }
        Connect({c.app, "1"});
        std::vector<std::string> texts = Texts();
        // Connect answered one confirmation, so the first text is that box and the rest belong to
        // the connection step.
        texts.erase(texts.begin());  // the confirmation
        // A box may give the database's own reason below its first line.
        for (std::string& text : texts) {
            // For "Unable to connect to x.fdb!" followed by a line break and a reason, the reason
            // is checked for the client library's wording and then cut off. The exact comparison
            // below is left with the first line.
            const std::size_t reason = text.find('\n');
            if (reason == std::string::npos) continue;
            EXPECT_THAT(text.substr(reason + 1), HasSubstr("Unable to connect to database"));
            text.erase(reason);
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(MainFrm->Caption(), c.caption);
        // A run that stopped shows its bars stopped too; one that ends needs no caption.
        EXPECT_EQ(MainFrm->ProgressBar1->isEnabled(), c.ends);
        EXPECT_EQ(MainFrm->ProgressBar2->isEnabled(), c.ends);
        EXPECT_EQ(Terminated(), c.ends);
        // Timer2 starts the file and script steps, so it must stay off after each of these
        // outcomes.
        EXPECT_FALSE(UpdateMod->Timer2.Enabled());
        if (c.setup == Setup::TwoBlocks) {
            // The duplicates must be deleted first, or the primary key could not be added. The
            // database is shared by the whole suite, so later tests would otherwise run on a table
            // without its key.
            Admin("delete from wBlocks");
            Admin("alter table wBlocks add constraint PK_WBLOCKS primary key (Block)");
        }
    }
}

TEST_F(RunSequence, ClientConnectsWithoutALocalDatabaseAndHandsBlock1ToThePassiveClient) {
    // A desktop run with such a registry file shows a box and ends. The single text below, the
    // confirmation, therefore shows that a client run does not depend on the file.
    settings_.registryFile = work_ + "/never-read.ini";
    Connect({"TVRapp", "100129"});
    EXPECT_EQ(Texts().size(), 1u);
    EXPECT_EQ(MainFrm->Caption(), "Retrieving FTP Parameters");
    EXPECT_TRUE(UpdateMod->Timer2.Enabled());
    EXPECT_FALSE(ServerMod->KXDatabase.Connected());
    EXPECT_TRUE(ServerMod->Corvella.Connected());
    EXPECT_EQ(UpdateMod->FtpData.port, ftp_->Port());
    EXPECT_EQ(UpdateMod->FtpData.host, "127.0.0.1");
    EXPECT_EQ(UpdateMod->FtpData.user, "anonymous");
    EXPECT_TRUE(UpdateMod->FtpData.passive);
    EXPECT_TRUE(UpdateMod->FtpData.ipv4Only);
    EXPECT_EQ(UpdateMod->FtpData.stallTimeoutSeconds, 60);
    EXPECT_EQ(UpdateMod->FtpData.connectTimeoutSeconds, 30);
    EXPECT_EQ(MainFrm->FTP_UpdatesDir, "/updates");
}

// Loading the database client hands SIGTERM to the client's own handler; the run takes it back,
// so the signal still ends the updater after the connection, a box open or not.
TEST_F(RunSequence, SigtermEndsTheRunOnceTheDatabaseIsConnected) {
    Connect({"TVRapp", "100129"});
    ASSERT_TRUE(ServerMod->Corvella.Connected());
    ASSERT_FALSE(Terminated());
    // With the default action in place this call would kill the test program. The loop below
    // processes messages until the end request shows and gives up after 10 seconds, so a lost
    // signal fails the test instead of hanging it.
    std::raise(SIGTERM);
    QElapsedTimer clock;
    clock.start();
    while (!Terminated() && clock.elapsed() < 10000) platform::ui::Application::ProcessMessages();
    EXPECT_TRUE(Terminated());
}

// The local database on a server that takes the connection and never answers: the run gives up
// within the installation's ConnectTimeout and says why.
TEST_F(RunSequence, AStalledLocalDatabaseServerIsGivenUpWithinTheConnectTimeout) {
    // The listener has to live until the end of the test, because the registry file below points
    // the local database at its port. DBProtocol=TCP selects the server form of the name instead
    // of the embedded one.
    testsupport::SilentListener stalled;
    settings_.registryFile = work_ + "/registry.ini";
    WriteFile(settings_.registryFile,
              "[SOFTWARE\\Tavrolan]\nDBProtocol=TCP\nDBPath=\nDBName=local.fdb\nDBHost=127.0.0.1"
              "\nDBPort=" +
                  std::to_string(stalled.Port()) + "\n");
    // The settings are handed over when Start constructs the server part, so the limit must be set
    // before that call.
    settings_.dbConnectTimeoutSeconds = 2;
    Start({"KXdesk", "1"});
    QElapsedTimer clock;
    clock.start();
    // InitDatabase is called without FormShow, so no confirmation is recorded and the first text
    // is the failure itself.
    EXPECT_FALSE(ServerMod->InitDatabase());
    // The limit is 2 seconds; 3500 ms leaves 1.5 seconds for the work around it and still fails if
    // a second full wait follows the first.
    EXPECT_LT(clock.elapsed(), 3500);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_THAT(Texts()[0], HasSubstr("Unable to connect to local.fdb!\n"));
    EXPECT_THAT(Texts()[0], HasSubstr("did not answer within 2 seconds"));
}

// Both databases named by a host that a silent name server never resolves: each gives up within
// the installation's ConnectTimeout.
TEST_F(RunSequence, SilentNameServerHoldsNeitherDatabaseLongerThanTheConnectTimeout) {
    SKIP_WITHOUT_SILENT_NAME_SERVER();
    const std::string host = std::string("kx.") + testenv::kSilentHost;
    settings_.registryFile = work_ + "/registry.ini";
    WriteFile(settings_.registryFile,
              "[SOFTWARE\\Tavrolan]\nDBProtocol=TCP\nDBPath=\nDBName=local.fdb\nDBHost=" + host +
                  "\nDBPort=3050\n");
    // Corvella gets another name below the same silent host, so both connections have to wait for
    // a name and neither reaches a database server.
    settings_.dbHost = std::string("corvella.") + testenv::kSilentHost;
    settings_.dbConnectTimeoutSeconds = 2;
    Start({"KXdesk", "1"});
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(ServerMod->InitDatabase());
    EXPECT_LT(clock.elapsed(), 3500);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_THAT(Texts()[0], HasSubstr(host));
    // The clock starts again because each database has the 2 seconds to itself.
    clock.restart();
    EXPECT_FALSE(ServerMod->InitCorvella());
    EXPECT_LT(clock.elapsed(), 3500);
}

TEST_F(RunSequence, DesktopOpensItsEmbeddedLocalDatabase) {
    MakeLocalDatabase();
    // The protocol is compared without regard to case, and an empty value counts as local too.
    for (const std::string protocol : {"LOCAL", "Local", ""}) {
        SCOPED_TRACE(protocol);
        WriteRegistry(protocol, work_ + "/", "local.fdb");
        Start({"KXdesk", "1"});
        EXPECT_TRUE(ServerMod->InitDatabase());
        EXPECT_EQ(ServerMod->DBServer, work_ + "/local.fdb");
        // InitDatabase must return with a transaction already open on the local database.
        EXPECT_TRUE(ServerMod->KXDatabase.InTransaction());
    }
    Connect({"KXdesk", "1"});
    // The recorder was not cleared after the loop, so one text, the confirmation from Connect,
    // also shows that the three passes before it opened no box.
    EXPECT_EQ(Texts().size(), 1u);
    EXPECT_TRUE(UpdateMod->Timer2.Enabled());
}

TEST_F(RunSequence, TimersFireInOrderAndNoneAfterTheEndRequest) {
    Start({"TVRapp", "100129"});
    // The version row has no file rows with it, so the steps find nothing to fetch and the run can
    // reach the success box.
    VersionRow("TVRapp", true);
    for (platform::ui::Timer* timer :
         {&UpdateMod->Timer1, &UpdateMod->Timer2, &UpdateMod->Timer3}) {
        // At the normal 3000 ms the three timers would take 9 seconds in turn; 20 ms lets them
        // fire for real while the test stays short.
        timer->SetInterval(20);
    }
    dialogs_->Script({DialogButton::Yes});
    MainFrm->FormShow();
    QElapsedTimer clock;
    clock.start();
    while (!Terminated() && clock.elapsed() < 15000) platform::ui::Application::ProcessMessages();
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "TVRapp is about to be updated, continue?",
                           "Update was successful! You will need to restart the app."}));
    // After the end request a box closes at once and no timer fires any more.
    UpdateMod->Timer1.SetEnabled(true);
    clock.restart();
    while (clock.elapsed() < 200) platform::ui::Application::ProcessMessages();
    EXPECT_EQ(Texts().size(), 2u);
    // A direct call opens the third box, which must be recorded as closed at once because nobody
    // is expected to answer after the end request.
    MainFrm->FinishUpdate();
    ASSERT_EQ(dialogs_->Shown().size(), 3u);
    EXPECT_TRUE(dialogs_->Shown()[2].closedAtOnce);
}

}  // namespace
}  // namespace updatertest
