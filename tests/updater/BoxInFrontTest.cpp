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
using testsupport::InternAtom;
using testsupport::OwnXServer;
using testsupport::Spawn;

// The root's _NET_SUPPORTED and _NET_SUPPORTING_WM_CHECK, as a window manager that keeps windows
// above sets them; the programs read them when they connect.
void SayAWindowManagerKeepsWindowsAbove(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t supported[] = {InternAtom(c, "_NET_SUPPORTED"), InternAtom(c, "_NET_WM_STATE"),
                                    InternAtom(c, "_NET_WM_STATE_ABOVE"),
                                    InternAtom(c, "_NET_SUPPORTING_WM_CHECK"),
                                    InternAtom(c, "_NET_WM_NAME")};
    // Atoms are 32-bit values, hence format 32, and the count is in atoms, not bytes.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, InternAtom(c, "_NET_SUPPORTED"),
                        XCB_ATOM_ATOM, 32, std::size(supported), supported);
    const xcb_window_t check = xcb_generate_id(c);
    // One pixel, input only and left unmapped: it exists just to carry properties, so it cannot
    // turn up among the viewable windows.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, check, root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t checkAtom = InternAtom(c, "_NET_SUPPORTING_WM_CHECK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, checkAtom, XCB_ATOM_WINDOW, 32, 1, &check);
    // The check window names itself in the same property. A client that follows the root's
    // property to this window can tell by it that the window manager still runs and that the id is
    // not a leftover.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, checkAtom, XCB_ATOM_WINDOW, 32, 1, &check);
    const char name[] = "test";
    // The text goes without its terminating null: sizeof name is 5, so 4 bytes are sent.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, InternAtom(c, "_NET_WM_NAME"),
                        InternAtom(c, "UTF8_STRING"), 8, sizeof name - 1, name);
    // The last requests may still sit in xcb's buffer; without the flush the updater could connect
    // before the server has them.
    xcb_flush(c);
}

std::vector<xcb_atom_t> States(xcb_connection_t* c, xcb_window_t window) {
    std::vector<xcb_atom_t> states;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, InternAtom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
        nullptr);
    // The reply is null when the request failed and its format is 0 when the window has no such
    // property. Both give an empty list, which the caller sees as "not above".
    if (reply != nullptr && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length comes in bytes and an atom takes 4, so 8 bytes are two atoms.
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
    // This must come before the updater is spawned, which looks for a window manager when it
    // connects.
    SayAWindowManagerKeepsWindowsAbove(c, root);
    const pid_t updater = Spawn({KXUPDATE9_PATH, "TVRapp", "100129"},
                                {"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb"});
    ASSERT_GT(updater, 0);
    std::vector<testsupport::ViewableWindow> windows;
    // Searches anew at each call, because the wait below replaces the vector and an iterator kept
    // from an earlier round would no longer be valid.
    const auto box = [&] {
        return std::find_if(
            windows.begin(), windows.end(),
            [](const testsupport::ViewableWindow& w) { return w.title == "Tavrolan!"; });
    };
    testsupport::WaitUntil(
        [&] {
            windows = testsupport::ViewableWindows(c);
            return box() != windows.end();
        },
        30s, {}, 50ms);
    ASSERT_NE(box(), windows.end()) << "the confirmation box shows";
    // Relies on ViewableWindows listing from the bottom to the top, so that the last entry is the
    // uppermost window.
    EXPECT_EQ(windows.back().title, "Tavrolan!") << "the box is mapped on top";
    const std::vector<xcb_atom_t> states = States(c, box()->id);
    const bool above = std::find(states.begin(), states.end(),
                                 InternAtom(c, "_NET_WM_STATE_ABOVE")) != states.end();
    EXPECT_TRUE(above) << "the box asks to be kept above the other programs' windows";
    xcb_disconnect(c);
    kill(updater, SIGTERM);
    // After 20 seconds without an exit the updater is killed, and waitpid then collects it so that
    // no zombie stays behind.
    if (!Exited(updater, 20s)) {
        kill(updater, SIGKILL);
        waitpid(updater, nullptr, 0);
    }
}

}  // namespace
