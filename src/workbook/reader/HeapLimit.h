#pragma once
// The workbook reader's limit on its heap: the reader program replaces malloc and its kin with
// forms that count the bytes of the blocks in use and refuse an allocation that would take them
// past the limit, as the address-space limit (RLIMIT_AS) refuses it.
//
// The address-space limit is the one that counts where the kernel applies it: it covers every
// mapping, so it is reached first. This limit holds where the limit is accepted but not applied:
// qemu-user answers setrlimit(RLIMIT_AS) with success and keeps the limit away from the program
// (it would bind the emulator's own memory), and there a damaged file that declares gigabytes of
// cells would be read into gigabytes of memory. Under AddressSanitizer (which replaces malloc
// itself) this does nothing; the sanitizer's allocator limits the reader there.
#include <cstdint>

namespace workbook {

// From now on, an allocation that would make the heap's blocks in use take more than bytes fails
// (malloc and its kin answer null with errno ENOMEM, new throws std::bad_alloc).
void LimitHeap(uint64_t bytes);

} // namespace workbook
