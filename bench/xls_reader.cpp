// The workbook reader on a 65,000-row report of 12 columns with date and time cells (a sheet as
// TradeStation writes its trade list: numbers, shared strings, a date and a time in each row),
// beside its floor in this program: libgsf opening the compound document and reading the workbook
// stream, and a walk of the stream's record headers alone. The reader's own work is the walk of
// every record into the frames of its answer, which the child writes to its pipe.
//
// Its goal: the reader program within 3 times the floor for each row beyond what both take at the
// start (the program's start, libgsf's opening of the document, the walk's tables), measured as the
// rise of each from 1,000 rows to 65,000, the four taking turns in one benchmark, so that a change
// of the machine's load falls on all alike (per_row_ratio):
//   bench_xls_reader --benchmark_filter=XlsReaderProgramPerRowBesideFloor
// The same in this program, the walk with the frames (BM_XlsReader) without the program's file,
// memory and pipe (per_row_ratio; whole_ratio the two at 65,000):
//   bench_xls_reader --benchmark_filter=XlsReaderPerRowBesideFloor
// and each of them alone at either size:
//   bench_xls_reader --benchmark_filter='XlsReaderFloor|Walk|XlsReader/' --benchmark_repetitions=15
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
//
// Then the report import as KOVA makes it, at 4,000 to 32,000 trades, beside the reader program
// run alone on the same file (BM_ReportImport and BM_ReportImportFloor, below).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "KOVA/model/ReportImport.h"
#include "Measure.h"
#include "WorkbookStream.h"
#include "platform/Process.h"
#include "support/TempSuite.h"
#include "workbook/BiffStreams.h"
#include "workbook/ReaderAnswer.h"
#include "workbook/ReaderProcess.h"
#include "workbook/Workbook.h"

namespace {

using namespace biffstreams;

constexpr int kRows = 65000, kFewRows = 1000;

// The report as an .xls file of `rows` rows: cell formats 1 a date (built-in format 14) and 2 a
// time (20, h:mm).
const std::string& Report(int rows = kRows) {
    static std::map<int, std::string> files;
    std::string& file = files[rows];
    if (file.empty())
        file = [rows] {
            const std::string globals = Sst(4, {Text8(5, 0, "LExit") + Text8(6, 0, "LEntry") +
                                                Text8(3, 0, "Buy") + Text8(4, 0, "Sell")}) +
                                        Xf(0) + Xf(14) + Xf(20);
            std::string sheet = Dimensions(static_cast<uint32_t>(rows), 12);
            for (int r = 0; r < rows; ++r) {
                const uint32_t row = static_cast<uint32_t>(r);
                sheet += Rk(row, 0, static_cast<uint32_t>(r / 2 + 1) << 2 | 2, 0) + LabelSst(row, 1, r % 2) +
                         Number(row, 2, 36526 + r / 3, 1) + Number(row, 3, (r % 96) / 96.0, 2) +
                         Number(row, 4, 1100.25 + r % 400, 0) + LabelSst(row, 5, 2 + r % 2) +
                         Rk(row, 6, (1u << 2) | 2, 0) + Number(row, 7, (r * 37 % 201 - 100) * 12.5, 0) +
                         Number(row, 8, r * 0.5, 0) + Number(row, 9, -r * 0.25, 0) +
                         Number(row, 10, r * 1.5, 0) + Number(row, 11, r * 12.5, 0);
            }
            return CompoundDocument({{"Workbook", Stream({sheet}, biff::kBiff8, globals)}});
        }();
    return file;
}

// The reader's sink (answer::FrameSink, as the reader program has it): its pieces of frames
// handed on as the child writes them to its pipe, here counted.
class Frames : public workbook::answer::FrameSink {
public:
    size_t written = 0;

protected:
    bool Drain(std::string_view piece) override {
        written += piece.size();
        benchmark::DoNotOptimize(piece.data());
        return true;
    }
};

// Processor time so far, in milliseconds: this process's, or that of its children it has reaped.
double CpuMs(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The floor of an import: the reader program started as RunReader starts it (posix_spawn, its
// output on a pipe) and its answer read from the pipe into one buffer of a pipe's size, each piece
// dropped as the next comes, the child reaped. What the import does beyond this is its own.
size_t ReadAnswerAndDrop(const workbook::ReaderSettings& reader, const std::string& path) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return 0;
    pid_t pid = 0;
    const int spawned = platform::SpawnWithOutput({reader.program, path}, fds[1], &pid);
    ::close(fds[1]);
    static char buffer[65536];
    size_t bytes = 0;
    for (ssize_t n; spawned == 0 && (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        benchmark::DoNotOptimize(buffer);
        bytes += static_cast<size_t>(n);
    }
    ::close(fds[0]);
    if (spawned != 0 || platform::WaitForProcess(pid) != 0) return 0;
    return bytes;
}

// The floor: libgsf opens the document and reads the workbook stream, and every record's header is
// walked (id and length, little-endian, the body skipped).
size_t ReadFloor(const std::string& file) {
    const std::optional<workbook::StreamBytes> bytes = workbook::WorkbookStream(file);
    const std::string_view stream = bytes->View();
    size_t at = 0, records = 0;
    while (stream.size() - at >= 4) {
        at += 4 +
              (static_cast<unsigned char>(stream[at + 2]) | static_cast<unsigned char>(stream[at + 3]) << 8);
        ++records;
    }
    return records;
}

// The reader's own work in this program: libgsf, the walk of every record and the frames of the
// whole answer (what the child does, without its start and its pipe); the answer's bytes, or 0
// when the report was refused.
size_t ReadWithFrames(const std::string& file) {
    Frames frames;
    std::string edge;
    workbook::answer::AppendStart(edge);
    frames.Append(edge);
    if (workbook::ReadWorkbookFile(file, frames)) return 0;
    edge.clear();
    workbook::answer::AppendEnd(edge);
    frames.Append(edge);
    frames.Flush();
    return frames.written;
}

void BM_XlsReaderFloor(benchmark::State& state) {
    const std::string& file = Report(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadFloor(file));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_XlsReaderFloor)->Arg(kRows)->Arg(kFewRows)->Unit(benchmark::kMillisecond);

void BM_XlsReader(benchmark::State& state) {
    const std::string& file = Report(static_cast<int>(state.range(0)));
    size_t answerBytes = 0;
    for (auto _ : state)
        if ((answerBytes = ReadWithFrames(file)) == 0) state.SkipWithError("the report was refused");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["answer_bytes"] = static_cast<double>(answerBytes);
}
BENCHMARK(BM_XlsReader)->Arg(kRows)->Arg(kFewRows)->Unit(benchmark::kMillisecond);

// The walk alone, its cells handed to a sink that keeps nothing: the reader's part beside the
// answer's frames.
void BM_XlsReaderWalk(benchmark::State& state) {
    struct Count : workbook::biff::CellSink {
        size_t cells = 0;
        void Sheet(std::string_view) override {}
        void Cell(const workbook::biff::ResultCell&) override { ++cells; }
        void SharedText(const workbook::biff::ResultCell&, uint32_t, std::string_view) override { ++cells; }
    };
    const std::string& file = Report(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Count count;
        if (workbook::ReadWorkbookFile(file, count)) state.SkipWithError("the report was refused");
        benchmark::DoNotOptimize(count.cells);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_XlsReaderWalk)->Arg(kRows)->Arg(kFewRows)->Unit(benchmark::kMillisecond);

// This thread's processor time, in seconds.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The medians of four steps timed in rounds, the order turning each round so that a change of the
// machine's load falls on all alike: the reader at 65,000 rows and at 1,000, the floor at 65,000
// and at 1,000 (`timed(which)`, 0 to 3, gives a step's seconds). Gives the counters: per_row_ratio,
// the rise of the reader's median from 1,000 rows to 65,000 over the floor's, the medians as
// `reader`_ms, `reader`_1000_ms, floor_ms and floor_1000_ms, and whole_ratio those at 65,000.
template <typename Timed>
void PerRowInTurns(benchmark::State& state, const std::string& reader, Timed timed) {
    std::vector<double> times[4];
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            const int which = (round + i) % 4;
            times[which].push_back(timed(which));
        }
        ++round;
    }
    const double many = bench::Median(times[0]), few = bench::Median(times[1]);
    const double floor = bench::Median(times[2]), floorFew = bench::Median(times[3]);
    state.counters["per_row_ratio"] = (many - few) / (floor - floorFew);
    state.counters["whole_ratio"] = many / floor;
    state.counters[reader + "_ms"] = many * 1e3;
    state.counters[reader + "_1000_ms"] = few * 1e3;
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["floor_1000_ms"] = floorFew * 1e3;
}

// The reader's cost for each row beyond its start, beside the floor's, in this program: the walk
// with the frames (ReadWithFrames) and the floor (ReadFloor), each on the report of 65,000 rows and
// on that of 1,000, by this thread's processor time.
void BM_XlsReaderPerRowBesideFloor(benchmark::State& state) {
    const std::string &many = Report(kRows), &few = Report(kFewRows);
    PerRowInTurns(state, "reader", [&](int which) {
        const double t0 = ThreadSeconds();
        if (which < 2)
            benchmark::DoNotOptimize(ReadWithFrames(which == 0 ? many : few));
        else
            benchmark::DoNotOptimize(ReadFloor(which == 2 ? many : few));
        return ThreadSeconds() - t0;
    });
}
BENCHMARK(BM_XlsReaderPerRowBesideFloor)->Unit(benchmark::kMillisecond)->Iterations(21);

// The reader program's cost for each row beyond its start, beside the floor's: the program run on
// the report of 65,000 rows and on that of 1,000, its answer read from the pipe and dropped
// (ReadAnswerAndDrop, above), by its processor time as this process reaps it, and the floor in this
// program, by this thread's (program_1000_ms is the program's start, mostly).
void BM_XlsReaderProgramPerRowBesideFloor(benchmark::State& state) {
    TempSuite temp;
    const std::string manyPath = temp.WriteFile("report.xls", Report(kRows));
    const std::string fewPath = temp.WriteFile("few.xls", Report(kFewRows));
    const std::string &many = Report(kRows), &few = Report(kFewRows);
    workbook::ReaderSettings reader;
    reader.program = std::string(KOVA_BINARY_DIR) + "/kova-xls-reader";
    PerRowInTurns(state, "program", [&](int which) {
        if (which >= 2) {
            const double t0 = ThreadSeconds();
            benchmark::DoNotOptimize(ReadFloor(which == 2 ? many : few));
            return ThreadSeconds() - t0;
        }
        const double child0 = CpuMs(RUSAGE_CHILDREN);
        if (ReadAnswerAndDrop(reader, which == 0 ? manyPath : fewPath) == 0)
            state.SkipWithError("the reader gave no answer");
        return (CpuMs(RUSAGE_CHILDREN) - child0) / 1e3;
    });
}
BENCHMARK(BM_XlsReaderProgramPerRowBesideFloor)->Unit(benchmark::kMillisecond)->Iterations(21);

// The whole read as KOVA makes it: the reader program started, reading the file, its answer over
// the pipe (the program's start and the answer's decoding beside the two above).
void BM_XlsReaderChild(benchmark::State& state) {
    TempSuite temp;
    const std::string path = temp.WriteFile("report.xls", Report());
    workbook::ReaderSettings reader;
    reader.program = std::string(KOVA_BINARY_DIR) + "/kova-xls-reader";
    for (auto _ : state) {
        const workbook::ReaderRun run = workbook::RunReader(reader, path);
        if (run.end != workbook::ReaderRun::End::Answered) state.SkipWithError("the reader gave no answer");
        benchmark::DoNotOptimize(run.answer.size());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_XlsReaderChild)->Unit(benchmark::kMillisecond);

// The report import as KOVA makes it (Workbook::Open, then ReadSystemReport) on a trade list of
// layout 1 (two rows a trade under a header, 12 columns, as tests/data/make_reports.py's large
// report), beside its floor: the reader program run alone on the same file. A sheet holds 65,536
// rows, so 32,767 trades at most. The goal: the import within twice its floor, the same at every
// size (linear), the two taking turns:
//   bench_xls_reader --benchmark_filter='ReportImport' --benchmark_repetitions=15
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// Beside the times, each gives the processor time per run of the reader (reader_cpu_ms, its
// child's) and of this process (kova_cpu_ms).
const std::string& TradeReport(int trades) {
    static std::map<int, std::string> files;
    std::string& file = files[trades];
    if (!file.empty()) return file;
    const std::vector<std::string> texts = {"#",         "Type",   "Date",   "Price",    "Cnts", "Signal",
                                            "Entry Eff", "Profit", "Run-up", "Drawdown", "Bars", "Cum Profit",
                                            "Buy",       "LExit",  "LE",     "LX",       "55%",  "40%"};
    std::string strings;
    for (const std::string& text : texts)
        strings += Text8(static_cast<uint32_t>(text.size()), 0, text);
    const std::string globals = Sst(static_cast<uint32_t>(texts.size()), {strings}) + Xf(0) + Xf(14);
    std::string sheet = Dimensions(static_cast<uint32_t>(1 + 2 * trades), 12);
    for (uint32_t c = 0; c < 12; ++c)
        sheet += LabelSst(0, c, c);
    double total = 0;
    for (int i = 0; i < trades; ++i) {
        const uint32_t entry = static_cast<uint32_t>(1 + 2 * i), exit = entry + 1;
        const double result = ((i * 37) % 201 - 100) * 12.5;
        total += result;
        const auto whole = [](int n) { return static_cast<uint32_t>(n) << 2 | 2; };
        sheet += Rk(entry, 0, whole(i + 1), 0) + LabelSst(entry, 1, 12) + Number(entry, 2, 32874 + i, 1) +
                 Number(entry, 3, 300.25 + i % 977, 0) + Rk(entry, 4, whole(1 + i % 5), 0) +
                 LabelSst(entry, 5, 14) + LabelSst(entry, 6, 16) +
                 Number(entry, 8, std::abs(result) + 25, 0) + Number(entry, 9, -12.5, 0) +
                 Rk(entry, 10, whole(3 + i % 11), 0);
        sheet += LabelSst(exit, 1, 13) + Number(exit, 2, 32875 + i, 1) + Number(exit, 3, 301.5 + i % 977, 0) +
                 LabelSst(exit, 5, 15) + LabelSst(exit, 6, 17) + Number(exit, 7, result, 0) +
                 Number(exit, 11, total, 0);
    }
    std::string stream = Stream({sheet}, biff::kBiff8, globals);
    // Stream names its sheets Sheet1 and so on: the import reads the sheet "Trades" (as long).
    stream.replace(stream.find("Sheet1"), 6, "Trades");
    file = CompoundDocument({{"Workbook", stream}});
    return file;
}

template <typename Run> void TimedImport(benchmark::State& state, Run run) {
    const int trades = static_cast<int>(state.range(0));
    TempSuite temp;
    const std::string path = temp.WriteFile("report.xls", TradeReport(trades));
    workbook::ReaderSettings reader;
    reader.program = std::string(KOVA_BINARY_DIR) + "/kova-xls-reader";
    double readerCpu = 0, ownCpu = 0;
    for (auto _ : state) {
        const double child = CpuMs(RUSAGE_CHILDREN), own = CpuMs(RUSAGE_SELF);
        run(state, reader, path, trades);
        readerCpu += CpuMs(RUSAGE_CHILDREN) - child;
        ownCpu += CpuMs(RUSAGE_SELF) - own;
    }
    state.SetItemsProcessed(state.iterations() * trades);
    state.counters["reader_cpu_ms"] = benchmark::Counter(readerCpu, benchmark::Counter::kAvgIterations);
    state.counters["kova_cpu_ms"] = benchmark::Counter(ownCpu, benchmark::Counter::kAvgIterations);
}

void BM_ReportImportFloor(benchmark::State& state) {
    TimedImport(
        state, [](benchmark::State& s, const workbook::ReaderSettings& reader, const std::string& path, int) {
            if (ReadAnswerAndDrop(reader, path) == 0) s.SkipWithError("the reader gave no answer");
        });
}
BENCHMARK(BM_ReportImportFloor)->Arg(4000)->Arg(8000)->Arg(16000)->Arg(32000)->Unit(benchmark::kMillisecond);

// The import as KOVA makes it: Workbook::Open, then ReadSystemReport; false when it read another
// number of trades.
bool ImportReport(const workbook::ReaderSettings& reader, const std::string& path, int trades) {
    const std::unique_ptr<workbook::Workbook> book = workbook::Workbook::Open(path, reader);
    CString symbol;
    ScalingList<double> list;
    ReadSystemReport(*book, true, symbol, list);
    benchmark::DoNotOptimize(list.GetCount());
    return list.GetCount() == trades;
}

void BM_ReportImport(benchmark::State& state) {
    TimedImport(state, [](benchmark::State& s, const workbook::ReaderSettings& reader,
                          const std::string& path, int trades) {
        if (!ImportReport(reader, path, trades)) s.SkipWithError("the import read another number of trades");
    });
}
BENCHMARK(BM_ReportImport)->Arg(4000)->Arg(8000)->Arg(16000)->Arg(32000)->Unit(benchmark::kMillisecond);

// The first import of a process, as a user meets it once a wizard run: this program started again
// with kFirstImport, "import" or "floor", the report's path and its trades, makes that one step
// (the import, or its floor above) and prints the processor time it took in this process and in
// the reader child it reaped, in seconds, and this process's page faults during it.
constexpr const char* kFirstImport = "--first-import";

int RunFirstImport(const std::string& what, const std::string& path, int trades) {
    workbook::ReaderSettings reader;
    reader.program = std::string(KOVA_BINARY_DIR) + "/kova-xls-reader";
    rusage self0{}, self1{};
    const double child0 = CpuMs(RUSAGE_CHILDREN);
    getrusage(RUSAGE_SELF, &self0);
    const bool ok =
        what == "import" ? ImportReport(reader, path, trades) : ReadAnswerAndDrop(reader, path) > 0;
    getrusage(RUSAGE_SELF, &self1);
    const double child = CpuMs(RUSAGE_CHILDREN) - child0;
    const auto ms = [](const rusage& u) {
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
               (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    };
    std::printf("%.6f %.6f %ld\n", (ms(self1) - ms(self0)) / 1e3, child / 1e3,
                self1.ru_minflt - self0.ru_minflt);
    std::fflush(stdout);
    return ok ? 0 : 1;
}

// One fresh process's step: its processor time (this process's and its reader's) and page faults.
struct FreshStep {
    double own = 0, reader = 0, faults = 0;
    double Cpu() const { return own + reader; }
};

bool FreshImportStep(const char* what, const std::string& path, int trades, FreshStep& step) {
    std::string out;
    return bench::RunFreshProcess({kFirstImport, what, path, std::to_string(trades)}, out) &&
           std::sscanf(out.c_str(), "%lf %lf %lf", &step.own, &step.reader, &step.faults) == 3 &&
           step.Cpu() > 0;
}

// The first import of a process at 32,000 trades beside its floor, each a fresh process of this
// program, the two taking turns to go first, 9 rounds. Its goal: the import's processor time
// (KOVA's and the reader's) within twice the floor's (the reader run alone, its answer read and
// dropped), the median of the rounds' ratios, in every run:
//   bench_xls_reader --benchmark_filter=FirstReportImport
// first_ratio is that median, max_ratio and min_ratio the highest and lowest round; import_ms and
// floor_ms the medians of the rounds' processor times, kova_ms and kova_faults the import's own
// part, reader_ms its reader's.
void BM_FirstReportImportInFreshProcesses(benchmark::State& state) {
    const int trades = static_cast<int>(state.range(0));
    TempSuite temp;
    const std::string path = temp.WriteFile("report.xls", TradeReport(trades));
    std::vector<double> imports, floors, ratios, own, faults, readers;
    bool importFirst = true;
    for (auto _ : state) {
        FreshStep import, floor;
        const bool ok = importFirst ? FreshImportStep("import", path, trades, import) &&
                                          FreshImportStep("floor", path, trades, floor)
                                    : FreshImportStep("floor", path, trades, floor) &&
                                          FreshImportStep("import", path, trades, import);
        if (!ok) {
            state.SkipWithError("a fresh process's import or floor failed");
            return;
        }
        importFirst = !importFirst;
        state.SetIterationTime(import.Cpu());
        imports.push_back(import.Cpu());
        floors.push_back(floor.Cpu());
        ratios.push_back(import.Cpu() / floor.Cpu());
        own.push_back(import.own);
        faults.push_back(import.faults);
        readers.push_back(import.reader);
    }
    state.counters["first_ratio"] = bench::Median(ratios);
    state.counters["max_ratio"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["min_ratio"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["import_ms"] = bench::Median(imports) * 1e3;
    state.counters["floor_ms"] = bench::Median(floors) * 1e3;
    state.counters["kova_ms"] = bench::Median(own) * 1e3;
    state.counters["kova_faults"] = bench::Median(faults);
    state.counters["reader_ms"] = bench::Median(readers) * 1e3;
}
BENCHMARK(BM_FirstReportImportInFreshProcesses)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

// A workbook whose cells (`rows` rows of `columns`) all show one shared string of the SST: a long
// one of 32,767 characters (the most a cell holds), split over CONTINUE records as Excel writes
// it, or a short one, "Buy".
const std::string& OneSharedTextEverywhere(uint32_t rows, uint32_t columns, bool longText) {
    static std::map<std::tuple<uint32_t, uint32_t, bool>, std::string> files;
    std::string& file = files[{rows, columns, longText}];
    if (!file.empty()) return file;
    const std::string text = longText ? std::string(32767, 'x') : std::string("Buy");
    std::vector<std::string> parts = {Text8(static_cast<uint32_t>(text.size()), 0, text.substr(0, 8000))};
    for (size_t at = 8000; at < text.size(); at += 8000)
        parts.push_back(std::string(1, '\0') + text.substr(at, 8000));
    std::string sheet = Dimensions(rows, columns);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
            sheet += LabelSst(r, c, 0);
    file = CompoundDocument({{"Workbook", Stream({sheet}, biff::kBiff8, Sst(1, parts))}});
    return file;
}

// Workbook::Open of a workbook whose cells all show one long shared text (BM_OpenLongSharedText),
// beside its floor, the same cells showing a short one (BM_OpenShortSharedText), at 70,000 cells
// (a file of 1 MB) and 1,048,576 (65,536 rows of 16, 14 MB). The goal: the long text within 4
// times the short one, by processor time (reader_cpu_ms and kova_cpu_ms added), the two in turns:
//   bench_xls_reader --benchmark_filter=SharedText --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
void OpenSharedText(benchmark::State& state, bool longText) {
    const auto rows = static_cast<uint32_t>(state.range(0)), columns = static_cast<uint32_t>(state.range(1));
    TempSuite temp;
    const std::string path = temp.WriteFile("shared.xls", OneSharedTextEverywhere(rows, columns, longText));
    workbook::ReaderSettings reader;
    reader.program = std::string(KOVA_BINARY_DIR) + "/kova-xls-reader";
    reader.timeout = std::chrono::minutes(5);
    double readerCpu = 0, ownCpu = 0;
    for (auto _ : state) {
        const double child = CpuMs(RUSAGE_CHILDREN), own = CpuMs(RUSAGE_SELF);
        {
            const std::unique_ptr<workbook::Workbook> book = workbook::Workbook::Open(path, reader);
            benchmark::DoNotOptimize(book->Item(1).Cell(static_cast<int>(rows), static_cast<int>(columns)));
        }
        readerCpu += CpuMs(RUSAGE_CHILDREN) - child;
        ownCpu += CpuMs(RUSAGE_SELF) - own;
    }
    state.SetItemsProcessed(state.iterations() * rows * columns);
    state.counters["reader_cpu_ms"] = benchmark::Counter(readerCpu, benchmark::Counter::kAvgIterations);
    state.counters["kova_cpu_ms"] = benchmark::Counter(ownCpu, benchmark::Counter::kAvgIterations);
    state.counters["cpu_ms"] = benchmark::Counter(readerCpu + ownCpu, benchmark::Counter::kAvgIterations);
}

void BM_OpenShortSharedText(benchmark::State& state) {
    OpenSharedText(state, false);
}
BENCHMARK(BM_OpenShortSharedText)->Args({35000, 2})->Args({65536, 16})->Unit(benchmark::kMillisecond);

void BM_OpenLongSharedText(benchmark::State& state) {
    OpenSharedText(state, true);
}
BENCHMARK(BM_OpenLongSharedText)->Args({35000, 2})->Args({65536, 16})->Unit(benchmark::kMillisecond);

} // namespace

// The benchmarks, or with kFirstImport one fresh process's import or floor (RunFirstImport).
int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == kFirstImport)
        return RunFirstImport(argv[2], argv[3], std::atoi(argv[4]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
