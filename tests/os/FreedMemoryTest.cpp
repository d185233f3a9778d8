// Memory a thread freed into its own arena goes back to the system when asked.
#include "platform/os/FreedMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

double ResidentMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

TEST(FreedMemory, PagesAThreadFreedGoBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its pages itself";
#endif
    constexpr std::size_t kBlock = 1 << 20;
    constexpr int kBlocks = 64;
    std::vector<void*> kept;
    std::thread([&] {
        // A large block freed first raises the allocator's threshold for mapping blocks of
        // their own, as a player's first pictures do: the blocks after it come from the arena.
        void* large = std::malloc(8 * kBlock);
        std::memset(large, 1, 8 * kBlock);
        std::free(large);
        std::vector<void*> blocks;
        for (int i = 0; i < kBlocks; ++i) {
            blocks.push_back(std::malloc(kBlock));
            std::memset(blocks.back(), 1, kBlock);
        }
        kept.push_back(blocks.back());  // the arena's top stays in use: only a trim frees below it
        for (int i = 0; i + 1 < kBlocks; ++i) std::free(blocks[static_cast<std::size_t>(i)]);
    }).join();
    const double before = ResidentMb();
    platform::os::ReturnFreedMemory();
    const double after = ResidentMb();
    EXPECT_GT(before - after, kBlocks / 2) << "resident " << before << " MB, then " << after;
    for (void* block : kept) std::free(block);
}

}  // namespace
