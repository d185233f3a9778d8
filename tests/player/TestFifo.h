#pragma once
// A FIFO for the player tests, in a folder of its own in the temporary folder, removed with the
// test.

#include "tests/support/TempPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace playertest {

// Made at once; a writer that opens it later (WriteLater) lets an open that waits for one go on.
class TestFifo {
public:
    TestFifo()
        : FFolder(testsupport::UniqueTempFolder("player-fifo")), FPath(FFolder + "/in.fifo") {
        Made = mkfifo(FPath.c_str(), 0600) == 0;
    }
    ~TestFifo() {
        FDone = true;
        if (FWriter.joinable()) FWriter.join();
        std::remove(FPath.c_str());
        std::remove(FFolder.c_str());
    }
    TestFifo(const TestFifo&) = delete;
    TestFifo& operator=(const TestFifo&) = delete;
    const std::string& Path() const { return FPath; }
    // Writes the file into the FIFO once a reader opened it (or opens and closes it, with no
    // file), from a thread of its own.
    void WriteLater(std::string file, std::chrono::milliseconds after) {
        FWriter = std::thread([this, file, after] {
            const auto due = std::chrono::steady_clock::now() + after;
            while (std::chrono::steady_clock::now() < due && !FDone)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            int fd = -1;
            while (fd < 0 && !(FDone && file.empty())) {
                fd = open(FPath.c_str(), O_WRONLY | O_NONBLOCK);  // ENXIO until a reader is there
                if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (FDone && fd < 0 && !file.empty()) return;
            }
            if (fd < 0) return;
            fcntl(fd, F_SETFL, 0);  // the rest blocks like any writer
            std::ifstream in(file, std::ios::binary);
            char chunk[65536];
            while (in && !FDone) {
                in.read(chunk, sizeof chunk);
                if (in.gcount() > 0 && write(fd, chunk, static_cast<size_t>(in.gcount())) < 0)
                    break;
            }
            close(fd);
        });
    }
    bool Made = false;

private:
    std::string FFolder;
    std::string FPath;
    std::atomic<bool> FDone{false};
    std::thread FWriter;
};

}  // namespace playertest
