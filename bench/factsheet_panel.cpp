// The market browser at full size, 100,000 stocks: searches (empty keyword, two terms, a sub-search,
// a two-word Name search beside its floor: the same matches over names folded beforehand),
// sorts by Name and by QRX#, tick-all with its count text, a repaint of the table a 1280 x 1024
// dialog shows, and "Copy Table Results" of every row beside its floor (the same text built from
// cell texts made beforehand into a reused buffer) with the ratio of the two, sorted by Name and in
// number order, the first copy beside the ones after it, the first copy of a process (each round a
// fresh process of this program) beside its floor, and a paste's conversion of the copy;
// with the latest prices on: a repaint of a screen of 40 futures read from their price files, and
// one stock block's refresh; the panel's first and reusing set-ups with their rows built.
#include <QString>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "Factsheet/Factsheet2F.h"
#include "Factsheet/FactsheetP.h"
#include "Factsheet/ListsInOut.h"
#include "Factsheet/MarketTypeSwitch.h"
#include "FactsheetFixture.h"
#include "Measure.h"
#include "PriceFixtures.h"
#include "Util/Settings.h"
#include "Util/Text.h"
#include "factsheetdb/DbFact.h"
#include "ui/Clipboard.h"
#include "ui/ui.h"

namespace {

constexpr int kStocks = 100000;
constexpr int kFutures = 40;

struct Browser {
    Browser() {
        fs.stocks.clear();
        static const char* const words[] = {"ALPHA", "BETA", "GAMMA", "DELTA", "OMEGA", "SIGMA", "KAPPA"};
        for (int n = 1000; n < 1000 + kStocks; ++n) {
            StockRecordSpec r;
            r.symbol = "T" + std::to_string(n);
            r.name = std::string(words[n % 7]) + " " + words[(n / 7) % 7] + " HOLDINGS " + std::to_string(n);
            r.exchange = n % 2 ? "NYSE" : "NASDAQ";
            r.category = "CS";
            r.currency = "USD";
            r.startDate = "20000103";
            r.lastDate = "20261211";
            fs.stocks[n] = r;
        }
        fs.WriteStocks();
        fs.WriteTable("securitytypes.adm", {"ALL,All Security Types", "CS,Common Stock"});
        // 40 futures markets with five years of daily prices each, and the price file of the first
        // stock block (1000 to 1049, a year of days).
        fs.commodityLines.clear();
        for (int n = 1; n <= kFutures; ++n) {
            fs.commodityLines.push_back(MakeCommodityLine({{1, std::to_string(n)},
                                                           {2, "F" + std::to_string(n)},
                                                           {3, "CME"},
                                                           {4, "FUTURE " + std::to_string(n)},
                                                           {5, "2"},
                                                           {18, "20200102"},
                                                           {81, "Indexes"}}));
            pricefixture::WritePriceFile(fs.suite, MarketIdType(n, 0, 0),
                                         pricefixture::FuturesHistory(20200102, 20241231, 10000 + 100 * n));
        }
        fs.WriteCommodities();
        std::vector<StoredDay> block;
        for (int32_t date : pricefixture::Weekdays(20240102, 20241231)) {
            std::vector<SingleContractDataDayCore> members;
            for (int k = 0; k < 50; ++k)
                members.push_back(
                    pricefixture::Contract(k, 0, 2000 + k, 2010 + k, 1990 + k, 2000 + k + date % 7, 1000, 0));
            block.push_back(pricefixture::Day(date, members));
        }
        pricefixture::WritePriceFile(fs.suite, MarketIdType(1000, 1, 0), block);
        db.Load();
        dialog = std::make_unique<TFactsheet2Form>(nullptr);
        dialog->CreatePanel();
        panel = dialog->Panel;
        panel->tSetup_OneTime(true, false, CDbFact::AllStocks, false, false, nullptr, false,
                              dialog->tCheckedUnCheckedIL, dialog->FootnoteMemo, dialog->OpenDialog1, false,
                              false);
        dialog->ShowForm();
        panel->TabTimer->SetEnabled(false);
        panel->MarketTypeDDChange(nullptr);
    }
    FactsheetSuite fs;
    pricefixture::Pools pools;
    CDbFact db;
    std::unique_ptr<TFactsheet2Form> dialog;
    TFactsheetPanel* panel = nullptr;
};

Browser& Get() {
    static Browser b;
    return b;
}

FactsheetSearchOptions Options(bool sub) {
    FactsheetSearchOptions o;
    o.useSubSearch = sub;
    o.checkedMarkets = &Get().panel->CheckedMarkets;
    return o;
}

void BM_SearchEmptyKeyword(benchmark::State& state) {
    FactSheetListClass& list = Get().panel->List;
    for (auto _ : state)
        list.Search(CDbFact::AllStocks, "", "Name", "All Security Types", Options(false));
    state.counters["rows"] = list.ShownCount();
}
BENCHMARK(BM_SearchEmptyKeyword)->Unit(benchmark::kMillisecond);

void BM_SearchTwoTerms(benchmark::State& state) {
    FactSheetListClass& list = Get().panel->List;
    for (auto _ : state)
        list.Search(CDbFact::AllStocks, "alpha omega", "Name", "All Security Types", Options(false));
    state.counters["rows"] = list.ShownCount();
}
BENCHMARK(BM_SearchTwoTerms)->Unit(benchmark::kMillisecond);

void BM_SubSearch(benchmark::State& state) {
    FactSheetListClass& list = Get().panel->List;
    for (auto _ : state) {
        state.PauseTiming();
        list.Search(CDbFact::AllStocks, "alpha", "Name", "All Security Types", Options(false));
        state.ResumeTiming();
        list.Search(CDbFact::AllStocks, "beta", "Name", "All Security Types", Options(true));
    }
    state.counters["rows"] = list.ShownCount();
}
BENCHMARK(BM_SubSearch)->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State& state) {
    FactSheetListClass& list = Get().panel->List;
    list.Search(CDbFact::AllStocks, "", "Name", "All Security Types", Options(false));
    const int column = static_cast<int>(state.range(0));
    bool ascending = true;
    CString text;
    for (auto _ : state) {
        list.SortColumn = ascending ? column : -column;
        list.SortByColumn(ascending, Get().panel->CheckedMarkets, &text);
        ascending = !ascending;
    }
}
BENCHMARK(BM_Sort)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->ArgNames({"field"});

void BM_TickAllWithCountText(benchmark::State& state) {
    TFactsheetPanel& p = *Get().panel;
    p.MarketTypeDDChange(nullptr);
    for (auto _ : state) {
        p.SelectAll1Click(p.SelectAllItem);
        benchmark::DoNotOptimize(Get().dialog->ResultsPanel->Caption());
        state.PauseTiming();
        p.SelectAll1Click(p.UnselectAllItem);
        state.ResumeTiming();
    }
    state.counters["rows"] = p.List.ShownCount();
}
BENCHMARK(BM_TickAllWithCountText)->Unit(benchmark::kMillisecond);

// A change of market type on 100,000 stocks: the search, the layout and the sort; and the part of
// the layout that widens the columns of symbols, security types, sectors and industries to the
// rows' texts.
void BM_MarketTypeChange(benchmark::State& state) {
    TFactsheetPanel& p = *Get().panel;
    for (auto _ : state)
        p.MarketTypeDDChange(nullptr);
    state.counters["rows"] = p.List.AllRows.GetCount();
}
BENCHMARK(BM_MarketTypeChange)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WidenColumnsToRowTexts(benchmark::State& state) {
    TFactsheetPanel& p = *Get().panel;
    p.MarketTypeDDChange(nullptr);
    for (auto _ : state)
        p.WidenColumnsToRowTexts();
    state.counters["rows"] = p.List.AllRows.GetCount();
}
BENCHMARK(BM_WidenColumnsToRowTexts)->Unit(benchmark::kMillisecond);

// A repaint of what a 1280 x 1024 dialog shows of the table.
void BM_RepaintFullTable(benchmark::State& state) {
    TFactsheetPanel& p = *Get().panel;
    TFactsheet2Form& dialog = *Get().dialog;
    dialog.SetBounds(0, 0, 1280, 1024);
    Application->ProcessMessages();
    p.MarketTypeDDChange(nullptr);
    p.DrawGrid->SetTopMostRow(50000);
    for (auto _ : state)
        p.DrawGrid->PaintBox->Repaint();
    state.counters["visible_rows"] = p.DrawGrid->VisibleRowCount();
    state.counters["visible_columns"] = p.DrawGrid->VisibleColCount();
    state.counters["grid_width"] = p.DrawGrid->Width();
    state.counters["grid_height"] = p.DrawGrid->Height();
    dialog.SetBounds(0, 0, 900, 702);
    Application->ProcessMessages();
}
BENCHMARK(BM_RepaintFullTable)->Unit(benchmark::kMillisecond);

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The page faults of this thread so far.
double ThreadPageFaults() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_minflt + u.ru_majflt);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The floor of a Name search: the terms matched against the stocks' names read, repaired and
// folded beforehand, the numbers found collected into a list that keeps its storage.
struct NameSearchFloor {
    explicit NameSearchFloor(CDbFact& db) {
        const int stocks = db.NumberOfStocks();
        names.reserve(size_t(stocks));
        for (int n = 1000; n < 1000 + stocks; ++n)
            names.push_back(FoldCase(db.GetName(MarketIdType(n, 1, 0)).str()));
    }
    // The stocks whose name holds any of the terms.
    const std::vector<int>& Find(const std::vector<std::string>& terms) {
        found.clear();
        for (size_t i = 0; i < names.size(); ++i)
            for (const std::string& t : terms)
                if (names[i].find(t) != std::string::npos) {
                    found.push_back(int(1000 + i));
                    break;
                }
        return found;
    }
    std::vector<std::string> names;
    std::vector<int> found;
};

// A two-word Name search of every stock (its second and later runs) and its floor, alternating; the
// counters give the median CPU times of both, the median of the ratios of each pair, and the CPU time
// of the first search, which reads the names.
void BM_NameSearchTwoWords(benchmark::State& state) {
    FactSheetListClass& list = Get().panel->List;
    NameSearchFloor floor(Get().db);
    const std::vector<std::string> terms = {"alpha", "omega"};
    // The first search reads and folds every name.
    list.StockNames.Drop();
    const double first0 = ThreadCpuSeconds();
    list.Search(CDbFact::AllStocks, "alpha omega", "Name", "All Security Types", Options(false));
    const double first = ThreadCpuSeconds() - first0;
    std::vector<double> kova, floorTimes, ratios;
    for (auto _ : state) {
        const double t0 = ThreadCpuSeconds();
        list.Search(CDbFact::AllStocks, "alpha omega", "Name", "All Security Types", Options(false));
        const double k = ThreadCpuSeconds() - t0;
        state.PauseTiming();
        const double t1 = ThreadCpuSeconds();
        benchmark::DoNotOptimize(floor.Find(terms).data());
        const double f = ThreadCpuSeconds() - t1;
        state.ResumeTiming();
        kova.push_back(k);
        floorTimes.push_back(f);
        ratios.push_back(k / f);
    }
    std::vector<int> rows;
    for (int i = 0; i < list.ShownCount(); ++i)
        rows.push_back(list.Shown(i)->Id.number);
    if (rows != floor.found) state.SkipWithError("the search found other rows than the floor");
    state.counters["kova_ms"] = Median(kova) * 1e3;
    state.counters["floor_ms"] = Median(floorTimes) * 1e3;
    state.counters["ratio"] = Median(ratios);
    state.counters["first_ms"] = first * 1e3;
    state.counters["rows"] = list.ShownCount();
}
BENCHMARK(BM_NameSearchTwoWords)->Unit(benchmark::kMillisecond)->Iterations(41);

// The floor of a table export: the same text, from the cell texts made beforehand, built into a
// buffer that keeps its storage from one build to the next.
struct ExportFloor {
    explicit ExportFloor(TFactsheetPanel& p) {
        rows = p.DrawGrid->RowCount();
        cols = std::min<int>(p.DrawGrid->ColCount(), p.Layout.ColumnCount);
        cells.reserve(size_t(rows) * size_t(cols - 1));
        for (int r = 0; r < rows; ++r)
            for (int c = 1; c < cols; ++c)
                cells.push_back(factsheet_browser::ExportCellText(p.GetText(c, r)));
    }
    const std::string& Build() {
        buffer.clear();
        size_t k = 0;
        for (int r = 0; r < rows; ++r) {
            for (int c = 1; c < cols; ++c) {
                buffer += cells[k++];
                buffer += ',';
            }
            buffer += "\r\n";
        }
        return buffer;
    }
    int rows = 0, cols = 0;
    std::vector<std::string> cells;
    std::string buffer;
};

// "Copy Table Results" of every row and shown column (prices off), with the rows sorted by the
// field given (1 QRX#: number order, 4 Name: as after a click on the Name title), and its floor,
// the two alternating; the counters give the median CPU times of both and the median of the
// ratios of each pair, and the CPU time, the ratio to the floor's median and the page faults of
// the benchmark's first copy before them. Name order runs first, so in a run of these benchmarks
// (or of all of the program's) its first copy is the first of the process, as a user's first copy
// is; the median page faults of the copies after it are "faults". The clipboard keeps the copy's
// bytes and converts them to Unicode only for a paste: "paste_ms" is the CPU time of that
// conversion of the copied table, once, after the copies.
void BM_ClipboardCopy(benchmark::State& state) {
    TFactsheetPanel& p = *Get().panel;
    GlobalSettings->SetIncludeLastPrice(false);
    p.Prices.SettingChanged();
    ShowMarketTypeRowsAtOnce(p, CDbFact::AllStocks);
    p.List.SortColumn = static_cast<int32_t>(state.range(0));
    p.List.SortByColumn(true, p.CheckedMarkets, nullptr);
    p.DrawGrid->Invalidate();
    ExportFloor floor(p);
    floor.Build();
    // The table as the user sees it before the copy: its repaint after the sort is done.
    Application->ProcessMessages();
    const double firstFaults0 = ThreadPageFaults(), first0 = ThreadCpuSeconds();
    p.CopyGrid1Click(nullptr);
    const double first = ThreadCpuSeconds() - first0, firstFaults = ThreadPageFaults() - firstFaults0;
    std::vector<double> kova, floorTimes, ratios, faults;
    for (auto _ : state) {
        const double f0 = ThreadPageFaults(), t0 = ThreadCpuSeconds();
        p.CopyGrid1Click(nullptr);
        kova.push_back(ThreadCpuSeconds() - t0);
        faults.push_back(ThreadPageFaults() - f0);
        state.PauseTiming();
        const double t1 = ThreadCpuSeconds();
        benchmark::DoNotOptimize(floor.Build().data());
        floorTimes.push_back(ThreadCpuSeconds() - t1);
        ratios.push_back(kova.back() / floorTimes.back());
        state.ResumeTiming();
    }
    const std::string copied = Clipboard::GetText();
    if (copied != floor.buffer) state.SkipWithError("the copy differs from the floor's text");
    const double paste0 = ThreadCpuSeconds();
    benchmark::DoNotOptimize(ui::ToQ(copied).size());
    state.counters["paste_ms"] = (ThreadCpuSeconds() - paste0) * 1e3;
    state.counters["kova_ms"] = bench::Median(kova) * 1e3;
    state.counters["floor_ms"] = bench::Median(floorTimes) * 1e3;
    state.counters["ratio"] = bench::Median(ratios);
    state.counters["faults"] = bench::Median(faults);
    state.counters["first_ms"] = first * 1e3;
    state.counters["first_ratio"] = first / bench::Median(floorTimes);
    state.counters["first_faults"] = firstFaults;
    state.counters["rows"] = p.List.ShownCount();
    state.counters["columns"] = p.DrawGrid->ColCount() - 1;
    state.counters["bytes"] = static_cast<double>(copied.size());
    p.List.SortColumn = 1;
    p.List.SortByColumn(true, p.CheckedMarkets, nullptr);
}
BENCHMARK(BM_ClipboardCopy)
    ->Arg(4)
    ->Arg(1)
    ->ArgNames({"sorted_by"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

// The first copy of a process in a fresh process of this program: started with kFirstCopy, it
// sets up the browser as the benchmarks do, sorts the stocks by Name and shows them, builds the
// floor's text once untimed and three times timed, makes the process's first "Copy Table Results",
// builds the floor's text four times more and makes a second copy; it prints the CPU time of the
// first copy, the median of the floor's seven timed builds, the first copy's page faults (a page
// made present on request counts as one) and the second copy's CPU time.
constexpr const char* kFirstCopy = "--first-copy";

int RunFirstCopy() {
    TFactsheetPanel& p = *Get().panel;
    GlobalSettings->SetIncludeLastPrice(false);
    p.Prices.SettingChanged();
    ShowMarketTypeRowsAtOnce(p, CDbFact::AllStocks);
    p.List.SortColumn = 4;
    p.List.SortByColumn(true, p.CheckedMarkets, nullptr);
    p.DrawGrid->Invalidate();
    ExportFloor floor(p);
    floor.Build();
    Application->ProcessMessages();
    std::vector<double> floorTimes;
    const auto timeFloor = [&] {
        const double t0 = ThreadCpuSeconds();
        benchmark::DoNotOptimize(floor.Build().data());
        floorTimes.push_back(ThreadCpuSeconds() - t0);
    };
    for (int i = 0; i < 3; ++i)
        timeFloor();
    const double faults0 = ThreadPageFaults(), t0 = ThreadCpuSeconds();
    p.CopyGrid1Click(nullptr);
    const double copy = ThreadCpuSeconds() - t0, faults = ThreadPageFaults() - faults0;
    for (int i = 0; i < 4; ++i)
        timeFloor();
    if (Clipboard::GetText() != floor.buffer) return 1;
    const double t1 = ThreadCpuSeconds();
    p.CopyGrid1Click(nullptr);
    const double second = ThreadCpuSeconds() - t1;
    std::printf("%.9f %.9f %.0f %.9f\n", copy, bench::Median(floorTimes), faults, second);
    std::fflush(stdout);
    return 0;
}

// The first "Copy Table Results" of a process, 100,000 stocks by Name, each round a fresh process
// (whatever ran before it in this one): first_ms the median CPU time of the copies, floor_ms the
// median of the rounds' floor medians, first_ratio the median of the rounds' ratios (copy over
// its own process's floor), max_ratio and min_ratio the highest and the lowest, first_faults the
// median page faults, second_ms the median CPU time of the second copies (a copy into the memory
// the first one made).
void BM_FirstCopyInFreshProcesses(benchmark::State& state) {
    std::vector<double> copies, floors, ratios, faults, seconds;
    for (auto _ : state) {
        std::string out;
        double copy = 0, floor = 0, fault = 0, second = 0;
        if (!bench::RunFreshProcess({kFirstCopy}, out) ||
            std::sscanf(out.c_str(), "%lf %lf %lf %lf", &copy, &floor, &fault, &second) != 4 || floor <= 0) {
            state.SkipWithError("a fresh process's first copy did not answer or differed from the floor");
            return;
        }
        state.SetIterationTime(copy);
        copies.push_back(copy);
        floors.push_back(floor);
        ratios.push_back(copy / floor);
        faults.push_back(fault);
        seconds.push_back(second);
    }
    state.counters["first_ms"] = bench::Median(copies) * 1e3;
    state.counters["floor_ms"] = bench::Median(floors) * 1e3;
    state.counters["first_ratio"] = bench::Median(ratios);
    state.counters["max_ratio"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["min_ratio"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["first_faults"] = bench::Median(faults);
    state.counters["second_ms"] = bench::Median(seconds) * 1e3;
}
BENCHMARK(BM_FirstCopyInFreshProcesses)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// A repaint of the 40 futures with the latest prices on: at the start of a showing (every market's
// history read) and later in it (the kept closes).
void BM_RepaintFuturesWithPrices(benchmark::State& state) {
    TFactsheetPanel& p = *Get().panel;
    GlobalSettings->SetIncludeLastPrice(true);
    ShowMarketTypeRowsAtOnce(p, CDbFact::AllFutures);
    int stockSide = 0;
    p.SetColumnTypes(stockSide);
    const bool newShowing = state.range(0) != 0;
    p.Prices.NewShowing();
    p.DrawGrid->PaintBox->Repaint();
    for (auto _ : state) {
        if (newShowing) p.Prices.NewShowing();
        p.DrawGrid->PaintBox->Repaint();
    }
    state.counters["rows"] = p.List.ShownCount();
    state.counters["visible_rows"] = p.DrawGrid->VisibleRowCount();
    GlobalSettings->SetIncludeLastPrice(false);
}
BENCHMARK(BM_RepaintFuturesWithPrices)
    ->Arg(1)
    ->Arg(0)
    ->ArgNames({"new_showing"})
    ->Unit(benchmark::kMillisecond);

// One stock block refresh: the block's last two days read and the 50 members' closes compared with
// (and after the first run: equal to) the stored ones.
void BM_StockBlockRefresh(benchmark::State& state) {
    TFactsheetPanel& p = *Get().panel;
    GlobalSettings->SetIncludeLastPrice(true);
    for (auto _ : state) {
        p.Prices.NewShowing();
        benchmark::DoNotOptimize(p.Prices.CellText(Get().db, MarketIdType(1001, 1, 0), 80));
    }
    GlobalSettings->SetIncludeLastPrice(false);
}
BENCHMARK(BM_StockBlockRefresh)->Unit(benchmark::kMicrosecond);

// The panel's set-up for the stocks, a first showing (which loads the factsheet again) or one that
// reuses the last showing's settings, with the rows built as the tab timer builds them.
void BM_PanelSetup(benchmark::State& state) {
    TFactsheetPanel& p = *Get().panel;
    TFactsheet2Form& dialog = *Get().dialog;
    const bool reuse = state.range(0) != 0;
    for (auto _ : state) {
        if (reuse)
            p.Setup_ReusePrevSettings({.selectMode = true,
                                       .marketType = CDbFact::AllStocks,
                                       .checkImages = dialog.tCheckedUnCheckedIL,
                                       .footnoteMemo = dialog.FootnoteMemo,
                                       .openDialog = dialog.OpenDialog1});
        else
            p.tSetup_OneTime(true, false, CDbFact::AllStocks, false, false, nullptr, false,
                             dialog.tCheckedUnCheckedIL, dialog.FootnoteMemo, dialog.OpenDialog1, false,
                             false);
        p.TabTimer->SetEnabled(false);
        p.MarketTypeDDChange(nullptr);
    }
    state.counters["rows"] = p.List.ShownCount();
}
BENCHMARK(BM_PanelSetup)->Arg(0)->Arg(1)->ArgNames({"reuse"})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui::ApplicationSession session(argc, argv);
    if (argc == 2 && std::string(argv[1]) == kFirstCopy) {
        const int result = RunFirstCopy();
        Get().dialog.reset();
        return result;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Get().dialog.reset();
    return 0;
}
