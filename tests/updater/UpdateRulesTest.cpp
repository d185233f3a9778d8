// The updater's rules without servers: local database names, version text, destinations, modes.

#include "updater/ServerModU.h"
#include "updater/UpdateRules.h"

#include "platform/os/Registry.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

TEST(LocalDatabaseName, LocalFormJoinsPathAndNameAnyOtherProtocolIsTheServerForm) {
    // embedded tells whether the connection parameters must have an empty host, which is how the
    // embedded form differs from the server form.
    struct Case {
        std::string protocol;
        std::string name;
        bool embedded;
    };
    // The location below is the same in each row, so the protocol alone decides. LOCAL joins
    // "/data/kx/" and "app.fdb"; tcp gives "db.example/3051:app.fdb" and leaves the path out,
    // although it is set.
    const Case cases[] = {
        {"LOCAL", "/data/kx/app.fdb", true},
        {"Local", "/data/kx/app.fdb", true},
        {"", "/data/kx/app.fdb", true},
        {"tcp", "db.example/3051:app.fdb", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        const LocalDatabaseLocation location{c.protocol, "db.example", "3051", "/data/kx/",
                                             "app.fdb"};
        EXPECT_EQ(DatabaseServerName(location), c.name);
        const platform::db::ConnectionParams params = LocalDatabaseParams(location, "u", "p");
        EXPECT_EQ(params.host.empty(), c.embedded);
        EXPECT_EQ(params.database, c.embedded ? "/data/kx/app.fdb" : "app.fdb");
        if (!c.embedded) {
            // The location holds the port as text, "3051", and the parameters carry it as a
            // number. It is compared only for the server form.
            EXPECT_EQ(params.port, 3051);
        }
    }
}

TEST(Registry, OpensOnlyAnExistingFileWithTheKeySection) {
    const std::string file = testing::TempDir() + "/kx-registry.ini";
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the file is opened for reading. The doubled backslash stands for one in the file.
    std::ofstream(file) << "[SOFTWARE\\Tavrolan]\nDBName=app.fdb\n";
    // Section and value names are matched without regard to case: "software\tavrolan" finds the
    // section and "DBNAME" the value. A value that is not in the section reads as an empty string
    // and is no error.
    const auto key = platform::os::RegistryKey::OpenReadOnly(file, "software\\tavrolan");
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->ReadString("DBNAME"), "app.fdb");
    EXPECT_EQ(key->ReadString("DBPath"), "");
    // An existing file without the section, a file that does not exist and an empty file name must
    // all give no key, so a caller has one condition to test.
    EXPECT_FALSE(platform::os::RegistryKey::OpenReadOnly(file, "SOFTWARE\\Other"));
    EXPECT_FALSE(platform::os::RegistryKey::OpenReadOnly(file + ".none", "SOFTWARE\\Tavrolan"));
    EXPECT_FALSE(platform::os::RegistryKey::OpenReadOnly("", "SOFTWARE\\Tavrolan"));
    std::remove(file.c_str());
}

TEST(VersionArgument, OnlyDecimal32BitIntegers) {
    EXPECT_EQ(StrToInt("100129"), 100129);
    EXPECT_EQ(StrToInt("-5"), -5);
    EXPECT_EQ(StrToInt("2147483647"), 2147483647);
    // The whole text has to be a number: " 1" and "12x" are refused, though common conversions
    // skip the blank or stop at the letter. 2147483648 is one above the largest 32-bit value
    // accepted above.
    for (const std::string bad : {"", "abc", "12x", " 1", "2147483648", "1.5"}) {
        SCOPED_TRACE(bad);
        try {
            StrToInt(bad);
            // This line is reached only if no exception was thrown. The handler then compares the
            // message, which must quote the argument unchanged, even when it is empty.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), "'" + bad + "' is not a valid integer value");
        }
    }
}

TEST(Destination, RelativePathsUnderTheFolderOnly) {
    for (const std::string good : {"tavrolan", "bin/tavrolan", "a/b/c.dat"}) {
        EXPECT_NO_THROW(CheckRelativeDestination(good)) << good;
    }
    // Besides paths that are absolute or climb out, such as "a/../../x", spellings that stay
    // inside are refused too: "./x", "a//b" and "a/". "a\\b" is a single backslash in the path.
    for (const std::string bad :
         {"", "../x", "/etc/passwd", "a/../../x", "a\\b", "./x", "a//b", "a/", ".."}) {
        EXPECT_THROW(CheckRelativeDestination(bad), std::invalid_argument) << bad;
    }
    EXPECT_EQ(BareDestinationName("bin/tavrolan"), "tavrolan");
    EXPECT_EQ(BareDestinationName("tavrolan"), "tavrolan");
}

TEST(Destination, AFolderOnTheWayThatIsALinkIsRefused) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(testing::TempDir()) / "kx-links";
    // Removes what an interrupted run may have left, since creating the link again would fail.
    // remove_all deletes a link itself and does not follow it, so /tmp is not touched.
    fs::remove_all(folder);
    fs::create_directories(folder / "real");
    fs::create_directory_symlink("/tmp", folder / "out");
    EXPECT_NO_THROW(CheckNoLinkOnTheWay(folder.string(), "real/x"));
    // A folder that does not exist yet is no link and must pass, or a release could not bring new
    // folders. "out/x" fails because "out" leads to /tmp.
    EXPECT_NO_THROW(CheckNoLinkOnTheWay(folder.string(), "new/x"));
    EXPECT_THROW(CheckNoLinkOnTheWay(folder.string(), "out/x"), std::invalid_argument);
    fs::remove_all(folder);
}

TEST(TransactionControl, StatementsThatEndOrReplaceTheTransaction) {
    // The second value is the words found, in capitals with single blanks, or empty if the
    // transaction goes on. Rolling back to a savepoint undoes only part of it and so gives an
    // empty result. Whole words count: neither COMMITTED nor 'commit' inside a string is a match.
    const std::pair<const char*, const char*> cases[] = {
        {"commit", "COMMIT"},
        {"  COMMIT WORK;", "COMMIT"},
        {"-- done\ncommit retain", "COMMIT"},
        {"/* undo */ Rollback", "ROLLBACK"},
        {"rollback to savepoint S1", ""},
        {"ROLLBACK TO S1", ""},
        {"set transaction read committed", "SET TRANSACTION"},
        {"SET\n  TRANSACTION", "SET TRANSACTION"},
        {"set generator G to 1", ""},
        {"insert into T (A) values ('commit')", ""},
        {"update T set COMMITTED = 1", ""},
        {"", ""},
    };
    for (const auto& [sql, words] : cases) EXPECT_EQ(TransactionControl(sql), words) << sql;
}

TEST(TransactionEscape, WhatActsOutsideTheUpdatesTransactionIsFoundWhereverItStands) {
    // line counts from 1 and is where the first word of the phrase stands; it is 0 when words is
    // empty.
    struct Case {
        const char* sql;
        const char* words;
        int line;
    };
    const Case cases[] = {
        {"execute block as begin in autonomous transaction do insert into T values (1); end",
         "IN AUTONOMOUS TRANSACTION", 1},
        {"EXECUTE BLOCK AS BEGIN\n  IN\n\tAutonomous   \r\n TRANSACTION DO\n  delete from T;\nEND",
         "IN AUTONOMOUS TRANSACTION", 2},
        {"execute block as begin in /* hidden */ autonomous -- here\n transaction do exit; end",
         "IN AUTONOMOUS TRANSACTION", 1},
        {"execute block as begin execute statement 'delete from T' with autonomous transaction; "
         "end",
         "WITH AUTONOMOUS TRANSACTION", 1},
        {"execute block as begin\nexecute statement 'delete from T'\n  on external "
         "'other.fdb' as user 'A' password 'B'; end",
         "ON EXTERNAL", 3},
        {"execute block as begin execute statement 'execute block as begin in autonomous "
         "transaction do delete from T; end'; end",
         "IN AUTONOMOUS TRANSACTION", 1},
        {"execute block as begin execute statement q'{execute block as begin\n"
         "in autonomous transaction do exit; end}'; end",
         "IN AUTONOMOUS TRANSACTION", 2},
        {"execute block as begin execute statement 'in autonomous ' || 'transaction'; end",
         "EXECUTE STATEMENT of a text made as it runs", 1},
        {"execute block as declare s varchar(99) = 'x'; begin execute statement :s; end",
         "EXECUTE STATEMENT of a text made as it runs", 1},
        // nothing of it runs
        {"/* in autonomous transaction */ insert into T (A) values (1)", "", 0},
        {"-- on external\ninsert into T (A) values (1)", "", 0},
        {"insert into \"ON\" (\"EXTERNAL\") values (1)", "", 0},
        {"insert into T (A) values ('it''s fine')", "", 0},
        {"execute block as begin execute statement ('insert into T (A) values (1)'); end", "", 0},
        {"alter table T add AUTONOMOUS_FLAG integer", "", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        const TransactionEscape found = FindTransactionEscape(c.sql);
        EXPECT_EQ(found.words, c.words) << c.sql;
        EXPECT_EQ(found.line, c.line) << c.sql;
    }
}

// The release script refuses what the updater would refuse, before writing anything.
TEST(MakeRelease, RefusesADestinationThatIsAbsoluteOrLeavesTheApplicationFolder) {
    namespace fs = std::filesystem;
    // The process number in the name keeps test programs that run at the same time out of each
    // other's folder.
    const fs::path folder =
        fs::path(testing::TempDir()) / ("kx-release-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string key = (folder / "k.pem").string(), pub = (folder / "p.pem").string();
    ASSERT_EQ(std::system(("openssl genpkey -algorithm ed25519 -out '" + key +
                           "' >/dev/null 2>&1 && openssl pkey -in '" + key + "' -pubout -out '" +
                           pub + "'")
                              .c_str()),
              0);
    std::ofstream(folder / "file") << "program";
    // Builds a release of two files, of which the first, "good:ok", is acceptable. A bad second
    // destination must thus be found before the first file is written. The destination stands in
    // single quotes, so the shell passes a backslash on unchanged.
    const auto run = [&](const std::string& dest) {
        // An output folder from the previous call would spoil the check that a refused release
        // leaves none.
        fs::remove_all(folder / "out");
        const std::string command =
            "bash '" + std::string(TAVROLAN_SOURCE_DIR) + "/scripts/make-release.sh' '" + key +
            "' '" + pub + "' '" + (folder / "out").string() + "' APP 5 '" +
            (folder / "file").string() + ":good:ok' '" + (folder / "file").string() +
            ":src:" + dest + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code. The code is taken out of it, and
        // -1 stands for a script that did not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    for (const char* bad :
         {"/usr/bin/app", "../app", "bin/../../app", "./app", "bin//app", "a\\b"}) {
        SCOPED_TRACE(bad);
        // Exactly 2 is asked for, because any other failure would also be nonzero; bash, for one,
        // returns 127 when it cannot find the script.
        EXPECT_EQ(run(bad), 2);
        EXPECT_FALSE(fs::exists(folder / "out"));
    }
    // The same keys and files with a good destination must succeed, which shows that the refusals
    // above were due to the destination.
    EXPECT_EQ(run("bin/app"), 0);
    EXPECT_TRUE(fs::exists(folder / "out" / "src.sig"));
    fs::remove_all(folder);
}

TEST(NewFileMode, ProgramsAreExecutableOtherFilesNot) {
    // The first bytes decide, not the name: 0x7f with "ELF" marks a program and "#!" a script, and
    // both get 0755. Other content gets 0644, and so does an empty file, which has no bytes to
    // look at.
    EXPECT_EQ(NewFileMode({0x7f, 'E', 'L', 'F'}), 0755u);
    EXPECT_EQ(NewFileMode({'#', '!', '/', 'b'}), 0755u);
    EXPECT_EQ(NewFileMode({'d', 'a', 't', 'a'}), 0644u);
    EXPECT_EQ(NewFileMode({}), 0644u);
}

}  // namespace
