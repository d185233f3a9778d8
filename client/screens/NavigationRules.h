#pragma once
// Where Back leads from the hub and from the video screens: plain rules over AppObj's Live flag
// and Path.

#include <string>

enum class BackTarget { LiveScreen, ArchiveScreen, EventHub, MainScreen };

// The hub: the live screen while the hub was reached from it, else the archive screen when that
// opened the hub, else the main screen.
BackTarget HubBackTargetFor(bool live, const std::string& path);

// A video screen: the live screen while live when the screen follows it (the archive screen),
// else the hub when the hub opened it, else the main screen.
BackTarget VideoBackTargetFor(bool followsLive, bool live, const std::string& path);
