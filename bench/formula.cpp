// The formula computation (workbook/FormulaCompute.h): what the work budget costs in time, so that
// its figure (Computation::kWorkBudget) can be held against the reader's CPU limit (ReaderLimits.h:
// 10 s and 20 s for each MiB of the file).
//
// - FormulaEquityColumn: a report's cumulative profit, =L(n-1)+H(n) copied down 30,000 rows as one
//   shared formula, computed from its last cell (a chain 30,000 deep), with the work it counts.
// - FormulaWholeBudget: a hostile workbook's most: formulas that each SUM a column of 65,536
//   numbers until the budget is spent; the time of the whole budget.
// - FormulaCellReadsFloor: the floor of that one, the same number of cells read from the same
//   workbook (Book::Cell) and their numbers added, without the computation.
#include <benchmark/benchmark.h>

#include "workbook/FormulaCompute.h"
#include "workbook/FormulaTestBook.h"
#include "workbook/FormulaTokens.h"

namespace {

using formula_test::MemoryBook;
using formula_test::Tokens;
using workbook::formula::Computation;
using workbook::formula::Place;
using workbook::formula::Value;

using workbook::biff::function::kSum;

constexpr unsigned kRows = 65536;

void BM_FormulaEquityColumn(benchmark::State& state) {
    const unsigned rows = unsigned(state.range(0));
    MemoryBook book(true, 1);
    for (unsigned row = 1; row <= rows; ++row)
        book.Set({0, row, 7}, Value::Number(row % 7 ? 125.5 : -300.25));
    book.SetFormula({0, 1, 11}, Tokens().Ref(1, 7));
    book.SetShared({0, 2, 11}, Tokens().RefN(-1, 0).RefN(0, -4).Op(0x03).Bytes());
    for (unsigned row = 2; row <= rows; ++row)
        book.SetFormula({0, row, 11}, Tokens().Exp(2, 11));
    uint64_t work = 0;
    for (auto _ : state) {
        Computation computation(book);
        const std::optional<Value> last = computation.Compute({0, rows, 11});
        if (!last) state.SkipWithError("the equity column gave no result");
        work = computation.WorkDone();
        benchmark::DoNotOptimize(last);
    }
    state.counters["work"] = double(work);
    state.SetItemsProcessed(int64_t(state.iterations()) * rows);
}
BENCHMARK(BM_FormulaEquityColumn)->Arg(30000)->Unit(benchmark::kMillisecond);

// A column of 65,536 numbers, and beside it formulas that each sum it (more than the budget allows).
MemoryBook& SummedColumn() {
    static MemoryBook book = [] {
        MemoryBook made(true, 1);
        for (unsigned row = 0; row < kRows; ++row)
            made.Set({0, row, 0}, Value::Number(row * 0.25));
        for (unsigned row = 0; row < 2000; ++row)
            made.SetFormula({0, row, 1}, Tokens().Area(0, 0, kRows - 1, 0).FuncVar(1, kSum));
        return made;
    }();
    return book;
}

void BM_FormulaWholeBudget(benchmark::State& state) {
    MemoryBook& book = SummedColumn();
    uint64_t work = 0, computed = 0;
    for (auto _ : state) {
        Computation computation(book);
        computed = 0;
        for (unsigned row = 0; row < 2000; ++row)
            computed += computation.Compute({0, row, 1}).has_value();
        work = computation.WorkDone();
    }
    state.counters["work"] = double(work);
    state.counters["computed"] = double(computed);
    state.counters["work/s"] =
        benchmark::Counter(double(work), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FormulaWholeBudget)->Unit(benchmark::kMillisecond);

void BM_FormulaCellReadsFloor(benchmark::State& state) {
    MemoryBook& book = SummedColumn();
    // As many cells as the whole budget reads: each cell of a formula's area counts two units (its
    // visit and its read).
    const uint64_t sums = Computation::kWorkBudget / (2 * kRows);
    for (auto _ : state) {
        double total = 0;
        for (uint64_t sum = 0; sum < sums; ++sum)
            for (unsigned row = 0; row < kRows; ++row)
                total += book.Cell({0, row, 0}).value.number;
        benchmark::DoNotOptimize(total);
    }
    state.counters["cells"] = double(sums * kRows);
}
BENCHMARK(BM_FormulaCellReadsFloor)->Unit(benchmark::kMillisecond);

} // namespace
