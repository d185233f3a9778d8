#include "tests/support/TestDatabase.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Runs a program with the database login in its environment; no shell, so names stay literal.
void RunWithLogin(const std::vector<std::string>& argv, const platform::db::ConnectionParams& p) {
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::setenv("ISC_USER", p.user.c_str(), 1);
        ::setenv("ISC_PASSWORD", p.password.c_str(), 1);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // Keep the test output readable: the scripts' own output is not needed.
        if (std::freopen("/dev/null", "w", stdout) == nullptr) ::_exit(126);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("'" + argv[0] + "' failed for " + p.database);
    }
}

std::string Target(const platform::db::ConnectionParams& p) {
    return p.host + "/" + std::to_string(p.port) + ":" + p.database;
}

// The owner's login from the set-up's secrets file (KEY=value lines). A set-up older than the
// client's own login has none: its settings-file login is the owner then.
void ApplyOwnerLogin(platform::db::ConnectionParams& p) {
    std::ifstream secrets(RunDir() + "/secrets");
    std::string line;
    while (std::getline(secrets, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "DB_USER") p.user = value;
        if (key == "DB_PASSWORD") p.password = value;
    }
}

}  // namespace

std::string SourcePath(const std::string& relative) {
    return std::string(TAVROLAN_SOURCE_DIR) + "/" + relative;
}

std::string RunDir() {
    const std::string run = Env("TAVROLAN_RUN");
    return run.empty() ? SourcePath(".run") : run;
}

InstallSettings Settings() {
    const std::string conf = Env("TAVROLAN_CONF");
    return InstallSettings::FromFile(conf.empty() ? RunDir() + "/tavrolan.conf" : conf);
}

platform::db::ConnectionParams ServerParams(const std::string& database) {
    const auto settings = Settings();
    if (settings.path.empty()) {
        throw std::runtime_error(
            "No installation settings: start the servers with services/start.sh");
    }
    platform::db::ConnectionParams p;
    p.host = settings.dbHost;
    p.port = settings.dbPort;
    p.user = settings.dbUser;
    p.password = settings.dbPassword;
    p.database = database;
    ApplyOwnerLogin(p);
    return p;
}

InstallSettings SettingsFor(const platform::db::ConnectionParams& db) {
    InstallSettings s = Settings();
    s.dbHost = db.host;
    s.dbPort = db.port;
    s.dbAlias = db.database;
    s.dbUser = db.user;
    s.dbPassword = db.password;
    return s;
}

platform::db::ConnectionParams OwnerParams(const platform::db::ConnectionParams& db) {
    platform::db::ConnectionParams owner = db;
    ApplyOwnerLogin(owner);
    return owner;
}

namespace {

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes a database from the scripts as the owner: schema, procedures, demo data when asked, the
// client's rights when the client has a login of its own.
void MakeDatabase(const platform::db::ConnectionParams& p, bool demo, const std::string& client) {
    ::unlink(p.database.c_str());
    RunWithLogin({SourcePath("db/create.sh"), Target(p)}, p);
    if (demo) RunSqlScript(p, SourcePath("db/demo.sql"));
    if (!client.empty()) RunWithLogin({SourcePath("db/grant-client.sh"), Target(p), client}, p);
}

// The scripts take the server seconds per database, a copy of their result a few milliseconds:
// each run folder keeps one finished database per kind, named by a digest of the scripts and the
// client login, so a changed script makes a new one. It is made under a lock (the test programs
// run side by side) and takes its name only when whole. Closed, as every database is once its
// last connection ends, its file copies like any other.
std::string TemplateDatabase(platform::db::ConnectionParams p, bool demo,
                             const std::string& client) {
    std::string scripts = client;
    for (const char* script :
         {"db/create.sh", "db/schema.sql", "db/procedures.sql", "db/rules.sql",
          "db/round_changes.sql", "db/row_security.sql", "db/grant-client.sh"}) {
        scripts += FileText(SourcePath(script));
    }
    if (demo) scripts += FileText(SourcePath("db/demo.sql"));
    std::ostringstream name;
    name << RunDir() << "/data/test_template_" << (demo ? "demo_" : "plain_") << std::hex
         << std::hash<std::string>{}(scripts) << ".fdb";
    const std::string path = name.str();
    if (::access(path.c_str(), F_OK) == 0) return path;

    const std::string lockPath = RunDir() + "/data/test_template.lock";
    const int lock = ::open(lockPath.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        if (lock >= 0) ::close(lock);
        throw std::runtime_error("cannot lock " + lockPath);
    }
    try {
        if (::access(path.c_str(), F_OK) != 0) {
            p.database =
                RunDir() + "/data/test_template_making_" + std::to_string(::getpid()) + ".fdb";
            MakeDatabase(p, demo, client);
            if (::rename(p.database.c_str(), path.c_str()) != 0) {
                throw std::runtime_error("cannot name the template " + path);
            }
        }
    } catch (...) {
        ::close(lock);
        throw;
    }
    ::close(lock);
    return path;
}

// Copies the template with its owner and mode, which the server needs to open the copy.
bool CopyDatabase(const std::string& from, const std::string& to) {
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0) return false;
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    if (error) return false;
    if (::chown(to.c_str(), st.st_uid, st.st_gid) != 0 || ::chmod(to.c_str(), st.st_mode) != 0) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

}  // namespace

platform::db::ConnectionParams FreshDatabaseParams(const std::string& suiteName, bool demo) {
    static std::atomic<int> counter{0};
    platform::db::ConnectionParams p = ServerParams({});
    p.database = RunDir() + "/data/test_" + suiteName + "_" + std::to_string(::getpid()) + "_" +
                 std::to_string(counter++) + ".fdb";
    const auto settings = Settings();
    const std::string client = settings.dbUser == p.user ? std::string() : settings.dbUser;
    // Where the copy cannot be made (a server running as a user whose files these tests may not
    // give away), the scripts make the database itself.
    if (!CopyDatabase(TemplateDatabase(p, demo, client), p.database)) MakeDatabase(p, demo, client);
    if (client.empty()) return p;
    platform::db::ConnectionParams clientParams = p;
    clientParams.user = settings.dbUser;
    clientParams.password = settings.dbPassword;
    return clientParams;
}

void RunSqlScript(const platform::db::ConnectionParams& params, const std::string& scriptPath) {
    RunWithLogin({"isql-fb", "-q", "-bail", Target(params), "-i", scriptPath}, params);
}

}  // namespace testsupport
