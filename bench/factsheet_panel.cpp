// The market browser at full size, 100,000 stocks: searches (empty keyword, two terms, a sub-search),
// sorts by Name and by QRX#, tick-all with its count text, and a repaint of a full table.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Factsheet/Factsheet2F.h"
#include "Factsheet/FactsheetP.h"
#include "FactsheetFixture.h"
#include "Util/Settings.h"
#include "factsheetdb/DbFact.h"
#include "ui/ui.h"

namespace {

constexpr int kStocks = 100000;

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
        db.Load();
        dialog = std::make_unique<TFactsheet2Form>(nullptr);
        dialog->CreatePanel();
        panel = dialog->Panel;
        panel->tSetup_OneTime(true, false, CDbFact::AllStocks, false, false, nullptr, false,
                              dialog->tCheckedUnCheckedIL, dialog->FootnoteMemo, dialog->OpenDialog1, false,
                              false);
        dialog->ShowForm();
        panel->TabTimer->SetEnabled(false);
        panel->MarketTypeDDChange(panel->MarketTypeDD);
    }
    FactsheetSuite fs;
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
    p.MarketTypeDDChange(p.MarketTypeDD);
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

void BM_RepaintFullTable(benchmark::State& state) {
    TFactsheetPanel& p = *Get().panel;
    p.MarketTypeDDChange(p.MarketTypeDD);
    p.DrawGrid->SetTopMostRow(50000);
    for (auto _ : state)
        p.DrawGrid->PaintBox->Repaint();
    state.counters["visible_rows"] = p.DrawGrid->VisibleRowCount();
}
BENCHMARK(BM_RepaintFullTable)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui::ApplicationSession session(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Get().dialog.reset();
    return 0;
}
