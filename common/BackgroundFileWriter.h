#pragma once
// A new file written by a worker thread, which also hands each written piece to an observer (the
// signature check): the caller's thread only produces the bytes. The caller may fill the writer's
// own buffer (Room) and pass the same bytes to Write, which then copies nothing.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

class BackgroundFileWriter {
public:
    using Observer = std::function<void(const unsigned char* bytes, std::size_t size)>;
    // Creates or truncates `path` (0600). Throws std::runtime_error.
    BackgroundFileWriter(const std::string& path, Observer observer);
    ~BackgroundFileWriter();  // stops the worker and closes the file without reporting
    BackgroundFileWriter(const BackgroundFileWriter&) = delete;
    BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

    // Free space at the end of the current buffer; never empty.
    std::span<unsigned char> Room();
    // The next bytes of the file: taken in place when they are the start of Room(), else copied.
    void Write(const unsigned char* bytes, std::size_t size);
    // Waits until every byte is written and observed, then syncs (when `sync`) and closes.
    // Throws std::runtime_error for a failed write or sync, or what the observer threw.
    void Close(bool sync);

private:
    struct Buffer {
        explicit Buffer(std::size_t capacity)
            : bytes(new unsigned char[capacity]), size(capacity) {}  // not cleared
        std::unique_ptr<unsigned char[]> bytes;
        std::size_t size;
        std::size_t used = 0;
    };
    void Submit();
    void Work();

    std::string path_;
    Observer observer_;
    int fd_ = -1;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<Buffer>> free_;
    std::deque<std::unique_ptr<Buffer>> full_;  // in file order
    std::unique_ptr<Buffer> current_;
    bool closing_ = false;
    std::exception_ptr error_;
    std::thread worker_;
};
