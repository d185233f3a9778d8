/*
 * Builds a working environment for updater tests and drives the program's three parts by direct
 * calls instead of waiting for its timers. The key pair, the service database and the FTP server
 * are made once per suite and kept in static members, while each test starts with emptied tables,
 * a new work folder and new settings. A test first adjusts settings_ and the database rows, then
 * calls Start or Connect, because the settings are handed over when the parts are constructed.
 * RunSteps continues after Connect. What the user would have seen is read from the dialog
 * recorder.
 */
#pragma once
// The updater's three parts on a fresh service database, an FTP server of the test's own, a
// signing key the settings trust, and an application folder; desktop runs get an embedded local
// database named by a registry file.

#include "updater/Globals.h"
#include "updater/MainFrmU.h"
#include "updater/ServerModU.h"
#include "updater/UpdateModU.h"

#include "common/CompressedDownload.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogRecorder.h"
#include "tests/support/FtpTestServer.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace updatertest {

namespace fs = std::filesystem;

// Discards the command's output and returns the raw status of std::system, so callers compare it
// with 0 and nothing else.
inline int Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// A file that cannot be opened gives an empty string, the same as an empty file; a test that has
// to tell them apart must check that the file exists.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so a command started next
    // already finds the whole content.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class UpdaterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // mkdtemp writes the final name over the X characters, so it needs a writable array and
        // not a string literal.
        char pattern[] = "/tmp/kxupdate-test.XXXXXX";
        root_ = mkdtemp(pattern);
        // The updates folder (downloads, kept compressed copies) of this run only.
        setenv("XDG_STATE_HOME", (root_ + "/state").c_str(), 1);
        // The FTP server's root is the ftp folder, so the path /updates that clients ask for is
        // this folder on disk. It exists before the server starts.
        fs::create_directories(root_ + "/ftp/updates");
        key_ = root_ + "/release.key";
        pub_ = root_ + "/release.pub";
        ASSERT_EQ(Shell("openssl genpkey -algorithm ed25519 -out '" + key_ + "'"), 0);
        ASSERT_EQ(Shell("openssl pkey -in '" + key_ + "' -pubout -out '" + pub_ + "'"), 0);
        db_ = testsupport::FreshDatabaseParams("updater");
        ftp_ = std::make_unique<testenv::FtpTestServer>(root_ + "/ftp");
        ASSERT_TRUE(ftp_->Running());
    }
    static void TearDownTestSuite() {
        // The server is stopped before the folder it serves is deleted.
        ftp_.reset();
        // With an error code remove_all does not throw, so a leftover file cannot make the suite's
        // tear-down fail.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    void SetUp() override {
        // From here on the boxes go to the recorder, which answers them from its script, so no
        // test waits for a user.
        dialogs_ = platform::ui::Dialogs::InstallRecorder();
        // The end request belongs to the process and not to the test, so one left by an earlier
        // test would stop this one at its start.
        platform::ui::Application::ResetTerminatedForTesting();
        platform::ui::Application::SetTitle(kAppTitle);
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        work_ = root_ + "/" + name;
        fs::remove_all(work_);
        app_ = work_ + "/app";
        fs::create_directories(app_);
        // The updates folder is shared by the suite, so files published by the previous test have
        // to go.
        fs::remove_all(Updates());
        fs::create_directories(Updates());
        settings_ = testsupport::SettingsFor(db_);
        settings_.appFolder = app_;
        settings_.trustedKeys = pub_;
        // Copied once at this point: a test that changes echoHost later has to set updateEchoHost
        // as well if both are to follow.
        settings_.updateEchoHost = settings_.echoHost;
        Admin("delete from wVersionDet");
        Admin("delete from wVersion");
        Admin("delete from wUpdatesDet");
        Admin("delete from wUpdates");
        Admin("delete from wBlocks");
        SetBlock(true, ftp_->Port());
    }

    void TearDown() override {
        // The parts go in the reverse order of Start, and the global pointers are cleared
        // afterwards so that none is left pointing at a deleted part.
        mainFrm_.reset();
        updateMod_.reset();
        serverMod_.reset();
        MainFrm = nullptr;
        UpdateMod = nullptr;
        ServerMod = nullptr;
        ProgramArguments.clear();
        platform::ui::Application::ResetTerminatedForTesting();
        dialogs_.reset();
    }

    static std::string Updates() { return root_ + "/ftp/updates"; }
    // Where the updater keeps its downloads before they are checked.
    static std::string Staging() { return UpdatesFolder(); }

    // Uses a connection of its own with the owner's rights for each statement, apart from the
    // updater's connections. It takes one statement per call.
    static void Admin(const std::string& sql) {
        platform::db::Connection c(testsupport::OwnerParams(db_));
        c.Open();
        c.ExecuteImmediate(sql);
    }

    static void SetBlock(bool enabled, int port, const std::string& updatesDir = "/updates") {
        // Deleting first leaves exactly one block, whether there was none, one or two before. The
        // values go into the statement as they are, so a quote in updatesDir would have to be
        // doubled by the caller.
        Admin("delete from wBlocks");
        Admin(
            "insert into wBlocks (Block, Media_Host, Media_Port, FTP_Enabled, FTP_Host, FTP_Port, "
            "FTP_Username, "
            "FTP_Password, FTP_UpdatesDir) values (1, '127.0.0.1', 1935, " +
            std::string(enabled ? "TRUE" : "FALSE") + ", '127.0.0.1', " + std::to_string(port) +
            ", 'anonymous', '', '" + updatesDir + "')");
    }

    // The three parts, created in the program's order, for a run with these arguments.
    void Start(const std::vector<std::string>& args) {
        // The program's name takes the first place as on a real command line: Start({"TVRapp",
        // "100129"}) gives "KXUpdate9", "TVRapp", "100129".
        ProgramArguments = {"KXUpdate9"};
        ProgramArguments.insert(ProgramArguments.end(), args.begin(), args.end());
        serverMod_ = std::make_unique<TServerMod>(settings_);
        // Each global pointer is set before the next part is constructed, so a later part can
        // already reach the earlier ones.
        ServerMod = serverMod_.get();
        updateMod_ = std::make_unique<TUpdateMod>();
        UpdateMod = updateMod_.get();
        mainFrm_ = std::make_unique<TMainFrm>();
        MainFrm = mainFrm_.get();
    }

    // Confirmation answered Yes, then the connection step, as the first timer runs it.
    void Connect(const std::vector<std::string>& args) {
        Start(args);
        dialogs_->Script({platform::ui::DialogButton::Yes});
        MainFrm->FormShow();
        // A failed ASSERT leaves this method only; the calling test goes on, so its own checks
        // must not take the connection step for granted.
        ASSERT_TRUE(UpdateMod->Timer1.Enabled());
        // The handler is called directly, which saves the timer's 3 seconds and returns when the
        // connection step is finished.
        UpdateMod->Timer1Timer();
    }

    // The file and script steps (second timer); the success box comes with the third.
    void RunSteps() {
        platform::ui::Guard([] { UpdateMod->Timer2Timer(); });
        // As the timer does: none fires after the end was requested.
        if (UpdateMod->Timer3.Enabled() && !platform::ui::Application::Terminated())
            UpdateMod->Timer3Timer();
    }

    // An embedded local database with KXVersion (and the given DDL) named by a registry file.
    void MakeLocalDatabase(const std::string& ddl = "") {
        const std::string file = work_ + "/local.fdb";
        const std::string script = work_ + "/local.sql";
        // The extra DDL stands before the commit, so it is committed together with KXVersion. The
        // -bail option makes isql-fb stop at the first failing statement, which the check below
        // then sees.
        WriteFile(
            script,
            "create database '" + file +
                "' user 'SYSDBA';\n"
                "create table KXVersion (REC integer not null primary key, FNAME varchar(100), "
                "FTYPE varchar(10), FVERSION integer, LASTUPDDT date, Ver integer);\n" +
                ddl + "\ncommit;\n");
        ASSERT_EQ(Shell("isql-fb -q -bail -i '" + script + "'"), 0);
        WriteRegistry("local", work_ + "/", "local.fdb");
        // The embedded database engine does not check passwords, so any text will do. Since the
        // settings change here, this method must be called before Start.
        settings_.localDbUser = "SYSDBA";
        settings_.localDbPassword = "unused";
    }

    void WriteRegistry(const std::string& protocol, const std::string& path,
                       const std::string& name) {
        // Host and port stay empty, which suits the embedded form. The path is joined to the name
        // as it stands, so callers pass it with its trailing slash.
        settings_.registryFile = work_ + "/registry.ini";
        WriteFile(settings_.registryFile, "[SOFTWARE\\Tavrolan]\nDBProtocol=" + protocol +
                                              "\nDBPath=" + path + "\nDBName=" + name +
                                              "\nDBHost=\nDBPort=\n");
    }

    // Runs a statement on the local database, committed (the updater's own connection is closed).
    std::vector<std::vector<std::string>> Local(const std::string& sql) {
        platform::db::ConnectionParams p;
        // An empty host makes this an embedded connection straight to the file, like the updater's
        // own.
        p.host.clear();
        p.port = 0;
        p.database = work_ + "/local.fdb";
        p.user = "SYSDBA";
        p.password = "unused";
        platform::db::Connection c(p);
        c.Open();
        platform::db::Dataset q(c);
        q.SetSQL(sql);
        std::vector<std::vector<std::string>> rows;
        // Only a statement that begins with lower-case "select" is treated as a query; anything
        // else is executed and gives no rows.
        if (sql.rfind("select", 0) != 0) {
            q.ExecSQL();
            return rows;
        }
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            std::vector<std::string> row;
            for (int i = 0; i < q.FieldCount(); ++i) {
                // NULL is written as "<null>" so that a test can tell it from an empty string.
                row.push_back(q.FieldAt(i).IsNull() ? "<null>" : q.FieldAt(i).AsString());
            }
            rows.push_back(row);
        }
        return rows;
    }

    // A release file on the FTP server: signed as installed; "zip" sources are stored compressed.
    void Publish(const std::string& source, const std::string& content, bool sign = true) {
        // The signature is made over this uncompressed copy, so for a compressed source it matches
        // the content after unpacking and not the bytes on the server. With sign false no .sig
        // file is written.
        const std::string plain = work_ + "/" + source + ".plain";
        WriteFile(plain, content);
        if (sign) {
            ASSERT_EQ(Shell("openssl pkeyutl -sign -rawin -inkey '" + key_ + "' -in '" + plain +
                            "' -out '" + Updates() + "/" + source + ".sig'"),
                      0);
        }
        const std::string published = Updates() + "/" + source;
        fs::copy_file(plain, published, fs::copy_options::overwrite_existing);
        if (source.find("zip") != std::string::npos) {
            // gzip turns "app.zip" into "app.zip.gz", and the rename gives it back the name the
            // file row uses. The -n option keeps the file's name and time out of the compressed
            // data.
            ASSERT_EQ(Shell("gzip -n -f '" + published + "'"), 0);
            fs::rename(published + ".gz", published);
        }
    }

    void VersionRow(const std::string& app, bool download, bool registerFiles = false,
                    const std::string& unRegister = "", const std::string& registerFilter = "") {
        // Version is fixed at 1 and fSource and fDest are placeholders; the files of a release
        // come from FileRow, linked by the same App.
        Admin(
            "insert into wVersion (App, Download, Version, fSource, fDest, Register, "
            "UnRegisterFilter, "
            "RegisterFilter) values ('" +
            app + "', " + (download ? "TRUE" : "FALSE") + ", 1, 'x', 'x', " +
            (registerFiles ? "TRUE" : "FALSE") + ", '" + unRegister + "', '" + registerFilter +
            "')");
    }

    // rec numbers the files within one app, and version belongs to the single file, apart from the
    // 1 that VersionRow stores.
    void FileRow(const std::string& app, int rec, int version, const std::string& source,
                 const std::string& dest, bool enabled = true, bool keep = false, int size = 0) {
        Admin(
            "insert into wVersionDet (App, Rec, Enabled, Version, fSource, fDest, fSize, "
            "KeepIfExists) values ('" +
            app + "', " + std::to_string(rec) + ", " + (enabled ? "TRUE" : "FALSE") + ", " +
            std::to_string(version) + ", '" + source + "', '" + dest + "', " +
            std::to_string(size) + ", " + (keep ? "TRUE" : "FALSE") + ")");
    }

    std::vector<std::string> Texts() const { return dialogs_->Texts(); }
    bool Terminated() const { return platform::ui::Application::Terminated(); }

    // There is one copy of these for all suites derived from this class, and each suite's set-up
    // assigns them anew. Tests may read them but should leave them unchanged.
    static inline std::string root_, key_, pub_;
    static inline platform::db::ConnectionParams db_;
    static inline std::unique_ptr<testenv::FtpTestServer> ftp_;

    std::unique_ptr<platform::ui::DialogRecorder> dialogs_;
    InstallSettings settings_;
    std::string work_, app_;
    // Declared in the order of creation, so the form is destroyed first and the server part last
    // even where TearDown has not emptied them.
    std::unique_ptr<TServerMod> serverMod_;
    std::unique_ptr<TUpdateMod> updateMod_;
    std::unique_ptr<TMainFrm> mainFrm_;
};

}  // namespace updatertest
