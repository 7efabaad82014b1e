// Prefaulting a buffer about to be written: the whole pages inside a large enough range are
// present afterwards, nothing outside it (nor a small range) is touched, and the contents are
// those the memory had: zero for fresh memory, the written bytes for memory in use.
#include "platform/Memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kMadvPopulateWrite = 23;

// A fresh anonymous mapping, unmapped at the end of the test.
struct FreshMemory {
    explicit FreshMemory(size_t size) : size(size) {
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        data = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
    }
    ~FreshMemory() {
        if (data) munmap(data, size);
    }
    // Whether each page of the mapping is present.
    std::vector<bool> Present() const {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> v((size + page - 1) / page);
        EXPECT_EQ(mincore(data, size, v.data()), 0);
        std::vector<bool> present;
        for (unsigned char c : v)
            present.push_back(c & 1);
        return present;
    }
    unsigned char* data = nullptr;
    size_t size = 0;
};

// Whether this kernel makes pages present on request at all (Linux 5.14 on).
bool KernelPopulates() {
    FreshMemory probe(size_t(sysconf(_SC_PAGESIZE)));
    return probe.data && madvise(probe.data, probe.size, kMadvPopulateWrite) == 0;
}

TEST(Memory, PrefaultMakesTheWholePagesInsideALargeRangePresentAndKeepsTheContents) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t mapping = 8u << 20;
    struct Case {
        size_t offset, size;
        bool populated; // whether the whole pages inside the range are made present
    } cases[] = {
        {0, mapping, true},                            // the whole mapping
        {123, (5u << 20) + 77, true},                  // unaligned at both ends
        {page - 1, platform::kPrefaultMinimum, true},  // the smallest range that counts
        {page, platform::kPrefaultMinimum - 1, false}, // one byte too small
        {3 * page + 5, 4 * page, false},               // a few pages
        {mapping / 2, 0, false},                       // empty
    };
    const bool populates = KernelPopulates();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", size " << c.size);
        FreshMemory m(mapping);
        ASSERT_NE(m.data, nullptr);
        platform::PrefaultForWriting(m.data + c.offset, c.size);
        // Pages wholly inside the range are present; every other page is untouched.
        const std::vector<bool> present = m.Present();
        for (size_t k = 0; k < present.size(); ++k) {
            const bool inside = k * page >= c.offset && (k + 1) * page <= c.offset + c.size;
            EXPECT_EQ(present[k], inside && c.populated && populates) << "page " << k;
        }
        // Fresh memory reads zero and takes writes everywhere.
        for (size_t i = 0; i < mapping; i += 997)
            ASSERT_EQ(m.data[i], 0) << i;
        for (size_t i = 0; i < mapping; ++i)
            m.data[i] = static_cast<unsigned char>(i * 7 + 3);
        // Memory in use keeps its bytes through a second request.
        platform::PrefaultForWriting(m.data + c.offset, c.size);
        for (size_t i = 0; i < mapping; ++i)
            ASSERT_EQ(m.data[i], static_cast<unsigned char>(i * 7 + 3)) << i;
    }
    // No memory at all is no request.
    platform::PrefaultForWriting(nullptr, 1u << 30);
}

// A buffer from the allocator, as the callers have one: the request leaves it usable as it was.
TEST(Memory, PrefaultOfAnAllocatedBufferLeavesItsBytes) {
    std::vector<char> buffer(3u << 20, 'x');
    std::memcpy(buffer.data() + 1000, "kept", 4);
    platform::PrefaultForWriting(buffer.data() + 1, buffer.size() - 2);
    EXPECT_EQ(std::string(buffer.data() + 998, 8), "xxkeptxx");
    EXPECT_EQ(buffer.front(), 'x');
    EXPECT_EQ(buffer.back(), 'x');
}

} // namespace
