// The update hand-over against a real FTP server: the signed updater starts with exactly the
// application identifier and version; failures say so and nothing runs.

#include "tests/support/FtpTestServer.h"
#include "tests/support/VsftpdServer.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/client/CoreFixture.h"

#include "client/core/FTPunitU.h"
#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

class UpdateHandOver : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("handover_" + std::to_string(getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_ / "ftp" / "updates");
        record_ = base_ / "args.txt";
        const std::string key = (base_ / "release.key").string();
        pub_ = (base_ / "release.pub").string();
        ASSERT_EQ(Shell("openssl genpkey -algorithm ed25519 -out '" + key + "'"), 0);
        ASSERT_EQ(Shell("openssl pkey -in '" + key + "' -pubout -out '" + pub_ + "'"), 0);
        updater_ = base_ / "ftp" / "updates" / "tavrolan-updater";
        std::ofstream(updater_)
            << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '"
            << record_.string() << ".part'\nmv '" << record_.string() << ".part' '"
            << record_.string() << "'\n";
        chmod(updater_.c_str(), 0700);
        std::ofstream(base_ / "ftp" / "updates" / "damaged.zip") << "not a deflate stream at all";
        std::ofstream(base_ / "ftp" / "updates" / "damaged.zip.sig") << std::string(64, 's');
        // A "signature" far larger than one can be, also beside a compressed updater.
        std::ofstream(base_ / "ftp" / "updates" / "oversize-sig") << "#!/bin/sh\n";
        std::ofstream(base_ / "ftp" / "updates" / "oversize-sig.sig") << std::string(4096, 'x');
        ASSERT_EQ(Shell(std::string("bash '") + TAVROLAN_SOURCE_DIR +
                        "/scripts/sign-release.sh' '" + key + "' '" + updater_.string() + "'"),
                  0);
        const fs::path zipped = base_ / "ftp" / "updates" / "oversize.zip";
        ASSERT_EQ(Shell("(gzip -c '" + updater_.string() + "' > '" + zipped.string() + "')"), 0);
        std::ofstream(zipped.string() + ".sig") << std::string(1024 * 1024, 'x');

        // Installation settings that trust the release key.
        const char* previous = std::getenv("TAVROLAN_CONF");
        if (previous != nullptr) previousConf_ = previous;
        const fs::path conf = base_ / "tavrolan.conf";
        fs::copy_file(previousConf_.empty() ? fs::path(TAVROLAN_SOURCE_DIR) / ".run/tavrolan.conf"
                                            : fs::path(previousConf_),
                      conf);
        std::ofstream(conf, std::ios::app) << "\n[Signing]\nTrustedKeys=" << pub_ << "\n";
        setenv("TAVROLAN_CONF", conf.c_str(), 1);

        server_ = std::make_unique<testenv::FtpTestServer>((base_ / "ftp").string(), "tavuser",
                                                           "ftp-secret");
        ASSERT_TRUE(server_->Running());
        fx_ = std::make_unique<coretest::DataModuleFixture>("handover");
        UseFtpServer(server_->Port(), ", FTP_Username = 'tavuser', FTP_Password = 'ftp-secret'");
        AppObj->App = "TVRapp";
        AppObj->AppVersion = "100129";
        platform::ui::Application::ResetTerminatedForTesting();
    }
    void TearDown() override {
        fx_.reset();
        server_.reset();
        if (previousConf_.empty())
            unsetenv("TAVROLAN_CONF");
        else
            setenv("TAVROLAN_CONF", previousConf_.c_str(), 1);
        platform::ui::Application::ResetTerminatedForTesting();
        fs::remove_all(base_);
    }

    // The client of fx_, connected, is handed over from the FTP server at port (with the extra
    // wBlocks columns given, "" for none) to an updater published uncompressed under its own name.
    void UseFtpServer(int port, const std::string& columns) {
        DoruMod->CVConnected = true;
        fx_->Execute(
            "update wBlocks set FTP_Host = '127.0.0.1', FTP_Port = " + std::to_string(port) +
            columns + ", FTP_UpdatesDir = '/updates' where Block = 1");
        fx_->Execute(
            "update wVersion set fSource = 'tavrolan-updater', fDest = 'tavrolan-updater' "
            "where App = 'TVRapp'");
    }

    void HandOver() {
        AppObj->GetBlock(1);
        AppObj->DownloadUpdate();
    }

    // The hand-over from another server, with settings of its own: the data module starts again.
    void FetchFrom(const testenv::FtpTestServer& other,
                   const std::function<void(InstallSettings&)>& settings) {
        fx_.reset();
        fx_ = std::make_unique<coretest::DataModuleFixture>("handover", true, settings);
        DoruMod->CVConnected = true;
        fx_->Execute("update wBlocks set FTP_Host = '127.0.0.1', FTP_Port = " +
                     std::to_string(other.Port()) +
                     ", FTP_UpdatesDir = '/updates' where Block = 1");
        fx_->Execute(
            "update wVersion set fSource = 'tavrolan-updater', fDest = 'tavrolan-updater' "
            "where App = 'TVRapp'");
    }

    bool WaitForRecord() const {
        return testsupport::WaitUntil([this] { return fs::exists(record_); },
                                      std::chrono::seconds(5));
    }

    fs::path base_, record_, updater_;
    std::string pub_, previousConf_;
    std::unique_ptr<testenv::FtpTestServer> server_;
    std::unique_ptr<coretest::DataModuleFixture> fx_;
};

TEST_F(UpdateHandOver, StartsTheSignedUpdaterWithIdentifierAndVersionAndEnds) {
    HandOver();
    ASSERT_TRUE(WaitForRecord());
    EXPECT_EQ(ReadText(record_), "2\nTVRapp\n100129\n");
    EXPECT_TRUE(fx_->dialogs->Texts().empty()) << fx_->dialogs->LastText();
    EXPECT_TRUE(platform::ui::Application::Terminated());
}

// A server whose login folder is not its root: the absolute updates folder is the root's.
TEST_F(UpdateHandOver, AnAbsoluteUpdatesFolderIsTakenFromTheServersRoot) {
    testenv::VsftpdServer server;
    ASSERT_TRUE(server.Running()) << server.Problem();
    const fs::path served = fs::path(server.Folder()) / "srv" / "updates";
    fs::create_directories(served);
    fs::create_directories(fs::path(server.Home()) / served.relative_path());
    fs::copy_file(updater_, served / "tavrolan-updater");
    fs::copy_file(updater_.string() + ".sig", served / "tavrolan-updater.sig");
    fx_->Execute("update wBlocks set FTP_Port = " + std::to_string(server.Port()) +
                 ", FTP_Username = 'anonymous', FTP_Password = '', FTP_UpdatesDir = '" +
                 served.string() + "' where Block = 1");
    HandOver();
    ASSERT_TRUE(WaitForRecord()) << fx_->dialogs->LastText();
    EXPECT_EQ(ReadText(record_), "2\nTVRapp\n100129\n");
}

// Nothing that was refused stays in the updates folder: not the program, not its signature, not
// the compressed copy it came from.
void ExpectNothingLeft() {
    for (const std::string& file : FtpObj->LocalFiles())
        EXPECT_FALSE(fs::exists(file)) << file << " was left behind";
}

// The box says why: the signature did not check, and nothing ran.
TEST_F(UpdateHandOver, ATamperedUpdaterIsNotStartedAndTheBoxSaysWhy) {
    std::ofstream(updater_, std::ios::app) << "# changed\n";
    HandOver();
    const std::string program = FtpObj->LocalPath();
    EXPECT_EQ(fx_->dialogs->Texts(),
              (std::vector<std::string>{"Unable to run " + program +
                                        " TVRapp 100129\nThe signature of tavrolan-updater does "
                                        "not check: nothing was run."}));
    EXPECT_FALSE(fs::exists(record_));
    EXPECT_TRUE(platform::ui::Application::Terminated());
    ExpectNothingLeft();
}

TEST_F(UpdateHandOver, ATamperedCompressedUpdaterLeavesNeitherItNorItsCopy) {
    const fs::path zipped = base_ / "ftp" / "updates" / "tampered.zip";
    std::ofstream(updater_, std::ios::app) << "# changed\n";
    ASSERT_EQ(Shell("(gzip -c '" + updater_.string() + "' > '" + zipped.string() + "')"), 0);
    fs::copy_file(updater_.string() + ".sig", zipped.string() + ".sig");
    fx_->Execute("update wVersion set fSource = 'tampered.zip' where App = 'TVRapp'");
    HandOver();
    ASSERT_EQ(fx_->dialogs->Texts().size(), 1u);
    EXPECT_THAT(fx_->dialogs->Texts()[0], HasSubstr("does not check: nothing was run."));
    EXPECT_FALSE(fs::exists(record_));
    ExpectNothingLeft();
}

struct FailureCase {
    const char* name;
    const char* blockChange;
    const char* reason;
};

class UpdateHandOverFailure : public UpdateHandOver,
                              public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UpdateHandOverFailure, SaysTheFileDidNotDownloadAndKeepsRunning) {
    fx_->Execute(GetParam().blockChange);
    HandOver();
    // The sentence, then the network layer's own words: what failed, at which host.
    const std::vector<std::string> texts = fx_->dialogs->Texts();
    ASSERT_EQ(texts.size(), 1u);
    const std::size_t reason = texts[0].find('\n');
    EXPECT_EQ(texts[0].substr(0, reason), "The tavrolan-updater file did not download.");
    ASSERT_NE(reason, std::string::npos);
    EXPECT_THAT(texts[0].substr(reason + 1), HasSubstr(GetParam().reason));
    EXPECT_FALSE(platform::ui::Application::Terminated());
    EXPECT_FALSE(fs::exists(record_));
    ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateHandOverFailure,
    ::testing::Values(
        FailureCase{"BadLogin", "update wBlocks set FTP_Password = 'wrong' where Block = 1",
                    "FTP log-in at 127.0.0.1: "},
        FailureCase{"MissingFile", "update wVersion set fSource = 'absent' where App = 'TVRapp'",
                    "FTP download at 127.0.0.1: "},
        FailureCase{"DamagedCompressedFile",
                    "update wVersion set fSource = 'damaged.zip' where App = 'TVRapp'",
                    "damaged.zip: The compressed download is damaged"},
        // A file whose signature cannot be had is not fetched at all.
        FailureCase{"MissingSignature",
                    "update wVersion set fSource = 'tavrolan-updater.sig' where App = 'TVRapp'",
                    "The signature tavrolan-updater.sig.sig could not be had (FTP download at "
                    "127.0.0.1: "},
        FailureCase{"OversizeSignature",
                    "update wVersion set fSource = 'oversize-sig' where App = 'TVRapp'",
                    "oversize-sig.sig is larger than 512 bytes: not a signature, refused); "
                    "oversize-sig was not fetched"},
        FailureCase{"OversizeSignatureOfACompressedUpdater",
                    "update wVersion set fSource = 'oversize.zip' where App = 'TVRapp'",
                    "oversize.zip.sig is larger than 512 bytes: not a signature, refused); "
                    "oversize.zip was not fetched"}),
    [](const auto& param) { return std::string(param.param.name); });

// Records when it was first painted, and what the wait's sign over it said then.
class PaintProbe : public QWidget {
public:
    std::chrono::steady_clock::time_point painted{};
    std::vector<std::string> signs;

protected:
    void paintEvent(QPaintEvent*) override {
        if (painted == std::chrono::steady_clock::time_point{})
            painted = std::chrono::steady_clock::now();
        if (auto* sign = findChild<QWidget*>("WaitSign"); sign && sign->isVisible())
            signs.push_back(sign->accessibleName().toStdString());
    }
};

// A server that trickles the updater: the windows are repainted while the client waits for it,
// the window says what it waits for, and the box names the slow server.
TEST_F(UpdateHandOver, WindowsPaintWhileATricklingServerSendsTheUpdater) {
    // 400 bytes a quarter second apart: 100 s at most, whatever the client does.
    testenv::FtpTestServer slow = testenv::FtpTestServer::Slow(false, 400);
    ASSERT_TRUE(slow.Running());
    FetchFrom(slow, [](InstallSettings& settings) { settings.ftpLeastSpeedSeconds = 2; });
    PaintProbe probe;
    probe.resize(100, 100);
    probe.show();
    QCoreApplication::processEvents();
    probe.painted = {};
    probe.update();
    const auto start = std::chrono::steady_clock::now();
    HandOver();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GT(waited, std::chrono::milliseconds(1500));
    ASSERT_NE(probe.painted, std::chrono::steady_clock::time_point{}) << "never painted";
    EXPECT_LT(probe.painted - start, std::chrono::milliseconds(1000));
    ASSERT_FALSE(probe.signs.empty()) << "the window did not say what it waits for";
    EXPECT_EQ(probe.signs.front(), "Downloading tavrolan-updater...");
    EXPECT_FALSE(probe.findChild<QWidget*>("WaitSign")) << "the sign goes with the wait";
    const std::vector<std::string> texts = fx_->dialogs->Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_THAT(texts[0], HasSubstr("FTP download at 127.0.0.1: Operation too slow"));
}

// The [Updates] limits of the installation's settings file reach the hand-over's FTP client: a
// server whose greeting trickles in is given up after the file's ReplyTimeout, long before the
// file's other limits or the default reply time-out of 30 s.
TEST_F(UpdateHandOver, TheSettingsFilesUpdateLimitsReachItsFtpClient) {
    // 400 bytes a quarter second apart: a greeting of 100 s.
    testenv::FtpTestServer slow = testenv::FtpTestServer::Slow(true, 400);
    ASSERT_TRUE(slow.Running());
    std::ofstream(base_ / "tavrolan.conf", std::ios::app)
        << "\n[Updates]\nConnectTimeout=29\nLeastSpeed=1000\nLeastSpeedTime=59\nReplyTimeout=2\n"
           "TransferTimeout=599\n";
    fx_.reset();
    fx_ = std::make_unique<coretest::DataModuleFixture>("handover");
    UseFtpServer(slow.Port(), "");
    const auto start = std::chrono::steady_clock::now();
    HandOver();
    const auto waited = std::chrono::steady_clock::now() - start;

    const platform::net::FtpSettings& limits = FtpObj->Limits;
    EXPECT_EQ(limits.connectTimeoutSeconds, 29);
    EXPECT_EQ(limits.leastBytesPerSecond, 1000);
    EXPECT_EQ(limits.stallTimeoutSeconds, 59);
    EXPECT_EQ(limits.replyTimeoutSeconds, 2);
    EXPECT_EQ(limits.totalTimeoutSeconds, 599);
    EXPECT_LT(waited, std::chrono::seconds(20));
    const std::vector<std::string> texts = fx_->dialogs->Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_THAT(texts[0], HasSubstr("did not download"));
    EXPECT_FALSE(fs::exists(record_));
}

// A server that never answers the command opening a data connection: the signature does not
// arrive, so the updater is not asked for, and the box names the reply's own limit.
TEST_F(UpdateHandOver, AnUpdaterWhoseSignatureDoesNotArriveIsNotFetched) {
    testenv::FtpTestServer silent = testenv::FtpTestServer::SilentTransfers();
    ASSERT_TRUE(silent.Running());
    FetchFrom(silent, [](InstallSettings& settings) { settings.ftpReplyTimeoutSeconds = 2; });
    HandOver();
    EXPECT_EQ(fx_->dialogs->Texts(),
              (std::vector<std::string>{
                  "The tavrolan-updater file did not download.\nThe signature "
                  "tavrolan-updater.sig could not be had (FTP download at 127.0.0.1: the server "
                  "sent no reply within 2 seconds); tavrolan-updater was not fetched"}));
    EXPECT_FALSE(platform::ui::Application::Terminated());
    ExpectNothingLeft();
}

TEST_F(UpdateHandOver, DoesNothingWithoutADownloadRowOrAConnection) {
    fx_->Execute("update wVersion set Download = FALSE where App = 'TVRapp'");
    HandOver();
    DoruMod->CVConnected = false;
    fx_->Execute("update wVersion set Download = TRUE where App = 'TVRapp'");
    AppObj->DownloadUpdate();
    EXPECT_TRUE(fx_->dialogs->Texts().empty());
    EXPECT_FALSE(platform::ui::Application::Terminated());
    EXPECT_FALSE(fs::exists(record_));
}

}  // namespace
