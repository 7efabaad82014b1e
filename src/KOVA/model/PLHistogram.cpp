// The profit/loss histogram's computation.
#include "PLHistogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Half away from zero, held inside int32 (a value that cannot be a bin index maps outside the bins).
int32_t RoundToInt32(double x) {
    if (std::isnan(x)) return std::numeric_limits<int32_t>::min();
    const double r = std::round(x);
    if (r <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (r >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

int64_t RoundToInt64(double x) {
    if (std::isnan(x)) return 0;
    const double r = std::round(x);
    if (r <= -9.2e18) return std::numeric_limits<int64_t>::min();
    if (r >= 9.2e18) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(r);
}

int32_t TruncToInt32(double x) {
    if (std::isnan(x)) return 0;
    return static_cast<int32_t>(std::trunc(std::clamp(x, -2147483648.0, 2147483647.0)));
}

struct StepChoice {
    int32_t step = 0, below = 0, above = 0, total = 0;
};

} // namespace

int32_t InitialBinCount(int32_t n) {
    return std::clamp<int32_t>(n / 10, 3, 31);
}

int32_t MenuItemForBinCount(int32_t c) {
    static const int32_t items[] = {3, 5, 7, 9, 11, 13, 15, 19, 21};
    for (int32_t item : items)
        if (c <= item) return item;
    return 31;
}

void PLHistogram::Clear() {
    for (auto& list : Counts)
        list.clear();
}

std::string PLHistogram::BinLabel(double x) const {
    char buf[64];
    if (Exponent < 0) {
        char format[32];
        std::snprintf(format, sizeof format, "%%-0.%dlf", -Exponent);
        std::snprintf(buf, sizeof buf, format, x);
        return buf;
    }
    const int64_t r = RoundToInt64(static_cast<double>(RoundToInt64(x / Scale)) * Scale);
    if (Exponent >= 9)
        std::snprintf(buf, sizeof buf, "%lld%s", static_cast<long long>(r / 1000000000), "B");
    else if (Exponent >= 6)
        std::snprintf(buf, sizeof buf, "%lld%s", static_cast<long long>(r / 1000000), "M");
    else if (Exponent >= 3)
        std::snprintf(buf, sizeof buf, "%lld%s", static_cast<long long>(r / 1000), "K");
    else
        std::snprintf(buf, sizeof buf, "%lld%s", static_cast<long long>(r), "");
    return buf;
}

void PLHistogram::Compute(std::span<const double> values, double m, double c, double k, int paintWidth,
                          int paintHeight, const TextWidthFn& textWidth, int textHeightW) {
    const int32_t n =
        static_cast<int32_t>(std::min<size_t>(values.size(), std::numeric_limits<int32_t>::max()));
    TradeCount = n;
    VerticalStep = -1;
    VerticalSteps = 0;
    if (n < BinCount) BinCount = n;
    if (BinCount < 1) BinCount = 1;

    // Range in dollars: down to the lower of x / c - k and x * c - k, up to the dollar value x. The
    // values actually drawn (x, the corrected x2 and x2 - k) are kept inside it as well, so that
    // negative costs cannot push a value beyond the last bin; with costs of 0 or more and a factor of
    // at least 1 they change nothing. Values that are not finite are left out of the range (they
    // count in bin 0 like any value outside it).
    double lo = 0, hi = 0;
    for (size_t i = values.size(); i-- > 0;) {
        const double x = m * values[i];
        const double a = x / c - k, b = x * c - k;
        const double x2 = x <= 0 ? x * c : x / c, x3 = x2 - k;
        if (!std::isfinite(x) || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(x2) ||
            !std::isfinite(x3))
            continue;
        lo = std::min({lo, a, b, x, x2, x3});
        hi = std::max({hi, x, x2, x3});
    }

    // Scale the range to two digits. A range without width (every value and both costs 0) keeps
    // the scale 1 and gets one bin at 0.
    Scale = 1;
    Exponent = 0;
    if (lo != 0 || hi != 0) {
        while (std::max(-lo, hi) > 99) {
            Scale *= 10;
            lo = lo >= 0 ? lo * 0.1 : (lo - 9) * 0.1;
            hi = hi >= 0 ? (hi + 9) * 0.1 : hi * 0.1;
            ++Exponent;
        }
        while (std::max(-lo, hi) < 10) {
            Scale *= 0.1;
            lo *= 10;
            hi *= 10;
            --Exponent;
        }
    }
    lo = std::floor(lo);
    hi = std::ceil(hi);

    // Choose the round step whose bin count comes nearest the count wanted while the labels of the
    // first and last bins fit their cells.
    const int nWidth = textWidth(std::to_string(n));
    auto choose = [&](bool testLabels, bool& anySkippedByCount) {
        StepChoice best;
        bool found = false;
        anySkippedByCount = false;
        for (int32_t s : HistogramSteps) {
            const int32_t below = TruncToInt32((s - lo - 1) / s);
            const int32_t above = TruncToInt32((s + hi - 1) / s);
            const int32_t total = below + above + 1;
            if (total > BinCount) {
                anySkippedByCount = true;
                continue;
            }
            if (testLabels && total > 1) {
                const int room = (paintWidth - 10 - nWidth) / total - 1;
                const std::string first = BinLabel((0 - below) * s * Scale);
                const std::string last = BinLabel((total - 1 - below) * s * Scale);
                if (textWidth(first) > room || textWidth(last) > room) continue;
            }
            if (!found || BinCount - total < BinCount - best.total) {
                best = {s, below, above, total};
                found = true;
            }
        }
        return found ? best : StepChoice{};
    };
    StepChoice best;
    for (;;) {
        bool skippedByCount = false;
        best = choose(true, skippedByCount);
        if (best.step != 0) break;
        if (!skippedByCount) {
            // Every step fits the count and none fits the paint box: more bins cannot help.
            // Take the widest step, whose labels are the fewest.
            StepChoice widest;
            for (int32_t s : HistogramSteps) {
                const int32_t below = TruncToInt32((s - lo - 1) / s);
                const int32_t above = TruncToInt32((s + hi - 1) / s);
                if (widest.step == 0 || below + above + 1 < widest.total)
                    widest = {s, below, above, below + above + 1};
            }
            best = widest;
            break;
        }
        ++BinCount;
    }

    Width = best.step * Scale;
    Below = best.below;
    Above = best.above;
    BinCount = Below + Above + 1;

    for (auto& list : Counts)
        list.assign(BinCount, 0);
    auto count = [&](std::vector<int32_t>& list, double x) {
        const int64_t bin = static_cast<int64_t>(RoundToInt32(x / Width)) + Below;
        list[bin >= 0 && bin < BinCount ? bin : 0] += 1;
    };
    for (size_t i = values.size(); i-- > 0;) {
        const double x = m * values[i];
        count(Counts[DollarPL], x);
        const double x2 = x <= 0 ? x * c : x / c;
        count(Counts[CorrectedPL], x2);
        count(Counts[AfterCosts], x2 - k);
    }

    // Vertical axis: a round step so that the labels do not crowd.
    if (n > 0) {
        int32_t p = TruncToInt32(std::pow(10.0, std::floor(std::log10(static_cast<double>(n))) - 2));
        if (p < 2) p = 1;
        const int32_t q = static_cast<int32_t>(std::ceil(static_cast<double>(n) / p));
        const int h = std::max(textHeightW, 1);
        const int limit = ((paintHeight - 2 * h - 10) / h) / 3;
        int32_t t = q;
        for (int32_t i = 1; i <= q; ++i) {
            if (static_cast<int32_t>(std::ceil(static_cast<double>(q) / i)) <= limit) {
                t = i;
                break;
            }
        }
        VerticalSteps = static_cast<int32_t>(std::ceil(static_cast<double>(q) / t));
        VerticalStep = p * t;
    }
}
