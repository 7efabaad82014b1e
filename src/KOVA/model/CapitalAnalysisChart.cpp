// The capital-analysis chart and its read-out (see CapitalAnalysisChart.h).
#include "KOVA/model/CapitalAnalysisChart.h"

#include "Util/RandomRound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace capital {

namespace {

std::string Format(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string IntText(int64_t value) {
    return std::to_string(value);
}

// The profit target as the title and the read-out show it: truncated to an integer.
std::string TargetText(double profitTarget) {
    if (!(std::fabs(profitTarget) < 9.2e18)) return Format("%.0f", profitTarget);
    return IntText(static_cast<int64_t>(profitTarget));
}

double BinProbability(uint32_t count, uint32_t runCount) {
    return runCount == 0 ? 0.0 : static_cast<double>(count) / runCount;
}

} // namespace

double ProbabilityFraction(double p, bool zoom) {
    if (!zoom) return 1 - p;
    return p > 0.5 ? 2 - 2 * p : 1;
}

int ProbabilityY(const ChartLayout& layout, double p, bool zoom) {
    return static_cast<int>(layout.Top + ProbabilityFraction(p, zoom) * layout.H);
}

std::string TitleLine1() {
    return "Outcome Probability Depending on Capitalization";
}

std::string TitleLine2(double profitTarget, int32_t timeTarget) {
    return "based on goal of $" + TargetText(profitTarget) + " within " + IntText(timeTarget) + " trades.";
}

void ComputeCurves(const ChartLayout& layout, const ChartData& data, bool zoom, int penWidth,
                   ChartCurves& curves) {
    curves.Layout = layout;
    curves.Zoom = zoom;
    curves.PenWidth = penWidth;
    curves.Shown = data.RunCount != 0;
    if (!curves.Shown) return;
    const std::span<const uint32_t, kBinCount> counts[3] = {data.AvoidBankruptcy, data.PreserveCapital,
                                                            data.ReachGoal};
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < kBinCount; ++i) {
            const double p = static_cast<double>(counts[c][i]) / data.RunCount;
            curves.Points[c][i] = {layout.Left + layout.W * i / 1000, ProbabilityY(layout, p, zoom),
                                   !(zoom && p <= 0.5)};
        }
    }
}

namespace {

// The pixels a line of the pen from a to b may touch, as a rectangle.
TRect SegmentBox(TPoint a, TPoint b, int penWidth) {
    const int m = penWidth > 1 ? penWidth : 0;
    return {std::min(a.X, b.X) - m, std::min(a.Y, b.Y) - m, std::max(a.X, b.X) + 1 + m,
            std::max(a.Y, b.Y) + 1 + m};
}

TRect Union(const TRect& a, const TRect& b) {
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

int64_t Area(const TRect& r) {
    return static_cast<int64_t>(r.Width()) * r.Height();
}

} // namespace

std::optional<std::vector<TRect>> ChangedAreas(const ChartCurves& before, const ChartCurves& after) {
    if (!before.Shown || !after.Shown || !(before.Layout == after.Layout) || before.Zoom != after.Zoom ||
        before.PenWidth != after.PenWidth)
        return std::nullopt;
    // A run of neighbouring changed segments becomes one rectangle as long as that covers little
    // that the segments' own boxes do not: a steep stretch and a flat one stay apart.
    constexpr int64_t kSlack = 64;
    std::vector<TRect> areas;
    const TPoint start{before.Layout.Left, before.Layout.Top + before.Layout.H};
    for (int c = 0; c < 3; ++c) {
        const auto& was = before.Points[c];
        const auto& now = after.Points[c];
        std::optional<TRect> open;
        for (int i = 0; i < kBinCount; ++i) {
            // Segment i runs from the point before (the start for bin 0) to the point of bin i.
            const bool same = was[i] == now[i] && (i == 0 || was[i - 1] == now[i - 1]);
            if (same) continue;
            const TPoint wasFrom = i == 0 ? start : TPoint{was[i - 1].X, was[i - 1].Y};
            const TPoint nowFrom = i == 0 ? start : TPoint{now[i - 1].X, now[i - 1].Y};
            std::optional<TRect> box;
            if (was[i].Drawn) box = SegmentBox(wasFrom, {was[i].X, was[i].Y}, before.PenWidth);
            if (now[i].Drawn) {
                const TRect b = SegmentBox(nowFrom, {now[i].X, now[i].Y}, after.PenWidth);
                box = box ? Union(*box, b) : b;
            }
            if (!box) continue; // moved only, before and after: no pixels
            if (open) {
                const TRect joined = Union(*open, *box);
                if (Area(joined) <= Area(*open) + Area(*box) + kSlack) {
                    open = joined;
                    continue;
                }
                areas.push_back(*open);
            }
            open = box;
        }
        if (open) areas.push_back(*open);
    }
    return areas;
}

int DrawChartBackground(ChartCanvas& canvas, int height, int width, bool forPrinter, const ChartData& data,
                        bool zoom, ChartLayout& layout) {
    // Line factor: the printer's pixels are much smaller.
    const int t = forPrinter ? 3 : 1;

    canvas.SetFontSize(8);
    layout.Left = canvas.TextWidth("100%") + t + 7;
    layout.Right = std::max(canvas.TextWidth("100%") + 2, canvas.TextWidth("$10^6") / 2) + t + 5;
    const int savedPenWidth = canvas.PenWidth();
    const int penWidth = std::max(1, canvas.TextWidth(".") / 3);
    canvas.SetPenWidth(penWidth);
    const int h = canvas.TextHeight("0.5");

    // Title on one line, or on two at a smaller size when the canvas is too narrow.
    const std::string line1 = TitleLine1();
    const std::string line2 = TitleLine2(data.ProfitTarget, data.TimeTarget);
    const std::string oneLine = line1 + " " + line2;
    int titleSize = 12;
    canvas.SetFontSize(titleSize);
    layout.Top = canvas.TextHeight("Probability of Success") * 3 / 2 + t + 1;
    // The title is drawn bold, so it is measured bold: a bold line is wider than its plain text.
    canvas.SetBold(true);
    const bool twoLines = width < canvas.TextWidth(oneLine);
    canvas.SetBold(false);
    if (twoLines) {
        titleSize = 10;
        canvas.SetFontSize(titleSize);
        layout.Top = canvas.TextHeight("Probability of Success") * 5 / 2 + t + 1;
    }
    layout.Bottom = canvas.TextHeight("$10^6") + t + 2;
    layout.H = height - layout.Top - layout.Bottom;
    layout.W = width - layout.Left - layout.Right;
    const int left = layout.Left, top = layout.Top, H = layout.H, W = layout.W;

    canvas.SetPenColor(kBlack);
    canvas.SetFontSize(titleSize);
    canvas.SetBold(true);
    if (!twoLines) {
        canvas.TextOut((width - canvas.TextWidth(oneLine)) / 2, 2, oneLine);
    } else {
        canvas.TextOut((width - canvas.TextWidth(line1)) / 2, 2, line1);
        canvas.TextOut((width - canvas.TextWidth(line2)) / 2, 2 + canvas.TextHeight(line1), line2);
    }
    canvas.SetBold(false);

    // Frame: t outlines, each one pixel inside the one before.
    const TColor savedBrush = canvas.BrushColor();
    canvas.SetBrushColor(kBlack);
    for (int i = 0; i < t; ++i)
        canvas.FrameRect(left - t + i, top - t + i, left + W + t + 1 - i, top + H + t + 1 - i);
    canvas.SetBrushColor(savedBrush);

    canvas.SetFontSize(8);
    // The number of extra labels that fit between the 0.9375 and the 1 levels.
    const int room =
        static_cast<int>((ProbabilityFraction(0.9375, zoom) - ProbabilityFraction(1, zoom)) * H / h - 1);

    // Probability labels: success on the left, failure on the right.
    for (int index = 7; index >= 0; --index) {
        if (zoom && index == 0) break;
        if ((index == 5 || index == 6) && !(index - 4 <= room)) continue;
        const double p = kTickLevels[index];
        const int y = ProbabilityY(layout, p, zoom);
        const std::string leftText = Format("%2.0lf%%", p * 100);
        canvas.TextOut(left - t - canvas.TextWidth(leftText), y - h / 2, leftText);
        const std::string rightText = Format("%2.0lf%%", (1 - p) * 100);
        canvas.TextOut(width - t - 1 - canvas.TextWidth(rightText), y - h / 2, rightText);
    }

    // Horizontal grid at 0, 0.5, 0.75, ... and 1.
    double g = 1;
    for (int v = 7; v >= 0; --v) {
        if (zoom && v == 0) break;
        if ((v == 5 || v == 6) && !(v - 4 <= room + 1)) continue;
        const double level = v > 0 ? 1 - g : 1;
        const int y = ProbabilityY(layout, level, zoom);
        canvas.SetPenColor(kBlack);
        canvas.MoveTo(left - t, y);
        canvas.LineTo(left, y);
        canvas.SetPenColor(kGrey);
        canvas.LineTo(left + W, y);
        g /= 2;
    }

    // Capital axis: powers of ten with their labels, minor ticks at 2.5, 5 and 7.5 times each.
    for (int w = 0; w <= 28; ++w) {
        const int e = w / 4;
        if (w % 4 == 0) {
            const int x = left + e * W / 7;
            canvas.SetPenColor(kBlack);
            const std::string label = "$10^" + IntText(e);
            canvas.TextOut(x - canvas.TextWidth(label) / 2, height - h - 1, label);
            canvas.MoveTo(x, top + H);
            canvas.LineTo(x, top);
        } else {
            const double f = (w % 4) * 0.25 * std::pow(10.0, e + 1);
            canvas.SetPenColor(kGrey);
            const int x = left + static_cast<int>(std::log10(f) * W / 7);
            canvas.MoveTo(x, top + H + t + 1);
            canvas.LineTo(x, top + H);
            canvas.LineTo(x, top);
        }
    }

    canvas.SetPenWidth(savedPenWidth);
    return penWidth;
}

void DrawCurves(ChartCanvas& canvas, const ChartCurves& curves, const TRect* area) {
    if (!curves.Shown) return;
    const int savedPenWidth = canvas.PenWidth();
    canvas.SetPenWidth(curves.PenWidth);
    const TPoint start{curves.Layout.Left, curves.Layout.Top + curves.Layout.H};
    const TColor colors[3] = {kRed, kMaroon, kGreen};
    std::vector<TPoint> stretch;
    stretch.reserve(kBinCount);
    for (int c = 0; c < 3; ++c) {
        const auto& points = curves.Points[c];
        // The bins whose segments reach into the area: the x of the points never decreases, so
        // they run from the first point at its left edge to the first point past its right edge.
        int first = 0, last = kBinCount - 1;
        if (area && curves.Layout.W >= 0) {
            const int m = curves.PenWidth > 1 ? curves.PenWidth : 0;
            auto byX = [](const CurvePoint& p, int x) { return p.X < x; };
            first = static_cast<int>(std::lower_bound(points.begin(), points.end(), area->Left - m, byX) -
                                     points.begin());
            last = static_cast<int>(std::lower_bound(points.begin(), points.end(), area->Right + m, byX) -
                                    points.begin());
            last = std::min(last, kBinCount - 1);
            if (first > last) continue;
        }
        canvas.SetPenColor(colors[c]);
        if (first == 0)
            canvas.MoveTo(start.X, start.Y);
        else
            canvas.MoveTo(points[first - 1].X, points[first - 1].Y);
        // Each stretch of drawn points in one call; with an area, a segment that cannot reach into
        // it is a move.
        const int m = curves.PenWidth > 1 ? curves.PenWidth : 0;
        for (int i = first; i <= last; ++i) {
            const CurvePoint& point = points[i];
            const TPoint from = i == 0 ? start : TPoint{points[i - 1].X, points[i - 1].Y};
            const bool reaches = !area || (std::max(from.Y, point.Y) + m >= area->Top &&
                                           std::min(from.Y, point.Y) - m < area->Bottom);
            if (point.Drawn && reaches) {
                stretch.push_back({point.X, point.Y});
                continue;
            }
            if (!stretch.empty()) canvas.PolylineTo(stretch);
            stretch.clear();
            canvas.MoveTo(point.X, point.Y);
        }
        if (!stretch.empty()) canvas.PolylineTo(stretch);
        stretch.clear();
    }
    canvas.SetPenWidth(savedPenWidth);
}

void DrawChart(ChartCanvas& canvas, int height, int width, bool forPrinter, const ChartData& data, bool zoom,
               ChartLayout& layout, ChartCurves* curves) {
    const int penWidth = DrawChartBackground(canvas, height, width, forPrinter, data, zoom, layout);
    // The three curves, once any run is counted.
    std::unique_ptr<ChartCurves> own;
    if (!curves) {
        own = std::make_unique<ChartCurves>();
        curves = own.get();
    }
    ComputeCurves(layout, data, zoom, penWidth, *curves);
    DrawCurves(canvas, *curves);
}

int32_t ReadoutCapital(int dx, int plotWidth) {
    return CutToTwoDigits(RoundToInt(std::pow(10.0, (dx + 1) * 7.0 / plotWidth)));
}

int32_t CutToTwoDigits(int32_t capital) {
    if (capital < 1) return capital;
    const int digits = static_cast<int>(std::ceil(std::log10(static_cast<double>(capital))));
    for (int i = 0; i < digits - 2; ++i)
        capital /= 10;
    for (int i = 0; i < digits - 2; ++i)
        capital *= 10;
    return capital;
}

int ReadoutBin(int dx, int plotWidth) {
    return dx * 1000 / plotWidth;
}

std::string ReadoutText(const ChartLayout& layout, int x, int y, bool running, bool zoom,
                        const ChartData& data) {
    if (running || layout.H < 1) return "";
    const int dx = x - layout.Left;
    const int dy = y - layout.Top;
    if (dx < 1 || dx > layout.W - 1 || dy < 1 || dy > layout.H - 1) return "";
    const double z = zoom ? 2 : 1;
    const double probability = 1 - static_cast<double>(dy) / layout.H / z;
    const std::string capital = IntText(ReadoutCapital(dx, layout.W));
    const int bin = ReadoutBin(dx, layout.W);

    std::string text = "capital = $" + capital + "\n";
    text += Format("probability = %3.1lf%%", probability * 100) + "\n";
    text += "------------------\n";
    text += "With capital of $" + capital + ",\n";
    text +=
        "a goal of $" + TargetText(data.ProfitTarget) + " within " + IntText(data.TimeTarget) + " trades\n";
    text +=
        Format("yields a win prob of %3.1lf%%,", BinProbability(data.ReachGoal[bin], data.RunCount) * 100) +
        "\n";
    text += Format("a break-even prob of %3.1lf%%, ",
                   BinProbability(data.PreserveCapital[bin], data.RunCount) * 100) +
            "\n";
    text += Format("and some capital left prob of %3.1lf%%.",
                   BinProbability(data.AvoidBankruptcy[bin], data.RunCount) * 100);
    return text;
}

} // namespace capital
