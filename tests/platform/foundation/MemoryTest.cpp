#include "platform/foundation/Memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

long residentBytes()
{
    long size = 0;
    long resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return -1;
    const int read = std::fscanf(statm, "%ld %ld", &size, &resident);
    std::fclose(statm);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

TEST(Memory, FreedHeapBetweenSurvivorsGoesBackToTheSystem)
{
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    // The address sanitizer's allocator stands in for the GNU one and quarantines what is freed.
    GTEST_SKIP() << "only the GNU allocator keeps freed pages";
#endif
    // Small blocks, as a burst of model objects leaves them: every 32nd one outlives the burst,
    // so the freed memory lies between survivors and the heap's top cannot simply shrink.
    constexpr std::size_t kBlock = 1000;
    constexpr std::size_t kBlocks = 48 * 1024;
    std::vector<char*> blocks(kBlocks);
    for (char*& block : blocks) {
        block = static_cast<char*>(std::malloc(kBlock));
        std::memset(block, 1, kBlock);
    }
    for (std::size_t i = 0; i < kBlocks; ++i) {
        if (i % 32 != 0) {
            std::free(blocks[i]);
            blocks[i] = nullptr;
        }
    }
    const long before = residentBytes();
    fnd::memory::releaseFreedHeap();
    const long after = residentBytes();
    ASSERT_GT(before, 0);
    // About 46 MiB were freed between the survivors; most of it has to leave.
    EXPECT_GT(before - after, 24L * 1024 * 1024) << "resident before " << before << ", after " << after;
    for (char* block : blocks) {
        if (block) {
            EXPECT_EQ(block[kBlock - 1], 1); // the survivors keep their contents
            std::free(block);
        }
    }
}

} // namespace
