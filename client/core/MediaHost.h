#pragma once
// The media server's host from the event producer's server block (wBlocks.Media_Host) goes into
// stream, publish and recording-control addresses as it stands, so it must be a host and nothing
// else: a "/", "#", "@" or ":" in it would move a request, with its login, elsewhere.

#include <string>

// A host name (letters, digits and "-" in dot-separated labels), an IPv4 address, or an IPv6
// address in "[ ]".
bool IsMediaHost(const std::string& host);

// The host itself; anything else throws std::runtime_error naming the setting, before any
// address is built from it.
const std::string& CheckedMediaHost(const std::string& host);
