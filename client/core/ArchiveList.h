#pragma once
// The archive's file list: where it is asked for, how its answer is read, which names may be
// played and the on-demand address of a file. Plain rules, apart from the one request.

#include <cstddef>
#include <string>
#include <vector>

// Every byte outside the unreserved set (letters, digits, "-", ".", "_", "~") as %XX.
std::string PercentEncoded(const std::string& text);

// base + "/dir_list.php?prodid=<p>&event=<e>&rnd=<rnd, percent-encoded>"; one trailing "/" of the
// base is dropped so the path is not doubled. An empty base is an error naming the setting.
std::string ArchiveListAddress(const std::string& base, int prodid, int event,
                               const std::string& rnd);

// The answer split at every "|" and only there: blanks stay in the names, a text ending in "|"
// gives an empty last name, an empty text gives no names.
std::vector<std::string> FileListFromString(const std::string& text);

// A plain file name of the on-demand folder: not empty, not "." or "..", no folder separator, no
// control character and nothing that would end the name inside an address ("?", "#").
bool IsBareFileName(const std::string& name);

// "rtmp://<host>:<port>/vod/_definst_/mp4:<name>"; throws std::runtime_error for a host that is
// not one (MediaHost.h) and for a name that is not a bare file name, since the server would join it
// to its folder as it stands.
std::string VodAddress(const std::string& host, int port, const std::string& name);

// An archive's list holds at most this many bytes and names; a longer one is refused whole.
inline constexpr std::size_t kMaxArchiveListBytes = 256 * 1024;
inline constexpr std::size_t kMaxArchiveFiles = 1000;

// GET of the list with 5 s connect and stall limits, redirects and cookies, the extra CA of the
// settings; an answer beyond the bounds above is refused. Any failure (refused, time-out, a status
// outside 200-299) is thrown as std::runtime_error whose text carries the address without any login
// part.
std::string FetchArchiveList(const std::string& address, const std::string& caFile);
