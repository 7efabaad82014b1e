// The reader program's limits, following the file's size, and the compound-document header check.
#include "ReaderLimits.h"

#include "Util/Endian.h"

namespace workbook {

namespace {

constexpr uint64_t kMiB = uint64_t(1) << 20;
constexpr uint64_t kBaseHeap = 58 * kMiB;
constexpr uint64_t kHeapPerFileByte = 32;
constexpr uint64_t kMaxHeap = uint64_t(1) << 30;
constexpr uint64_t kBaseCpuSeconds = 10;
constexpr uint64_t kCpuSecondsPerMiB = 20;

// The compound-document header's fields, little-endian.
constexpr size_t kSectorShiftAt = 30;
constexpr size_t kTableCountsAt[] = {40, 44, 64, 72}; // directory, FAT, mini FAT, DIFAT

} // namespace

ReaderLimits LimitsForFileSize(uint64_t fileBytes) {
    ReaderLimits limits;
    // Past the cap the product would not matter; the division keeps it from overflowing.
    const uint64_t room = kMaxHeap - kBaseHeap;
    limits.heapBytes =
        fileBytes >= room / kHeapPerFileByte ? kMaxHeap : kBaseHeap + fileBytes * kHeapPerFileByte;
    limits.cpuSeconds = kBaseCpuSeconds + kCpuSecondsPerMiB * (fileBytes / kMiB);
    return limits;
}

std::chrono::milliseconds TimeAllowanceForFileSize(uint64_t fileBytes) {
    return std::chrono::seconds(2 * (LimitsForFileSize(fileBytes).cpuSeconds - kBaseCpuSeconds));
}

bool CompoundHeaderFitsFile(std::string_view header, uint64_t fileBytes) {
    if (header.substr(0, kCompoundSignature.size()) != kCompoundSignature) return true;
    if (header.size() < kCompoundHeaderBytes) return false;
    const uint32_t shift = endian::LoadLittle<uint16_t>(header.data() + kSectorShiftAt);
    if (shift != 9 && shift != 12) return false;
    const uint64_t sectorBytes = uint64_t(1) << shift;
    // The header takes the first sector; a last sector cut short still counts.
    const uint64_t sectors =
        fileBytes <= sectorBytes ? 0 : (fileBytes - sectorBytes + sectorBytes - 1) / sectorBytes;
    uint64_t declared = 0;
    for (size_t at : kTableCountsAt)
        declared += endian::LoadLittle<uint32_t>(header.data() + at);
    return declared <= sectors;
}

} // namespace workbook
