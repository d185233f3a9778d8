#pragma once
// The compressed-download rule shared by the client and the updater: a source whose name contains
// "zip" (lower case, anywhere) is fetched under its own name and inflated into the destination;
// any other source is fetched straight into the destination.

#include "platform/net/FtpClient.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Case-sensitive: "upd.zip" and "gazipper.exe" are compressed, "upd.Zip" is not.
bool IsCompressedSource(std::string_view remoteName);

// A name from the database is usable only as a bare file name: not empty, no '/', not "." or
// "..", no "..", no NUL.
bool IsBareFileName(std::string_view name);

// Compressed data that does not inflate: corrupt, truncated, or larger than allowed.
class DamagedDownload : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file whose signature could not be had (absent, unreachable, too large): it is not fetched.
class UnsignedDownload : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a compressed download may inflate to at most (an updater is a few megabytes).
inline constexpr std::uint64_t kMaxInflatedBytes = 256ull * 1024 * 1024;

// Inflates one deflate stream: zlib- or gzip-wrapped (recognised by its header) or raw.
// Throws DamagedDownload on corrupt or truncated data or when the result would pass maxBytes.
std::vector<unsigned char> InflateStream(const std::vector<unsigned char>& compressed,
                                         std::uint64_t maxBytes = kMaxInflatedBytes);

// The same from the file `source` into `target`, streamed through a buffer into a temporary file
// beside `target` that replaces it only when the stream is complete. Throws DamagedDownload as
// above (the old target is then untouched), std::runtime_error when a file cannot be read or
// written.
void InflateFile(const std::string& source, const std::string& target,
                 std::uint64_t maxBytes = kMaxInflatedBytes);

// Inflates one deflate stream as its bytes arrive, handing the inflated bytes to `sink`. The form
// is told by the first two bytes: a gzip or a valid zlib header, else a raw stream.
class StreamInflater {
public:
    using Sink = std::function<void(const unsigned char* bytes, std::size_t size)>;
    // Where the next inflated bytes go, when the sink offers its own buffer (no copy then): the
    // sink is handed a pointer to the start of it.
    using Room = std::function<std::span<unsigned char>()>;
    StreamInflater(Sink sink, std::uint64_t maxBytes = kMaxInflatedBytes, Room room = {});
    ~StreamInflater();
    StreamInflater(const StreamInflater&) = delete;
    StreamInflater& operator=(const StreamInflater&) = delete;

    // Throws DamagedDownload on corrupt data or when the result would pass maxBytes.
    void Feed(const unsigned char* bytes, std::size_t size);
    // Throws DamagedDownload when the stream has not ended.
    void Finish();

private:
    void Start(int windowBits);
    void Inflate(const unsigned char* bytes, std::size_t size);

    Sink sink_;
    Room room_;
    std::uint64_t maxBytes_;
    std::uint64_t produced_ = 0;
    void* stream_ = nullptr;
    unsigned char head_[2] = {};
    std::size_t headSize_ = 0;
    bool ended_ = false;
    std::vector<unsigned char> out_;
};

// A new file written a large buffer at a time. Close() reports a failed write; the destructor
// closes without reporting.
class FileWriter {
public:
    explicit FileWriter(const std::string& path);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    // Throws std::runtime_error.
    void Write(const unsigned char* bytes, std::size_t size);
    // Flushes (to the disk too when `sync`) and closes. Throws std::runtime_error.
    void Close(bool sync = false);

private:
    std::string path_;
    int fd_ = -1;
    std::vector<unsigned char> buffer_;
    std::size_t used_ = 0;
    void Flush();
};

// Fetches `remoteName` from the current folder of `ftp` by the compressed-download rule, handing
// the destination's bytes to `sink` as they arrive: inflated while they arrive when the name
// says compressed, then the compressed bytes are also written, in the same pass, to `keptCopy`
// (when not empty; replaced only once complete). `room`, when given, is where inflation writes
// (see StreamInflater). `maxBytes` bounds the destination; the transfer ends as soon as the
// fetched bytes pass it (by what deflate may add, for a compressed source). Throws
// platform::net::NetError, DamagedDownload (naming the file and the limit).
void FetchByRule(platform::net::FtpClient& ftp, const std::string& remoteName,
                 const StreamInflater::Sink& sink, const std::string& keptCopy,
                 std::uint64_t maxBytes = kMaxInflatedBytes, const StreamInflater::Room& room = {});

// What a signature file may hold at most (an Ed25519 signature is 64 bytes).
inline constexpr std::size_t kMaxSignatureBytes = 512;

// Fetches the signature file `remoteName` into memory. Throws platform::net::NetError, and
// DamagedDownload as soon as it passes kMaxSignatureBytes.
std::vector<unsigned char> FetchSignatureBytes(platform::net::FtpClient& ftp,
                                               const std::string& remoteName);

// Writes `bytes` to a temporary file in the folder of `target`, then renames it over `target`
// (also when the old file is read-only). Throws std::runtime_error; the old file is then untouched.
void ReplaceFile(const std::string& target, const std::vector<unsigned char>& bytes);

// The folder downloads are written to: StateFolder()/updates, created with mode 0700.
std::string UpdatesFolder();

struct DownloadRequest {
    platform::net::FtpSettings server;
    std::string directory;       // remote folder
    std::string remoteName;      // sFile
    std::string localName;       // fName, a bare name inside `folder`
    std::string folder;          // local folder for both names
    bool withSignature = false;  // also fetch "<remoteName>.sig" as "<localName>.sig"
    std::uint64_t maxInflatedBytes = kMaxInflatedBytes;
    // Told the bytes received so far and the size (0 while unknown), on the fetching thread.
    std::function<void(std::uint64_t received, std::uint64_t total)> onProgress;
};

// Logs in, removes a local copy of the source name, changes folder and fetches by the rule.
// With a signature, the signature comes first: a file whose signature cannot be had is not
// fetched at all, and the signature is written beside the file only once the file is complete.
// Every file goes to a temporary name first and replaces its target by rename when complete; a
// compressed source named as its destination keeps no compressed copy, so the destination only
// ever holds inflated bytes.
// Returns true when this run produced `localName`. Throws platform::net::NetError on a network
// failure, std::invalid_argument for names that are not bare, DamagedDownload for compressed
// data that does not inflate, UnsignedDownload (the old destination stays as it was).
bool DownloadByRule(const DownloadRequest& request);
