// The grid control with a large table of stored texts: a full paint, a wheel notch, a row sweep,
// Shift+Down steps and storing the texts. Per-move and per-key costs are measured at 1,000 and at
// 100,000 rows: they must not grow with the row count.
//
// A jump to rows never drawn has its floor beside it: a plain QPainter widget of the grid's
// drawing area that draws the same cells from the same texts (tests/grid/PlainGrid, which the
// grid's paint tests hold to the grid's very pixels), beside the same vertical scroll bar as the
// grid's (a Qt scroll bar in the layer's scroll bar style, of the grid's range), moved to the same
// position at each jump. Compare the two with
//   bench_grid --benchmark_filter=JumpToUnseenRows --benchmark_repetitions=15
//              --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// (wall and CPU medians; the CPU time is the process's, so Qt's own threads would count).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <cstdlib>
#include <memory>
#include <string>

#include "grid/LumoAndVesk2Grid.h"
#include "ui/Internal.h"
#include "ui/KeyState.h"
#include "ui/testing/PlainGrid.h"
#include "ui/ui.h"

namespace {

// The application, made once for all benchmarks (headless unless a display is asked for).
void EnsureApplication() {
    // Kept to the end of the program: Qt's own statics go before a static session would.
    static ui::ApplicationSession* session = nullptr;
    if (session) return;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "bench_grid";
    static char* argv[] = {name, nullptr};
    session = new ui::ApplicationSession(argc, argv);
}

std::string CellText(int row, int col) {
    return "R" + std::to_string(row) + " C" + std::to_string(col);
}

// A shown 1280 x 1024 grid of rows x 12 columns of stored texts, in row selection.
struct BigGrid {
    explicit BigGrid(int rows) {
        EnsureApplication();
        form = std::make_unique<TForm>(nullptr);
        form->SetClientSize(1280, 1024);
        grid = new TLumoAndVesk2Grid(form.get());
        grid->SetBounds(0, 0, 1280, 1024);
        form->Show();
        Application->ProcessMessages();
        grid->SetColCount(12);
        grid->SetRowCount(rows);
        for (int c = 0; c < 12; ++c)
            grid->SetColWidths(c, 100);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 12; ++c)
                grid->SetText(r, c, CellText(r, c), false);
        grid->SetOptions(goRowSelect);
        Application->ProcessMessages();
    }
    std::unique_ptr<TForm> form;
    TLumoAndVesk2Grid* grid = nullptr;
};

void BM_FullPaint(benchmark::State& state) {
    BigGrid big(100000);
    big.grid->SetTopMostRow(50000);
    big.grid->SetRowSelected(50010, true);
    for (auto _ : state)
        big.grid->PaintBox->Repaint();
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMillisecond);

// A jump to rows never drawn before, shown as the grid shows it: every text is new (texts drawn
// again come from the canvas's kept layouts, which the paint above measures).
void BM_JumpToUnseenRows(benchmark::State& state) {
    BigGrid big(100000);
    int top = 1;
    for (auto _ : state) {
        big.grid->SetTopMostRow(top);
        Application->ProcessMessages();
        top += 60;
        if (top > 99000) top = 1;
    }
}
BENCHMARK(BM_JumpToUnseenRows)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The floor of the jump: the same cells of the same rows, drawn by a plain widget of the grid's
// drawing area, and the same vertical scroll bar beside it, shown as a window of their own and
// repainted the same way (update, the bar's new position, events run).
void BM_JumpToUnseenRowsFloor(benchmark::State& state) {
    const int rows = 100000;
    EnsureApplication();
    // The grid only lends its geometry and font: the floor draws from texts of its own.
    TForm form(nullptr);
    form.SetClientSize(1280, 1024);
    auto* grid = new TLumoAndVesk2Grid(&form);
    grid->SetBounds(0, 0, 1280, 1024);
    grid->SetColCount(12);
    grid->SetRowCount(rows);
    for (int c = 0; c < 12; ++c)
        grid->SetColWidths(c, 100);
    auto texts = std::make_unique<std::vector<std::vector<std::string>>>(12);
    for (int c = 0; c < 12; ++c)
        for (int r = 0; r < rows; ++r)
            (*texts)[static_cast<size_t>(c)].push_back(CellText(r, c));
    PlainGridCells cells;
    cells.font = ui::detail::ToQFont(grid->Canvas().Font());
    cells.width = grid->GridWidthP();
    cells.height = grid->GridHeightP();
    cells.rowHeight = grid->DefaultRowHeight();
    for (int c = 0; c < 12; ++c) {
        cells.colWidths.push_back(100);
        cells.cols.push_back(c);
    }
    cells.background = grid->LMVGColor();
    cells.texts = texts.get();
    QWidget window;
    window.resize(cells.width + grid->GetVertScrollBarWidth(), cells.height);
    auto* floor = new PlainGridWidget(cells);
    floor->setParent(&window);
    floor->setGeometry(0, 0, cells.width, cells.height);
    // The grid's bar: its width, range and steps (the grid laid them out for its rows and size).
    const auto* gridBar = static_cast<const QScrollBar*>(grid->VertScrollBar->Widget());
    auto* bar = new QScrollBar(Qt::Vertical, &window);
    bar->setStyle(ui::detail::ScrollBarStyle());
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setGeometry(cells.width, 0, grid->GetVertScrollBarWidth(), cells.height);
    bar->setRange(gridBar->minimum(), gridBar->maximum());
    bar->setPageStep(gridBar->pageStep());
    bar->setSingleStep(gridBar->singleStep());
    window.show();
    QApplication::processEvents();
    const int shown = cells.height / cells.rowHeight + 1;
    int top = 1;
    for (auto _ : state) {
        auto& list = floor->Cells().rows;
        list.assign(1, 0);
        for (int r = top; r < top + shown && r < rows; ++r)
            list.push_back(r);
        floor->update();
        bar->setValue(top - 1); // the grid's bar: the top row less the fixed row
        QApplication::processEvents();
        top += 60;
        if (top > 99000) top = 1;
    }
}
BENCHMARK(BM_JumpToUnseenRowsFloor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The cells alone: the grid's drawing of every cell on the paint box's image, without the
// window system's part of a repaint (drawn outside a paint, each operation also marks its area).
void BM_CellDrawingOnly(benchmark::State& state) {
    BigGrid big(100000);
    big.grid->SetTopMostRow(50000);
    big.grid->SetRowSelected(50010, true);
    for (auto _ : state) {
        TCanvas::Batch batch(big.grid->PaintBox->Canvas());
        big.grid->PaintBoxPaint(big.grid->PaintBox);
    }
}
BENCHMARK(BM_CellDrawingOnly)->Unit(benchmark::kMillisecond);

void BM_WheelNotchWithRepaint(benchmark::State& state) {
    BigGrid big(static_cast<int>(state.range(0)));
    big.grid->SetTopMostRow(static_cast<int>(state.range(0)) / 2);
    int delta = -120;
    for (auto _ : state) {
        bool handled = false;
        big.grid->PaintBox->OnMouseWheel(big.grid->PaintBox, 0, delta, {100, 100}, handled);
        delta = -delta;
    }
}
BENCHMARK(BM_WheelNotchWithRepaint)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RowSweepOf100Moves(benchmark::State& state) {
    BigGrid big(static_cast<int>(state.range(0)));
    TLumoAndVesk2Grid& g = *big.grid;
    g.SetTopMostRow(static_cast<int>(state.range(0)) / 2);
    const int h = g.DefaultRowHeight();
    for (auto _ : state) {
        g.PaintBoxMouseDown(g.PaintBox, mbLeft, ssLeft, 150, h + h / 2);
        for (int i = 0; i < 100; ++i) {
            // Down the screen and back, so the sweep stays in view.
            int row = 1 + (i < 50 ? i : 100 - i) % 50;
            g.PaintBoxMouseMove(g.PaintBox, ssLeft, 150, row * h + h / 2);
            Application->ProcessMessages();
        }
        g.PaintBoxMouseUp(g.PaintBox, mbLeft, 0, 150, h + h / 2);
        Application->ProcessMessages();
    }
}
BENCHMARK(BM_RowSweepOf100Moves)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ShiftDownOf100Steps(benchmark::State& state) {
    BigGrid big(static_cast<int>(state.range(0)));
    TLumoAndVesk2Grid& g = *big.grid;
    const int start = static_cast<int>(state.range(0)) / 2;
    ui::SetSimulatedKeyboardShift(ssShift);
    for (auto _ : state) {
        g.SetTopMostRow(start);
        g.SetRowSelected(start, true);
        for (int i = 0; i < 100; ++i) {
            CurrentArrowKey = vk::Down;
            g.ArrowScrollTimerRing(&g);
            Application->ProcessMessages();
        }
        g.ClearSelectionB(false);
    }
    ui::SetSimulatedKeyboardShift(std::nullopt);
}
BENCHMARK(BM_ShiftDownOf100Steps)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StoreAMillionTexts(benchmark::State& state) {
    EnsureApplication();
    std::vector<std::string> texts;
    for (int r = 0; r < 100000; ++r)
        texts.push_back("R" + std::to_string(r));
    for (auto _ : state) {
        TForm form(nullptr);
        auto* g = new TLumoAndVesk2Grid(&form);
        g->SetColCount(10);
        g->SetRowCount(100000);
        for (int c = 0; c < 10; ++c)
            for (int r = 0; r < 100000; ++r)
                g->SetText(r, c, texts[static_cast<size_t>(r)], false);
        benchmark::DoNotOptimize(g);
    }
}
BENCHMARK(BM_StoreAMillionTexts)->Unit(benchmark::kMillisecond);

} // namespace
