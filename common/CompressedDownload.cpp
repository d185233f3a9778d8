/*
 * Fetches files over FTP, inflating those whose name marks them as compressed while the bytes
 * still arrive, and puts a result in place by renaming a finished temporary file. DownloadByRule
 * drives it: the signature first, then FetchByRule feeds the transfer's pieces through
 * StreamInflater into a FileWriter, then the rename, then the signature file. Feed takes pieces of
 * varying size, but Finish has to follow, since it alone notices a truncated stream. Size limits
 * are checked as bytes arrive and as they inflate, and errors travel as exceptions that leave the
 * temporary files to their destructors.
 */
#include "common/CompressedDownload.h"

#include "common/BackgroundFileWriter.h"
#include "common/ProductFolders.h"

#include "platform/os/AtomicFile.h"
#include "platform/os/Folders.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

// The letters may stand anywhere and case counts: "a.gzip" matches, "a.ZIP" does not.
bool IsCompressedSource(std::string_view remoteName) {
    return remoteName.find("zip") != std::string_view::npos;
}

// The name gets appended to a folder path, so one that could lead elsewhere is refused; ".." is
// refused inside a name too, as in "a..b".
bool IsBareFileName(std::string_view name) {
    return !name.empty() && name != "." && name.find('/') == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

namespace {

void ThrowIfFailed(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A fresh 0600 file beside `target`; its path is returned, the caller renames or removes it.
std::string TemporaryBeside(const std::string& target) {
    // The same folder means the same file system, which a rename needs; mkstemp overwrites the X's
    // in place, so pattern ends up as the real name.
    std::string pattern = target + ".part.XXXXXX";
    const int fd = mkstemp(pattern.data());
    ThrowIfFailed(fd >= 0, "Cannot create a file beside " + target);
    close(fd);
    return pattern;
}

// Owns the file until MoveTo succeeds: path_ is cleared after the move returns, so a move that
// throws still leaves the destructor to remove the file.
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
        platform::os::MoveFileAtomically(path_, target);
        path_.clear();
    }

private:
    std::string path_;
};

void RemoveLocalCopy(const std::string& path) {
    struct stat info {};
    // lstat looks at a link itself, so the chmod below, which would follow one, is reached for
    // regular files alone.
    if (lstat(path.c_str(), &info) != 0) return;
    if (S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0)
        chmod(path.c_str(), info.st_mode | S_IWUSR);
    std::error_code ignored;
    fs::remove(path, ignored);
}

// The signature of `remoteName`, held in memory only up to what a signature can be; a file
// without one is not worth fetching.
std::vector<unsigned char> SignatureOf(platform::net::FtpClient& ftp,
                                       const std::string& remoteName) {
    const std::string name = remoteName + ".sig";
    const auto refused = [&](const std::string& why) {
        return UnsignedDownload("The signature " + name + " could not be had (" + why + "); " +
                                remoteName + " was not fetched");
    };
    try {
        return FetchSignatureBytes(ftp, name);
    } catch (const platform::net::NetError& e) {
        throw refused(e.what());
    } catch (const DamagedDownload& e) {
        throw refused(e.what());
    }
}

// The most a compressed file may take on the wire for `inflated` bytes: stored deflate blocks
// add 5 bytes in 16 KiB, the wrapper a few dozen.
std::uint64_t CompressedCeiling(std::uint64_t inflated) {
    // For 1 MiB this gives 1048576 + 1024 + 1024 = 1050624 bytes, while its 64 stored blocks would
    // add 320.
    return inflated + inflated / 1024 + 1024;
}

}  // namespace

StreamInflater::StreamInflater(Sink sink, std::uint64_t maxBytes, Room room)
    : sink_(std::move(sink)), room_(std::move(room)), maxBytes_(maxBytes) {
    if (!room_) out_.resize(256 * 1024);
}

StreamInflater::~StreamInflater() {
    if (stream_ != nullptr) {
        inflateEnd(static_cast<z_stream*>(stream_));
        delete static_cast<z_stream*>(stream_);
    }
}

void StreamInflater::Start(int windowBits) {
    auto* stream = new z_stream{};
    if (inflateInit2(stream, windowBits) != Z_OK) {
        delete stream;
        throw std::runtime_error("Cannot prepare inflation");
    }
    // Stored after inflateInit2 succeeded, so the destructor does not end a stream that was not
    // set up.
    stream_ = stream;
}

void StreamInflater::Feed(const unsigned char* bytes, std::size_t size) {
    if (ended_) return;  // bytes after the stream's end are not part of it
    if (stream_ == nullptr) {
        // The format shows in the first two bytes, which may come in separate calls, so they are
        // collected in head_ before a stream is opened.
        while (headSize_ < 2 && size > 0) {
            head_[headSize_++] = *bytes++;
            --size;
        }
        if (headSize_ < 2) return;
        const bool gzip = head_[0] == 0x1f && head_[1] == 0x8b;
        // A zlib header has method 8, a window code of at most 7 and a value divisible by 31: 0x78
        // 0x9c passes, as 0x789c = 30876 = 31 * 996.
        const bool zlib = (head_[0] & 0x0f) == 8 && (head_[0] >> 4) <= 7 &&
                          ((head_[0] << 8) | head_[1]) % 31 == 0;
        // 15+32 reads a zlib or gzip header; -15 a raw stream.
        Start(gzip || zlib ? 15 + 32 : -15);
        // Raw input 03 00 is already a complete empty stream; ended_ is then set here and the call
        // below does nothing.
        Inflate(head_, 2);
    }
    Inflate(bytes, size);
}

void StreamInflater::Inflate(const unsigned char* bytes, std::size_t size) {
    auto* stream = static_cast<z_stream*>(stream_);
    stream->next_in = const_cast<unsigned char*>(bytes);
    stream->avail_in = static_cast<uInt>(size);
    while (!ended_) {
        // room_ is called again on each pass, because the sink may have used up part of the room
        // given before.
        const std::span<unsigned char> out = room_ ? room_() : std::span<unsigned char>(out_);
        stream->next_out = out.data();
        // avail_out is a 32-bit count, so a larger room is offered 1 GiB at a time.
        stream->avail_out = static_cast<uInt>(std::min<std::size_t>(out.size(), 1u << 30));
        const std::size_t offered = stream->avail_out;
        const int result = inflate(stream, Z_NO_FLUSH);
        // Z_BUF_ERROR merely means no progress was possible; other codes, a needed dictionary
        // among them, count as damage.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            throw DamagedDownload(std::string("The compressed download is damaged: ") +
                                  (stream->msg != nullptr ? stream->msg : "corrupt data"));
        }
        const std::size_t made = offered - stream->avail_out;
        // produced_ does not pass maxBytes_, so the subtraction cannot wrap: with a limit of 100
        // and 90 produced, 11 more bytes throw before the sink sees them.
        if (made > maxBytes_ - produced_) {
            throw DamagedDownload("The compressed download inflates to more than " +
                                  std::to_string(maxBytes_) + " bytes");
        }
        produced_ += made;
        if (made > 0) sink_(out.data(), made);
        ended_ = result == Z_STREAM_END;
        // More output may wait only when the buffer was filled.
        if (result == Z_BUF_ERROR || (stream->avail_in == 0 && stream->avail_out != 0)) break;
    }
}

// ended_ is set by zlib's own end mark, after the checksum of a zlib or gzip stream matched; input
// of fewer than two bytes fails here as well.
void StreamInflater::Finish() {
    if (!ended_) throw DamagedDownload("The compressed download is damaged: truncated data");
}

FileWriter::FileWriter(const std::string& path) : path_(path), buffer_(1024 * 1024) {
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ThrowIfFailed(fd_ >= 0, "Cannot write " + path);
}

// Does not flush, so bytes still in buffer_ are lost unless Close ran.
FileWriter::~FileWriter() {
    if (fd_ >= 0) close(fd_);
}

void FileWriter::Flush() {
    std::size_t done = 0;
    while (done < used_) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, used_ - done);
        if (n < 0 && errno == EINTR) continue;
        ThrowIfFailed(n > 0, "Cannot write " + path_);
        done += static_cast<std::size_t>(n);
    }
    used_ = 0;
}

void FileWriter::Write(const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        const std::size_t n = std::min(size, buffer_.size() - used_);
        std::copy_n(bytes, n, buffer_.data() + used_);
        used_ += n;
        bytes += n;
        size -= n;
        // Flushing as soon as the buffer is full keeps n above 0 on the next pass.
        if (used_ == buffer_.size()) Flush();
    }
}

void FileWriter::Close(bool sync) {
    if (fd_ < 0) return;
    Flush();
    ThrowIfFailed(!sync || fsync(fd_) == 0, "Cannot write " + path_);
    const int fd = fd_;
    fd_ = -1;
    ThrowIfFailed(close(fd) == 0, "Cannot write " + path_);
}

std::vector<unsigned char> InflateStream(const std::vector<unsigned char>& compressed,
                                         std::uint64_t maxBytes) {
    std::vector<unsigned char> out;
    StreamInflater inflater(
        [&](const unsigned char* bytes, std::size_t n) { out.insert(out.end(), bytes, bytes + n); },
        maxBytes);
    inflater.Feed(compressed.data(), compressed.size());
    inflater.Finish();
    return out;
}

void InflateFile(const std::string& source, const std::string& target, std::uint64_t maxBytes) {
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    ThrowIfFailed(in >= 0, "Cannot read " + source);
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{in};
    // Declared before the writer, so on an exception the descriptor is closed first and the file
    // removed after.
    TemporaryFile part(target);
    FileWriter out(part.Path());
    StreamInflater inflater([&](const unsigned char* bytes, std::size_t n) { out.Write(bytes, n); },
                            maxBytes);
    std::vector<unsigned char> buffer(256 * 1024);
    while (true) {
        const ssize_t n = read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        ThrowIfFailed(n >= 0, "Cannot read " + source);
        if (n == 0) break;
        inflater.Feed(buffer.data(), static_cast<std::size_t>(n));
    }
    // Checked before the move, so a truncated source leaves target as it was.
    inflater.Finish();
    out.Close();
    part.MoveTo(target);
}

// The sink gets bytes before the stream is known to be whole, so a caller has to discard them if
// this throws; keptCopy and room matter for compressed names alone.
void FetchByRule(platform::net::FtpClient& ftp, const std::string& remoteName,
                 const StreamInflater::Sink& sink, const std::string& keptCopy,
                 std::uint64_t maxBytes, const StreamInflater::Room& room) {
    const bool compressed = IsCompressedSource(remoteName);
    // Counted as the bytes arrive: a file larger than it may be ends its transfer there.
    const std::uint64_t limit = compressed ? CompressedCeiling(maxBytes) : maxBytes;
    std::uint64_t received = 0;
    const auto count = [&](std::size_t n) {
        received += n;
        if (received > limit)
            throw DamagedDownload(remoteName + " is larger than " + std::to_string(limit) +
                                  " bytes: refused");
    };
    if (!compressed) {
        ftp.Fetch(remoteName, [&](const unsigned char* bytes, std::size_t n) {
            count(n);
            sink(bytes, n);
        });
        return;
    }
    // Order matters: copyWriter is destroyed first, which stops its thread before the temporary
    // file is removed.
    std::optional<TemporaryFile> copy;
    std::optional<BackgroundFileWriter> copyWriter;  // off this thread, which inflates
    if (!keptCopy.empty()) {
        copy.emplace(keptCopy);
        copyWriter.emplace(copy->Path(), nullptr);
    }
    StreamInflater inflater(sink, maxBytes, room);
    // Damaged data is reported once the transfer is complete: a transfer that broke off is a
    // network error, whatever its bytes looked like.
    std::exception_ptr damage;
    ftp.Fetch(remoteName, [&](const unsigned char* bytes, std::size_t n) {
        count(n);
        // The copy takes the bytes still compressed, also after damage was found, while the
        // transfer runs on under the size limit.
        if (copyWriter) copyWriter->Write(bytes, n);
        if (damage) return;
        try {
            inflater.Feed(bytes, n);
        } catch (const DamagedDownload&) {
            damage = std::current_exception();
        }
    });
    try {
        if (damage) std::rethrow_exception(damage);
        inflater.Finish();
    } catch (const DamagedDownload& e) {
        throw DamagedDownload(remoteName + ": " + e.what());
    }
    if (copy) {
        // Reached after the inflater accepted the stream; Close waits for the worker and rethrows
        // its failure, so an incomplete copy is not moved into place.
        copyWriter->Close(false);
        copy->MoveTo(keptCopy);
    }
}

std::vector<unsigned char> FetchSignatureBytes(platform::net::FtpClient& ftp,
                                               const std::string& remoteName) {
    std::vector<unsigned char> bytes;
    ftp.Fetch(remoteName, [&](const unsigned char* data, std::size_t n) {
        // Compared this way round, the sum cannot overflow, and bytes does not grow past the
        // limit.
        if (n > kMaxSignatureBytes - bytes.size())
            throw DamagedDownload(remoteName + " is larger than " +
                                  std::to_string(kMaxSignatureBytes) +
                                  " bytes: not a signature, refused");
        bytes.insert(bytes.end(), data, data + n);
    });
    return bytes;
}

void ReplaceFile(const std::string& target, const std::vector<unsigned char>& bytes) {
    platform::os::WriteFileAtomically(
        target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string UpdatesFolder() {
    const std::string folder = ProductStateFolder() + "/updates";
    // EEXIST counts as success, so later calls return the same folder.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw std::runtime_error("Cannot create " + folder + ": " + std::strerror(errno));
    }
    return folder;
}

// Returns false when Connect left no connection; failures after that throw, and target is not
// replaced until part.MoveTo.
bool DownloadByRule(const DownloadRequest& request) {
    if (!IsBareFileName(request.remoteName) || !IsBareFileName(request.localName)) {
        throw std::invalid_argument("Refusing a download file name that is not a bare name");
    }
    const std::string source = request.folder + "/" + request.remoteName;
    const std::string target = request.folder + "/" + request.localName;

    platform::net::FtpClient ftp(request.server);
    ftp.OnProgress = request.onProgress;
    ftp.Connect();
    if (!ftp.Connected()) return false;
    // A copy under the destination's own name is the old file: the rename replaces it, and a
    // failed download must leave it in place.
    if (request.remoteName != request.localName) RemoveLocalCopy(source);
    ftp.ChangeFolder(request.directory);

    const std::string signaturePath = target + ".sig";
    std::vector<unsigned char> signature;
    if (request.withSignature) {
        RemoveLocalCopy(signaturePath);  // never paired with another file
        signature = SignatureOf(ftp, request.remoteName);
    }
    {
        TemporaryFile part(target);
        FileWriter out(part.Path());
        // The compressed copy stays on disk under its own name, unless that is the destination's.
        const bool keepCopy =
            IsCompressedSource(request.remoteName) && request.remoteName != request.localName;
        FetchByRule(
            ftp, request.remoteName,
            [&](const unsigned char* bytes, std::size_t n) { out.Write(bytes, n); },
            keepCopy ? source : std::string(), request.maxInflatedBytes);
        out.Close();
        part.MoveTo(target);
    }

    // Written last: a failure before this leaves target without a signature file instead of with
    // one that belongs to other content.
    if (request.withSignature) ReplaceFile(signaturePath, signature);
    return fs::is_regular_file(target);
}
