#pragma once
// What the workbook reader program (kova-xls-reader) may spend on one file, and the check of the
// file's compound-document header that it makes before FreeXL reads the file.
//
// FreeXL sizes what it allocates by what the file declares: a table entry for every sector the
// header's sector tables name, a grid of every cell in each worksheet's declared dimensions. A
// damaged file of a few kilobytes can declare gigabytes, and FreeXL then allocates (and fills)
// memory until the address-space limit stops it: under a fixed 1 GiB limit that took up to 18 s
// of CPU for a file of 1 KB. So the limits follow the file's size: a real workbook needs a few
// times its size (a 30,000-row, 12-column report of 3.5 MB has a peak of 21 MB resident), while a file that
// claims far more than its bytes hold is refused at its first oversized allocation.
#include <chrono>
#include <cstdint>
#include <string_view>

namespace workbook {

struct ReaderLimits {
    uint64_t addressSpaceBytes = 0; // RLIMIT_AS
    uint64_t heapBytes = 0;         // the part of it allowed for the file (beyond the program's own)
    uint64_t cpuSeconds = 0;        // RLIMIT_CPU (soft; the hard limit is one second more)
};

// The reader's limits for a file of fileBytes bytes, for a program that has programBytes of
// address space mapped when it starts reading:
// - address space: programBytes (its code and libraries, about 45 MiB: most of it is the ICU data
//   that libxml2, which libgsf links, maps without reading) plus 58 MiB plus 32 times the file's
//   size, the part beyond programBytes at most 1 GiB. A sheet's cell grid takes 16 bytes a cell in FreeXL,
//   and a stored cell at least 2 bytes of the file (a value at least 6), so a dense sheet needs at most 8
//   times the file's size and a typical report about once. A sparse sheet whose declared range is far larger
//   than its cells (a value in A1 and one in IV65536) is refused unless the file is large.
// - CPU time: 10 s plus 20 s for every whole MiB of the file. FreeXL converts each date cell
//   by counting the days from 1900 one by one: a 3.4 MiB sheet of nothing but dates (262,000 of
//   them) took 15 s of CPU on a busy machine, 4.4 s a MiB, where a fixed 10 s limit refused it.
//   The margin covers a machine four times slower.
ReaderLimits LimitsForFileSize(uint64_t fileBytes, uint64_t programBytes);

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

// False when header (the file's first bytes, up to kCompoundHeaderBytes of them) is a
// compound-document header that is cut short, gives a sector size other than 512 or 4096 bytes,
// or declares more table sectors than a file of fileBytes bytes holds. True otherwise, also for a
// file that is not a compound document (FreeXL refuses that itself).
bool CompoundHeaderFitsFile(std::string_view header, uint64_t fileBytes);

} // namespace workbook
