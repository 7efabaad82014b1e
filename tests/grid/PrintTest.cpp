// Printing the grid on a PDF page: the rows and columns printed, the rules every five rows and the
// closing line (seen on the page as pdftoppm renders it), and the widths after a failing handler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "GridFixture.h"
#include "platform/Process.h"
#include "ui/testing/Render.h"

namespace fs = std::filesystem;

namespace {

struct Printing : ::testing::Test {
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kova-grid-print-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("KOVA_PRINT_TO", (dir / "grid.pdf").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("KOVA_PRINT_TO");
        fs::remove_all(dir);
    }
    fs::path dir;
    GridOnForm f{400, 300, 30, 6, 50};
    TLumoAndVesk2Grid& g = f.Grid();
};

} // namespace

TEST_F(Printing, LinesAreTheFixedRowsAndTheRowsFromTopRow) {
    g.SetTopMostRow(21);
    ASSERT_EQ(g.TopRow(), 21);
    std::vector<int> rows;
    std::vector<int> widths;
    g.OnDrawCell = [&](TObject*, int col, int row, const TRect& full, const TRect& cut, TGridDrawState,
                       TCanvas* c, bool printing) {
        if (!printing) return; // the screen's paints
        EXPECT_EQ(c, &Printer()->Canvas());
        EXPECT_EQ(full.Right, cut.Right);
        if (col == 1) rows.push_back(row);
        if (row == 0) widths.push_back(full.Width());
    };
    g.SetColWidths(3, 9);
    Printer()->BeginDoc();
    g.PrintC(50, 100, 100, 100000, 40, 2.5);
    Printer()->EndDoc();
    EXPECT_EQ(rows, (std::vector<int>{0, 21, 22, 23, 24, 25, 26, 27, 28, 29}));
    EXPECT_EQ(widths, (std::vector<int>{125, 125, 125, 22, 125, 125})) << "a width of 9 scaled by 2.5";
    EXPECT_EQ(GridProbe::Widths(g), (std::vector<int>{50, 50, 50, 9, 50, 50}));
}

TEST_F(Printing, WidthsComeBackWhenADrawingHandlerRaises) {
    g.OnDrawCell = [](TObject*, int col, int row, const TRect&, const TRect&, TGridDrawState, TCanvas*,
                      bool) {
        if (row == 3 && col == 2) throw EErrort("drawing failed");
    };
    Printer()->BeginDoc();
    EXPECT_THROW(g.PrintC(10, 0, 0, 5000, 50, 3.0), EErrort);
    Printer()->Abort();
    EXPECT_EQ(GridProbe::Widths(g), std::vector<int>(6, 50));
    // Nothing printed: no lines, no closing line, nothing raised.
    Printer()->BeginDoc();
    g.OnDrawCell = nullptr;
    g.PrintC(0, 0, 0, 5000, 50, 1.0);
    Printer()->Abort();
}

TEST_F(Printing, APageHasRulesAboveLinesOneAndSixAndAClosingLine) {
    ASSERT_EQ(access("/usr/bin/pdftoppm", X_OK), 0) << "pdftoppm (poppler-utils, scripts/setup) is needed";
    g.SetGridLineWidth(12); // printed rules use it: thick enough to see at a low resolution
    const int left = 600, top = 600, rowHeight = 300, lines = 11;
    Printer()->BeginDoc();
    Printer()->Canvas().Font().SetSize(40);
    g.PrintC(lines, left, top, 100000, rowHeight, 5.0);
    Printer()->EndDoc();
    fs::path prefix = dir / "page";
    pid_t pid = 0;
    ASSERT_EQ(platform::SpawnProcess({"pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1",
                                      (dir / "grid.pdf").string(), prefix.string()},
                                     &pid),
              0);
    ASSERT_EQ(platform::WaitForProcess(pid), 0);
    fs::path png;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".png") png = e.path();
    TBitmap page;
    ASSERT_TRUE(page.LoadFromFile(png.string()));
    page.SaveToPng(ui::testing::PngPath(KOVA_BINARY_DIR, "grid-printed-page"));
    // The rules: image rows holding a dark run across nearly the whole table (six columns of 250
    // printer pixels), grouped into lines.
    const double scale = 60.0 / Printer()->PixelsPerInch();
    const int tableWidth = static_cast<int>(6 * 250 * scale);
    std::vector<int> ruleRows;
    for (int y = 0; y < page.Height(); ++y) {
        int run = 0, longest = 0;
        for (int x = 0; x < page.Width(); ++x) {
            TColor c = page.Canvas().Pixel(x, y);
            run = GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 100 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= tableWidth * 9 / 10) ruleRows.push_back(y);
    }
    std::vector<int> rules;
    for (int y : ruleRows)
        if (rules.empty() || y > rules.back() + 3) rules.push_back(y);
    ASSERT_EQ(rules.size(), 3u) << "above lines 1 and 6, and the closing line below line 10";
    const double row = rowHeight * scale;
    EXPECT_NEAR(rules[1] - rules[0], 5 * row, 2);
    EXPECT_NEAR(rules[2] - rules[1], 5 * row, 2);
}
