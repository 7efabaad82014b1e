// Prefaulting a buffer about to be written: the whole pages inside a large enough range are
// present afterwards, nothing outside it (nor a small range) is touched by the request itself, and
// the contents are those the memory had: zero for fresh memory, the written bytes for memory in
// use. Where the system backs memory with large pages of its own accord (transparent huge pages
// "always", or memory advised for them), the large pages the range's ends fall in may be made
// present whole; the tests pin the mapping's advice, so they hold whatever the system's setting.
#include "platform/Memory.h"

#include "MemoryMappings.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

namespace {

constexpr int kMadvPopulateWrite = 23;

// How the system may back a test's mapping: small pages only, or large pages wherever they fit
// (as every mapping is backed where transparent huge pages are "always").
enum class LargePages { Never, Advised };

// A fresh anonymous mapping, unmapped at the end of the test.
struct FreshMemory {
    explicit FreshMemory(size_t size, LargePages large = LargePages::Never) : size(size) {
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        data = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
        // A kernel without transparent huge pages refuses the advice, and has no large pages anyway.
        if (data) (void)madvise(data, size, large == LargePages::Never ? MADV_NOHUGEPAGE : MADV_HUGEPAGE);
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

// Whether this kernel makes pages present on request at all (Linux 5.14 on), told by the page's
// presence and not by the answer alone: qemu-user accepts the request as a hint and leaves the page
// absent, and there the tests assert that the requests make nothing present.
bool KernelPopulates() {
    FreshMemory probe(size_t(sysconf(_SC_PAGESIZE)));
    return probe.data && madvise(probe.data, probe.size, kMadvPopulateWrite) == 0 && probe.Present()[0];
}

// The size of the system's large pages (the page a page-table entry above the small pages maps).
size_t LargePageSize() {
    size_t size = 0;
    std::ifstream("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size") >> size;
    return size > 0 ? size : size_t(2) << 20;
}

// A range asked for, as addresses, and one page of the mapping after the request.
struct PageAfterRequest {
    uintptr_t begin, end; // the range
    bool populated; // whether the range is large enough for the whole pages inside it to be made present
    uintptr_t page; // the page's address
    bool present;
};

// Prefaults ranges of fresh mappings of 8 MB, hands every page of the mapping to check, and checks
// that the contents stay as they were: zero when fresh, the bytes written once in use.
void PrefaultRanges(LargePages large, const std::function<void(const PageAfterRequest&)>& check) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t mapping = 8u << 20;
    const struct {
        size_t offset, size;
        bool populated;
        size_t minimum = platform::kPrefaultMinimum;
    } ranges[] = {
        {0, mapping, true},                            // the whole mapping
        {123, (5u << 20) + 77, true},                  // unaligned at both ends
        {page - 1, platform::kPrefaultMinimum, true},  // the smallest range that counts
        {page, platform::kPrefaultMinimum - 1, false}, // one byte too small
        {3 * page + 5, 4 * page, false},               // a few pages
        {3 * page + 5, 4 * page, true, 2 * page},      // a few pages, with a smaller minimum
        {page, 2 * page - 1, false, 2 * page},         // one byte below that minimum
        {mapping / 2, 0, false},                       // empty
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(testing::Message() << "offset " << r.offset << ", size " << r.size);
        FreshMemory m(mapping, large);
        ASSERT_NE(m.data, nullptr);
        platform::PrefaultForWriting(m.data + r.offset, r.size, r.minimum);
        const uintptr_t begin = reinterpret_cast<uintptr_t>(m.data) + r.offset;
        const std::vector<bool> present = m.Present();
        for (size_t k = 0; k < present.size(); ++k)
            check(PageAfterRequest{begin, begin + r.size, r.populated,
                                   reinterpret_cast<uintptr_t>(m.data) + k * page, present[k]});
        for (size_t i = 0; i < mapping; i += 997)
            ASSERT_EQ(m.data[i], 0) << i;
        for (size_t i = 0; i < mapping; ++i)
            m.data[i] = static_cast<unsigned char>(i * 7 + 3);
        // Memory in use keeps its bytes through a second request.
        platform::PrefaultForWriting(m.data + r.offset, r.size, r.minimum);
        for (size_t i = 0; i < mapping; ++i)
            ASSERT_EQ(m.data[i], static_cast<unsigned char>(i * 7 + 3)) << i;
    }
}

// On small pages (the mapping advised against large ones, so the system's setting plays no part),
// exactly the pages wholly inside a large enough range become present: the request touches
// nothing around the buffer.
TEST(Memory, PrefaultMakesTheWholePagesInsideALargeRangePresentAndKeepsTheContents) {
    const uintptr_t pageSize = uintptr_t(sysconf(_SC_PAGESIZE));
    const bool populates = KernelPopulates();
    PrefaultRanges(LargePages::Never, [&](const PageAfterRequest& p) {
        const bool inside = p.page >= p.begin && p.page + pageSize <= p.end;
        EXPECT_EQ(p.present, inside && p.populated && populates) << "page at " << p.page - p.begin;
    });
    // No memory at all is no request.
    platform::PrefaultForWriting(nullptr, 1u << 30);
}

// Where the system may back the memory with large pages (transparent huge pages "always" does so
// for every mapping; this mapping is advised for them), the pages inside the range are present as
// before, and besides them at most the rest of the large pages the range's ends fall in: no page
// beyond those, and none at all for a range too small to count.
TEST(Memory, PrefaultOnLargePagesMakesPresentAtMostTheLargePagesTheRangeMeets) {
    const uintptr_t pageSize = uintptr_t(sysconf(_SC_PAGESIZE)), largePage = LargePageSize();
    const bool populates = KernelPopulates();
    PrefaultRanges(LargePages::Advised, [&](const PageAfterRequest& p) {
        const bool inside = p.page >= p.begin && p.page + pageSize <= p.end;
        const bool nearby = p.page + pageSize > (p.begin & ~(largePage - 1)) &&
                            p.page < ((p.end + largePage - 1) & ~(largePage - 1));
        if (inside && p.populated && populates) {
            EXPECT_TRUE(p.present) << "page at " << p.page - p.begin;
        }
        if (!nearby || !p.populated) {
            EXPECT_FALSE(p.present) << "page at " << p.page - p.begin;
        }
    });
}

// With small pages asked for, the pages inside the range become present as before and keep their
// contents, on small pages even in memory advised for large ones (as transparent huge pages
// "always" treats every mapping): the range is advised against them and none backs it.
TEST(Memory, PrefaultOnSmallPagesKeepsLargePagesOff) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE)), largePage = LargePageSize();
    const bool populates = KernelPopulates();
    const bool advises = ProbeKernelView().showsAdvice;
    for (const LargePages large : {LargePages::Never, LargePages::Advised}) {
        SCOPED_TRACE(large == LargePages::Never ? "small pages" : "advised for large pages");
        // Large pages would fit: 8 MB from a large page's boundary on.
        FreshMemory m(8 * largePage, large);
        ASSERT_NE(m.data, nullptr);
        unsigned char* const aligned = reinterpret_cast<unsigned char*>(
            (reinterpret_cast<uintptr_t>(m.data) + largePage - 1) & ~uintptr_t(largePage - 1));
        const size_t size = 4 * largePage;
        platform::PrefaultForWriting(aligned, size, platform::kPrefaultMinimum, platform::Pages::Small);
        const std::vector<bool> present = m.Present();
        for (size_t k = 0; k < present.size(); ++k) {
            const unsigned char* p = m.data + k * page;
            const bool inside = p >= aligned && p + page <= aligned + size;
            EXPECT_EQ(present[k], inside && populates) << "page " << k;
        }
        const std::vector<MemoryMapping> mappings = ProcessMemoryMappings();
        const MemoryMapping* held = MappingHolding(mappings, aligned);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->anonHugeKb, 0u);
        if (advises) {
            EXPECT_TRUE(held->Has("nh"));
            EXPECT_FALSE(held->Has("hg"));
        }
        // Fresh memory reads as zero; memory in use keeps its bytes through a second request.
        for (size_t i = 0; i < size; i += 4093)
            ASSERT_EQ(aligned[i], 0) << i;
        for (size_t i = 0; i < size; ++i)
            aligned[i] = static_cast<unsigned char>(i * 5 + 1);
        platform::PrefaultForWriting(aligned, size, platform::kPrefaultMinimum, platform::Pages::Small);
        for (size_t i = 0; i < size; ++i)
            ASSERT_EQ(aligned[i], static_cast<unsigned char>(i * 5 + 1)) << i;
    }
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
