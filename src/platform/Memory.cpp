#include "platform/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

namespace {

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23; // Linux 5.14; older kernels answer EINVAL
#endif

constexpr uintptr_t kLargePage = uintptr_t(2) << 20;

uintptr_t PageSize() {
    static const uintptr_t size = [] {
        const long s = sysconf(_SC_PAGESIZE);
        return s > 0 ? uintptr_t(s) : uintptr_t(4096);
    }();
    return size;
}

} // namespace

void PrefaultForWriting(void* data, size_t size, size_t minimum, Pages pages) {
    const uintptr_t begin = reinterpret_cast<uintptr_t>(data);
    if (!data || size < minimum || begin + size < begin) return;
    const uintptr_t end = begin + size;
    const uintptr_t page = PageSize();
    const uintptr_t pageBegin = (begin + page - 1) & ~(page - 1);
    const uintptr_t pageEnd = end & ~(page - 1);
    if (pages == Pages::Large) {
        // Large pages only over the whole 2 MB pages inside the range, so that memory around the
        // buffer keeps the pages it has; a fresh buffer then costs one fault per 2 MB instead of
        // one per page.
        const uintptr_t largeBegin = (begin + kLargePage - 1) & ~(kLargePage - 1);
        const uintptr_t largeEnd = end & ~(kLargePage - 1);
        if (largeBegin < largeEnd)
            (void)madvise(reinterpret_cast<void*>(largeBegin), largeEnd - largeBegin, MADV_HUGEPAGE);
    } else if (pageBegin < pageEnd) {
        // Against large pages over the whole pages inside the range: where transparent huge pages
        // are "always" the system would otherwise back the range with fresh large pages too. A
        // kernel without them refuses the advice and has small pages only anyway.
        (void)madvise(reinterpret_cast<void*>(pageBegin), pageEnd - pageBegin, MADV_NOHUGEPAGE);
    }
    // Then every whole page inside the range is made present and writable in one request; pages
    // already present keep their contents. A refusal (an older kernel) leaves the faults to the stores.
    if (pageBegin < pageEnd)
        (void)madvise(reinterpret_cast<void*>(pageBegin), pageEnd - pageBegin, MADV_POPULATE_WRITE);
}

} // namespace platform
