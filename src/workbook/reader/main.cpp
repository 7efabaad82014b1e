// kova-xls-reader FILE: reads an Excel 97-2003 (or Excel 5.0/95) workbook and writes its
// worksheets and cells to standard output as the framed answer of ReaderAnswer.h.
//
// FreeXL reads the workbook, but gives every formula cell as empty and every BOOLERR cell (a
// boolean or an error value) as the number 1 or 0. Those cells come from a walk of the workbook
// stream's records instead (workbook/BiffCells.h, the stream taken out of the compound document by
// libgsf): a formula gives its last computed result, as automation's Value does. A stream that the
// walk does not read whole and right, or that does not agree with what FreeXL read, makes the
// workbook unreadable.
//
// KOVA runs this program in a child process for every workbook it opens, because FreeXL can
// crash, read out of bounds or allocate without end on a damaged file. Limits on address space
// and CPU time that follow the file's size (ReaderLimits.h) are set before FreeXL reads it, so a
// runaway read ends in a failed allocation or a signal here, and KOVA reports the file as
// unreadable; a file whose header declares more sectors than it holds is refused before FreeXL
// sizes its tables by them. Exit status 0 means the answer ends in an end or failure frame;
// anything else is a failed read.
#include <freexl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <unordered_map>

#include "WorkbookStream.h"
#include "platform/Files.h"
#include "platform/heap/CountedHeap.h"
#include "workbook/BiffCells.h"
#include "workbook/CellValue.h"
#include "workbook/ReaderAnswer.h"
#include "workbook/ReaderLimits.h"

namespace answer = workbook::answer;
namespace biff = workbook::biff;

#if defined(__SANITIZE_ADDRESS__)
#define KOVA_READER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOVA_READER_ASAN 1
#endif
#endif

#ifdef KOVA_READER_ASAN
// AddressSanitizer reserves far more address space than the limit allows, so in a sanitised build
// its allocator enforces a memory limit instead: allocations beyond 512 MB fail (beyond the
// file's cap once the reader has started itself again, in main), and the
// reader stops when 512 MB are resident (half the unsanitised cap, as the sanitiser's bookkeeping
// makes every allocation slow). What FreeXL leaves allocated when it refuses a file goes with the
// process.
extern "C" const char* __asan_default_options() {
    return "max_allocation_size_mb=512:allocator_may_return_null=1:hard_rss_limit_mb=512:detect_leaks=0";
}
#endif

namespace {

void SetLimit(int resource, rlim_t soft, rlim_t hard) {
    rlimit limit{soft, hard};
    setrlimit(resource, &limit);
}

void ApplyLimits(const workbook::ReaderLimits& limits) {
    SetLimit(RLIMIT_CORE, 0, 0); // a crash leaves no core file behind
    SetLimit(RLIMIT_CPU, limits.cpuSeconds, limits.cpuSeconds + 1);
#ifdef KOVA_READER_ASAN
    (void)limits.addressSpaceBytes; // the sanitizer's allocator limits memory instead (above)
#else
    SetLimit(RLIMIT_AS, limits.addressSpaceBytes, limits.addressSpaceBytes);
    // Also where the limit is accepted but not applied (qemu-user, whose own mappings count in
    // the program's part there): the heap gets the file's allowance.
    platform::heap::Limit(limits.heapBytes);
#endif
}

#ifndef KOVA_READER_ASAN
// The address space the program has mapped now (its code, libraries and heap), from
// /proc/self/statm; 64 MiB when that cannot be read.
uint64_t MappedBytes() {
    std::string statm;
    unsigned long long pages = 0;
    if (platform::ReadWholeFile("/proc/self/statm", statm) != 0 ||
        std::sscanf(statm.c_str(), "%llu", &pages) != 1)
        return uint64_t(64) << 20;
    return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}
#endif

// The file's size and its first bytes (up to a compound-document header); false when it cannot
// be read.
bool ReadHead(const char* path, uint64_t& size, std::string& head) {
    platform::File file;
    if (!file.Open(path, platform::Access::Read, platform::Disposition::OpenExisting)) return false;
    const int64_t bytes = file.Size();
    head.resize(workbook::kCompoundHeaderBytes);
    const int64_t got = file.Read(head.data(), head.size());
    if (bytes < 0 || got < 0) return false;
    size = static_cast<uint64_t>(bytes);
    head.resize(static_cast<size_t>(got));
    return true;
}

// Frames collected and written to standard output in large pieces.
class Output {
public:
    std::string& Buffer() { return buffer_; }

    bool FlushIfFull() { return buffer_.size() < (64u << 10) || Flush(); }

    bool Flush() {
        size_t done = 0;
        while (done < buffer_.size()) {
            const ssize_t n = ::write(STDOUT_FILENO, buffer_.data() + done, buffer_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        buffer_.clear();
        return true;
    }

private:
    std::string buffer_;
};

// Closes the FreeXL handle on every way out.
struct Handle {
    const void* handle = nullptr;
    ~Handle() {
        if (handle) freexl_close(handle);
    }
};

// The cells FreeXL does not read, from the file's workbook stream; nothing when the stream is not
// read whole and right or disagrees with FreeXL on the BIFF version or the number of sheets.
std::optional<biff::ResultCells> ReadResultCells(const char* path, const void* handle) {
    unsigned int version = 0, sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_VERSION, &version) != FREEXL_OK ||
        freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
        return std::nullopt;
    std::optional<std::string> stream;
    {
        std::string file;
        if (platform::ReadWholeFile(path, file) != 0) return std::nullopt;
        stream = workbook::WorkbookStream(
            file, version == FREEXL_BIFF_VER_5 ? workbook::StreamName::Book : workbook::StreamName::Workbook);
    }
    if (!stream) return std::nullopt;
    std::optional<biff::ResultCells> cells = biff::ReadResultCells(*stream);
    if (!cells) return std::nullopt;
    const unsigned int read = cells->version == biff::kBiff8 ? FREEXL_BIFF_VER_8 : FREEXL_BIFF_VER_5;
    if (version != read || sheets != cells->sheets.size()) return std::nullopt;
    return cells;
}

// Whether the workbook stream of a file FreeXL could not read is an Excel 5.0/95 one: the stream
// FreeXL takes first ("Workbook" of Excel 97-2003 before "Book") begins with a BIFF5 globals' BOF.
bool IsExcel95Workbook(const char* path) {
    std::string file;
    if (platform::ReadWholeFile(path, file) != 0) return false;
    const std::optional<std::string> stream = workbook::WorkbookStream(file, workbook::StreamName::Workbook);
    return stream && biff::StreamVersion(*stream) == biff::kBiff5;
}

// Writes every worksheet and its cells, those of `results` in place of FreeXL's; false when FreeXL
// refused a step, the two disagree on a cell or the output failed.
bool ReadSheets(const void* handle, const biff::ResultCells& results, Output& out) {
    unsigned int sheetCount = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK) return false;
    answer::TextTable texts; // a long text many cells show goes once
    for (unsigned int s = 0; s < sheetCount && s <= 0xFFFF; ++s) {
        const auto index = static_cast<unsigned short>(s);
        const char* name = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_get_worksheet_name(handle, index, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(handle, index) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
            return false;
        if (rows > answer::kMaxRow || columns > answer::kMaxColumn) return false;
        std::unordered_map<uint64_t, const biff::ResultCell*> sheetResults;
        for (const biff::ResultCell& cell : results.sheets.at(s))
            sheetResults.emplace(workbook::CellKey(cell.row + 1, cell.column + 1), &cell);
        answer::AppendSheet(out.Buffer(), name ? name : "");
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK) return false;
                if (!sheetResults.empty()) {
                    const auto result = sheetResults.find(workbook::CellKey(r + 1, c + 1));
                    if (result != sheetResults.end()) {
                        // FreeXL gives a formula cell as empty: a value there came from a second
                        // record for the cell.
                        if (result->second->fromFormula && cell.type != FREEXL_CELL_NULL) return false;
                        answer::AppendResultCell(out.Buffer(), texts, r + 1, c + 1u, *result->second);
                        sheetResults.erase(result);
                        if (!out.FlushIfFull()) return false;
                        continue;
                    }
                }
                switch (cell.type) {
                case FREEXL_CELL_INT:
                    answer::AppendNumber(out.Buffer(), r + 1, c + 1u, cell.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    answer::AppendNumber(out.Buffer(), r + 1, c + 1u, cell.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    // Dates and times come as ISO text ("2004-02-03"); the reports' dates are
                    // never read as numbers.
                    answer::AppendText(out.Buffer(), texts, r + 1, c + 1u,
                                       cell.value.text_value ? cell.value.text_value : "");
                    break;
                default:
                    continue;
                }
                if (!out.FlushIfFull()) return false;
            }
        }
        // A result cell outside the sheet's dimensions, which FreeXL's cells fill.
        if (!sheetResults.empty()) return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    uint64_t size = 0;
    std::string head;
    const bool headRead = ReadHead(argv[1], size, head);
#ifdef KOVA_READER_ASAN
    const uint64_t programBytes = 0; // the sanitizer's shadow memory is no part of the allowance
#else
    const uint64_t programBytes = MappedBytes();
#endif
    const workbook::ReaderLimits limits = workbook::LimitsForFileSize(size, programBytes);
#ifdef KOVA_READER_ASAN
    // The sanitizer takes its largest allocation from its options, read when the program starts:
    // the reader starts itself once more with a cap that follows the file, as the address-space
    // limit does in a normal build (a failed start goes on with the fixed cap).
    if (!std::getenv("KOVA_READER_ALLOCATION_CAP")) {
        const uint64_t capMb = std::max<uint64_t>(limits.addressSpaceBytes >> 20, 1);
        const char* given = std::getenv("ASAN_OPTIONS");
        std::string options = given && *given ? std::string(given) + ":" : std::string();
        options += "max_allocation_size_mb=" + std::to_string(capMb);
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        setenv("KOVA_READER_ALLOCATION_CAP", std::to_string(capMb).c_str(), 1);
        execv("/proc/self/exe", argv);
    }
#endif
    ApplyLimits(limits);

    Output out;
    answer::AppendStart(out.Buffer());
    bool read = false;
    const bool compound = headRead && workbook::CompoundHeaderFitsFile(head, size);
    if (compound) {
        Handle book;
        if (freexl_open(argv[1], &book.handle) == FREEXL_OK) {
            unsigned int password = 0;
            if (freexl_get_info(book.handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
                password == FREEXL_BIFF_OBFUSCATED) {
                answer::AppendHeapPeak(out.Buffer(), platform::heap::PeakBytes());
                answer::AppendFailure(out.Buffer(), answer::FailureReason::PasswordProtected);
                return out.Flush() ? 0 : 1;
            }
            const std::optional<biff::ResultCells> results = ReadResultCells(argv[1], book.handle);
            read = results && ReadSheets(book.handle, *results, out);
        }
    }
    // What the read held at its peak, also when it was refused.
    answer::AppendHeapPeak(out.Buffer(), platform::heap::PeakBytes());
    // A failure frame after cells makes the reader of the answer drop them.
    if (read)
        answer::AppendEnd(out.Buffer());
    else if (compound && IsExcel95Workbook(argv[1]))
        answer::AppendFailure(out.Buffer(), answer::FailureReason::UnreadableExcel95);
    else
        answer::AppendFailure(out.Buffer(), answer::FailureReason::Unreadable);
    return out.Flush() ? 0 : 1;
}
