#include "client/player/inputs/FifoInput.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace {

// How long one wait for the writer lasts before the interrupt callback is asked again.
constexpr int kPollMs = 50;

class TFifoConnection : public TOwnConnection {
public:
    TFifoConnection(int fd, const AVIOInterruptCB& interrupt) : FFd(fd), FInterrupt(interrupt) {}
    ~TFifoConnection() override { close(FFd); }
    TFifoConnection(const TFifoConnection&) = delete;
    TFifoConnection& operator=(const TFifoConnection&) = delete;

    // Waits for bytes or the writer's close. Before any writer came the FIFO is not ready (a read
    // would say end of input), so only a ready FIFO is read.
    int Read(std::uint8_t* buffer, int size) override {
        for (;;) {
            if (Interrupted(FInterrupt)) {
                return AVERROR_EXIT;
            }
            pollfd ready{FFd, POLLIN, 0};
            const int polled = poll(&ready, 1, kPollMs);
            if (polled < 0 && errno != EINTR) {
                return AVERROR(errno);
            }
            if (polled <= 0) {
                continue;
            }
            const ssize_t got = read(FFd, buffer, static_cast<size_t>(size));
            if (got > 0) {
                return static_cast<int>(got);
            }
            if (got == 0) {
                return AVERROR_EOF;  // the last writer closed it
            }
            if (errno != EAGAIN && errno != EINTR) {
                return AVERROR(errno);
            }
        }
    }

    std::int64_t Seek(std::int64_t, int whence) override {
        return whence & AVSEEK_SIZE ? AVERROR(ENOSYS) : AVERROR(ESPIPE);
    }
    bool Seekable() const override { return false; }

private:
    int FFd;
    AVIOInterruptCB FInterrupt;
};

}  // namespace

std::string LocalFifoPath(const std::string& address, const TProtocolList& whitelist) {
    std::string path = address;
    if (path.rfind("file:", 0) == 0) {
        path.erase(0, 5);
    } else if (path.find(':') != std::string::npos && path.find(':') < path.find('/')) {
        return {};  // another protocol's address
    }
    if (path.empty() || !ProtocolAllowed(whitelist, "file")) {
        return {};
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode) ? path : std::string();
}

int OpenLocalFifo(const std::string& path, const AVIOInterruptCB& interrupt, AVIOContext** pb) {
    *pb = nullptr;
    // Without O_NONBLOCK the open itself waits for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return AVERROR(errno);
    }
    return WrapOwnConnection(std::make_unique<TFifoConnection>(fd, interrupt), pb);
}
