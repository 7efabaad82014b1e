// The counted heap (this test program links it): the bytes of the blocks in use and their peak,
// and a limit that holds when threads allocate at once, each taking the last room it can.
#include "platform/heap/CountedHeap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace heap = platform::heap;

namespace {

// The limit lifted again whatever the test's end.
struct LimitFromNow {
    explicit LimitFromNow(uint64_t more) { heap::Limit(heap::BytesInUse() + more); }
    ~LimitFromNow() { heap::Limit(UINT64_MAX); }
};

} // namespace

// Under AddressSanitizer the sanitizer's allocator applies the limit instead (CountedHeap.h).
#if defined(__SANITIZE_ADDRESS__)
#define KOVA_TEST_HEAP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOVA_TEST_HEAP_SANITIZED 1
#endif
#endif

namespace {

#ifndef KOVA_TEST_HEAP_SANITIZED

TEST(CountedHeap, BlocksAreCountedWhileInUseAndAtThePeak) {
    const uint64_t before = heap::BytesInUse();
    heap::ResetPeak();
    void* block = std::malloc(1 << 20);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(heap::BytesInUse(), before + (1 << 20));
    block = std::realloc(block, 3 << 20);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(heap::BytesInUse(), before + (3 << 20));
    std::free(block);
    EXPECT_LT(heap::BytesInUse(), before + (1 << 20));
    EXPECT_GE(heap::PeakBytes(), before + (3 << 20));
}

TEST(CountedHeap, AnAllocationPastTheLimitFailsAndTakesNothing) {
    const uint64_t before = heap::BytesInUse();
    {
        LimitFromNow limit(1 << 20);
        errno = 0;
        EXPECT_EQ(std::malloc(2 << 20), nullptr);
        EXPECT_EQ(errno, ENOMEM);
        EXPECT_EQ(std::calloc(1 << 10, 2 << 10), nullptr);
        void* block = std::malloc(1 << 19);
        ASSERT_NE(block, nullptr);
        if (void* grown = std::realloc(block, 4 << 20)) { // refused: the block is kept
            ADD_FAILURE() << "a block grown past the limit";
            block = grown;
        }
        block = std::realloc(block, 1 << 10); // shrinking always fits
        ASSERT_NE(block, nullptr);
        std::free(block);
    }
    EXPECT_LE(heap::BytesInUse(), before + 64);
}

// Threads allocate blocks at once until the limit refuses them: together they never hold more
// than the limit allows (the bytes asked for), however their checks and counts interleave.
TEST(CountedHeap, ThreadsTogetherStayWithinTheLimit) {
    constexpr size_t kBlock = 4096, kRoom = 4 << 20;
    constexpr int kThreads = 8;
    std::vector<std::vector<void*>> blocks(kThreads);
    for (auto& held : blocks)
        held.reserve(kRoom / kBlock + 1); // before the limit, so that only the blocks count
    // The threads are made first and wait, so that the limit binds their blocks alone.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&go, &held = blocks[t]] {
            while (!go.load())
                std::this_thread::yield();
            while (void* block = std::malloc(kBlock))
                held.push_back(block);
        });
    {
        LimitFromNow limit(kRoom);
        go = true;
        for (std::thread& thread : threads)
            thread.join();
    }
    size_t made = 0;
    for (auto& held : blocks) {
        made += held.size();
        for (void* block : held)
            std::free(block);
    }
    // The room is taken (less the allocator's rounding of each block), and never more than it.
    EXPECT_LE(made * kBlock, kRoom);
    EXPECT_GE(made * kBlock, kRoom / 2);
}

#endif

} // namespace
