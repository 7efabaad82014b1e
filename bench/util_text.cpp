// The core library's loops that large suite files drive: splitting comma-separated lines, sorting
// and de-duplicating texts, sorting integers, drawing random numbers, and reading decimal numbers
// (a trade list or a report of many values).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Util/Decimal.h"
#include "Util/RandomRound.h"
#include "Util/ScalingList.h"
#include "Util/TextFields.h"

namespace {

std::vector<CString> FactsheetLikeLines(int n) {
    std::vector<CString> lines;
    lines.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        lines.emplace_back("S" + std::to_string(i) + ",\"Company " + std::to_string(i * 7 % 1000) +
                           ", Inc.\",NYSE,USD,2,19900102,20261211,\"Tech|Software\",,1\r\n");
    }
    return lines;
}

void BM_SplitCommaSeparated(benchmark::State& state) {
    const auto lines = FactsheetLikeLines(static_cast<int>(state.range(0)));
    ScalingList<CString> fields;
    for (auto _ : state) {
        for (const CString& line : lines)
            SplitCommaSeparated(line, fields);
        benchmark::DoNotOptimize(fields.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SplitCommaSeparated)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SortListTexts(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ScalingList<CString> source;
    int32_t rng[kSubtractiveRandomStateSize] = {};
    for (int i = 0; i < n; ++i)
        source.Add(("SYM" + std::to_string(SubtractiveRandomNext(rng) % (n / 2))).c_str());
    for (auto _ : state) {
        state.PauseTiming();
        ScalingList<CString> texts = source;
        state.ResumeTiming();
        SortList(texts, 1);
        benchmark::DoNotOptimize(texts.GetCount());
    }
}
BENCHMARK(BM_SortListTexts)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SortListIntegers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ScalingList<int32_t> source;
    int32_t rng[kSubtractiveRandomStateSize] = {};
    for (int i = 0; i < n; ++i)
        source.Add(SubtractiveRandomNext(rng) % 100000);
    for (auto _ : state) {
        state.PauseTiming();
        ScalingList<int32_t> values = source;
        state.ResumeTiming();
        SortList(values, 1);
        benchmark::DoNotOptimize(values.GetCount());
    }
}
BENCHMARK(BM_SortListIntegers)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SubtractiveRandomNext(benchmark::State& state) {
    int32_t rng[kSubtractiveRandomStateSize] = {};
    for (auto _ : state)
        benchmark::DoNotOptimize(SubtractiveRandomNext(rng));
}
BENCHMARK(BM_SubtractiveRandomNext);

void BM_ParseDecimal(benchmark::State& state) {
    std::vector<std::string> texts;
    for (int i = 0; i < 100000; ++i)
        texts.push_back((i % 3 ? "-" : "") + std::to_string(i * 37 % 100000) + "." +
                        std::to_string(i % 1000000));
    const DecimalForm form = state.range(0) ? DecimalForm::Automation : DecimalForm::Plain;
    for (auto _ : state) {
        double sum = 0, v = 0;
        for (const std::string& t : texts)
            if (ParseDecimal(t, v, form) == DecimalStatus::Ok) sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}
BENCHMARK(BM_ParseDecimal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
