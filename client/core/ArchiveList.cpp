/*
 * Turns the archive server's answer into addresses of playable files. ArchiveListAddress builds
 * the request, FetchArchiveList sends it and returns the raw text, FileListFromString cuts that
 * text into names, and VodAddress makes a stream address from one name. Names are judged only in
 * VodAddress, through IsBareFileName, so a list holding a bad name is still fetched and split
 * whole.
 */
#include "client/core/ArchiveList.h"

#include "client/core/MediaHost.h"
#include "platform/net/HttpClient.h"

#include <algorithm>
#include <stdexcept>

namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string PercentEncoded(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that a byte above 0x7F cannot become a negative index into kHex: 0xC3 gives the
    // indexes 12 and 3, hence "%C3".
    for (const unsigned char c : text) {
        if (Unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string ArchiveListAddress(const std::string& base, int prodid, int event,
                               const std::string& rnd) {
    if (base.empty())
        throw std::runtime_error(
            "The archive list cannot be fetched: the setting [Web] ArchiveListURL is empty.");
    std::string root = base;
    if (root.back() == '/') root.pop_back();
    return root + "/dir_list.php?prodid=" + std::to_string(prodid) +
           "&event=" + std::to_string(event) + "&rnd=" + PercentEncoded(rnd);
}

std::vector<std::string> FileListFromString(const std::string& text) {
    std::vector<std::string> names;
    if (text.empty()) return names;
    std::string::size_type start = 0;
    for (;;) {
        const auto bar = text.find('|', start);
        if (bar == std::string::npos) {
            // "a|b|" gives "a", "b" and "": after the second bar start is 4, the text's length,
            // where substr still answers with an empty text.
            names.push_back(text.substr(start));
            return names;
        }
        names.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
}

bool IsBareFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const unsigned char c : name) {
        // Bytes from 0x80 up pass, so names with UTF-8 letters stay playable.
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '?' || c == '#') return false;
    }
    return true;
}

std::string VodAddress(const std::string& host, int port, const std::string& name) {
    if (!IsBareFileName(name)) {
        constexpr std::size_t kShown = 80;
        const std::string shown = name.size() > kShown ? name.substr(0, kShown) + "..." : name;
        throw std::runtime_error("The archive list names \"" + shown +
                                 "\", which is not a plain file name; it is not played.");
    }
    return "rtmp://" + CheckedMediaHost(host) + ":" + std::to_string(port) +
           "/vod/_definst_/mp4:" + name;
}

std::string FetchArchiveList(const std::string& address, const std::string& caFile) {
    platform::net::HttpSettings settings;
    settings.connectTimeoutSeconds = 5;
    settings.stallTimeoutSeconds = 5;
    settings.caFile = caFile;
    settings.maxBodyBytes = kMaxArchiveListBytes;
    platform::net::HttpClient client(settings);
    try {
        const auto body = client.Get(address);
        std::string answer(body.begin(), body.end());
        // A list has one bar fewer than names: 999 bars are 1000 names and pass, 1000 bars are
        // 1001 names and are refused before anything is split.
        if (static_cast<std::size_t>(std::count(answer.begin(), answer.end(), '|')) >=
            kMaxArchiveFiles)
            throw std::runtime_error("The archive list names more than " +
                                     std::to_string(kMaxArchiveFiles) +
                                     " files; it is not played.");
        return answer;
    } catch (const platform::net::NetError& e) {
        // Only a NetError is reworded here; the too-many-files error thrown in the same block
        // leaves with its own text.
        throw std::runtime_error(std::string("The archive list could not be fetched. ") + e.what());
    }
}
