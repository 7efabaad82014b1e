#pragma once
// What the workbook reader program (kova-xls-reader) may spend on one file, and the check of the
// file's compound-document header that it makes before libgsf reads the file.
//
// libgsf sizes its sector tables by what the header declares: a table entry for every sector the
// header's sector tables name. A damaged file of a few kilobytes can declare gigabytes, so the
// header is checked against the file's size first (CompoundHeaderFitsFile). After that the reader
// holds what the file holds: a copy of its workbook stream (the file itself is mapped, outside the
// counted heap, or where it cannot be mapped read into it), the cells' texts in
// UTF-8 (a shared string once, at most three bytes for each byte of the file) and a piece of its
// answer; it keeps no grid of a sheet's declared range, so a sparse sheet costs what its cells
// cost. The limits follow the file's size, so that a file that makes the reader hold far more than
// its bytes (a defect the checks missed) ends in a failed allocation rather than in the machine's
// memory.
#include <chrono>
#include <cstdint>
#include <string_view>

namespace workbook {

struct ReaderLimits {
    uint64_t heapBytes = 0;  // the counted heap's limit (platform/heap/CountedHeap.h)
    uint64_t cpuSeconds = 0; // RLIMIT_CPU (soft; the hard limit is one second more)
};

// The reader's limits for a file of fileBytes bytes. No address-space limit (RLIMIT_AS) is set: it
// would count the program's code and libraries (about 45 MiB, most of it the ICU data that
// libxml2, which libgsf links, maps without reading) and qemu-user accepts it without applying
// it; the counted heap holds the limit on a machine and under an emulator alike.
// - heap: 58 MiB plus 32 times the file's size, at most 1 GiB. What a sound read holds (above) is
//   a few times the file's size, and the base covers libgsf's and the C library's own, so a sound
//   workbook stays far below it.
// - CPU time: 10 s plus 20 s for every whole MiB of the file. The walk reads each record once (a
//   65,000-row report of 13 MB in some tens of milliseconds, bench/xls_reader.cpp), so the limit
//   is a wide margin for slow machines (an emulator, a sanitised build, a busy machine) that still
//   ends a read that runs away, by a signal.
ReaderLimits LimitsForFileSize(uint64_t fileBytes);

// The wall-clock time the workbook layer grants a file of fileBytes bytes beyond
// ReaderSettings::timeout: twice the CPU time its limit adds to the base (a busy machine gives the
// reader half a core).
std::chrono::milliseconds TimeAllowanceForFileSize(uint64_t fileBytes);

// The compound-document header's fields that the check reads (the header is the file's first
// 512 bytes; integers little-endian):
//
// | field            | offset | width | form                                             |
// |------------------|--------|-------|--------------------------------------------------|
// | signature        | 0      | 8     | D0 CF 11 E0 A1 B1 1A E1                          |
// | sector shift     | 30     | 2     | uint16: 9 (512-byte sectors) or 12 (4096-byte)   |
// | directory count  | 40     | 4     | uint32: sectors of the directory (0 for 512)     |
// | FAT count        | 44     | 4     | uint32: sectors of the sector allocation table   |
// | mini FAT count   | 64     | 4     | uint32: sectors of the mini-stream table         |
// | DIFAT count      | 72     | 4     | uint32: sectors that list further FAT sectors    |
//
// Every one of these sectors is a sector of the file after the header (which takes one sector),
// so together they are at most the file's sectors.
constexpr size_t kCompoundHeaderBytes = 512;
constexpr std::string_view kCompoundSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// False when header (the file's first bytes, up to kCompoundHeaderBytes of them) is a
// compound-document header that is cut short, gives a sector size other than 512 or 4096 bytes,
// or declares more table sectors than a file of fileBytes bytes holds. True otherwise, also for a
// file that is not a compound document (the reader refuses or names that itself).
bool CompoundHeaderFitsFile(std::string_view header, uint64_t fileBytes);

} // namespace workbook
