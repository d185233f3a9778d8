// The media host of the event's server block goes into every stream and recording address as it
// stands: only a host name or address is taken, anything else is refused before an address is
// built, with a message naming the setting.

#include "client/core/AppUnits.h"
#include "client/core/ArchiveList.h"
#include "client/core/LiveStreams.h"
#include "client/core/MediaHost.h"
#include "client/core/RecordingControl.h"
#include "common/InstallSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

// An IPv6 address is taken in brackets only, because its colons could not be told from the one
// before the port. A port is refused as part of the host, since it is passed separately. The
// characters / ? # @ would each change how the rest of an address is read, and a trailing line
// break is refused too.
TEST(MediaHost, TakesHostNamesAndAddressesOnly) {
    struct Case {
        std::string host;
        bool taken;
    };
    const Case cases[] = {
        {"127.0.0.1", true},   {"media.tavrolan.test", true},
        {"localhost", true},   {"media-2.example", true},
        {"[::1]", true},       {"[2001:db8::7]", true},
        {"", false},           {"host/#", false},
        {"host#", false},      {"host/other", false},
        {"user@host", false},  {"host:8080", false},
        {"host?x=1", false},   {"host name", false},
        {"host\n", false},     {"-host", false},
        {"host..test", false}, {"::1", false},
        {"[::1", false},       {"[not-an-address]", false},
        {"[::1]/x", false},    {std::string(300, 'a'), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsMediaHost(c.host), c.taken) << c.host;
}

TEST(MediaHost, EveryAddressBuiltFromABadHostIsRefusedNamingTheSetting) {
    // Starts with a valid address, so the check has to cover the whole text. The # would turn
    // everything behind it, port and path included, into a fragment.
    const std::string bad = "127.0.0.1/#";
    TAppObj app;
    app.Media_Host = bad;
    app.Media_Port = 1935;
    app.MyProducerID = 17;
    InstallSettings settings;
    settings.recordingUser = "rec";
    settings.recordingPassword = "secret";
    settings.recordingPort = "8086";
    // An own event, association ME, gets its own form of live address, so it is tried separately
    // from an ordinary one.
    const std::pair<const char*, std::function<void()>> builders[] = {
        {"live", [&] { LiveStreamAddress(bad, 1935, "TEST", 5); }},
        {"own live", [&] { LiveStreamAddress(bad, 1935, "ME", 5); }},
        {"on demand", [&] { VodAddress(bad, 1935, "a.mp4"); }},
        {"start recording",
         [&] { RecordingControlRequest(app, settings, RecordingAction::Start); }},
        {"stop recording", [&] { RecordingControlRequest(app, settings, RecordingAction::Stop); }},
    };
    for (const auto& [what, build] : builders) {
        SCOPED_TRACE(what);
        // The message is checked as well as the type, which is why the exception is caught by
        // hand.
        try {
            build();
            ADD_FAILURE() << "the address was built";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Media_Host"), std::string::npos) << e.what();
        }
    }
    // A good host goes in unchanged, brackets included, with the port right behind them.
    EXPECT_EQ(LiveStreamAddress("[::1]", 1935, "ME", 5), "rtmp://[::1]:1935/Phone/PID_5");
}

}  // namespace
