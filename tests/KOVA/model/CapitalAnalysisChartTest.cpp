// The capital-analysis chart on a recording canvas with fixed text metrics, and its read-out.
#include "KOVA/model/CapitalAnalysisChart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace capital;

namespace {

// Text is size * 3 / 4 pixels a character wide and size * 2 high.
class RecordingCanvas : public ChartCanvas {
public:
    struct Text {
        int x, y, size;
        bool bold;
        std::string text;
    };
    struct Line {
        TColor color;
        int x0, y0, x1, y1;
    };
    struct Frame {
        TColor brush;
        int l, t, r, b;
    };
    std::vector<Text> texts;
    std::vector<Line> lines;
    std::vector<Frame> frames;
    std::vector<std::pair<TColor, TPoint>> moves;
    int size = 0, pen = 1;
    bool bold = false;
    TColor penColor = kBlack, brush = kWhite;
    TPoint at{};

    void SetFontSize(int points) override { size = points; }
    void SetBold(bool b) override { bold = b; }
    // Bold text is wider when boldWidth is set: size pixels a character.
    bool boldWidth = false;
    int TextWidth(const std::string& text) override {
        const int n = static_cast<int>(text.size());
        return bold && boldWidth ? n * size : n * size * 3 / 4;
    }
    int TextHeight(const std::string&) override { return size * 2; }
    void TextOut(int x, int y, const std::string& text) override {
        texts.push_back({x, y, size, bold, text});
    }
    int PenWidth() override { return pen; }
    void SetPenWidth(int w) override { pen = w; }
    void SetPenColor(TColor c) override { penColor = c; }
    TColor BrushColor() override { return brush; }
    void SetBrushColor(TColor c) override { brush = c; }
    void FrameRect(int l, int t, int r, int b) override { frames.push_back({brush, l, t, r, b}); }
    void MoveTo(int x, int y) override {
        at = {x, y};
        moves.push_back({penColor, at});
    }
    void LineTo(int x, int y) override {
        lines.push_back({penColor, at.X, at.Y, x, y});
        at = {x, y};
    }

    int LinesIn(TColor c) const {
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const Line& l) { return l.color == c; }));
    }
    const Text* Find(const std::string& s) const {
        for (const Text& t : texts)
            if (t.text == s) return &t;
        return nullptr;
    }
};

struct Counts {
    uint32_t reach[kBinCount] = {}, preserve[kBinCount] = {}, avoid[kBinCount] = {};
    ChartData Data(uint32_t runs, double goal = 5000, int32_t trades = 100) const {
        return ChartData{goal, trades, reach, preserve, avoid, runs};
    }
};

TEST(CapitalAnalysisChart, LayoutFollowsTextMetrics) {
    // Screen (t = 1) and printer (t = 3) at a width that holds the one-line title (89 characters
    // of 9 pixels at 12 points), and a narrow canvas that gets the two-line title at 10 points.
    struct Row {
        int width, height;
        bool printer;
        ChartLayout expected;
        bool twoLines;
    } rows[] = {
        // left = 24 + t + 7; right = max(24 + 2, 30 / 2) + t + 5; top = 24 * 3 / 2 + t + 1;
        // bottom = 24 + t + 2 (one line) or top = 20 * 5 / 2 + t + 1, bottom = 20 + t + 2 (two lines).
        {900, 500, false, {32, 32, 38, 27, 500 - 38 - 27, 900 - 64}, false},
        {900, 600, true, {34, 34, 40, 29, 600 - 40 - 29, 900 - 68}, false},
        {700, 500, false, {32, 32, 52, 23, 500 - 52 - 23, 700 - 64}, true},
        {801, 400, false, {32, 32, 38, 27, 400 - 38 - 27, 801 - 64}, false},
        {800, 400, false, {32, 32, 52, 23, 400 - 52 - 23, 800 - 64}, true},
    };
    const std::string line1 = "Outcome Probability Depending on Capitalization";
    const std::string line2 = "based on goal of $5000 within 100 trades.";
    for (const Row& row : rows) {
        Counts counts;
        RecordingCanvas canvas;
        ChartLayout layout;
        DrawChart(canvas, row.height, row.width, row.printer, counts.Data(0), false, layout);
        EXPECT_EQ(layout, row.expected) << "width " << row.width;
        EXPECT_EQ(canvas.pen, 1) << "pen width restored";
        if (!row.twoLines) {
            const auto* title = canvas.Find(line1 + " " + line2);
            ASSERT_NE(title, nullptr) << "width " << row.width;
            EXPECT_EQ(title->size, 12);
            EXPECT_TRUE(title->bold);
            EXPECT_EQ(title->x, (row.width - 801) / 2);
            EXPECT_EQ(title->y, 2);
        } else {
            const auto* first = canvas.Find(line1);
            const auto* second = canvas.Find(line2);
            ASSERT_NE(first, nullptr);
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(first->size, 10);
            EXPECT_EQ(first->y, 2);
            EXPECT_EQ(second->y, 22);
            EXPECT_EQ(second->x, (row.width - static_cast<int>(line2.size()) * 10 * 3 / 4) / 2);
        }
        // The frame: t outlines in black, the first t pixels outside the plot, each next one inside.
        const int t = row.printer ? 3 : 1;
        ASSERT_EQ(canvas.frames.size(), static_cast<size_t>(t));
        const ChartLayout& L = layout;
        for (int i = 0; i < t; ++i) {
            EXPECT_EQ(canvas.frames[i].brush, kBlack);
            EXPECT_EQ(canvas.frames[i].l, L.Left - t + i);
            EXPECT_EQ(canvas.frames[i].b, L.Top + L.H + t + 1 - i);
        }
        EXPECT_EQ(canvas.brush, kWhite) << "brush colour restored";
    }
}

TEST(CapitalAnalysisChart, TitleIsMeasuredInTheBoldFontThatDrawsIt) {
    // 89 characters: 801 pixels plain, 1068 bold at 12 points. A canvas 1000 wide holds the plain
    // line but not the bold one, so the title takes two lines; 1100 holds the bold line.
    const std::string line1 = "Outcome Probability Depending on Capitalization";
    const std::string line2 = "based on goal of $5000 within 100 trades.";
    for (const auto& [width, twoLines] :
         {std::pair{1000, true}, std::pair{1068, false}, std::pair{1100, false}}) {
        Counts counts;
        RecordingCanvas canvas;
        canvas.boldWidth = true;
        ChartLayout layout;
        DrawChart(canvas, 600, width, false, counts.Data(0), false, layout);
        SCOPED_TRACE(width);
        if (twoLines) {
            const auto* first = canvas.Find(line1);
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->size, 10);
            EXPECT_TRUE(first->bold);
            EXPECT_EQ(first->x, (width - 47 * 10) / 2);
            EXPECT_EQ(layout.Top, 20 * 5 / 2 + 1 + 1);
            EXPECT_EQ(canvas.Find(line1 + " " + line2), nullptr);
        } else {
            const auto* title = canvas.Find(line1 + " " + line2);
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->x, (width - 1068) / 2);
            EXPECT_GE(title->x, 0) << "the bold line fits";
        }
    }
}

TEST(CapitalAnalysisChart, AxisLabelsAndGrid) {
    Counts counts;
    RecordingCanvas canvas;
    ChartLayout L;
    DrawChart(canvas, 500, 900, false, counts.Data(0), false, L);
    // Powers of ten centred on left + e x W / 7, at the bottom; a black line across the plot.
    for (int e = 0; e <= 7; ++e) {
        const std::string label = "$10^" + std::to_string(e);
        const auto* text = canvas.Find(label);
        ASSERT_NE(text, nullptr) << label;
        const int x = L.Left + e * L.W / 7;
        EXPECT_EQ(text->x, x - 15) << label;
        EXPECT_EQ(text->y, 500 - 16 - 1);
    }
    // 21 minor ticks in grey, each a tick and a line to the top: the one at $25 lies at log10(25) x W / 7.
    const int x25 = L.Left + static_cast<int>(std::log10(25.0) * L.W / 7);
    bool found = false;
    for (const auto& l : canvas.lines)
        found |= l.color == kGrey && l.x0 == x25 && l.y0 == L.Top + L.H + 2 && l.y1 == L.Top + L.H;
    EXPECT_TRUE(found);

    // H = 435, h = 16: room = 0.0625 x 435 / 16 - 1 = 0 extra labels, so no 97% or 98% label,
    // and one extra grid line (at 0.96875) because the grid allows room + 1.
    std::vector<std::string> left;
    for (const auto& t : canvas.texts)
        if (t.x + static_cast<int>(t.text.size()) * 6 == L.Left - 1) left.push_back(t.text);
    EXPECT_EQ(left, (std::vector<std::string>{"100%", "94%", "88%", "75%", "50%", " 0%"}));
    std::set<int> gridYs;
    for (const auto& l : canvas.lines)
        if (l.color == kGrey && l.y0 == l.y1) gridYs.insert(l.y0);
    const std::set<int> expectedYs = {ProbabilityY(L, 0, false),      ProbabilityY(L, 0.5, false),
                                      ProbabilityY(L, 0.75, false),   ProbabilityY(L, 0.875, false),
                                      ProbabilityY(L, 0.9375, false), ProbabilityY(L, 0.96875, false),
                                      ProbabilityY(L, 1, false)};
    EXPECT_EQ(gridYs, expectedYs);

    // A tall canvas has room for the 97% and 98% labels, with their failure labels on the right.
    RecordingCanvas tall;
    DrawChart(tall, 2000, 900, false, counts.Data(0), false, L);
    EXPECT_NE(tall.Find("97%"), nullptr);
    EXPECT_NE(tall.Find("98%"), nullptr);
    EXPECT_NE(tall.Find(" 2%"), nullptr);
    EXPECT_NE(tall.Find(" 3%"), nullptr);
}

TEST(CapitalAnalysisChart, CurvesOnlyOnceRunsAreCounted) {
    Counts counts;
    for (int i = 0; i < kBinCount; ++i) {
        counts.avoid[i] = i >= 500 ? 1000 : 0;
        counts.preserve[i] = i >= 600 ? 800 : 0;
        counts.reach[i] = i >= 700 ? 400 : 0;
    }
    RecordingCanvas empty;
    ChartLayout L;
    DrawChart(empty, 500, 900, false, counts.Data(0), false, L);
    EXPECT_EQ(empty.LinesIn(kRed) + empty.LinesIn(kMaroon) + empty.LinesIn(kGreen), 0);

    RecordingCanvas drawn;
    DrawChart(drawn, 500, 900, false, counts.Data(1000), false, L);
    EXPECT_EQ(drawn.LinesIn(kRed), kBinCount);
    EXPECT_EQ(drawn.LinesIn(kMaroon), kBinCount);
    EXPECT_EQ(drawn.LinesIn(kGreen), kBinCount);
    // The red curve starts at the bottom left and ends at bin 1000 at probability 1 (the top).
    const auto red =
        std::find_if(drawn.lines.begin(), drawn.lines.end(), [](const auto& l) { return l.color == kRed; });
    EXPECT_EQ(red->x0, L.Left);
    EXPECT_EQ(red->y0, L.Top + L.H);
    const auto lastRed =
        std::find_if(drawn.lines.rbegin(), drawn.lines.rend(), [](const auto& l) { return l.color == kRed; });
    EXPECT_EQ(lastRed->x1, L.Left + L.W);
    EXPECT_EQ(lastRed->y1, L.Top);
    // Reach goal at 0.4 lies at top + 0.6 x H.
    const auto lastGreen = std::find_if(drawn.lines.rbegin(), drawn.lines.rend(),
                                        [](const auto& l) { return l.color == kGreen; });
    EXPECT_EQ(lastGreen->y1, static_cast<int>(L.Top + 0.6 * L.H));
}

TEST(CapitalAnalysisChart, ZoomShowsTheUpperHalf) {
    Counts counts;
    for (int i = 0; i < kBinCount; ++i) {
        counts.avoid[i] = i >= 500 ? 1000 : 300; // 0.3 below bin 500
        counts.preserve[i] = 500;                // exactly 0.5 everywhere
        counts.reach[i] = 750;
    }
    RecordingCanvas canvas;
    ChartLayout L;
    DrawChart(canvas, 500, 900, false, counts.Data(1000), true, L);
    // Segments at or below 0.5 are not drawn.
    EXPECT_EQ(canvas.LinesIn(kRed), 501);
    EXPECT_EQ(canvas.LinesIn(kMaroon), 0);
    EXPECT_EQ(canvas.LinesIn(kGreen), kBinCount);
    // 0.75 lies half way down, 0.5 at the bottom; the left labels run from 50% to 100%.
    EXPECT_EQ(ProbabilityY(L, 0.75, true), L.Top + L.H / 2);
    EXPECT_EQ(ProbabilityY(L, 0.3, true), L.Top + L.H);
    const auto* fifty = canvas.Find("50%");
    ASSERT_NE(fifty, nullptr);
    EXPECT_EQ(fifty->y, L.Top + L.H - 8);
    EXPECT_EQ(canvas.Find(" 0%") == nullptr || canvas.Find(" 0%")->x > L.Left, true) << "no 0% on the left";
    EXPECT_EQ(canvas.Find("100%")->y, L.Top - 8);
}

// The areas a change of the tallies touches: around the segments into and out of a changed point,
// nothing where the curves stay, and no answer across a change of layout, zoom or pen.
TEST(CapitalAnalysisChart, ChangedAreasCoverTheSegmentsThatMoved) {
    Counts counts;
    for (int i = 0; i < kBinCount; ++i) {
        counts.avoid[i] = i >= 500 ? 1000 : 0;
        counts.preserve[i] = 600;
        counts.reach[i] = 200;
    }
    const ChartLayout L{32, 32, 38, 27, 435, 836};
    auto before = std::make_unique<ChartCurves>(), after = std::make_unique<ChartCurves>();
    ComputeCurves(L, counts.Data(1000), false, 1, *before);
    ComputeCurves(L, counts.Data(1000), false, 1, *after);
    const auto none = ChangedAreas(*before, *after);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());

    // Maroon at bin 300 rises from 0.6 to 0.9: the segments into and out of it, before and after.
    counts.preserve[300] = 900;
    ComputeCurves(L, counts.Data(1000), false, 1, *after);
    const auto areas = ChangedAreas(*before, *after);
    ASSERT_TRUE(areas.has_value());
    ASSERT_EQ(areas->size(), 1u);
    const CurvePoint& p299 = after->Points[1][299];
    const CurvePoint& p300 = after->Points[1][300];
    const CurvePoint& p301 = after->Points[1][301];
    const TRect& r = areas->front();
    EXPECT_EQ(r.Left, p299.X);
    EXPECT_EQ(r.Right, p301.X + 1);
    EXPECT_EQ(r.Top, p300.Y);
    EXPECT_EQ(r.Bottom, before->Points[1][300].Y + 1);
    EXPECT_EQ(p299.Y, before->Points[1][300].Y) << "the neighbours stayed at 0.6";

    // In zoom a point that falls to one half is no longer drawn to: its old segments still count.
    ComputeCurves(L, counts.Data(1000), true, 1, *before);
    counts.preserve[300] = 500;
    ComputeCurves(L, counts.Data(1000), true, 1, *after);
    const auto zoomed = ChangedAreas(*before, *after);
    ASSERT_TRUE(zoomed.has_value());
    ASSERT_EQ(zoomed->size(), 1u);
    EXPECT_EQ(zoomed->front().Top, before->Points[1][300].Y);
    EXPECT_EQ(after->Points[1][300].Y, L.Top + L.H);
    EXPECT_EQ(zoomed->front().Bottom, L.Top + L.H + 1) << "the new segment out of it starts at the bottom";

    // Anything else changed: no areas to go by.
    ComputeCurves(L, counts.Data(1000), true, 1, *after);
    for (auto change : {+[](ChartCurves& c) { c.Layout.W -= 1; }, +[](ChartCurves& c) { c.Zoom = !c.Zoom; },
                        +[](ChartCurves& c) { c.PenWidth = 2; }, +[](ChartCurves& c) { c.Shown = false; }}) {
        auto other = std::make_unique<ChartCurves>(*after);
        change(*other);
        EXPECT_FALSE(ChangedAreas(*after, *other).has_value());
        EXPECT_FALSE(ChangedAreas(*other, *after).has_value());
    }
}

TEST(CapitalAnalysisReadout, CapitalAndBin) {
    EXPECT_EQ(ReadoutCapital(199, 700), 100);
    EXPECT_EQ(ReadoutBin(199, 700), 284);
    struct Row {
        int32_t in, out;
    } rows[] = {{12345, 12000}, {99, 99}, {100, 100}, {101, 100},        {999, 990},
                {1000, 1000},   {1, 1},   {10, 10},   {9999999, 9900000}};
    for (const Row& row : rows)
        EXPECT_EQ(CutToTwoDigits(row.in), row.out) << row.in;
}

TEST(CapitalAnalysisReadout, Text) {
    Counts counts;
    counts.reach[284] = 250;
    counts.preserve[284] = 500;
    counts.avoid[284] = 999;
    const ChartLayout L{30, 30, 40, 20, 400, 700};
    const ChartData data = counts.Data(1000, 2500.75, 120);
    EXPECT_EQ(ReadoutText(L, 30 + 199, 40 + 100, false, false, data), "capital = $100\n"
                                                                      "probability = 75.0%\n"
                                                                      "------------------\n"
                                                                      "With capital of $100,\n"
                                                                      "a goal of $2500 within 120 trades\n"
                                                                      "yields a win prob of 25.0%,\n"
                                                                      "a break-even prob of 50.0%, \n"
                                                                      "and some capital left prob of 99.9%.");
    // In zoom mode the cursor probability covers the upper half only.
    EXPECT_NE(ReadoutText(L, 229, 140, false, true, data).find("probability = 87.5%\n"), std::string::npos);

    // Empty while running, before the first drawing and outside the plot (border pixels included).
    struct Row {
        int x, y;
        bool running;
        ChartLayout layout;
    } empty[] = {
        {229, 140, true, L},       {229, 140, false, ChartLayout{}},
        {30, 140, false, L},       {31 - 1, 140, false, L},
        {30 + 700, 140, false, L}, {229, 40, false, L},
        {229, 440, false, L},      {229, 500, false, L},
    };
    for (const Row& row : empty)
        EXPECT_EQ(ReadoutText(row.layout, row.x, row.y, row.running, false, data), "")
            << row.x << "," << row.y;
    EXPECT_NE(ReadoutText(L, 31, 41, false, false, data), "");
    EXPECT_NE(ReadoutText(L, 30 + 699, 40 + 399, false, false, data), "");
}

TEST(CapitalAnalysisReadout, NoRunsCountedReadsZero) {
    Counts counts;
    const ChartLayout L{30, 30, 40, 20, 400, 700};
    const std::string text = ReadoutText(L, 229, 140, false, false, counts.Data(0));
    EXPECT_NE(text.find("yields a win prob of 0.0%,"), std::string::npos) << text;
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
}

} // namespace
