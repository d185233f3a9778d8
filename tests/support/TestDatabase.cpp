#include "tests/support/TestDatabase.h"

#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <fstream>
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

platform::db::ConnectionParams FreshDatabaseParams(const std::string& suiteName, bool demo) {
    static std::atomic<int> counter{0};
    platform::db::ConnectionParams p = ServerParams({});
    p.database = RunDir() + "/data/test_" + suiteName + "_" + std::to_string(::getpid()) + "_" +
                 std::to_string(counter++) + ".fdb";
    ::unlink(p.database.c_str());
    RunWithLogin({SourcePath("db/create.sh"), Target(p)}, p);
    if (demo) RunSqlScript(p, SourcePath("db/demo.sql"));
    const auto settings = Settings();
    if (settings.dbUser == p.user) return p;
    RunWithLogin({SourcePath("db/grant-client.sh"), Target(p), settings.dbUser}, p);
    platform::db::ConnectionParams client = p;
    client.user = settings.dbUser;
    client.password = settings.dbPassword;
    return client;
}

void RunSqlScript(const platform::db::ConnectionParams& params, const std::string& scriptPath) {
    RunWithLogin({"isql-fb", "-q", "-bail", Target(params), "-i", scriptPath}, params);
}

}  // namespace testsupport
