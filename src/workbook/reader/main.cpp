// kova-xls-reader FILE: reads an Excel 97-2003 (or Excel 5.0/95) workbook and writes its
// worksheets and cells to standard output as the framed answer of ReaderAnswer.h.
//
// libgsf takes the workbook stream out of the compound document (its mini stream too), and one
// walk of the stream's records reads every cell (workbook/BiffCells.h): a formula gives its stored
// result, as automation's Value does, or, where its writer's results are not to be believed, the
// result computed from the workbook's cells, or no result saying why. A stream that the walk does
// not read whole and right makes the workbook unreadable, and the answer says why: damaged,
// encrypted, of another version, in a code page this program does not convert, or formulas saved
// without their results (a worksheet that says so only after its cells).
//
// KOVA runs this program in a child process for every workbook it opens, so that whatever a
// damaged file does to it ends here. Its heap is counted and limited to an allowance that follows
// the file's size (ReaderLimits.h), and its CPU time likewise, so a runaway read ends in a failed
// allocation or a signal here, and KOVA reports the file as unreadable; a file whose header
// declares more sectors than it holds is refused before libgsf sizes its tables by them. Exit
// status 0 means the answer ends in an end or failure frame; anything else is a failed read.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>

#include "WorkbookStream.h"
#include "platform/Files.h"
#include "platform/heap/CountedHeap.h"
#include "workbook/BiffCells.h"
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
// AddressSanitizer's allocator keeps the count instead of the counted heap, so in a sanitised build
// it enforces the memory limit: allocations beyond 512 MB fail (beyond the
// file's cap once the reader has started itself again, in main), and the
// reader stops when 512 MB are resident (half the unsanitised cap, as the sanitiser's bookkeeping
// makes every allocation slow). What a refused read leaves allocated goes with the process.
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
    (void)limits.heapBytes; // the sanitizer's allocator limits memory instead (above)
#else
    // The counted heap alone: the libraries' mappings (ICU's data, which libxml2 maps for libgsf)
    // are no part of the file's allowance, and qemu-user does not apply an address-space limit.
    platform::heap::Limit(limits.heapBytes);
#endif
}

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

// The size asked for the pipe of standard output: the most an unprivileged process may ask for
// by default (/proc/sys/fs/pipe-max-size).
constexpr int kPipeBytes = 1 << 20;

// The walk's sheets and cells as frames of the answer, written to standard output a piece at a
// time (FrameSink::kPieceBytes, the default size of a pipe's buffer).
class AnswerSink : public answer::FrameSink {
protected:
    bool Drain(std::string_view piece) override {
        size_t done = 0;
        while (done < piece.size()) {
            const ssize_t n = ::write(STDOUT_FILENO, piece.data() + done, piece.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    uint64_t size = 0;
    std::string head;
    const bool headRead = ReadHead(argv[1], size, head);
    const workbook::ReaderLimits limits = workbook::LimitsForFileSize(size);
#ifdef KOVA_READER_ASAN
    // The sanitizer takes its largest allocation from its options, read when the program starts:
    // the reader starts itself once more with a cap that follows the file, as the heap's limit
    // does in a normal build (a failed start goes on with the fixed cap).
    if (!std::getenv("KOVA_READER_ALLOCATION_CAP")) {
        const uint64_t capMb = std::max<uint64_t>(limits.heapBytes >> 20, 1);
        const char* given = std::getenv("ASAN_OPTIONS");
        std::string options = given && *given ? std::string(given) + ":" : std::string();
        options += "max_allocation_size_mb=" + std::to_string(capMb);
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        setenv("KOVA_READER_ALLOCATION_CAP", std::to_string(capMb).c_str(), 1);
        execv("/proc/self/exe", argv);
    }
#endif
    ApplyLimits(limits);

    // A larger pipe: the walk writes on while KOVA decodes, the two not woken for every piece.
    // Standard output that is no pipe, or a refusal, leaves it as it is.
    (void)fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kPipeBytes);
    AnswerSink sink;
    std::string frames;
    answer::AppendStart(frames);
    sink.Append(frames);
    std::optional<biff::Refusal> refusal = biff::Refusal{};
    // The file mapped, its pages those of the system's cache, neither copied nor cleared: libgsf
    // copies the workbook stream out of it once. Where the file cannot be mapped it is read into
    // memory of its own. A file cut short while it is mapped ends the reader by a signal (SIGBUS),
    // which KOVA reports as a file cut short (or a failing disk) while it was read.
    platform::MappedFile mapped;
    platform::FileBytes copy;
    if (headRead && workbook::CompoundHeaderFitsFile(head, size)) {
        if (mapped.Map(argv[1]))
            refusal = workbook::ReadWorkbookFile(std::string_view(mapped.Data(), mapped.Size()), sink);
        else if (platform::ReadWholeFile(argv[1], copy) == 0)
            refusal = workbook::ReadWorkbookFile(copy.View(), sink);
    }
    // What the read held at its peak, also when it was refused.
    frames.clear();
    answer::AppendHeapPeak(frames, platform::heap::PeakBytes());
    // A failure frame after cells makes the reader of the answer drop them.
    if (refusal)
        answer::AppendRefusal(frames, *refusal);
    else
        answer::AppendEnd(frames);
    sink.Append(frames);
    return sink.Flush() ? 0 : 1;
}
