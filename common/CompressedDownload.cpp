#include "common/CompressedDownload.h"

#include "common/ProductFolders.h"

#include "platform/os/Folders.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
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

// windowBits 15+32 detects a zlib or gzip header; -15 reads a raw stream.
bool TryInflate(const std::vector<unsigned char>& in, int windowBits, std::vector<unsigned char>& out,
                std::string& error) {
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK) throw std::runtime_error("Cannot prepare inflation");
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    out.clear();
    unsigned char buffer[64 * 1024];
    int result = Z_OK;
    do {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) break;
        out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            result = Z_BUF_ERROR;  // input ended before the stream did
            break;
        }
    } while (result != Z_STREAM_END);
    error = stream.msg != nullptr ? stream.msg : (result == Z_BUF_ERROR ? "truncated data" : "corrupt data");
    inflateEnd(&stream);
    return result == Z_STREAM_END;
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

std::vector<unsigned char> ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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

std::vector<unsigned char> InflateStream(const std::vector<unsigned char>& compressed) {
    std::vector<unsigned char> out;
    std::string wrappedError, rawError;
    if (TryInflate(compressed, 15 + 32, out, wrappedError)) return out;
    if (TryInflate(compressed, -15, out, rawError)) return out;
    throw std::runtime_error("The compressed download is damaged: " + wrappedError);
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
        ReplaceFile(target, InflateStream(ReadWhole(source)));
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
