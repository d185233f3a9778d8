#pragma once
// What every benchmark program shares: its usage (--help prints it), an unknown argument refused,
// a short form (--short: a few seconds, no figure to go by) that scripts/test.sh runs so that none
// breaks unseen, the local servers only where they are named (TAVROLAN_RUN: no fall-back to the
// source tree's run folder and its default ports), and SIGTERM or SIGINT ending the program with
// every program it started. The database client library takes both signals for its own shutdown
// and would otherwise leave the benchmark running.

#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

struct TBenchOption {
    std::string name;   // "--seconds"
    std::string value;  // what it takes ("S"); empty for a flag
    std::string help;
};

class TBenchArguments {
public:
    // usage: the program's name and its positional arguments ("bench_crowd [N...]"); about: what
    // it measures, printed under the usage by --help.
    TBenchArguments(std::string usage, std::string about, std::vector<TBenchOption> options)
        : usage_(std::move(usage)), about_(std::move(about)), options_(std::move(options)) {
        options_.push_back({"--short", "", "the short form: a few seconds, no figure to go by"});
        options_.push_back({"--help", "", "prints this and ends"});
    }

    // Takes the arguments: --help prints the usage and ends the program with 0; an unknown
    // option, a missing value or a count of positional arguments outside min..max (-1: any)
    // ends it with 2 and the usage on standard error.
    void Parse(int argc, char** argv, int minPositional = 0, int maxPositional = 0) {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--help") {
                std::fputs(Usage().c_str(), stdout);
                std::exit(0);
            }
            if (arg.size() > 1 && arg[0] == '-' && !IsNumber(arg)) {
                const TBenchOption* option = Find(arg);
                if (!option) Refuse("unknown argument " + arg);
                if (option->value.empty()) {
                    values_[arg] = "1";
                } else {
                    if (i + 1 >= argc) Refuse(arg + " needs " + option->value);
                    values_[arg] = argv[++i];
                }
            } else {
                positional_.push_back(arg);
            }
        }
        const int count = static_cast<int>(positional_.size());
        if (count < minPositional || (maxPositional >= 0 && count > maxPositional))
            Refuse(count < minPositional ? "too few arguments"
                                         : "unexpected argument " + positional_.back());
    }

    bool Has(const std::string& name) const { return values_.count(name) != 0; }
    bool Short() const { return Has("--short"); }
    std::string Text(const std::string& name, const std::string& otherwise) const {
        const auto found = values_.find(name);
        return found == values_.end() ? otherwise : found->second;
    }
    // The option's number (the short form's or the full form's default when not given); a value
    // that is not a whole number is refused.
    int Int(const std::string& name, int full, int brief) const {
        return Has(name) ? IntOf(name, Text(name, "")) : Short() ? brief : full;
    }
    double Double(const std::string& name, double full, double brief) const {
        if (!Has(name)) return Short() ? brief : full;
        const std::string text = Text(name, "");
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0') Refuse(name + " takes a number, not " + text);
        return value;
    }
    const std::vector<std::string>& Positional() const { return positional_; }
    // A positional argument as a whole number, refused otherwise.
    int PositionalInt(std::size_t index) const { return IntOf("argument", positional_.at(index)); }

    std::string Usage() const {
        std::ostringstream text;
        text << "usage: " << usage_ << " [OPTION...]\n" << about_ << "\n";
        for (const TBenchOption& option : options_) {
            std::string left = option.name + (option.value.empty() ? "" : " " + option.value);
            if (left.size() < 22) left.resize(22, ' ');
            text << "  " << left << " " << option.help << "\n";
        }
        return text.str();
    }

    [[noreturn]] void Refuse(const std::string& why) const {
        std::fprintf(stderr, "%s\n%s", why.c_str(), Usage().c_str());
        std::exit(2);
    }

private:
    static bool IsNumber(const std::string& text) {
        return text.size() > 1 && text[0] == '-' &&
               (std::isdigit(static_cast<unsigned char>(text[1])) || text[1] == '.');
    }
    const TBenchOption* Find(const std::string& name) const {
        for (const TBenchOption& option : options_)
            if (option.name == name) return &option;
        return nullptr;
    }
    int IntOf(const std::string& name, const std::string& text) const {
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            Refuse(name + " takes a whole number, not " + text);
        return value;
    }

    std::string usage_, about_;
    std::vector<TBenchOption> options_;
    std::map<std::string, std::string> values_;
    std::vector<std::string> positional_;
};

// Ends the program with 2 unless the local servers are named: TAVROLAN_RUN set to their run
// folder, in which services/start.sh wrote the settings (TAVROLAN_CONF may name them elsewhere).
inline void RequireServers(const char* program) {
    const char* run = std::getenv("TAVROLAN_RUN");
    const char* conf = std::getenv("TAVROLAN_CONF");
    std::string settings = conf && *conf ? conf
                           : run && *run ? std::string(run) + "/tavrolan.conf"
                                         : std::string();
    struct stat file {};
    if (!run || !*run || ::stat(settings.c_str(), &file) != 0) {
        std::fprintf(stderr,
                     "%s needs the local servers: start them with services/start.sh and export "
                     "TAVROLAN_RUN (their run folder) and TAVROLAN_CONF (the settings file it "
                     "prints)%s\n",
                     program, run && *run ? (": no settings at " + settings).c_str() : "");
        std::exit(2);
    }
}

namespace benchdetail {

inline int& SignalPipe() {
    static int ends[2] = {-1, -1};
    return ends[1];
}

inline volatile sig_atomic_t& Ending() {
    static volatile sig_atomic_t ending = 0;
    return ending;
}

inline void OnEndSignal(int signal) {
    Ending() = 1;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (SignalPipe() >= 0) (void)!::write(SignalPipe(), &byte, 1);
}

// The database client library shuts its attachments down on the same signal, and the program may
// then end by itself with a failure: it waits for the ending instead.
inline void WaitForTheEnding() {
    if (Ending())
        for (;;) ::pause();
}

// The processes whose parent is one of `parents`, from /proc.
inline std::vector<pid_t> ChildrenOf(const std::vector<pid_t>& parents) {
    std::vector<pid_t> children;
    DIR* proc = ::opendir("/proc");
    if (!proc) return children;
    while (dirent* entry = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(text.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        for (pid_t p : parents)
            if (parent == p) children.push_back(pid);
    }
    ::closedir(proc);
    return children;
}

// Every process started by this one, and by those, down the tree.
inline std::vector<pid_t> Descendants() {
    std::vector<pid_t> all, level = ChildrenOf({::getpid()});
    while (!level.empty()) {
        all.insert(all.end(), level.begin(), level.end());
        level = ChildrenOf(level);
    }
    return all;
}

// Running: not ended, nor ended and waiting for its parent to take its status.
inline bool Running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

inline bool AnyRunning(const std::vector<pid_t>& pids) {
    for (pid_t pid : pids)
        if (Running(pid)) return true;
    return false;
}

}  // namespace benchdetail

// SIGTERM and SIGINT end the program with 128 + the signal, after ending every program it
// started (SIGTERM, then SIGKILL for one still there after 2 s). Call first in main, before
// any thread starts.
inline void EndWithChildrenOnSignal() {
    static int ends[2] = {-1, -1};
    if (ends[0] >= 0 || ::pipe(ends) != 0) return;
    benchdetail::SignalPipe() = ends[1];
    std::thread([] {
        unsigned char signal = 0;
        while (::read(ends[0], &signal, 1) != 1) {
        }
        std::vector<pid_t> started = benchdetail::Descendants();
        for (pid_t pid : started) ::kill(pid, SIGTERM);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (benchdetail::AnyRunning(started) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (pid_t pid : started)
            if (benchdetail::Running(pid)) ::kill(pid, SIGKILL);
        ::_exit(128 + signal);
    }).detach();
    std::atexit(benchdetail::WaitForTheEnding);
    struct sigaction action {};
    action.sa_handler = benchdetail::OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}
