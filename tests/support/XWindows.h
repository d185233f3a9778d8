#pragma once
// Programs started by tests on an X server of their own: spawning with extra environment, an Xvfb
// on a display number it picks itself, the titles of the viewable windows, waiting for an end.
// Targets that include this link xcb.

#include "tests/support/WaitUntil.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

inline pid_t Spawn(const std::vector<std::string>& args,
                   const std::vector<std::string>& extraEnvironment,
                   posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<std::string> environment = extraEnvironment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        const bool replaced =
            std::any_of(extraEnvironment.begin(), extraEnvironment.end(),
                        [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
        if (!replaced) environment.push_back(text);
    }
    std::vector<char*> argv, envp;
    std::vector<std::string> argsCopy = args;
    for (std::string& a : argsCopy) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

// Starts a program on an X display with a home folder of its own, whose tavrolan.conf it reads.
inline pid_t SpawnWithOwnHome(const std::string& program, const std::string& display,
                              const std::string& home) {
    return Spawn({program},
                 {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                  "TAVROLAN_CONF=" + home + "/tavrolan.conf", "HOME=" + home,
                  "XDG_CONFIG_HOME=" + home + "/config", "XDG_STATE_HOME=" + home + "/state"});
}

// True when a client can connect to DISPLAY.
inline bool DisplayAnswers(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const bool answers = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return answers;
}

// An Xvfb on a display number it picks itself, never reset. Two servers looking for a free number
// at the same time can take each other's socket away (the one that gives a number up removes the
// socket file of it, and even the socket of a server already running), so a test holds a lock
// shared by every test process for as long as its server runs.
class OwnXServer {
public:
    OwnXServer() {
        lock_ = open("/tmp/tavrolan-own-x-server.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lock_ >= 0)
            WaitUntil([&] { return flock(lock_, LOCK_EX | LOCK_NB) == 0; },
                      std::chrono::seconds(60));
        Start();
        if (!display_.empty() &&
            !WaitUntil([&] { return DisplayAnswers(display_); }, std::chrono::seconds(10)))
            display_.clear();
    }
    ~OwnXServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (lock_ >= 0) close(lock_);  // the lock goes with it
    }
    const std::string& Display() const { return display_; }

private:
    void Start() {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_ = Spawn(
            // Without -noreset the server resets whenever its last client leaves, and a client
            // connecting during that reset is refused: the tests' own polling made that happen.
            {"/usr/bin/Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0",
             "1024x768x24"},
            {}, &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline &&
               number.find('\n') == std::string::npos) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                char buffer[16];
                const ssize_t n = read(fds[0], buffer, sizeof buffer);
                if (n <= 0) break;
                number.append(buffer, static_cast<std::size_t>(n));
            }
        }
        close(fds[0]);
        if (number.find('\n') != std::string::npos)
            display_ = ":" + number.substr(0, number.find('\n'));
    }

    int lock_ = -1;
    pid_t pid_ = -1;
    std::string display_;
};

inline xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

struct ViewableWindow {
    xcb_window_t id;
    std::string title;  // _NET_WM_NAME
};

// The viewable top-level windows of the connection's first screen, bottom first.
inline std::vector<ViewableWindow> ViewableWindows(xcb_connection_t* c) {
    std::vector<ViewableWindow> windows;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t netWmName = InternAtom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = InternAtom(c, "UTF8_STRING");
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (tree == nullptr) return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool viewable =
            attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        if (!viewable) continue;
        xcb_get_property_reply_t* name = xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], netWmName, utf8, 0, 1024), nullptr);
        std::string title;
        if (name != nullptr)
            title.assign(static_cast<const char*>(xcb_get_property_value(name)),
                         static_cast<std::size_t>(xcb_get_property_value_length(name)));
        free(name);
        windows.push_back({children[i], title});
    }
    free(tree);
    return windows;
}

// The _NET_WM_NAME of every viewable top-level window, sorted.
inline std::vector<std::string> ViewableTitles(const std::string& display) {
    std::vector<std::string> titles;
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c) == 0) {
        for (const ViewableWindow& window : ViewableWindows(c)) titles.push_back(window.title);
    }
    xcb_disconnect(c);
    std::sort(titles.begin(), titles.end());
    return titles;
}

inline bool Exited(pid_t pid, std::chrono::seconds within) {
    return WaitUntil([pid] { return waitpid(pid, nullptr, WNOHANG) == pid; }, within, {},
                     std::chrono::milliseconds(20));
}

}  // namespace testsupport
