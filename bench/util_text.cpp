// The core library's loops that large suite files drive: splitting comma-separated lines, sorting
// and de-duplicating texts, sorting integers, drawing random numbers, reading decimal numbers
// (a trade list or a report of many values), and the texts a table copy makes: price texts, numbers
// with thousands separators and the clipboard's conversion of the whole text.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Util/Decimal.h"
#include "Util/PriceConversion.h"
#include "Util/RandomRound.h"
#include "Util/ScalingList.h"
#include "Util/TextFields.h"
#include "ui/CodePage.h"

#include <QString>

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

// The leading number of the texts a table's cells hold: shares outstanding in thousands
// ("%0.3lf"), market values, percentages, and texts without a number.
void BM_ParseLeadingDecimal(benchmark::State& state) {
    std::vector<std::string> texts;
    for (int i = 0; i < 100000; ++i) {
        char text[64];
        const double x = (i * 7919 % 1000003) * 13.37;
        switch (i % 4) {
        case 0:
            std::snprintf(text, sizeof text, "%0.3lf", x);
            break;
        case 1:
            std::snprintf(text, sizeof text, "%0.0lf", x * 1000);
            break;
        case 2:
            std::snprintf(text, sizeof text, "%.2f%%", x / 1e5);
            break;
        default:
            std::snprintf(text, sizeof text, "Requires pricing...");
        }
        texts.push_back(text);
    }
    for (auto _ : state) {
        double sum = 0, v = 0;
        for (const std::string& t : texts)
            if (ParseLeadingDecimal(t, v) == DecimalStatus::Ok) sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}
BENCHMARK(BM_ParseLeadingDecimal)->Unit(benchmark::kMillisecond);

// Values drawn the way a table of stocks holds them: shares outstanding in thousands (three
// decimals), market values (whole), prices and percentage changes.
std::vector<double> TableValues(int n, double scale, int decimals) {
    std::vector<double> values;
    values.reserve(static_cast<size_t>(n));
    int32_t rng[kSubtractiveRandomStateSize] = {};
    const double unit = decimals == 3 ? 1000.0 : decimals == 2 ? 100.0 : 1.0;
    for (int i = 0; i < n; ++i) {
        const double r = SubtractiveRandomNext(rng) / 1e9;
        values.push_back(std::round(r * r * scale * unit) / unit * (i % 7 == 0 && decimals == 2 ? -1 : 1));
    }
    return values;
}

// FormatThousands(x, 0) of shares outstanding in thousands and of market values, as the table's
// two "K" columns show them.
void BM_FormatThousands(benchmark::State& state) {
    const auto values = TableValues(10000, state.range(0) ? 5e9 : 2e7, state.range(0) ? 0 : 3);
    for (auto _ : state) {
        size_t bytes = 0;
        for (double v : values)
            bytes += FormatThousands(v, 0).str().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(values.size()));
}
BENCHMARK(BM_FormatThousands)->Arg(0)->Arg(1);

// PriceToCString of prices in a format (cvf 2, the percentage changes; cvf 4; cvf -3, 32nds),
// not decimal, and decimal ("%.8f" of the value).
void BM_PriceToCString(benchmark::State& state) {
    const int cvf = static_cast<int>(state.range(0));
    const bool decimal = state.range(1) != 0;
    ConversionFactorInfo info;
    GetConversionFactorInfo(info, cvf);
    const auto values = TableValues(10000, 2000.0, 2);
    for (auto _ : state) {
        size_t bytes = 0;
        for (double v : values)
            bytes += PriceToCString(true, v, decimal, info).str().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(values.size()));
}
BENCHMARK(BM_PriceToCString)->Args({2, 0})->Args({4, 0})->Args({-3, 0})->Args({2, 1});

// LongToCString of volumes and record numbers.
void BM_LongToCString(benchmark::State& state) {
    const auto values = TableValues(10000, 5e8, 0);
    for (auto _ : state) {
        size_t bytes = 0;
        for (double v : values)
            bytes += LongToCString(static_cast<int32_t>(v)).str().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(values.size()));
}
BENCHMARK(BM_LongToCString);

// The clipboard's conversion of a table's text (about 12 MB for 100,000 rows): comma-separated
// ASCII with now and then a Windows-1252 character above 127 (a name's accent, a euro sign).
void BM_ToQ(benchmark::State& state) {
    std::string text;
    const std::string line = "AAPL,NASDAQ,\"Apple Inc.\",USD,Technology,Computers,2,15,732.456 K,"
                             "2,891,234 K,1.234%,0.56%,123.45,19800102,20261211,1,,Common Stock\r\n";
    for (int i = 0; text.size() < 12000000; ++i) {
        text += line;
        if (i % 17 == 0) text += "Soci\xE9t\xE9 G\xE9n\xE9rale \x80 \x93 \x9F,";
    }
    for (auto _ : state) {
        const QString q = ui::ToQ(text);
        benchmark::DoNotOptimize(q.constData());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_ToQ)->Unit(benchmark::kMillisecond);

} // namespace
