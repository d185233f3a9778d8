// The updater's boxes stand in front of the other programs' windows: each asks the window manager
// to keep it above (_NET_WM_STATE_ABOVE) and is mapped on top. Seen on an X server of the test's
// own, which says, as a window manager would, that it keeps windows above.

#include "tests/support/XWindows.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <sys/wait.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testsupport::Exited;
using testsupport::OwnXServer;
using testsupport::Spawn;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// The root's _NET_SUPPORTED and _NET_SUPPORTING_WM_CHECK, as a window manager that keeps windows
// above sets them; the programs read them when they connect.
void SayAWindowManagerKeepsWindowsAbove(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t supported[] = {Atom(c, "_NET_SUPPORTED"), Atom(c, "_NET_WM_STATE"),
                                    Atom(c, "_NET_WM_STATE_ABOVE"),
                                    Atom(c, "_NET_SUPPORTING_WM_CHECK"), Atom(c, "_NET_WM_NAME")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM,
                        32, std::size(supported), supported);
    const xcb_window_t check = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, check, root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t checkAtom = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, checkAtom, XCB_ATOM_WINDOW, 32, 1, &check);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, checkAtom, XCB_ATOM_WINDOW, 32, 1, &check);
    const char name[] = "test";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, Atom(c, "_NET_WM_NAME"),
                        Atom(c, "UTF8_STRING"), 8, sizeof name - 1, name);
    xcb_flush(c);
}

struct Window {
    xcb_window_t id;
    std::string title;
};

// The viewable top-level windows with their _NET_WM_NAME, bottom first.
std::vector<Window> ViewableWindows(xcb_connection_t* c, xcb_window_t root) {
    std::vector<Window> windows;
    const xcb_atom_t netWmName = Atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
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

std::vector<xcb_atom_t> States(xcb_connection_t* c, xcb_window_t window) {
    std::vector<xcb_atom_t> states;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
    if (reply != nullptr && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        states.assign(atoms, atoms + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return states;
}

TEST(BoxInFront, TheUpdatersBoxAsksToBeKeptAboveAndIsOnTop) {
    OwnXServer x;
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
    xcb_connection_t* c = xcb_connect(x.Display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    SayAWindowManagerKeepsWindowsAbove(c, root);
    const pid_t updater = Spawn({KXUPDATE9_PATH, "TVRapp", "100129"},
                                {"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb"});
    ASSERT_GT(updater, 0);
    std::vector<Window> windows;
    const auto box = [&] {
        return std::find_if(windows.begin(), windows.end(),
                            [](const Window& w) { return w.title == "Tavrolan!"; });
    };
    testsupport::WaitUntil(
        [&] {
            windows = ViewableWindows(c, root);
            return box() != windows.end();
        },
        30s, {}, 50ms);
    ASSERT_NE(box(), windows.end()) << "the confirmation box shows";
    EXPECT_EQ(windows.back().title, "Tavrolan!") << "the box is mapped on top";
    const std::vector<xcb_atom_t> states = States(c, box()->id);
    const bool above =
        std::find(states.begin(), states.end(), Atom(c, "_NET_WM_STATE_ABOVE")) != states.end();
    EXPECT_TRUE(above) << "the box asks to be kept above the other programs' windows";
    xcb_disconnect(c);
    kill(updater, SIGTERM);
    if (!Exited(updater, 20s)) {
        kill(updater, SIGKILL);
        waitpid(updater, nullptr, 0);
    }
}

}  // namespace
