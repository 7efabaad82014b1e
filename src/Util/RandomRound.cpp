// Random generator, rounding and narrowing, guarded square root, and small drawing routines.
#include "RandomRound.h"

#include <cmath>
#include <cstdlib>

#include "Errors.h"

namespace {

constexpr int32_t MBIG = 1000000000;
constexpr int32_t MSEED = 161803398;

// Entry k (1..55) of the published routine's table.
int32_t& Table(int32_t* state, int k) {
    return state[k + 3];
}

} // namespace

void SubtractiveRandomSeed(int32_t state[kSubtractiveRandomStateSize], int seed) {
    state[0] = 1;
    // |INT_MIN| does not fit an int: take the magnitude in 64 bits. A seed beyond MSEED would leave
    // a negative start, whose table values then overflow and fall outside 0..MBIG-1: bring the start
    // into that range (for seeds up to MSEED, the program's only ones, nothing changes).
    int64_t mj64 = (static_cast<int64_t>(MSEED) - std::llabs(static_cast<int64_t>(seed))) % MBIG;
    if (mj64 < 0) mj64 += MBIG;
    int32_t mj = static_cast<int32_t>(mj64);
    Table(state, 55) = mj;
    int32_t mk = 1;
    for (int i = 1; i <= 54; ++i) {
        const int ii = (21 * i) % 55;
        Table(state, ii) = mk;
        mk = mj - mk;
        if (mk < 0) mk += MBIG;
        mj = Table(state, ii);
    }
    for (int pass = 0; pass < 4; ++pass) {
        for (int k = 1; k <= 55; ++k) {
            Table(state, k) -= Table(state, 1 + (k + 30) % 55);
            if (Table(state, k) < 0) Table(state, k) += MBIG;
        }
    }
    state[1] = 0;
    state[2] = 31;
}

int SubtractiveRandomNext(int32_t state[kSubtractiveRandomStateSize]) {
    if (state[0] == 0) SubtractiveRandomSeed(state, 0);
    if (++state[1] >= 56) state[1] = 1;
    if (++state[2] >= 56) state[2] = 1;
    int32_t mj = Table(state, state[1]) - Table(state, state[2]);
    if (mj < 0) mj += MBIG;
    Table(state, state[1]) = mj;
    return mj;
}

int32_t RoundToInt(double x) {
    const double r = x > 0 ? std::floor(x + 0.5) : -std::floor(0.5 - x);
    // Saturate in double, so huge values and NaN never reach an out-of-range conversion.
    if (r >= 2147483647.0) return 2147483647;
    if (!(r > -2147483647.0)) return -2147483647;
    return static_cast<int32_t>(r);
}

double RoundHalfAwayFromZero(double x) {
    return x >= 0 ? std::floor(x + 0.5) : -std::floor(0.5 - x);
}

int32_t Int64ToInt32(int64_t value, bool complain) {
    if (value > 2147483647LL) {
        if (complain)
            RaiseAssertion(__FILE__, __LINE__, "64 bit integer too large to squeeze into a 32 bit integer");
        return 2147483647;
    }
    if (value < -2147483647LL) {
        if (complain)
            RaiseAssertion(__FILE__, __LINE__,
                           "64 bit integer too large (negative) to squeeze into a 32 bit integer");
        return -2147483647;
    }
    return static_cast<int32_t>(value);
}

double SafeSqrt(double x, bool complain) {
    if (x >= 0) return std::sqrt(x);
    if (complain && x < -0.000001) RaiseAssertion(__FILE__, __LINE__, "SQRT of a negative number");
    return 0;
}

namespace {

int Red(TColor c) {
    return c & 0xFF;
}
int Green(TColor c) {
    return (c >> 8) & 0xFF;
}
int Blue(TColor c) {
    return (c >> 16) & 0xFF;
}
TColor Rgb(int r, int g, int b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

} // namespace

TColor ContrastTextColor(TColor background) {
    const TColor rgb = Ui().ColorToRGB(background);
    const int r = Red(rgb), g = Green(rgb), b = Blue(rgb);
    return r * r + g * g + b * b < 0xC000 ? 0xFFFFFF : 0;
}

void DrawGradientRect(CanvasHook& canvas, TColor from, TColor to, bool horizontal, TRect clip, TRect area,
                      int bands) {
    if (bands < 1) bands = 1;
    const TColor a = Ui().ColorToRGB(from), b = Ui().ColorToRGB(to);
    const double stepR = static_cast<double>(Red(b) - Red(a)) / bands;
    const double stepG = static_cast<double>(Green(b) - Green(a)) / bands;
    const double stepB = static_cast<double>(Blue(b) - Blue(a)) / bands;
    const double size = static_cast<double>(horizontal ? area.Width() : area.Height()) / bands;
    for (int i = 0; i < bands; ++i) {
        const TColor c = Rgb(Red(a) + RoundToInt(i * stepR), Green(a) + RoundToInt(i * stepG),
                             Blue(a) + RoundToInt(i * stepB));
        canvas.SetPenColor(c);
        canvas.SetBrushColor(c);
        TRect band = area;
        if (horizontal) {
            band.Left = area.Left + RoundToInt(i * size);
            band.Right = band.Left + RoundToInt(size) + 1; // one pixel of overlap: no gap shows
        } else {
            band.Top = area.Top + RoundToInt(i * size);
            band.Bottom = band.Top + RoundToInt(size) + 1;
        }
        if (band.Left < clip.Left) band.Left = clip.Left;
        if (band.Top < clip.Top) band.Top = clip.Top;
        if (band.Right > clip.Right) band.Right = clip.Right;
        if (band.Bottom > clip.Bottom) band.Bottom = clip.Bottom;
        if (band.Left <= band.Right && band.Top <= band.Bottom)
            canvas.Rectangle(band.Left, band.Top, band.Right, band.Bottom);
    }
    canvas.SetBrushColor(to);
}

void ShowControlHint(void* control, const CString& text, short x, short y) {
    if (Ui().CurrentHint() == text.str()) return;
    Ui().ShowHintAt(control, text.str(), x, y);
}
