/*
 * Moves file writing off the producing thread: the caller fills 1 MiB buffers and one worker
 * writes them out in order, then shows them to the observer if there is one. Buffers circulate
 * from current_ through full_ to the worker and back by free_, so a slow disk holds the producer
 * up instead of growing memory. mutex_ guards the two queues and closing_, and one condition
 * variable serves both directions. Close has to be called for the last, partly filled buffer to
 * reach the file and for a failure to be reported.
 */
#include "common/BackgroundFileWriter.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// Small enough that the last one is written and hashed at once after the transfer, enough of
// them that the producer rarely waits.
constexpr std::size_t kBufferSize = 1024 * 1024;
constexpr int kBuffers = 8;

std::runtime_error WriteError(const std::string& path, int error) {
    return std::runtime_error("Cannot write " + path + ": " + std::strerror(error));
}

}  // namespace

BackgroundFileWriter::BackgroundFileWriter(const std::string& path, Observer observer)
    : path_(path), observer_(std::move(observer)) {
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd_ < 0) throw WriteError(path, errno);
    // Starts at 1 because current_ is the eighth buffer: seven wait in free_.
    for (int i = 1; i < kBuffers; ++i) free_.push_back(std::make_unique<Buffer>(kBufferSize));
    current_ = std::make_unique<Buffer>(kBufferSize);
    worker_ = std::thread(&BackgroundFileWriter::Work, this);
}

BackgroundFileWriter::~BackgroundFileWriter() {
    {
        std::lock_guard lock(mutex_);
        // Buffers already in full_ are still taken, since the worker leaves once that queue is
        // empty; what current_ holds is dropped.
        closing_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
    if (fd_ >= 0) close(fd_);
}

std::span<unsigned char> BackgroundFileWriter::Room() {
    if (current_->used == current_->size) Submit();
    return {current_->bytes.get() + current_->used, current_->size - current_->used};
}

void BackgroundFileWriter::Write(const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        if (current_->used == current_->size) Submit();
        unsigned char* end = current_->bytes.get() + current_->used;
        const std::size_t n = std::min(size, current_->size - current_->used);
        // Equal pointers tell that the bytes were made in Room()'s span, so counting them is
        // enough; such a caller cannot have made more than n.
        if (bytes == end) {
            if (n < size) throw std::logic_error("More bytes than the room they were made in");
        } else {
            std::memcpy(end, bytes, n);
        }
        current_->used += n;
        bytes += n;
        size -= n;
    }
}

void BackgroundFileWriter::Submit() {
    std::unique_lock lock(mutex_);
    full_.push_back(std::move(current_));
    changed_.notify_all();
    // Blocks while the worker holds or has queued the other buffers; the wait releases the lock so
    // that one can be handed back.
    changed_.wait(lock, [this] { return !free_.empty(); });
    current_ = std::move(free_.back());
    free_.pop_back();
    current_->used = 0;
}

void BackgroundFileWriter::Work() {
    off_t offset = 0;
    while (true) {
        std::unique_ptr<Buffer> buffer;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return closing_ || !full_.empty(); });
            if (full_.empty()) return;
            buffer = std::move(full_.front());
            full_.pop_front();
        }
        // After a failure buffers are still taken and returned unwritten, or Submit would wait
        // forever for a free one.
        if (!error_) {
            try {
                std::size_t done = 0;
                while (done < buffer->used) {
                    const ssize_t n = ::write(fd_, buffer->bytes.get() + done, buffer->used - done);
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) throw WriteError(path_, n < 0 ? errno : ENOSPC);
                    done += static_cast<std::size_t>(n);
                }
                // The disk starts on these bytes now, so the one sync at the end has little left.
                sync_file_range(fd_, offset, static_cast<off_t>(buffer->used),
                                SYNC_FILE_RANGE_WRITE);
                offset += static_cast<off_t>(buffer->used);
                if (observer_) observer_(buffer->bytes.get(), buffer->used);
            } catch (...) {
                error_ = std::current_exception();
            }
        }
        {
            std::lock_guard lock(mutex_);
            free_.push_back(std::move(buffer));
        }
        changed_.notify_all();
    }
}

void BackgroundFileWriter::Close(bool sync) {
    if (fd_ < 0) return;
    {
        std::lock_guard lock(mutex_);
        if (current_ && current_->used > 0) full_.push_back(std::move(current_));
        closing_ = true;
    }
    changed_.notify_all();
    // Once joined, error_ can be read without the lock, and full_ has been emptied.
    worker_.join();
    const int fd = fd_;
    // Cleared before the checks below, so the destructor does not close the descriptor again.
    fd_ = -1;
    if (error_) {
        close(fd);
        std::rethrow_exception(error_);
    }
    if (sync && fsync(fd) != 0) {
        const int error = errno;
        close(fd);
        throw WriteError(path_, error);
    }
    if (close(fd) != 0) throw WriteError(path_, errno);
}
