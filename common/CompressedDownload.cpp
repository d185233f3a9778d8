#include "common/CompressedDownload.h"

#include "common/ProductFolders.h"

#include "platform/os/Folders.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

bool IsCompressedSource(std::string_view remoteName) { return remoteName.find("zip") != std::string_view::npos; }

bool IsBareFileName(std::string_view name) {
    return !name.empty() && name != "." && name.find('/') == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

namespace {

// Where inflated bytes go, a buffer at a time.
using InflatedSink = std::function<void(const unsigned char*, std::size_t)>;
// Where compressed bytes come from: fills the buffer, returns how many (0 at the end).
using CompressedSource = std::function<std::size_t(unsigned char*, std::size_t)>;

enum class InflateResult { Done, Damaged, TooLarge };

// windowBits 15+32 detects a zlib or gzip header; -15 reads a raw stream.
InflateResult TryInflate(const CompressedSource& read, int windowBits, std::uint64_t maxBytes,
                         const InflatedSink& write, std::string& error) {
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK) throw std::runtime_error("Cannot prepare inflation");
    std::vector<unsigned char> in(64 * 1024), out(64 * 1024);
    std::uint64_t produced = 0;
    int result = Z_OK;
    InflateResult outcome = InflateResult::Damaged;
    bool inputEnded = false;
    while (true) {
        if (stream.avail_in == 0 && !inputEnded) {
            const std::size_t got = read(in.data(), in.size());
            inputEnded = got == 0;
            stream.next_in = in.data();
            stream.avail_in = static_cast<uInt>(got);
        }
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) break;
        const std::size_t made = out.size() - stream.avail_out;
        if (made > maxBytes - produced) {
            outcome = InflateResult::TooLarge;
            break;
        }
        produced += made;
        if (made > 0) write(out.data(), made);
        if (result == Z_STREAM_END) {
            outcome = InflateResult::Done;
            break;
        }
        if (inputEnded && stream.avail_in == 0 && made == 0) {
            result = Z_BUF_ERROR;  // input ended before the stream did
            break;
        }
    }
    error = stream.msg != nullptr ? stream.msg : (result == Z_BUF_ERROR ? "truncated data" : "corrupt data");
    inflateEnd(&stream);
    return outcome;
}

// Tries the wrapped forms, then a raw stream; `restart` brings both ends back to their start.
void InflateEither(const CompressedSource& read, const std::function<void()>& restart, std::uint64_t maxBytes,
                   const InflatedSink& write) {
    std::string wrappedError, rawError;
    InflateResult result = TryInflate(read, 15 + 32, maxBytes, write, wrappedError);
    if (result == InflateResult::Damaged) {
        restart();
        result = TryInflate(read, -15, maxBytes, write, rawError);
    }
    if (result == InflateResult::TooLarge) {
        throw DamagedDownload("The compressed download inflates to more than " + std::to_string(maxBytes) + " bytes");
    }
    if (result == InflateResult::Damaged) throw DamagedDownload("The compressed download is damaged: " + wrappedError);
}

void ThrowIfFailed(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A fresh 0600 file beside `target`; its path is returned, the caller renames or removes it.
std::string TemporaryBeside(const std::string& target) {
    std::string pattern = target + ".part.XXXXXX";
    const int fd = mkstemp(pattern.data());
    ThrowIfFailed(fd >= 0, "Cannot create a file beside " + target);
    close(fd);
    return pattern;
}

class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target) : path_(TemporaryBeside(target)) {}
    ~TemporaryFile() {
        if (!path_.empty()) std::remove(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& Path() const { return path_; }
    void MoveTo(const std::string& target) {
        ThrowIfFailed(std::rename(path_.c_str(), target.c_str()) == 0, "Cannot replace " + target);
        path_.clear();
    }

private:
    std::string path_;
};

void RemoveLocalCopy(const std::string& path) {
    struct stat info{};
    if (lstat(path.c_str(), &info) != 0) return;
    if (S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0) chmod(path.c_str(), info.st_mode | S_IWUSR);
    std::error_code ignored;
    fs::remove(path, ignored);
}

void FetchReplacing(platform::net::FtpClient& ftp, const std::string& remote, const std::string& target) {
    TemporaryFile part(target);
    ftp.Fetch(remote, part.Path());
    part.MoveTo(target);
}

} // namespace

std::vector<unsigned char> InflateStream(const std::vector<unsigned char>& compressed, std::uint64_t maxBytes) {
    std::vector<unsigned char> out;
    std::size_t position = 0;
    const CompressedSource read = [&](unsigned char* buffer, std::size_t size) {
        const std::size_t n = std::min(size, compressed.size() - position);
        std::copy_n(compressed.data() + position, n, buffer);
        position += n;
        return n;
    };
    const auto restart = [&] {
        position = 0;
        out.clear();
    };
    InflateEither(read, restart, maxBytes,
                  [&](const unsigned char* bytes, std::size_t n) { out.insert(out.end(), bytes, bytes + n); });
    return out;
}

void InflateFile(const std::string& source, const std::string& target, std::uint64_t maxBytes) {
    std::ifstream in(source, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read " + source);
    TemporaryFile part(target);
    std::ofstream out(part.Path(), std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("Cannot write " + part.Path());
    const CompressedSource read = [&](unsigned char* buffer, std::size_t size) {
        in.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size));
        if (in.bad()) throw std::runtime_error("Cannot read " + source);
        return static_cast<std::size_t>(in.gcount());
    };
    const auto restart = [&] {
        in.clear();
        in.seekg(0);
        out.seekp(0);
        out.close();
        out.open(part.Path(), std::ios::binary | std::ios::trunc);
    };
    InflateEither(read, restart, maxBytes, [&](const unsigned char* bytes, std::size_t n) {
        out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n));
    });
    out.flush();
    if (!out) throw std::runtime_error("Cannot write " + part.Path());
    out.close();
    part.MoveTo(target);
}

void ReplaceFile(const std::string& target, const std::vector<unsigned char>& bytes) {
    TemporaryFile part(target);
    {
        std::ofstream out(part.Path(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) throw std::runtime_error("Cannot write " + part.Path());
    }
    part.MoveTo(target);
}

std::string UpdatesFolder() {
    const std::string folder = ProductStateFolder() + "/updates";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw std::runtime_error("Cannot create " + folder + ": " + std::strerror(errno));
    }
    return folder;
}

bool DownloadByRule(const DownloadRequest& request) {
    if (!IsBareFileName(request.remoteName) || !IsBareFileName(request.localName)) {
        throw std::invalid_argument("Refusing a download file name that is not a bare name");
    }
    const std::string source = request.folder + "/" + request.remoteName;
    const std::string target = request.folder + "/" + request.localName;

    platform::net::FtpClient ftp(request.server);
    ftp.Connect();
    if (!ftp.Connected()) return false;
    // A copy under the destination's own name is the old file: the rename replaces it, and a
    // failed download must leave it in place.
    if (request.remoteName != request.localName) RemoveLocalCopy(source);
    ftp.ChangeFolder(request.directory);

    if (!IsCompressedSource(request.remoteName)) {
        FetchReplacing(ftp, request.remoteName, target);
    } else {
        // The compressed copy stays on disk under its own name.
        FetchReplacing(ftp, request.remoteName, source);
        InflateFile(source, target, request.maxInflatedBytes);
    }

    if (request.withSignature) {
        const std::string signature = target + ".sig";
        RemoveLocalCopy(signature);
        try {
            FetchReplacing(ftp, request.remoteName + ".sig", signature);
        } catch (const platform::net::NetError&) {
            // No signature on the server: the signature check refuses the program.
        }
    }
    return fs::is_regular_file(target);
}
