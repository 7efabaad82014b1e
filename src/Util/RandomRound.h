#pragma once
// The program's random generator (Knuth's subtractive generator with the constants of the published
// ran3 routine, giving integers), the rounding and narrowing rules that never give the missing-value
// marker -2147483648, a guarded square root and three small drawing routines.
#include <cstdint>

#include "CString.h"
#include "UiHooks.h"

// Generator state, owned by the caller: [0] seeded flag, [1] and [2] the two table pointers (1..55),
// [3] unused, [4..58] the table (entry k of the published routine at index k + 3).
constexpr int kSubtractiveRandomStateSize = 59;
using SubtractiveRandomState = int32_t[kSubtractiveRandomStateSize];

void SubtractiveRandomSeed(int32_t state[kSubtractiveRandomStateSize], int seed);
// The next value, 0..999999999; a state that was never seeded is seeded with 0 first.
int SubtractiveRandomNext(int32_t state[kSubtractiveRandomStateSize]);

// Rounds half away from zero and saturates to -2147483647..2147483647 (NaN gives -2147483647).
int32_t RoundToInt(double x);
double RoundHalfAwayFromZero(double x);
// Narrows to -2147483647..2147483647; with complain, a value outside raises.
int32_t Int64ToInt32(int64_t value, bool complain);
// The square root; 0 for a negative x, raising with complain when x is below -0.000001.
double SafeSqrt(double x, bool complain);

// White on a dark background, black on a light one.
TColor ContrastTextColor(TColor background);
// Fills area, clipped to clip, with bands of colour stepping from one colour to the other.
void DrawGradientRect(CanvasHook& canvas, TColor from, TColor to, bool horizontal, TRect clip, TRect area,
                      int bands);
// Shows text at once as the hint of control at (x, y); an unchanged text does nothing.
void ShowControlHint(void* control, const CString& text, short x, short y);
