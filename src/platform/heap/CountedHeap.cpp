// The counted heap: malloc, calloc, realloc, free and the aligned forms replaced for the program
// (the C library lets a program replace them, and the libraries it uses, libgsf and GLib in the
// workbook reader, Qt in the tests that measure their peak, and the C and C++ libraries, then
// allocate through them), each passing the request on to the C library's own allocator; under
// AddressSanitizer the sanitizer's allocation hooks keep the count.
//
// It needs the GNU C library: the replacements pass each request on under the names glibc keeps
// for its own allocator (__libc_malloc and its kin) and size blocks with malloc_usable_size. With
// another C library the build stops here with an error, rather than give a reader whose heap is
// not counted and so not limited.
//
// The limit is checked and the bytes counted in one atomic step (Reserve): threads that allocate
// at once cannot both take the last room under it.
#include "CountedHeap.h"

#include <atomic>
#include <cerrno> // and with it the C library's own macros (__GLIBC__)
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define KOVA_HEAP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOVA_HEAP_SANITIZED 1
#endif
#endif

namespace {

// The bytes of the blocks in use (counted from the program's start), and the most at once.
std::atomic<size_t> heapBytes{0};
std::atomic<size_t> heapPeak{0};

void RaisePeak(size_t now) {
    size_t peak = heapPeak.load(std::memory_order_relaxed);
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void Count(size_t bytes) {
    RaisePeak(heapBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes);
}

// A block the allocator made before this count began (in the program's loading) is not in it: the
// count stops at zero.
void Uncount(size_t bytes) {
    size_t now = heapBytes.load(std::memory_order_relaxed);
    while (!heapBytes.compare_exchange_weak(now, now > bytes ? now - bytes : 0, std::memory_order_relaxed)) {
    }
}

} // namespace

namespace platform::heap {

uint64_t BytesInUse() {
    return heapBytes.load(std::memory_order_relaxed);
}

uint64_t PeakBytes() {
    return heapPeak.load(std::memory_order_relaxed);
}

void ResetPeak() {
    heapPeak.store(heapBytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

} // namespace platform::heap

#ifdef KOVA_HEAP_SANITIZED

// The sanitizer's allocation hooks and block sizes (its runtime's interface; GCC ships no header
// for them).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*allocated)(const volatile void*, size_t),
                                              void (*released)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* block);
}

namespace {

void CountAllocation(const volatile void*, size_t size) {
    Count(size);
}

void CountRelease(const volatile void* block) {
    // The hook runs before the block is released: its size is still known.
    if (block) Uncount(__sanitizer_get_allocated_size(block));
}

[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(CountAllocation, CountRelease);

} // namespace

namespace platform::heap {

void Limit(uint64_t) {}

} // namespace platform::heap

#elif defined(__GLIBC__)

#include <cstdint>
#include <malloc.h>
#include <unistd.h>

// The C library's allocator under the names it keeps for a program that replaces malloc.
extern "C" {
void* __libc_malloc(size_t size) noexcept;
void* __libc_calloc(size_t count, size_t size) noexcept;
void* __libc_realloc(void* block, size_t size) noexcept;
void* __libc_memalign(size_t alignment, size_t size) noexcept;
void __libc_free(void* block) noexcept;
}

namespace {

// The limit on the usable bytes of the blocks in use.
std::atomic<size_t> heapLimit{SIZE_MAX};

// Takes `bytes` into the count when they fit under the limit beside the blocks in use; false,
// and nothing counted, when they do not. The check and the count are one compare-exchange.
bool Reserve(size_t bytes) {
    const size_t limit = heapLimit.load(std::memory_order_relaxed);
    size_t now = heapBytes.load(std::memory_order_relaxed);
    do {
        if (bytes > limit || now > limit - bytes) return false;
    } while (!heapBytes.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed));
    RaisePeak(now + bytes);
    return true;
}

// A block made for `reserved` bytes counted by its usable size instead (the allocator rounds a
// request up by a few bytes, a page at most, which the limit does not hold back); the bytes are
// given back when no block was made.
void* Settled(void* block, size_t reserved) {
    if (!block) {
        Uncount(reserved);
        return nullptr;
    }
    const size_t usable = malloc_usable_size(block);
    if (usable >= reserved)
        Count(usable - reserved);
    else
        Uncount(reserved - usable);
    return block;
}

void* Refused() {
    errno = ENOMEM;
    return nullptr;
}

void* AlignedBlock(size_t alignment, size_t size) {
    return Reserve(size) ? Settled(__libc_memalign(alignment, size), size) : Refused();
}

size_t PageSize() {
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? size_t(page) : size_t(4096);
}

} // namespace

extern "C" {

void* malloc(size_t size) noexcept {
    return Reserve(size) ? Settled(__libc_malloc(size), size) : Refused();
}

void* calloc(size_t count, size_t size) noexcept {
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes) || !Reserve(bytes)) return Refused();
    return Settled(__libc_calloc(count, size), bytes);
}

void* realloc(void* block, size_t size) noexcept {
    if (!block) return malloc(size);
    const size_t old = malloc_usable_size(block);
    const size_t more = size > old ? size - old : 0;
    if (more > 0 && !Reserve(more)) return Refused();
    void* moved = __libc_realloc(block, size);
    if (!moved) {
        // A size of 0 freed the block; a failed move keeps it.
        Uncount(more + (size == 0 ? old : 0));
        return nullptr;
    }
    // The count holds old + more for the block: from now on its new usable size.
    return Settled(moved, old + more);
}

void free(void* block) noexcept {
    if (!block) return;
    Uncount(malloc_usable_size(block));
    __libc_free(block);
}

void* memalign(size_t alignment, size_t size) noexcept {
    return AlignedBlock(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) noexcept {
    return AlignedBlock(alignment, size);
}

int posix_memalign(void** block, size_t alignment, size_t size) noexcept {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* made = AlignedBlock(alignment, size);
    if (!made) return ENOMEM;
    *block = made;
    return 0;
}

void* valloc(size_t size) noexcept {
    return AlignedBlock(PageSize(), size);
}

void* pvalloc(size_t size) noexcept {
    const size_t page = PageSize();
    if (size > SIZE_MAX - page) return Refused();
    return AlignedBlock(page, (size + page - 1) & ~(page - 1));
}

} // extern "C"

namespace platform::heap {

void Limit(uint64_t bytes) {
    heapLimit.store(bytes >= SIZE_MAX ? SIZE_MAX : size_t(bytes), std::memory_order_relaxed);
}

} // namespace platform::heap

#else

#error "the counted heap replaces malloc through the GNU C library's own allocator (__libc_malloc and its kin): build it with glibc"

#endif
