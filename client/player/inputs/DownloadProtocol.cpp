/*
 * Passes an inner input through to the reader and writes the bytes it delivers to a local file.
 * The name is shared state under nameMutex and must be set before the open; OpenDownload takes its
 * own copy, so a later change affects only later opens. Read writes at the inner position, so Seek
 * has nothing to do for the file.
 */
#include "client/player/inputs/DownloadProtocol.h"

#include "client/player/inputs/OwnInputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace {

std::mutex nameMutex;
std::string downloadFileName;

constexpr std::size_t kSchemeLength = 9;  // "download:"

class TDownloadConnection : public TOwnConnection {
public:
    TDownloadConnection(AVIOContext* inner, int file) : FInner(inner), FFile(file) {}
    ~TDownloadConnection() override {
        ::close(FFile);
        CloseOwnInput(&FInner);
    }

    int Read(std::uint8_t* buffer, int size) override {
        // Taken before the read, because ReadInner moves the position past the bytes it delivers.
        const std::int64_t offset = avio_tell(FInner);
        const int got = ReadInner(FInner, buffer, size);
        if (got > 0 && offset >= 0 && !WriteAt(buffer, got, offset)) {
            return AVERROR(errno ? errno : EIO);  // a copy with a hole must not pass for complete
        }
        return got;
    }

    std::int64_t Seek(std::int64_t position, int whence) override {
        return SeekInner(FInner, position, whence);
    }

private:
    bool WriteAt(const std::uint8_t* buffer, int size, std::int64_t offset) {
        // pwrite may take less than asked: if 400 of 1000 bytes at offset 5000 are written, the
        // next round writes 600 at 5400.
        while (size > 0) {
            const ssize_t written = ::pwrite(FFile, buffer, static_cast<std::size_t>(size), offset);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                return false;
            }
            buffer += written;
            size -= static_cast<int>(written);
            offset += written;
        }
        return true;
    }

    AVIOContext* FInner;
    int FFile;
};

int OpenDownload(const std::string& url, const TNestedOpen& nested,
                 std::unique_ptr<TOwnConnection>& conn) {
    const std::string name = DownloadFileName();
    if (name.empty()) {
        av_log(nullptr, AV_LOG_ERROR, "download: no download file name is set\n");
        return AVERROR(EINVAL);
    }
    AVIOContext* inner = nullptr;
    const int opened = OpenNestedInput(url.substr(kSchemeLength), nested, &inner);
    if (opened < 0) {
        return opened;
    }
    // Opened after the inner input because O_TRUNC empties an earlier copy; when the inner open
    // fails, that copy stays as it was.
    const int file = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
        // Saved first, since closing the inner input may change errno.
        const int error = AVERROR(errno);
        CloseOwnInput(&inner);
        return error;
    }
    conn = std::make_unique<TDownloadConnection>(inner, file);
    return 0;
}

}  // namespace

void SetDownloadFileName(const std::string& name) {
    std::lock_guard lock(nameMutex);
    downloadFileName = name;
}

std::string DownloadFileName() {
    std::lock_guard lock(nameMutex);
    return downloadFileName;
}

void RegisterDownloadProtocol() {
    RegisterOwnProtocol(TOwnProtocol{"download", &OpenDownload, nullptr});
}
