// The subtractive generator, the rounding and narrowing rules, the guarded square root and the
// small drawing routines.
#include "Util/RandomRound.h"

#include <gtest/gtest.h>

#include "support/Raised.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "RecordingUiHooks.h"
#include "Util/Errors.h"

namespace {

// The published ran3 routine, written out on its own terms (a 1-based table of 56, two indexes),
// returning the integer it would scale into a fraction.
class ReferenceRan3 {
public:
    explicit ReferenceRan3(long seed) {
        const long MBIG = 1000000000, MSEED = 161803398;
        // The start value taken into 0..MBIG-1 for every seed.
        long mj = ((MSEED - std::labs(seed)) % MBIG + MBIG) % MBIG;
        ma_[55] = mj;
        long mk = 1;
        for (int i = 1; i <= 54; ++i) {
            const int ii = (21 * i) % 55;
            ma_[ii] = mk;
            mk = mj - mk;
            if (mk < 0) mk += MBIG;
            mj = ma_[ii];
        }
        for (int k = 1; k <= 4; ++k) {
            for (int i = 1; i <= 55; ++i) {
                ma_[i] -= ma_[1 + (i + 30) % 55];
                if (ma_[i] < 0) ma_[i] += MBIG;
            }
        }
    }
    long Next() {
        if (++inext_ == 56) inext_ = 1;
        if (++inextp_ == 56) inextp_ = 1;
        long mj = ma_[inext_] - ma_[inextp_];
        if (mj < 0) mj += 1000000000;
        ma_[inext_] = mj;
        return mj;
    }

private:
    long ma_[56] = {};
    int inext_ = 0, inextp_ = 31;
};

TEST(SubtractiveRandom, FreshStateGivesThePublishedFirstValues) {
    int32_t state[kSubtractiveRandomStateSize] = {};
    EXPECT_EQ(SubtractiveRandomNext(state), 533923850);
    EXPECT_EQ(SubtractiveRandomNext(state), 323008803);
    EXPECT_EQ(SubtractiveRandomNext(state), 401103978);
    EXPECT_EQ(state[0], 1);

    int32_t seeded[kSubtractiveRandomStateSize] = {};
    SubtractiveRandomSeed(seeded, 0);
    EXPECT_EQ(SubtractiveRandomNext(seeded), 533923850);
}

TEST(SubtractiveRandom, LongRunMatchesAnIndependentComputation) {
    for (int seed : {0, 1, 12345, -987654, 161803398, 161803399, 2000000000, -2147483647}) {
        int32_t state[kSubtractiveRandomStateSize] = {};
        if (seed != 0) SubtractiveRandomSeed(state, seed);
        ReferenceRan3 reference(seed);
        for (int i = 0; i < 200000; ++i) {
            const int value = SubtractiveRandomNext(state);
            ASSERT_EQ(value, reference.Next()) << "seed " << seed << ", draw " << i;
            ASSERT_GE(value, 0);
            ASSERT_LT(value, 1000000000);
        }
    }
}

TEST(SubtractiveRandom, SeedOfTheSmallestIntDoesNotOverflow) {
    int32_t state[kSubtractiveRandomStateSize] = {};
    SubtractiveRandomSeed(state, std::numeric_limits<int>::min());
    for (int i = 0; i < 1000; ++i) {
        const int v = SubtractiveRandomNext(state);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 1000000000);
    }
}

TEST(Rounding, RoundToIntNeverGivesTheMissingMarker) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double x;
        int32_t expected;
    } cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {-0.4, 0},
        {0.4999999, 0},
        {1.5, 2},
        {0.0, 0},
        {3e9, 2147483647},
        {-3e9, -2147483647},
        {-2147483648.0, -2147483647},
        {2147483647.0, 2147483647},
        {2147483646.6, 2147483647},
        {-2147483646.6, -2147483647},
        {-2147483646.4, -2147483646},
        {1e300, 2147483647},
        {-1e300, -2147483647},
        {inf, 2147483647},
        {-inf, -2147483647},
        {nan, -2147483647},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundToInt(c.x), c.expected) << c.x;

    EXPECT_EQ(RoundHalfAwayFromZero(2.5), 3.0);
    EXPECT_EQ(RoundHalfAwayFromZero(-2.5), -3.0);
    EXPECT_EQ(RoundHalfAwayFromZero(-0.4), -0.0);
    EXPECT_EQ(RoundHalfAwayFromZero(1e12 + 0.5), 1e12 + 1);
}

TEST(Rounding, Int64ToInt32SaturatesAndComplains) {
    RecordingUiHooks ui;
    EXPECT_EQ(Int64ToInt32(2147483648LL, false), 2147483647);
    EXPECT_EQ(Int64ToInt32(-2147483648LL, false), -2147483647);
    EXPECT_EQ(Int64ToInt32(-2147483647LL, true), -2147483647);
    EXPECT_EQ(Int64ToInt32(123, true), 123);
    EXPECT_EQ(RaisedText([] { Int64ToInt32(2147483648LL, true); }),
              "64 bit integer too large to squeeze into a 32 bit integer");
    EXPECT_EQ(RaisedText([] { Int64ToInt32(-2147483648LL, true); }),
              "64 bit integer too large (negative) to squeeze into a 32 bit integer");
}

TEST(Rounding, SafeSqrt) {
    RecordingUiHooks ui;
    EXPECT_EQ(SafeSqrt(16.0, true), 4.0);
    EXPECT_EQ(SafeSqrt(-0.0000005, true), 0.0);
    EXPECT_EQ(SafeSqrt(-1, false), 0.0);
    EXPECT_EQ(RaisedText([] { SafeSqrt(-1, true); }), "SQRT of a negative number");
}

TEST(Drawing, ContrastTextColor) {
    RecordingUiHooks ui;
    EXPECT_EQ(ContrastTextColor(0), 0xFFFFFF);
    EXPECT_EQ(ContrastTextColor(0xFFFFFF), 0);
    EXPECT_EQ(ContrastTextColor(0x0000FF), 0) << "pure red: 65025";
    EXPECT_EQ(ContrastTextColor(0x800000), 0xFFFFFF) << "dark blue: 16384";
    EXPECT_EQ(ContrastTextColor(static_cast<TColor>(0x80000005)), 0) << "system colours are resolved first";
}

class RecordingCanvas : public CanvasHook {
public:
    struct Rect {
        TColor pen, brush;
        int l, t, r, b;
    };
    void SetPenColor(TColor c) override { pen = c; }
    void SetBrushColor(TColor c) override { brush = c; }
    void Rectangle(int l, int t, int r, int b) override { rects.push_back({pen, brush, l, t, r, b}); }
    TColor pen = -1, brush = -1;
    std::vector<Rect> rects;
};

TEST(Drawing, GradientBandsStepTheColourAndOverlapByOnePixel) {
    RecordingUiHooks ui;
    RecordingCanvas canvas;
    const TRect area{10, 20, 110, 40};
    DrawGradientRect(canvas, 0x000000, 0x0000FF, true, area, area, 4);
    ASSERT_EQ(canvas.rects.size(), 4u);
    const int reds[] = {0, 64, 128, 191}; // 0 + RoundToInt(i * 63.75)
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(canvas.rects[i].pen, reds[i]) << i;
        EXPECT_EQ(canvas.rects[i].brush, reds[i]) << i;
        EXPECT_EQ(canvas.rects[i].l, 10 + 25 * i);
        EXPECT_EQ(canvas.rects[i].r, std::min(10 + 25 * i + 26, 110));
        EXPECT_EQ(canvas.rects[i].t, 20);
        EXPECT_EQ(canvas.rects[i].b, 40);
    }
    EXPECT_EQ(canvas.rects[3].r, 110) << "the last band's overlap is clipped away";
    EXPECT_EQ(canvas.brush, 0x0000FF) << "the brush ends in the end colour";
}

TEST(Drawing, GradientClipsVerticalBandsAndTreatsZeroBandsAsOne) {
    RecordingUiHooks ui;
    RecordingCanvas one;
    DrawGradientRect(one, 0x102030, 0xFFFFFF, false, TRect{0, 0, 50, 50}, TRect{0, 0, 50, 50}, 0);
    ASSERT_EQ(one.rects.size(), 1u);
    EXPECT_EQ(one.rects[0].pen, 0x102030);
    EXPECT_EQ(one.rects[0].b, 50) << "51 clipped to the clip's bottom";

    RecordingCanvas clipped;
    DrawGradientRect(clipped, 0, 0xFFFFFF, false, TRect{0, 0, 100, 30}, TRect{0, 0, 100, 100}, 10);
    // Bands starting at 0, 10, 20 reach into the clip; the one starting at 30 is the empty edge row
    // (top 30 = bottom 30) and is still drawn; later bands lie outside.
    ASSERT_EQ(clipped.rects.size(), 4u);
    EXPECT_EQ(clipped.rects[2].b, 30);
    EXPECT_EQ(clipped.rects[3].t, 30);
    EXPECT_EQ(clipped.brush, 0xFFFFFF);
}

TEST(Drawing, ShowControlHintSendsOnlyChangedTexts) {
    RecordingUiHooks ui;
    int control = 0;
    ShowControlHint(&control, "Open price", 5, 7);
    ShowControlHint(&control, "Open price", 6, 8);
    ShowControlHint(&control, "Close", 6, 8);
    ASSERT_EQ(ui.hints.size(), 2u);
    EXPECT_EQ(ui.hints[0].control, &control);
    EXPECT_EQ(ui.hints[0].text, "Open price");
    EXPECT_EQ(ui.hints[0].x, 5);
    EXPECT_EQ(ui.hints[0].y, 7);
    EXPECT_EQ(ui.hints[1].text, "Close");
}

} // namespace
