#pragma once
// The capital-analysis chart: probability of success against the starting capital on a log axis
// from $10^0 to $10^7, with the avoid-bankruptcy, preserve-capital and reach-goal curves, and the
// read-out of the three probabilities under the mouse. No Qt: it draws on a ChartCanvas, which the
// page adapts to the screen's or the printer's canvas and tests replace with a recording fake.
#include "KOVA/model/CapitalAnalysisSimulation.h"
#include "Util/UiHooks.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace capital {

// Colours (0x00BBGGRR).
constexpr TColor kRed = 0x0000FF;
constexpr TColor kMaroon = 0x000080;
constexpr TColor kGreen = 0x008000;
constexpr TColor kGrey = 0x808080;
constexpr TColor kBlack = 0x000000;
constexpr TColor kWhite = 0xFFFFFF;

// The drawing operations the chart needs, in the manner of the class library's canvas.
class ChartCanvas {
public:
    virtual ~ChartCanvas() = default;
    virtual void SetFontSize(int points) = 0;
    virtual void SetBold(bool bold) = 0;
    virtual int TextWidth(const std::string& text) = 0;
    virtual int TextHeight(const std::string& text) = 0;
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    virtual int PenWidth() = 0;
    virtual void SetPenWidth(int width) = 0;
    virtual void SetPenColor(TColor color) = 0;
    virtual TColor BrushColor() = 0;
    virtual void SetBrushColor(TColor color) = 0;
    // Outline one pixel wide in the brush colour; right and bottom excluded.
    virtual void FrameRect(int left, int top, int right, int bottom) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    // Lines from the pen position through the points in turn, as a LineTo to each.
    virtual void PolylineTo(std::span<const TPoint> points) {
        for (const TPoint& p : points)
            LineTo(p.X, p.Y);
    }
};

// The chart layout in pixels of the canvas last drawn on; all -1 before the first drawing.
struct ChartLayout {
    int Left = -1, Right = -1, Top = -1, Bottom = -1, H = -1, W = -1;
    bool operator==(const ChartLayout&) const = default;
};

// What the chart shows of the document.
struct ChartData {
    double ProfitTarget = 0;
    int32_t TimeTarget = 0;
    std::span<const uint32_t, kBinCount> ReachGoal;
    std::span<const uint32_t, kBinCount> PreserveCapital;
    std::span<const uint32_t, kBinCount> AvoidBankruptcy;
    uint32_t RunCount = 0;
};

// Probability tick levels, index 0 to 7.
constexpr double kTickLevels[8] = {0, 0.5, 0.75, 0.875, 0.9375, 0.96875, 0.984375, 1};

// f(p): where probability p lies in the plot, 0 at the top and 1 at the bottom.
double ProbabilityFraction(double p, bool zoom);
// The y pixel of probability p in the plot of the layout.
int ProbabilityY(const ChartLayout& layout, double p, bool zoom);

// The two title lines.
std::string TitleLine1();
std::string TitleLine2(double profitTarget, int32_t timeTarget);

// Where a curve goes at one bin: a line is drawn to the point, or in zoom mode at or below one half
// the pen only moves there.
struct CurvePoint {
    int X = 0, Y = 0;
    bool Drawn = false;
    bool operator==(const CurvePoint&) const = default;
};

// The three curves of a drawing, in the order drawn (avoid bankruptcy, preserve capital, reach
// goal), each starting at the bottom left of the plot; with the layout, zoom and pen width they
// were drawn in. Shown is false while no run is counted: then there are no curves.
struct ChartCurves {
    ChartLayout Layout;
    bool Zoom = false;
    int PenWidth = 1;
    bool Shown = false;
    std::array<std::array<CurvePoint, kBinCount>, 3> Points{};
};

// The curves of the data in a layout.
void ComputeCurves(const ChartLayout& layout, const ChartData& data, bool zoom, int penWidth,
                   ChartCurves& curves);

// The areas (rectangles of canvas pixels, right and bottom excluded) outside which the curves of
// `after` draw exactly the pixels the curves of `before` drew; empty when they draw the same. None
// when the two drawings are not of one layout, zoom and pen with curves in both: then anything may
// differ.
std::optional<std::vector<TRect>> ChangedAreas(const ChartCurves& before, const ChartCurves& after);

// Draws all of the chart but its curves (which come last) on a canvas of the given size and stores
// the layout it used; returns the pen width the curves take.
int DrawChartBackground(ChartCanvas& canvas, int height, int width, bool forPrinter, const ChartData& data,
                        bool zoom, ChartLayout& layout);
// Draws the curves in their order; with an area given, only the stretches of them that reach into it
// (the caller limits drawing to the area).
void DrawCurves(ChartCanvas& canvas, const ChartCurves& curves, const TRect* area = nullptr);

// Draws the whole chart on a canvas of the given size and stores the layout it used; with curves
// given, also the curves it drew.
void DrawChart(ChartCanvas& canvas, int height, int width, bool forPrinter, const ChartData& data, bool zoom,
               ChartLayout& layout, ChartCurves* curves = nullptr);

// The capital the read-out shows at X - left = dx in a plot W wide: 10^((dx + 1) x 7 / W), rounded,
// cut to two significant digits from three digits on.
int32_t ReadoutCapital(int dx, int plotWidth);
// A capital cut to its two leading digits from three digits on (12345 gives 12000, 99 stays 99).
int32_t CutToTwoDigits(int32_t capital);
// The bin the read-out reads at X - left = dx.
int ReadoutBin(int dx, int plotWidth);

// The read-out text at (x, y); empty while running and outside the plot.
std::string ReadoutText(const ChartLayout& layout, int x, int y, bool running, bool zoom,
                        const ChartData& data);

} // namespace capital
