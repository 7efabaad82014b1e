// Price-file reading: the first-and-last-day scan of 10,000 markets (compressed files only, and
// joined with the server's tables at the partition date), each measured beside its floor in the
// same iterations, with the ratio (the floor: the files the scan reads opened, status read, read in
// one call and closed with the plain system calls); the partitioned scan also as a user meets it
// first, the first pass of a fresh process, beside the floor in a fresh process of its own; the
// forward reading and the scan of option files at 100 to 6,400 contracts a day; the forward
// decoding of a 20-year daily futures file with a seek into its last month.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FactsheetFixture.h"
#include "Measure.h"
#include "PriceFixtures.h"
#include "Util/Settings.h"
#include "cdbio/LastDateScan.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pricefixture;

namespace {

constexpr int kMarkets = 10000;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

constexpr int32_t kPartitionDate = 20241202;

// The price files' paths of the suite, and its server tables' (not their index files).
struct ScanFiles {
    std::vector<std::string> paths;
    std::vector<std::string> tablePaths;
    explicit ScanFiles(const std::string& suiteDir) {
        for (int n = 1; n <= kMarkets; ++n)
            paths.push_back(platform::NormalizeSeparators(
                pricefile::PriceFilePath(CString(suiteDir), {n, 0, 0}, false).str()));
        for (int block = 0; block < kMarkets / 100; ++block)
            tablePaths.push_back(
                platform::ResolvePath(pricetables::DataPath(suiteDir + "archives", 0, block * 100 + 1)));
    }
};

struct ScanSuite {
    FactsheetSuite fs;
    std::vector<std::string> paths;
    std::vector<std::string> tablePaths; // the server's table files (not their index files)
    int64_t bytes = 0;
    ScanSuite() {
        const std::vector<StoredDay> days = FuturesHistory(20240101, 20241231);
        const std::string file = EncodePriceFile(days, {1, 0, 0});
        for (int n = 1; n <= kMarkets; ++n) {
            const std::string path =
                pricefile::PriceFilePath(CString(fs.suite.SuiteDir()), {n, 0, 0}, false).str();
            ::WritePriceFile(path, file);
            bytes += static_cast<int64_t>(file.size());
        }
        // The server's tables: the last six weeks of every market, one table per block of 100.
        for (int block = 0; block < kMarkets / 100; ++block) {
            std::vector<tables::Row> rows;
            for (int n = block * 100 + 1; n <= block * 100 + 100; ++n)
                for (int32_t date : Weekdays(20241118, 20241231))
                    rows.push_back(FuturesRow(n, 202503, date, 100, 110, 90, 105, 5, 50));
            const std::string data = WriteTables(fs.suite, 0, block * 100 + 1, rows);
            // Tables changed in the last two seconds are read again at every query; these are
            // dated back so that the scans meet them as settled tables.
            for (const std::string& file :
                 {data, pricetables::IndexPath(fs.suite.SuiteDir() + "archives", 0, block * 100 + 1)}) {
                const std::filesystem::path resolved(platform::ResolvePath(file));
                std::filesystem::last_write_time(resolved, std::filesystem::last_write_time(resolved) -
                                                               std::chrono::seconds(60));
            }
        }
        ScanFiles files(fs.suite.SuiteDir());
        paths = std::move(files.paths);
        tablePaths = std::move(files.tablePaths);
    }
};

ScanSuite& Scans() {
    static std::unique_ptr<ScanSuite> s = std::make_unique<ScanSuite>();
    return *s;
}

// The floor of a scan: each file the scan reads (every price file, and with tables every server
// table) opened, its status read, read whole in one call into a buffer kept between files, and
// closed, with the system's calls and nothing else.
template <typename Files> void PlainReadPass(const Files& s, bool tables = true) {
    static std::vector<char> buffer;
    const auto read = [](const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size > 0) {
            if (buffer.size() < size_t(st.st_size)) buffer.resize(size_t(st.st_size));
            benchmark::DoNotOptimize(::read(fd, buffer.data(), size_t(st.st_size)));
        }
        ::close(fd);
    };
    for (const std::string& path : s.paths)
        read(path);
    if (tables)
        for (const std::string& path : s.tablePaths)
            read(path);
    benchmark::ClobberMemory();
}

void BM_RawReadOf10000Files(benchmark::State& state) {
    ScanSuite& s = Scans();
    for (auto _ : state)
        PlainReadPass(s, false);
    state.SetBytesProcessed(state.iterations() * s.bytes);
}
BENCHMARK(BM_RawReadOf10000Files)->Unit(benchmark::kMillisecond);

// Runs the floor and the program's pass in every iteration (in turns first), so that both meet the
// same load; the time reported is the program's, floor_ms the floor's and ratio the quotient.
template <typename Floor, typename Pass>
void BesideTheFloor(benchmark::State& state, Floor&& floorPass, Pass&& pass) {
    double floor = 0, own = 0;
    bool floorFirst = true;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        if (floorFirst) floorPass();
        const Clock::time_point t1 = Clock::now();
        pass();
        const Clock::time_point t2 = Clock::now();
        if (!floorFirst) floorPass();
        const Clock::time_point t3 = Clock::now();
        floor += Seconds(t0, t1) + Seconds(t2, t3);
        own += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
        floorFirst = !floorFirst;
    }
    state.counters["floor_ms"] = floor * 1e3 / static_cast<double>(state.iterations());
    state.counters["ratio"] = own / floor;
    state.SetItemsProcessed(state.iterations() * kMarkets);
}

void BM_ScanOf10000CompressedFiles(benchmark::State& state) {
    ScanSuite& s = Scans();
    Pools pools;
    StoredDay last, prev;
    BesideTheFloor(
        state, [&] { PlainReadPass(s, false); },
        [&] {
            for (int n = 1; n <= kMarkets; ++n) {
                TRecyclerAutoPtr<TCompressedDBFile> file;
                file.Hold(TCompressedDBFile::Recycler->Take());
                file->SetMarketFile({n, 0, 0}, 0);
                int32_t first = 0, lastDate = 0;
                file->ScanFirstAndLastDay(first, lastDate, last, prev);
                benchmark::DoNotOptimize(lastDate);
            }
        });
}
BENCHMARK(BM_ScanOf10000CompressedFiles)->Unit(benchmark::kMillisecond)->UseManualTime();

// One pass of the partitioned scan over the 10,000 markets, as a sort by last date makes it.
void PartitionedPass(StoredDay& last, StoredDay& prev) {
    const LastDateScanPass pass; // one look at each table per pass
    for (int n = 1; n <= kMarkets; ++n) {
        TRecyclerAutoPtr<TDBFile> stream;
        stream.Hold(TDBFile::Recycler->Take());
        stream->SetMarket({n, 0, 0});
        int32_t first = 0, lastDate = 0;
        stream->ScanFirstAndLastDay(first, lastDate, last, prev);
        benchmark::DoNotOptimize(lastDate);
    }
}

void BM_ScanOf10000MarketsPartitioned(benchmark::State& state) {
    ScanSuite& s = Scans();
    Pools pools;
    Partitioned partition(s.fs.suite, kPartitionDate);
    StoredDay last, prev;
    BesideTheFloor(
        state, [&] { PlainReadPass(s); }, [&] { PartitionedPass(last, prev); });
}
BENCHMARK(BM_ScanOf10000MarketsPartitioned)->Unit(benchmark::kMillisecond)->UseManualTime();

// The first pass in a fresh process: this program started again with kFreshPass and what to run
// ("scan" or "floor") and the suite folder; it sets up as the warm benchmark does (outside the
// time), runs the pass twice and writes the seconds and the page faults of each to its output.
constexpr const char* kFreshPass = "--fresh-pass";

struct FreshRun {
    double seconds = 0, faults = 0;             // the first pass
    double secondSeconds = 0, secondFaults = 0; // the second pass in the same process
};

int RunFreshPass(const std::string& what, const std::string& suiteDir) {
    TSettings settings; // the suite folder through the Windows folder the benchmark's suite names
    settings.Initialize();
    Pools pools;
    UncompressedDBInterface partition;
    partition.PartitionDate = kPartitionDate;
    partition.UsePartition = true;
    UncompressedDB = &partition;
    const ScanFiles files(suiteDir);
    StoredDay last, prev;
    // The first pass, then a second one in the same process (what the first costs beyond it).
    for (int pass = 0; pass < 2; ++pass) {
        rusage before{};
        rusage after{};
        getrusage(RUSAGE_SELF, &before);
        const Clock::time_point t0 = Clock::now();
        if (what == "scan")
            PartitionedPass(last, prev);
        else
            PlainReadPass(files);
        const Clock::time_point t1 = Clock::now();
        getrusage(RUSAGE_SELF, &after);
        std::printf("%.9f %ld ", Seconds(t0, t1), after.ru_minflt - before.ru_minflt);
    }
    UncompressedDB = nullptr;
    std::printf("\n");
    std::fflush(stdout);
    return 0;
}

// Runs one fresh pass in a new process of this program; false when it did not answer.
bool FreshPass(const std::string& what, const std::string& suiteDir, FreshRun& run) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_t pid = 0;
    const int e =
        platform::SpawnWithOutput({platform::ExecutablePath(), kFreshPass, what, suiteDir}, fds[1], &pid);
    ::close(fds[1]);
    std::string out;
    char chunk[256];
    for (ssize_t n; e == 0 && (n = ::read(fds[0], chunk, sizeof chunk)) > 0;)
        out.append(chunk, static_cast<size_t>(n));
    ::close(fds[0]);
    if (e != 0 || platform::WaitForProcess(pid) != 0) return false;
    return std::sscanf(out.c_str(), "%lf %lf %lf %lf", &run.seconds, &run.faults, &run.secondSeconds,
                       &run.secondFaults) == 4;
}

// The first partitioned pass after start, a fresh process each time, beside the floor's pass in a
// fresh process (in turns first); the time reported is the program's, kova_ms and floor_ms the
// medians, ratio the median of the rounds' ratios, faults and floor_faults the median page faults;
// second_pass_ms and second_faults are those of a second pass in the scan's process.
void BM_FirstScanOf10000MarketsPartitionedInFreshProcesses(benchmark::State& state) {
    ScanSuite& s = Scans();
    Partitioned partition(s.fs.suite, kPartitionDate); // the server's settings file
    std::vector<double> own, floor, ratios, faults, floorFaults, second, secondFaults;
    bool floorFirst = true;
    for (auto _ : state) {
        FreshRun scan, plain;
        const bool ok = floorFirst ? FreshPass("floor", s.fs.suite.SuiteDir(), plain) &&
                                         FreshPass("scan", s.fs.suite.SuiteDir(), scan)
                                   : FreshPass("scan", s.fs.suite.SuiteDir(), scan) &&
                                         FreshPass("floor", s.fs.suite.SuiteDir(), plain);
        if (!ok) {
            state.SkipWithError("a fresh pass did not answer");
            return;
        }
        state.SetIterationTime(scan.seconds);
        own.push_back(scan.seconds);
        floor.push_back(plain.seconds);
        ratios.push_back(scan.seconds / plain.seconds);
        faults.push_back(scan.faults);
        floorFaults.push_back(plain.faults);
        second.push_back(scan.secondSeconds);
        secondFaults.push_back(scan.secondFaults);
        floorFirst = !floorFirst;
    }
    state.counters["kova_ms"] = bench::Median(own) * 1e3;
    state.counters["floor_ms"] = bench::Median(floor) * 1e3;
    state.counters["ratio"] = bench::Median(ratios);
    state.counters["faults"] = bench::Median(faults);
    state.counters["floor_faults"] = bench::Median(floorFaults);
    state.counters["second_pass_ms"] = bench::Median(second) * 1e3;
    state.counters["second_faults"] = bench::Median(secondFaults);
    state.SetItemsProcessed(state.iterations() * kMarkets);
}
BENCHMARK(BM_FirstScanOf10000MarketsPartitionedInFreshProcesses)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(12);

// An option market of `contracts` series a day (four delivery months, strikes 5 points apart),
// every series quoted every day, over the weekdays from first to last.
std::vector<StoredDay> OptionChain(int contracts, int32_t first, int32_t last) {
    std::vector<StoredDay> days;
    const int perMonth = contracts / 4;
    int i = 0;
    for (int32_t date : Weekdays(first, last)) {
        ++i;
        std::vector<SingleContractDataDayCore> chain;
        chain.reserve(static_cast<size_t>(contracts));
        const int32_t year = date / 10000;
        for (int m = 0; m < 4; ++m)
            for (int k = 0; k < perMonth; ++k) {
                const int32_t strike = 1000 + 5 * k;
                const int32_t close = 50 + (k * 7 + i * 3 + m) % 400;
                chain.push_back(Contract((year + 1) * 100 + 3 * m + 3, strike, close + 2, close + 6,
                                         close - 4, close, 10 + (i + k) % 7, 100 + (i + k) % 50, close - 2,
                                         close + 3));
            }
        days.push_back(Day(date, chain));
    }
    return days;
}

// The suite of the single-file benchmarks below; its settings hold from their first run on.
TempSuite& FileSuite() {
    static std::unique_ptr<TempSuite> suite = [] {
        auto s = std::make_unique<TempSuite>();
        s->StartSettings();
        return s;
    }();
    return *suite;
}

struct OptionFile {
    MarketIdType id;
    int days = 0;
    OptionFile(int number, int contracts, int32_t first, int32_t last) : id(number, 0, 1) {
        const std::vector<StoredDay> history = OptionChain(contracts, first, last);
        days = static_cast<int>(history.size());
        WritePriceFile(FileSuite(), id, history);
    }
};

// Ten days in one month (one absolute record, nine relative to the day before).
OptionFile& OptionDays(int contracts) {
    static std::map<int, std::unique_ptr<OptionFile>> files;
    std::unique_ptr<OptionFile>& f = files[contracts];
    if (!f) f = std::make_unique<OptionFile>(contracts, contracts, 20240701, 20240712);
    return *f;
}

void BM_ForwardOptionDays(benchmark::State& state) {
    const int contracts = static_cast<int>(state.range(0));
    OptionFile& f = OptionDays(contracts);
    TCompressedDBFile file;
    int days = 0;
    for (auto _ : state) {
        file.SetMarketFile(f.id, 0);
        days = 0;
        while (file.FetchNextDay())
            ++days;
    }
    // Seconds per day and per contract read.
    state.counters["per_day"] =
        benchmark::Counter(days, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["per_contract"] =
        benchmark::Counter(static_cast<double>(days) * contracts,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(contracts);
}
BENCHMARK(BM_ForwardOptionDays)
    ->Arg(100)
    ->Arg(400)
    ->Arg(1600)
    ->Arg(6400)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oAuto);

// The first-and-last-day scan of an option file whose last month holds 21 days: it decodes that
// month from its first day up to the tail.
void BM_ScanOfOptionFile(benchmark::State& state) {
    const int contracts = static_cast<int>(state.range(0));
    static std::map<int, std::unique_ptr<OptionFile>> files;
    std::unique_ptr<OptionFile>& f = files[contracts];
    if (!f) f = std::make_unique<OptionFile>(contracts + 1, contracts, 20240729, 20240830);
    TCompressedDBFile file;
    StoredDay last, prev;
    for (auto _ : state) {
        file.SetMarketFile(f->id, 0);
        int32_t first = 0, lastDate = 0;
        file.ScanFirstAndLastDay(first, lastDate, last, prev);
        benchmark::DoNotOptimize(lastDate);
    }
}
BENCHMARK(BM_ScanOfOptionFile)->Arg(4000)->Unit(benchmark::kMillisecond);

struct LongFile {
    int days = 0;
    LongFile() {
        const std::vector<StoredDay> history = FuturesHistory(20050103, 20241231);
        days = static_cast<int>(history.size());
        WritePriceFile(FileSuite(), {17, 0, 0}, history);
    }
};

LongFile& Long() {
    static std::unique_ptr<LongFile> f = std::make_unique<LongFile>();
    return *f;
}

void BM_ForwardDecodeOf20YearFile(benchmark::State& state) {
    Long();
    TCompressedDBFile file;
    int days = 0;
    for (auto _ : state) {
        file.SetMarketFile({17, 0, 0}, 0);
        days = 0;
        while (file.FetchNextDay())
            ++days;
    }
    state.SetItemsProcessed(state.iterations() * days);
}
BENCHMARK(BM_ForwardDecodeOf20YearFile)->Unit(benchmark::kMillisecond);

void BM_SeekIntoLastMonthOf20YearFile(benchmark::State& state) {
    Long();
    TCompressedDBFile file;
    for (auto _ : state) {
        file.SetMarketFile({17, 0, 0}, 0);
        file.SeekToDate(20241216);
        int days = 0;
        while (file.FetchNextDay())
            ++days;
        benchmark::DoNotOptimize(days);
    }
}
BENCHMARK(BM_SeekIntoLastMonthOf20YearFile)->Unit(benchmark::kMicrosecond);

} // namespace

// The benchmarks, or with kFreshPass one fresh pass (see RunFreshPass).
int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == kFreshPass) return RunFreshPass(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
