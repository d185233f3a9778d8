// The file and script steps against the real FTP and Firebird servers: releases signed as
// installed, refusals that keep the old file, one transaction per update.

#include "tests/support/VsftpdServer.h"
#include "tests/support/WaitUntil.h"
#include "tests/updater/UpdaterFixture.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <map>

#include <chrono>
#include <thread>

namespace updatertest {
namespace {

// The text of the closing box, compared as a whole. CommandFile's tests further down spell it out
// again, so a change of wording has to be made there as well.
const std::string kSuccess = "Update was successful! You will need to restart the app.";

unsigned ModeOf(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    // Keeps the permission bits with setuid, setgid and sticky, and drops the file type. The
    // struct starts zeroed, so a path that stat refuses reads as mode 0.
    return info.st_mode & 07777;
}

// Runs the updater's steps and judges them by the recorded boxes, the installed files and the
// local database. A test first publishes files and writes the server's rows, then calls Connect
// with the program's name and version, then RunSteps. Settings such as the server's port or the
// reply limit are changed before Connect.
class FileStep : public UpdaterTest {
protected:
    // Update 2 of T2 holds STATEMENT between a good insert and a failing one; the update 1 of T1
    // before it is good. The whole run is refused with one text before anything runs, and the local
    // database stays as it was.
    void ExpectRefusedBeforeAnythingRuns(const std::string& statement, const std::string& text) {
        SCOPED_TRACE(statement);
        MakeLocalDatabase("create table T1 (A integer); create table T2 (A integer);");
        VersionRow("KXdesk", true);
        // Both tables stand at 9600 locally, as the last check here shows, so 9601 is due for each
        // of them.
        Admin("insert into wUpdates (Rec, FNAME, FVERSION) values (1, 'T1', 9601)");
        Admin("insert into wUpdates (Rec, FNAME, FVERSION) values (2, 'T2', 9601)");
        Admin(
            "insert into wUpdatesDet (KeyRec, Rec, SQLtext) values (1, 1, 'insert into T1 (A) "
            "values (1)')");
        Admin(
            "insert into wUpdatesDet (KeyRec, Rec, SQLtext) values (2, 1, 'insert into T2 (A) "
            "values (1)')");
        // The statement is pasted into an SQL string literal, so a quote inside it must arrive
        // doubled, as in ''insert into T2 (A) values (7)''.
        Admin("insert into wUpdatesDet (KeyRec, Rec, SQLtext) values (2, 2, '" + statement + "')");
        // This statement fails if it ever runs. A run that got as far as here would show a
        // different box from the expected refusal.
        Admin(
            "insert into wUpdatesDet (KeyRec, Rec, SQLtext) values (2, 3, 'insert into NoSuchTable "
            "values (1)')");
        Connect({"KXdesk", "1"});
        RunSteps();
        EXPECT_EQ(AfterConfirmation(), std::vector<std::string>{text});
        EXPECT_FALSE(Terminated());
        // T1's update is good by itself and comes first. An empty T1 therefore shows that the
        // statements of all updates were looked at before the first one ran.
        EXPECT_TRUE(Local("select A from T1").empty());
        EXPECT_TRUE(Local("select A from T2").empty());
        EXPECT_EQ(Local("select FVERSION from KXVersion where FNAME in ('T1', 'T2')"),
                  (std::vector<std::vector<std::string>>{{"9600"}, {"9600"}}));
    }
    std::vector<std::string> AfterConfirmation() const {
        std::vector<std::string> texts = Texts();
        // The first box of a run is its confirmation. The check for an empty list is needed
        // because erasing begin() of an empty vector is undefined.
        if (!texts.empty()) texts.erase(texts.begin());
        return texts;
    }
    // The run stopped on `box`: the caption says the update failed and why, the bars stop.
    void ExpectStoppedOn(const std::string& box) const {
        std::string why = box;
        // The caption takes the box's text on one line, so each line break becomes a space: "a\nb"
        // is expected as "a b".
        std::replace(why.begin(), why.end(), '\n', ' ');
        EXPECT_EQ(MainFrm->Caption(), "Update failed: " + why);
        EXPECT_FALSE(MainFrm->ProgressBar1->isEnabled());
        EXPECT_FALSE(MainFrm->ProgressBar2->isEnabled());
    }
    // Empties the updates folder, which earlier runs' kept copies share.
    static void ClearStaging() {
        // Only the entries go, the folder itself stays. remove_all also takes away a folder that
        // stands where a download should be, as one of the tests makes it.
        for (const auto& entry : fs::directory_iterator(Staging())) fs::remove_all(entry.path());
    }
    // What the updates folder holds: nothing that was refused stays there.
    static std::vector<std::string> StagedFiles() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Staging()))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order; sorting makes the result comparable with a
        // written list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FileStep, DesktopReleaseInstallsSignedFilesRecordsVersionsAndAppliesOneScript) {
    MakeLocalDatabase("create table T1 (A integer);");
    // The local rows leave a gap in REC, 5 and then 1500, to show which numbers the new rows get.
    Local(
        "insert into KXVersion (REC, FNAME, FTYPE, FVERSION, Ver) values (5, 'KXdesk', 'App', 1, "
        "1)");
    Local("insert into KXVersion (REC, FNAME, FTYPE, FVERSION) values (1500, 'other', 'App', 1)");
    const std::string program = "#!/bin/sh\necho new\n";
    std::string data(300000, '\0');
    // The bytes run 0, 138, 25 and so on through every value from 0 to 250, and repeat after 251
    // of them. The content thus holds zero bytes, which would show a copy that stops at a null,
    // and it still compresses.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7919) % 251);
    Publish("prog", program);
    Publish("data.zip", data);
    VersionRow("KXdesk", true);
    FileRow("KXdesk", 1, 2, "prog", "bin/prog");
    FileRow("KXdesk", 2, 2, "data.zip", "data.dat");
    // The arguments after the destination are the enabled flag, the keep-if-exists flag and the
    // stated size. This row is disabled and its source was never published, so an attempt to fetch
    // it would spoil the run.
    FileRow("KXdesk", 3, 2, "missing", "never", false);
    Admin("insert into wUpdates (Rec, FNAME, FVERSION) values (1, 'T1', 9601)");
    // A second update of the same table, one version further on. It must wait: a run applies one
    // update per table.
    Admin("insert into wUpdates (Rec, FNAME, FVERSION) values (2, 'T1', 9602)");
    Admin(
        "insert into wUpdatesDet (KeyRec, Rec, SQLtext) values (1, 1, 'insert into T1 (A) values "
        "(7)')");
    Admin(
        "insert into wUpdatesDet (KeyRec, Rec, SQLtext) values (2, 1, 'insert into T1 (A) values "
        "(8)')");

    Connect({"KXdesk", "1"});
    RunSteps();

    EXPECT_EQ(AfterConfirmation(), std::vector<std::string>{kSuccess});
    EXPECT_TRUE(Terminated());
    EXPECT_EQ(ReadFile(app_ + "/bin/prog"), program);
    EXPECT_TRUE(ReadFile(app_ + "/data.dat") == data);  // 300 kB: no printing
    EXPECT_FALSE(fs::exists(app_ + "/data.zip"));
    EXPECT_TRUE(fs::exists(Staging() + "/data.zip"));  // the compressed copy stays, out of the way
    EXPECT_EQ(ModeOf(app_ + "/bin/prog"), 0755u);
    EXPECT_EQ(ModeOf(app_ + "/data.dat"), 0644u);
    // The new rows count on from 5 and leave 1500 alone. FNAME is the file name of the
    // destination, without its folder and not the source's name: bin/prog gives prog, data.zip
    // gives data.dat. The disabled row leaves no trace, and KXdesk stays at 1.
    EXPECT_EQ(Local("select REC, FNAME, FTYPE, FVERSION from KXVersion order by REC"),
              (std::vector<std::vector<std::string>>{{"5", "KXdesk", "App", "1"},
                                                     {"6", "prog", "App", "2"},
                                                     {"7", "data.dat", "App", "2"},
                                                     {"8", "T1", "Data", "9601"},
                                                     {"1500", "other", "App", "1"}}));
    // Only the 7 of update 9601 is there; the 8 belongs to 9602, which is left for a later run.
    EXPECT_EQ(Local("select A from T1"), (std::vector<std::vector<std::string>>{{"7"}}));
    EXPECT_EQ(MainFrm->ProgressBar1->value(), MainFrm->ProgressBar1->maximum());
    EXPECT_EQ(MainFrm->ProgressBar2->value(), MainFrm->ProgressBar2->maximum());
    // Lists all that the application folder holds, so a signature, a compressed copy or a
    // temporary file left among the installed files would fail the comparison.
    std::vector<std::string> installed;
    for (const auto& entry : fs::recursive_directory_iterator(app_)) {
        installed.push_back(fs::relative(entry.path(), app_).string());
    }
    std::sort(installed.begin(), installed.end());
    EXPECT_EQ(installed, (std::vector<std::string>{"bin", "bin/prog", "data.dat"}));
}

TEST_F(FileStep, ClientFetchesEveryEnabledFileFromAServerThatRefusesActiveMode) {
    testenv::FtpTestServer passive = testenv::FtpTestServer::PassiveOnly(root_ + "/ftp");
    ASSERT_TRUE(passive.Running());
    SetBlock(true, passive.Port());
    Publish("tavrolan.zip", "client 100130");
    VersionRow("TVRapp", true);
    FileRow("TVRapp", 1, 100130, "tavrolan.zip", "tavrolan", true, true);
    // The file exists and the row's keep flag is set. On a desktop this pair leaves the file
    // alone, as "kept" shows in the test of newer files; a client replaces it.
    WriteFile(app_ + "/tavrolan", "client 100129");
    Connect({"TVRapp", "100129"});
    RunSteps();
    EXPECT_EQ(AfterConfirmation(), std::vector<std::string>{kSuccess});
    EXPECT_EQ(ReadFile(app_ + "/tavrolan"), "client 100130");  // KeepIfExists is for desktops only
}

// On a server whose login folder is not its root, an absolute updates folder is taken from the
// root; the login folder holds a signed decoy at the folder's relative spelling.
TEST_F(FileStep, AnAbsoluteUpdatesFolderIsTakenFromTheServersRoot) {
    testenv::VsftpdServer server;
    ASSERT_TRUE(server.Running()) << server.Problem();
    const std::string served = server.Folder() + "/srv/updates";
    // With a login folder /h and a served folder /f/srv/updates the decoy lies in
    // /h/f/srv/updates, which is where the path leads if it is taken from the login folder. The
    // decoy's signatures are good, so only the content tells which folder was read.
    const std::string decoy = server.Home() + served;
    for (const auto& [folder, content] :
         {std::pair{served, "client 100130"}, std::pair{decoy, "decoy"}}) {
        fs::create_directories(folder);
        for (const std::string source : {"tavrolan.zip", "readme"}) {
            // Publish writes the file and its signature to the fixture's own updates folder, and
            // the second round overwrites those of the first. That is why each pair is copied to
            // its folder at once.
            Publish(source, content + std::string(" ") + source);
            fs::copy_file(Updates() + "/" + source, folder + "/" + source);
            fs::copy_file(Updates() + "/" + source + ".sig", folder + "/" + source + ".sig");
        }
    }
    SetBlock(true, server.Port(), served);
    VersionRow("TVRapp", true);
    FileRow("TVRapp", 1, 100130, "tavrolan.zip", "tavrolan");
    // A second row, so that the folder has to be found from the root again after the first file's
    // transfer.
    FileRow("TVRapp", 2, 100130, "readme", "readme");
    Connect({"TVRapp", "100129"});
    RunSteps();
    EXPECT_EQ(AfterConfirmation(), std::vector<std::string>{kSuccess});
    EXPECT_EQ(ReadFile(app_ + "/tavrolan"), "client 100130 tavrolan.zip");
    EXPECT_EQ(ReadFile(app_ + "/readme"), "client 100130 readme");
}

// Every file of a folder with its bytes and mode.
std::map<std::string, std::pair<std::string, unsigned>> Snapshot(const std::string& folder) {
    std::map<std::string, std::pair<std::string, unsigned>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // The keys are full paths, and a folder has a fixed text in place of its bytes. Added,
        // missing, changed and re-permissioned entries thus all make two snapshots differ.
        files[entry.path().string()] = {
            entry.is_regular_file() ? ReadFile(entry.path()) : "<folder>", ModeOf(entry.path())};
    }
    return files;
}

// A hostile release: a compressed source named as a file of the application folder, aimed at
// another destination. Whatever fails, the application folder stays byte for byte as it was.
TEST_F(FileStep, AReleaseThatFailsItsCheckLeavesTheApplicationFolderAsItWas) {
    enum class Fault { OtherContentsSignature, Unsigned, NotCompressed, EndlessSignature };
    const std::pair<const char*, Fault> cases[] = {
        {"signature of other content", Fault::OtherContentsSignature},
        {"unsigned", Fault::Unsigned},
        {"does not inflate", Fault::NotCompressed},
        {"a signature file of a megabyte", Fault::EndlessSignature},
    };
    for (const auto& [name, fault] : cases) {
        SCOPED_TRACE(name);
        // Every case gets a new fixture within the one test. The framework has called SetUp before
        // the body and calls TearDown after it, so this order, TearDown first, keeps the calls
        // paired.
        TearDown();
        SetUp();
        WriteFile(app_ + "/libzip.so", "13 bytes old\n");
        // Mode 0700 is neither the 0755 nor the 0644 that installed files get in the desktop test,
        // so a file replaced by one with the same bytes would still show in the snapshot.
        fs::permissions(app_ + "/libzip.so",
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
        WriteFile(app_ + "/other.bin", "other");
        Publish("libzip.so", std::string(40, 'x'), fault != Fault::Unsigned);
        if (fault == Fault::OtherContentsSignature) {
            // Signs other bytes and moves that signature over the release's own. The signature is
            // genuine, but not for the file that it now stands beside.
            Publish("evil", "something else");
            fs::rename(Updates() + "/evil.sig", Updates() + "/libzip.so.sig");
        }
        // Written after Publish, so the signature on the server is still the one made for the
        // proper release.
        if (fault == Fault::NotCompressed)
            WriteFile(Updates() + "/libzip.so", "not a deflate stream");
        if (fault == Fault::EndlessSignature) {
            // The good signature comes first and 1,048,576 more bytes follow it. Reading only the
            // beginning would find nothing wrong; the length is what must be refused.
            WriteFile(Updates() + "/libzip.so.sig",
                      ReadFile(Updates() + "/libzip.so.sig") + std::string(1 << 20, 's'));
        }
        // Taken once the old files and their modes are in place and before the updater starts;
        // anything that the run changes afterwards counts.
        const auto before = Snapshot(app_);
        ClearStaging();
        VersionRow("TVRapp", true);
        FileRow("TVRapp", 1, 100130, "libzip.so", "other.bin");
        Connect({"TVRapp", "100129"});
        RunSteps();
        const std::vector<std::string> texts = AfterConfirmation();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0], kSuccess);
        EXPECT_EQ(Snapshot(app_), before);
        ExpectStoppedOn(texts[0]);
        EXPECT_EQ(StagedFiles(), std::vector<std::string>{}) << "an unchecked file stayed";
    }
}

// Each refusal keeps the old file, shows an error and no success box, and leaves the window open.
TEST_F(FileStep, RefusalsKeepTheOldFile) {
    enum class Fault {
        Tampered,
        Unsigned,
        CutDownload,
        ParentFolder,
        Absolute,
        LinkedFolder,
        SameNameZip
    };
    struct Case {
        const char* name;
        Fault fault;
        // Left empty for the absolute case, whose path is put together in the loop from the
        // fixture's application folder.
        std::string dest;
    };
    const Case cases[] = {
        {"tampered", Fault::Tampered, "tavrolan"},
        {"unsigned", Fault::Unsigned, "tavrolan"},
        {"download cut", Fault::CutDownload, "tavrolan"},
        {"../x", Fault::ParentFolder, "../tavrolan"},
        {"absolute", Fault::Absolute, ""},
        {"through a linked folder", Fault::LinkedFolder, "out/tavrolan"},
        {"compressed source named as its destination, tampered", Fault::SameNameZip,
         "tavrolan.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Emptied for each case, so that a file written there by an earlier case cannot be
        // mistaken for this one's.
        fs::remove_all(work_ + "/outside");
        fs::create_directories(work_ + "/outside");
        // A destination of out/tavrolan looks as if it lay in the application folder, but through
        // this link it would land in work_/outside. The last check of the loop looks there.
        fs::create_directory_symlink(work_ + "/outside", app_ + "/out");
        WriteFile(app_ + "/tavrolan", "old");
        // The file that ../tavrolan names when it is taken from the application folder; it must
        // still read "old" at the end.
        WriteFile(work_ + "/tavrolan", "old");
        WriteFile(app_ + "/tavrolan.zip", "old");
        const std::string source = c.fault == Fault::SameNameZip ? "tavrolan.zip" : "tavrolan";
        Publish(source, "new", c.fault != Fault::Unsigned);
        if (c.fault == Fault::Tampered) WriteFile(Updates() + "/tavrolan", "evil");
        // Source and destination have the same name here, so a compressed download put straight
        // into the application folder would overwrite the installed file before its signature is
        // checked.
        if (c.fault == Fault::SameNameZip) {  // a signature of other content
            Publish("other", "evil");
            fs::rename(Updates() + "/other.sig", Updates() + "/tavrolan.zip.sig");
        }
        // Declared outside the condition so that the server lives until RunSteps has returned. The
        // other cases use the fixture's server and leave this empty.
        std::optional<testenv::FtpTestServer> shortServer;
        if (c.fault == Fault::CutDownload) {
            shortServer.emplace(testenv::FtpTestServer::Short(100000, 10));
            SetBlock(true, shortServer->Port());
        }
        const std::string dest = c.fault == Fault::Absolute ? app_ + "/tavrolan" : c.dest;
        ClearStaging();
        VersionRow("TVRapp", true);
        FileRow("TVRapp", 1, 100130, source, dest);
        Connect({"TVRapp", "100129"});
        RunSteps();
        EXPECT_EQ(ReadFile(app_ + "/tavrolan.zip"), "old");
        const std::vector<std::string> texts = AfterConfirmation();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0], kSuccess);
        EXPECT_FALSE(Terminated());
        ExpectStoppedOn(texts[0]);
        // Needs the ClearStaging above: compressed copies that earlier successful runs kept would
        // otherwise be listed too.
        EXPECT_EQ(StagedFiles(), std::vector<std::string>{}) << "an unchecked file stayed";
        EXPECT_EQ(ReadFile(app_ + "/tavrolan"), "old");
        EXPECT_EQ(ReadFile(work_ + "/tavrolan"), "old");
        EXPECT_FALSE(fs::exists(work_ + "/outside/tavrolan"));
    }
}

// A server that never answers the command opening a data connection: the signature does not
// arrive, so the file is not asked for at all, and the box and the caption name the reply's limit.
TEST_F(FileStep, AFileWhoseSignatureDoesNotArriveIsNotFetched) {
    testenv::FtpTestServer silent = testenv::FtpTestServer::SilentTransfers();
    ASSERT_TRUE(silent.Running());
    SetBlock(true, silent.Port());
    // Keeps the test short, and the number comes back in the expected text, "no reply within 2
    // seconds".
    settings_.ftpReplyTimeoutSeconds = 2;
    WriteFile(app_ + "/tavrolan", "old");
    VersionRow("TVRapp", true);
    FileRow("TVRapp", 1, 100130, "tavrolan.zip", "tavrolan");
    Connect({"TVRapp", "100129"});
    RunSteps();
    // Compared as a whole: the text has to name the signature as the part that failed, then say
    // that the file was not fetched and that the old one was kept.
    const std::string refusal =
        "The signature tavrolan.zip.sig could not be had (FTP download at 127.0.0.1: the server "
        "sent no reply within 2 seconds); tavrolan.zip was not fetched, tavrolan was not replaced";
    EXPECT_EQ(AfterConfirmation(), std::vector<std::string>{refusal});
    ExpectStoppedOn(refusal);
    EXPECT_EQ(ReadFile(app_ + "/tavrolan"), "old");
    EXPECT_FALSE(Terminated());
}

// The file is checked while it arrives, over many write buffers: a release whose signature is of
// the same bytes but for the last one is refused, the right one installs byte for byte.
TEST_F(FileStep, ALargeCompressedReleaseIsCheckedToItsLastByte) {
    // 12u << 20 is 12,582,912 bytes.
    std::string release(12u << 20, '\0');
    unsigned state = 3;
    // A fixed start value gives the same bytes in every run. The top four bits of the 32-bit state
    // pick one of the sixteen letters a to p: the first state is 3310558080, its top bits are 12,
    // and the first byte is 'm'. Content this irregular stays megabytes long when compressed.
    for (char& byte : release) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>('a' + (state >> 28));
    }
    for (const bool lastByteDiffers : {true, false}) {
        SCOPED_TRACE(lastByteDiffers ? "signature of other last byte" : "signed as published");
        TearDown();
        SetUp();
        WriteFile(app_ + "/tavrolan", "old");
        Publish("tavrolan.zip", release);
        if (lastByteDiffers) {
            std::string other = release;
            // The release holds only the letters a to p, so 'Z' is certain to differ from its last
            // byte.
            other.back() = 'Z';
            Publish("other", other);
            fs::rename(Updates() + "/other.sig", Updates() + "/tavrolan.zip.sig");
        }
        VersionRow("TVRapp", true);
        FileRow("TVRapp", 1, 100130, "tavrolan.zip", "tavrolan");
        Connect({"TVRapp", "100129"});
        RunSteps();
        const std::vector<std::string> texts = AfterConfirmation();
        ASSERT_EQ(texts.size(), 1u);
        if (lastByteDiffers) {
            EXPECT_NE(texts[0], kSuccess);
            EXPECT_EQ(ReadFile(app_ + "/tavrolan"), "old");
        } else {
            EXPECT_EQ(texts[0], kSuccess);
            // A comparison inside EXPECT_TRUE, because EXPECT_EQ would print both strings on a
            // failure.
            EXPECT_TRUE(ReadFile(app_ + "/tavrolan") == release);  // 12 MB: no printing
        }
    }
}

// A file larger than its row states, an archive that inflates past it, a signature file larger
// than a signature: each stops as it passes its limit, names the file and the limit, and the
// installed file stays.
TEST_F(FileStep, OversizeFilesAreRefusedAsTheyArrive) {
    struct Case {
        const char* name;
        std::string source;
        std::string content;
        // The size stated in the file's row, which is the limit for the download and for what it
        // inflates to.
        int statedSize;
        std::string signature;  // empty: signed as published
        const char* reason;
    };
    // Each case passes its limit by far: 200000 bytes against 1000, 4,194,304 against 100000, 4096
    // against 512. The archive is one letter repeated and shrinks to a few kilobytes, so its
    // download alone stays below 100000; only counting the inflated bytes finds it too large.
    const Case cases[] = {
        {"a file past its fSize", "tavrolan", std::string(200000, 'a'), 1000, "",
         "tavrolan is larger than 1000 bytes"},
        {"an archive inflating past its fSize", "tavrolan.zip", std::string(4u << 20, 'a'), 100000,
         "", "tavrolan.zip: The compressed download inflates to more than 100000 bytes"},
        {"a signature past 512 bytes", "tavrolan", "new", 0, std::string(4096, 's'),
         "tavrolan.sig is larger than 512 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        WriteFile(app_ + "/tavrolan", "old");
        Publish(c.source, c.content);
        // Comes after Publish, whose proper signature it replaces.
        if (!c.signature.empty()) WriteFile(Updates() + "/" + c.source + ".sig", c.signature);
        VersionRow("TVRapp", true);
        FileRow("TVRapp", 1, 100130, c.source, "tavrolan", true, false, c.statedSize);
        Connect({"TVRapp", "100129"});
        RunSteps();
        const std::vector<std::string> texts = AfterConfirmation();
        ASSERT_EQ(texts.size(), 1u);
        // Searches for the reason instead of comparing the whole text, since the box may say more
        // around it.
        EXPECT_NE(texts[0].find(c.reason), std::string::npos) << texts[0];
        EXPECT_FALSE(Terminated());
        EXPECT_EQ(ReadFile(app_ + "/tavrolan"), "old");
    }
}

// Closing the window while a server trickles a file ends the transfer within a second; the
// installed file stays.
TEST_F(FileStep, ClosingTheWindowEndsATricklingTransfer) {
    // 400 bytes a quarter second apart: 100 s at most, whatever the updater does.
    testenv::FtpTestServer slow = testenv::FtpTestServer::Slow(false, 400);
    ASSERT_TRUE(slow.Running());
    SetBlock(true, slow.Port());
    WriteFile(app_ + "/tavrolan", "old");
    VersionRow("TVRapp", true);
    FileRow("TVRapp", 1, 100130, "tavrolan", "tavrolan");
    Connect({"TVRapp", "100129"});
    MainFrm->show();
    // Fires from the event loop while RunSteps is busy with the transfer. The window can therefore
    // only close in time if the updater keeps running events as it waits for the server.
    QTimer::singleShot(500, [] { MainFrm->close(); });
    QElapsedTimer clock;
    clock.start();
    RunSteps();
    // 500 ms until the window closes, one second for the transfer to end and 1500 ms to spare: 3
    // seconds, far from the 100 that the whole transfer would take.
    EXPECT_LT(clock.elapsed(), 500 + 1000 + 1500);
    EXPECT_TRUE(Terminated());
    EXPECT_EQ(ReadFile(app_ + "/tavrolan"), "old");
    // An assertion that ends the test, because back() of an empty list is undefined.
    ASSERT_FALSE(AfterConfirmation().empty());
    EXPECT_NE(AfterConfirmation().back().find("cancelled"), std::string::npos)
        << AfterConfirmation().back();
}

TEST_F(FileStep, ATargetThatCannotBeReplacedGetsTheBoxAndTheRestOfTheListStillRuns) {
    fs::create_directories(app_ + "/tavrolan");  // a folder where the program should be
    Publish("tavrolan", "new");
    Publish("extra", "extra file");
    VersionRow("TVRapp", true);
    FileRow("TVRapp", 1, 100130, "tavrolan", "tavrolan");
    FileRow("TVRapp", 2, 100130, "extra", "extra");
    Connect({"TVRapp", "100129"});
    RunSteps();
    // The one box stands in place of the success text. Unlike a failed signature, this does not
    // stop the run: the second row is installed and the program is asked to end.
    EXPECT_EQ(AfterConfirmation(),
              std::vector<std::string>{"Unable to remove old program file - tavrolan"});
    EXPECT_EQ(dialogs_->Shown().back().caption, "Tavrolan");
    EXPECT_TRUE(Terminated());
    EXPECT_EQ(ReadFile(app_ + "/extra"), "extra file");
}

// The kept compressed copy of the last run cannot go: the update says which file and why.
TEST_F(FileStep, AnOldCopyThatCannotBeRemovedIsNamedWithTheReason) {
    fs::create_directories(Staging() + "/tavrolan.zip/held");  // a folder with something in it
    Publish("tavrolan.zip", "new");
    VersionRow("TVRapp", true);
    FileRow("TVRapp", 1, 100130, "tavrolan.zip", "tavrolan");
    Connect({"TVRapp", "100129"});
    RunSteps();
    // "Directory not empty" is the system's own text for the error, so the expectation holds for
    // English messages.
    EXPECT_EQ(AfterConfirmation(),
              std::vector<std::string>{"Unable to remove the old copy " + Staging() +
                                       "/tavrolan.zip: Directory not empty"});
    EXPECT_FALSE(fs::exists(app_ + "/tavrolan"));
}

TEST_F(FileStep, ClientEdgeCases) {
    struct Case {
        const char* name;
        bool download;
        std::string version;
        std::vector<std::string> texts;
        // Whether the run asks the program to end. Disabled downloads do so, while a version that
        // is no number leaves the window open with its error.
        bool ends;
    };
    const Case cases[] = {
        {"downloads disabled",
         false,
         "100129",
         {"Downloads are disabled for the moment, please check back later!"},
         true},
        {"version not a number", true, "abc", {"'abc' is not a valid integer value"}, false},
        {"no version given", true, "", {"'' is not a valid integer value"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        VersionRow("TVRapp", c.download);
        Connect({"TVRapp", c.version});
        RunSteps();
        EXPECT_EQ(AfterConfirmation(), c.texts);
        EXPECT_EQ(Terminated(), c.ends);
    }
}

TEST_F(FileStep, NoVersionRowMeansNothingToDoAndSuccess) {
    Connect({"TVRapp", "100129"});
    RunSteps();
    EXPECT_EQ(AfterConfirmation(), std::vector<std::string>{kSuccess});
}

TEST_F(FileStep, DesktopFetchesOnlyNewerFilesAndKeepsExistingOnesWhenAsked) {
    MakeLocalDatabase();
    // The four files cover the choices: "same" is installed at the row's version and is skipped,
    // "newer" goes from 5 to 6, "kept" has no version but exists and has its keep flag set, and
    // "fresh" is missing and goes to a folder that does not exist yet.
    Local("insert into KXVersion (REC, FNAME, FTYPE, FVERSION) values (3, 'same', 'App', 5)");
    Local("insert into KXVersion (REC, FNAME, FTYPE, FVERSION) values (4, 'newer', 'App', 5)");
    for (const std::string name : {"same", "newer", "kept", "fresh"}) Publish(name, "new " + name);
    for (const std::string name : {"same", "kept"}) WriteFile(app_ + "/" + name, "old " + name);
    VersionRow("KXdesk", true);
    FileRow("KXdesk", 1, 5, "same", "same");
    FileRow("KXdesk", 2, 6, "newer", "newer");
    FileRow("KXdesk", 3, 6, "kept", "kept", true, true);
    FileRow("KXdesk", 4, 6, "fresh", "sub/fresh");
    Connect({"KXdesk", "1"});
    RunSteps();
    EXPECT_EQ(AfterConfirmation(), std::vector<std::string>{kSuccess});
    EXPECT_EQ(ReadFile(app_ + "/same"), "old same");
    EXPECT_EQ(ReadFile(app_ + "/newer"), "new newer");
    EXPECT_EQ(ReadFile(app_ + "/kept"), "old kept");
    EXPECT_EQ(ReadFile(app_ + "/sub/fresh"), "new fresh");
    // "kept" gets no version row, as nothing was installed for it. "fresh" takes the next number
    // and is recorded without its folder.
    EXPECT_EQ(Local("select REC, FNAME, FVERSION from KXVersion where FTYPE = 'App' order by REC"),
              (std::vector<std::vector<std::string>>{
                  {"3", "same", "5"}, {"4", "newer", "6"}, {"5", "fresh", "6"}}));
}

TEST_F(FileStep, AFailingStatementRollsBackTheWholeUpdateAndKeepsTheVersion) {
    MakeLocalDatabase("create table T1 (A integer);");
    VersionRow("KXdesk", true);
    Admin("insert into wUpdates (Rec, FNAME, FVERSION) values (1, 'T1', 9601)");
    Admin(
        "insert into wUpdatesDet (KeyRec, Rec, SQLtext) values (1, 1, 'insert into T1 (A) values "
        "(1)')");
    Admin(
        "insert into wUpdatesDet (KeyRec, Rec, SQLtext) values (1, 2, 'insert into NoSuchTable (A) "
        "values (2)')");
    Admin(
        "insert into wUpdatesDet (KeyRec, Rec, SQLtext) values (1, 3, 'insert into T1 (A) values "
        "(3)')");
    Connect({"KXdesk", "1"});
    RunSteps();
    const std::vector<std::string> texts = AfterConfirmation();
    ASSERT_EQ(texts.size(), 1u);
    // Statements are counted from 1 within their update, so the insert into the missing table is
    // number 2.
    EXPECT_NE(texts[0].find("failed at statement 2 and was rolled back"), std::string::npos)
        << texts[0];
    EXPECT_FALSE(Terminated());
    // Statement 1 succeeded before the failure; that its row is gone shows the rollback, and the
    // version still at 9600 leaves the update due.
    EXPECT_TRUE(Local("select A from T1").empty());
    EXPECT_EQ(Local("select FVERSION from KXVersion where FNAME = 'T1'"),
              (std::vector<std::vector<std::string>>{{"9600"}}));
}

// Structure and the data that needs it cannot share one update's transaction; as two updates
// they apply over two runs, one per run.
TEST_F(FileStep, StructureAndItsDataTakeTwoUpdates) {
    MakeLocalDatabase("create table T1 (A integer);");
    VersionRow("KXdesk", true);
    Admin("insert into wUpdates (Rec, FNAME, FVERSION) values (1, 'T1', 9601)");
    Admin(
        "insert into wUpdatesDet (KeyRec, Rec, SQLtext) values (1, 1, 'alter table T1 add B "
        "integer')");
    Admin(
        "insert into wUpdatesDet (KeyRec, Rec, SQLtext) values (1, 2, 'insert into T1 (A, B) "
        "values (1, 2)')");
    Connect({"KXdesk", "1"});
    RunSteps();
    ASSERT_EQ(AfterConfirmation().size(), 1u);
    // The new column is not yet committed when the second statement is prepared in the same
    // transaction, so Firebird does not know B.
    EXPECT_NE(AfterConfirmation()[0].find("Column unknown"), std::string::npos)
        << AfterConfirmation()[0];
    TearDown();
    SetUp();
    // The same two statements again, now split: 9601 adds the column and 9602 fills it.
    Admin("insert into wUpdates (Rec, FNAME, FVERSION) values (1, 'T1', 9601)");
    Admin("insert into wUpdates (Rec, FNAME, FVERSION) values (2, 'T1', 9602)");
    Admin(
        "insert into wUpdatesDet (KeyRec, Rec, SQLtext) values (1, 1, 'alter table T1 add B "
        "integer')");
    Admin(
        "insert into wUpdatesDet (KeyRec, Rec, SQLtext) values (2, 1, 'insert into T1 (A, B) "
        "values (1, 2)')");
    VersionRow("KXdesk", true);
    MakeLocalDatabase("create table T1 (A integer);");
    for (const char* version : {"9601", "9602"}) {
        // The successful first run leaves its end request and its boxes behind. Both must go, or
        // the second run would begin as already ended and its texts would be mixed with the old
        // ones.
        platform::ui::Application::ResetTerminatedForTesting();
        dialogs_->Clear();
        Connect({"KXdesk", "1"});
        RunSteps();
        EXPECT_EQ(AfterConfirmation(), std::vector<std::string>{kSuccess});
        EXPECT_EQ(Local("select FVERSION from KXVersion where FNAME = 'T1'"),
                  (std::vector<std::vector<std::string>>{{version}}));
        // The next Connect starts from new objects, as a second start of the program would; the
        // form goes before the two modules. The local database stays, and with it the version 9601
        // that lets the second pass take 9602.
        mainFrm_.reset();
        updateMod_.reset();
        serverMod_.reset();
    }
    EXPECT_EQ(Local("select A, B from T1"), (std::vector<std::vector<std::string>>{{"1", "2"}}));
}

// Rules of the file step that hold whatever else happens.
TEST_F(FileStep, ClientFetchesEveryEnabledRowWhateverItsVersionAndReplacesAReadOnlyFile) {
    Publish("old", "fetched although older");
    Publish("tavrolan", "client 100130");
    VersionRow("TVRapp", true);
    // Version 5 is far below the client's 100129. On a desktop an older row would be skipped; a
    // client fetches it all the same.
    FileRow("TVRapp", 1, 5, "old", "old");
    FileRow("TVRapp", 2, 100130, "tavrolan", "tavrolan");
    WriteFile(app_ + "/tavrolan", "client 100129");
    // An ordinary user cannot open this file for writing, but can still put another in its place,
    // since that needs rights to the folder and not to the file.
    fs::permissions(app_ + "/tavrolan", fs::perms::owner_read);
    Connect({"TVRapp", "100129"});
    RunSteps();
    EXPECT_EQ(AfterConfirmation(), std::vector<std::string>{kSuccess});
    EXPECT_EQ(ReadFile(app_ + "/old"), "fetched although older");
    EXPECT_EQ(ReadFile(app_ + "/tavrolan"), "client 100130");
}

// Without transfers, the row steps show: the maximum is the count of newer files + 1.
TEST_F(FileStep, TheBarsMaximumsAreTheCountsPlusOne) {
    MakeLocalDatabase("create table T1 (A integer);");
    Local(
        "insert into KXVersion (REC, FNAME, FTYPE, FVERSION, Ver) values (1, 'KXdesk', 'App', 1, "
        "1)");
    Local("insert into KXVersion (REC, FNAME, FTYPE, FVERSION) values (2, 'same', 'App', 5)");
    Local("insert into KXVersion (REC, FNAME, FTYPE, FVERSION) values (3, 'also', 'App', 5)");
    VersionRow("KXdesk", true);
    FileRow("KXdesk", 1, 5, "same", "same");
    FileRow("KXdesk", 2, 5, "also", "also");
    FileRow("KXdesk", 3, 5, "off", "off", false);
    Connect({"KXdesk", "1"});
    // Calls the two steps one by one instead of RunSteps, so that the bars can be read between
    // them.
    MainFrm->CheckUpdate();
    // The installed KXdesk is at 1 and the two enabled rows are at 5, so both count although their
    // files are up to date and need no transfer: 2 + 1 = 3. The disabled row does not count.
    EXPECT_EQ(MainFrm->ProgressBar1->maximum(), 3);  // two newer than the installed 1
    EXPECT_EQ(MainFrm->ProgressBar1->value(), 3);
    MainFrm->CheckSQLUpdates();
    EXPECT_EQ(MainFrm->ProgressBar2->maximum(), 3);  // KXVersion and T1
    EXPECT_EQ(MainFrm->ProgressBar2->value(), 3);    // full after every row, updated or not
    // The script step uses the first bar again, now for the rows of KXVersion: KXdesk, same, also
    // and T1, which makes 4 + 1 = 5.
    EXPECT_EQ(MainFrm->ProgressBar1->maximum(), 5);  // four KXVersion rows
}

TEST_F(FileStep, DesktopWithDownloadsDisabledStillRunsTheScriptsWithoutTheSuccessBox) {
    MakeLocalDatabase("create table T1 (A integer);");
    VersionRow("KXdesk", false);
    Admin("insert into wUpdates (Rec, FNAME, FVERSION) values (1, 'T1', 9601)");
    Admin(
        "insert into wUpdatesDet (KeyRec, Rec, SQLtext) values (1, 1, 'insert into T1 (A) values "
        "(7)')");
    Connect({"KXdesk", "1"});
    RunSteps();
    // The notice is the only box, yet the 7 in T1 shows that the script step was not skipped with
    // the downloads.
    EXPECT_EQ(AfterConfirmation(),
              std::vector<std::string>{
                  "Downloads are disabled for the moment, please check back later!"});
    EXPECT_TRUE(Terminated());
    EXPECT_EQ(Local("select A from T1"), (std::vector<std::vector<std::string>>{{"7"}}));
}

TEST_F(FileStep, AnUpdateWithoutStatementsKeepsTheVersion) {
    MakeLocalDatabase("create table T1 (A integer);");
    VersionRow("KXdesk", true);
    Admin("insert into wUpdates (Rec, FNAME, FVERSION) values (1, 'T1', 9601)");
    Connect({"KXdesk", "1"});
    RunSteps();
    EXPECT_EQ(AfterConfirmation(), std::vector<std::string>{kSuccess});
    // The version does not move, so 9601 is still due in later runs.
    EXPECT_EQ(Local("select FVERSION from KXVersion where FNAME = 'T1'"),
              (std::vector<std::vector<std::string>>{{"9600"}}));
}

// A statement that would end the update's one transaction, or act outside it (an autonomous
// transaction, another database), is refused before anything runs.
TEST_F(FileStep, AnUpdateThatWouldEndOrLeaveItsTransactionIsRefusedAndLeavesNothing) {
    const std::string ends = " would end the update's transaction";
    const std::string outside = " would act outside the update's transaction";
    // Only a path in the statement's text; the refusal comes before any statement could open it.
    const std::string other = Staging() + "/other.fdb";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"commit", "statement 2 (COMMIT)" + ends},
        {" ROLLBACK work", "statement 2 (ROLLBACK)" + ends},
        {"/* isolation */ set transaction read committed", "statement 2 (SET TRANSACTION)" + ends},
        {"execute block as begin\n  in autonomous transaction do\n    insert into T2 "
         "(A) values (7);\nend",
         "statement 2, line 2 (IN AUTONOMOUS TRANSACTION)" + outside},
        {"execute block as begin execute statement ''insert into T2 (A) values (7)'' "
         "with autonomous transaction; end",
         "statement 2, line 1 (WITH AUTONOMOUS TRANSACTION)" + outside},
        {"execute block as begin\nexecute statement ''insert into T2 (A) values (7)''"
         "\n on external ''" +
             other + "''; end",
         "statement 2, line 3 (ON EXTERNAL)" + outside}};
    for (const auto& [statement, refusal] : cases) {
        // The helper creates its database and inserts the same row numbers at each call, so each
        // case needs a new fixture.
        TearDown();
        SetUp();
        ExpectRefusedBeforeAnythingRuns(statement,
                                        "The update 2 of T2 was not run: its " + refusal);
    }
}

// A unique index over duplicates is built, and refused, at the commit.
TEST_F(FileStep, AFailedCommitIsReportedAsTheCommit) {
    // The two equal rows are there before the update runs; they are what the unique index will
    // fail on.
    MakeLocalDatabase(
        "create table T1 (A integer); insert into T1 (A) values (1); insert into T1 (A) values "
        "(1);");
    VersionRow("KXdesk", true);
    Admin("insert into wUpdates (Rec, FNAME, FVERSION) values (1, 'T1', 9601)");
    Admin(
        "insert into wUpdatesDet (KeyRec, Rec, SQLtext) values (1, 1, 'create unique index IX_T1_A "
        "on T1 (A)')");
    Connect({"KXdesk", "1"});
    RunSteps();
    const std::vector<std::string> texts = AfterConfirmation();
    ASSERT_EQ(texts.size(), 1u);
    // The text must say "at its commit" and no statement number, since the statement itself passes
    // and only the commit is refused.
    EXPECT_NE(texts[0].find("The update 1 of T1 failed at its commit and was rolled back"),
              std::string::npos)
        << texts[0];
    EXPECT_EQ(Local("select FVERSION from KXVersion where FNAME = 'T1'"),
              (std::vector<std::vector<std::string>>{{"9600"}}));
}

}  // namespace
}  // namespace updatertest

namespace updatertest {
namespace {

// Here the version row names two more files. The first is fetched to PrgmDir and started if its
// signature is good; the second is only fetched, to the application folder. A script shows that it
// ran by writing a marker file.
class CommandFile : public UpdaterTest {};

// The command file runs only with a good signature and is not waited for; one that fails its
// check is not started and the run goes on with the files. The second file is fetched and never
// run.
TEST_F(CommandFile, RunsOnlyWhenSignedAndTheSecondFileIsFetchedOnly) {
    for (const bool signedFile : {true, false}) {
        SCOPED_TRACE(signedFile);
        TearDown();
        SetUp();
        const std::string marker = work_ + "/ran";
        // It blocks until the file "go" appears: the updater must not wait for it.
        Publish("unreg.sh",
                "#!/bin/sh\nwhile [ ! -e '" + work_ + "/go' ]; do sleep 0.05; done\necho ran > '" +
                    marker + "'\n",
                signedFile);
        // A script as well, despite its name: if it were started it would leave a second marker,
        // which is looked for below.
        Publish("filters.txt", "#!/bin/sh\necho second > '" + marker + ".second'\n");
        Publish("prog", "program");
        VersionRow("TVRapp", true, true, "unreg.sh", "filters.txt");
        FileRow("TVRapp", 1, 100130, "prog", "prog");
        Connect({"TVRapp", "100129"});
        fs::create_directories(work_ + "/prog");
        // Set after Connect and before RunSteps. It ends in a slash, so that adding the file's
        // name gives the path expected below.
        UpdateMod->PrgmDir = work_ + "/prog/";
        RunSteps();
        const std::string path = work_ + "/prog/unreg.sh";
        // If the run waited for the script, RunSteps would not return at all, because "go" is only
        // written on the next line.
        EXPECT_FALSE(fs::exists(marker));  // still waiting: the run did not wait for it
        WriteFile(work_ + "/go", "");
        if (signedFile)
            testsupport::WaitUntil([&] { return fs::exists(marker); }, std::chrono::seconds(10));
        EXPECT_EQ(fs::exists(marker), signedFile);
        EXPECT_EQ(fs::exists(path), signedFile);  // an unsigned one never replaces anything
        EXPECT_EQ(ReadFile(app_ + "/prog"), "program");
        EXPECT_EQ(ReadFile(app_ + "/filters.txt").substr(0, 2), "#!");
        EXPECT_FALSE(fs::exists(marker + ".second"));
        std::vector<std::string> texts = Texts();
        texts.erase(texts.begin());
        std::vector<std::string> expected;
        // The failure has its own box and the success box still follows, because a refused command
        // file does not hold up the ordinary files.
        if (!signedFile) expected.push_back("Unable to run " + path);
        expected.push_back("Update was successful! You will need to restart the app.");
        EXPECT_EQ(texts, expected);
    }
}

// The programs folder on another file system than the downloads: the command file is copied
// across and its signature kept beside it, so it runs.
TEST_F(CommandFile, ACommandFileFetchedToAnotherFileSystemKeepsItsSignatureAndRuns) {
    struct stat shared {};
    struct stat staging {};
    char folder[] = "/dev/shm/kxupdate-prog-XXXXXX";
    // Different st_dev values mean different file systems, between which a file cannot simply be
    // renamed. mkdtemp stands last, so a run that is skipped for one of the other reasons has
    // created no folder.
    if (stat("/dev/shm", &shared) != 0 || stat(Staging().c_str(), &staging) != 0 ||
        shared.st_dev == staging.st_dev || mkdtemp(folder) == nullptr) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    // Deletes the folder however the test ends, even at a failed assertion; it lies outside the
    // fixture's own folders.
    struct Removed {
        std::string path;
        ~Removed() { fs::remove_all(path); }
    } removed{folder};
    const std::string marker = work_ + "/ran";
    Publish("unreg.sh", "#!/bin/sh\necho ran > '" + marker + "'\n");
    Publish("filters.txt", "second file");
    Publish("prog", "program");
    VersionRow("TVRapp", true, true, "unreg.sh", "filters.txt");
    FileRow("TVRapp", 1, 100130, "prog", "prog");
    Connect({"TVRapp", "100129"});
    UpdateMod->PrgmDir = removed.path + "/";
    RunSteps();
    // The updater does not wait for the script, so the marker may only appear some time after
    // RunSteps has returned.
    EXPECT_TRUE(
        testsupport::WaitUntil([&] { return fs::exists(marker); }, std::chrono::seconds(10)));
    // A move across file systems has to carry two files; the signature must arrive unchanged
    // beside the script that it belongs to.
    EXPECT_EQ(ReadFile(removed.path + "/unreg.sh.sig"), ReadFile(Updates() + "/unreg.sh.sig"));
    std::vector<std::string> texts = Texts();
    texts.erase(texts.begin());
    EXPECT_EQ(texts,
              std::vector<std::string>{"Update was successful! You will need to restart the app."});
}

TEST_F(CommandFile, ACommandFileAlreadyThereRunsOnlyWithAGoodSignature) {
    fs::create_directories(work_ + "/prog");
    const std::string path = work_ + "/prog/unreg.sh";
    const std::string marker = work_ + "/ran";
    WriteFile(path, "#!/bin/sh\necho ran > '" + marker + "'\n");
    // 64 bytes that are no signature of the script. Nothing named unreg.sh is published here, so
    // the run finds only the file already in place and must check that one just as it would a
    // fetched one.
    WriteFile(path + ".sig", std::string(64, 'x'));
    VersionRow("TVRapp", true, true, "unreg.sh", "");
    Connect({"TVRapp", "100129"});
    UpdateMod->PrgmDir = work_ + "/prog/";
    RunSteps();
    // The script does not block this time; 300 ms give it time to write its marker if it had been
    // started.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(marker));
    std::vector<std::string> texts = Texts();
    // The confirmation is at 0 and the refusal is expected at 1, so two texts must exist before
    // they are read.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[1], "Unable to run " + path);
}

}  // namespace
}  // namespace updatertest
