#pragma once
// The compressed-download rule shared by the client and the updater: a source whose name contains
// "zip" (lower case, anywhere) is fetched under its own name and inflated into the destination;
// any other source is fetched straight into the destination.

#include "platform/net/FtpClient.h"

#include <string>
#include <string_view>
#include <vector>

// Case-sensitive: "upd.zip" and "gazipper.exe" are compressed, "upd.Zip" is not.
bool IsCompressedSource(std::string_view remoteName);

// A name from the database is usable only as a bare file name: not empty, no '/', not "." or
// "..", no "..", no NUL.
bool IsBareFileName(std::string_view name);

// Inflates one deflate stream: zlib- or gzip-wrapped (recognised by its header) or raw.
// Throws std::runtime_error on corrupt or truncated data.
std::vector<unsigned char> InflateStream(const std::vector<unsigned char>& compressed);

// Writes `bytes` to a temporary file in the folder of `target`, then renames it over `target`
// (also when the old file is read-only). Throws std::runtime_error; the old file is then untouched.
void ReplaceFile(const std::string& target, const std::vector<unsigned char>& bytes);

// The folder downloads are written to: StateFolder()/updates, created with mode 0700.
std::string UpdatesFolder();

struct DownloadRequest {
    platform::net::FtpSettings server;
    std::string directory;   // remote folder
    std::string remoteName;  // sFile
    std::string localName;   // fName, a bare name inside `folder`
    std::string folder;      // local folder for both names
    bool withSignature = false;  // also fetch "<remoteName>.sig" as "<localName>.sig"
};

// Logs in, removes a local copy of the source name, changes folder and fetches by the rule.
// Every file goes to a temporary name first and replaces its target by rename when complete.
// Returns true when this run produced `localName`. Throws platform::net::NetError on a network
// failure, std::invalid_argument for names that are not bare, std::runtime_error for corrupt
// compressed data (the old destination stays as it was).
bool DownloadByRule(const DownloadRequest& request);
