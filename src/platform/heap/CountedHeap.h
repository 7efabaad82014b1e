#pragma once
// A counted heap for the programs that link src/platform/heap/CountedHeap.cpp (the workbook reader,
// and the tests that measure what an operation holds at its peak): malloc and its kin replaced with
// forms that count the bytes of the blocks in use and the most in use at once, and that refuse an
// allocation that would take the count past a limit, as the address-space limit (RLIMIT_AS)
// refuses it. The source is linked into those programs alone, never into a library.
//
// The workbook reader limits its memory so, and with no address-space limit (RLIMIT_AS): that one
// would count the mappings of its libraries too (ICU's data, which libxml2 maps for libgsf), and
// qemu-user answers setrlimit(RLIMIT_AS) with success and keeps the limit away from the program
// (it would bind the emulator's own memory). This limit holds on a machine and under an emulator
// alike (workbook/ReaderLimits.h).
//
// It is built for the GNU C library alone, whose allocator it calls under glibc's own names; with
// another C library its source stops the build (CountedHeap.cpp). The limit's check and the count
// are one atomic step, so that it holds with threads that allocate at once.
//
// Under AddressSanitizer, which replaces malloc itself, the count is kept by the sanitizer's
// allocation hooks (of the bytes asked for) and no limit is applied: the sanitizer's allocator
// limits the reader there.
#include <cstdint>

namespace platform::heap {

// From now on, an allocation that would make the heap's blocks in use take more than bytes fails
// (malloc and its kin answer null with errno ENOMEM, new throws std::bad_alloc).
void Limit(uint64_t bytes);
// The bytes of the blocks in use, counted from the program's start.
uint64_t BytesInUse();
// The most bytes in use at once since the last ResetPeak (or the program's start).
uint64_t PeakBytes();
// Starts the peak afresh at the bytes in use now.
void ResetPeak();

} // namespace platform::heap
