#pragma once
// The range a trade's profit or loss may have. The capital analysis follows the equity in single
// precision, where a value beyond about 3.4e38 in size is infinite; such a trade would make every
// sum it enters infinite (and the proposed goal the largest whole number). Every reader of trades
// (the hand-over file, profit-and-loss text files, the Enter Data grid, system reports) refuses a
// value out of this range with an error of its own.
#include <cmath>

// Whether a profit or loss is a trade the program takes: one that single precision holds, that is
// finite and at most as large in size as the largest finite value it rounds to (3.4028235e38 is
// taken, it rounds to 3.40282347e38; 3.5e38, an infinity and NaN are not).
inline bool IsTradeInRange(double value) {
    // From 2^128 - 2^103 on, a double rounds to infinity in single precision.
    return std::fabs(value) < 0x1.ffffffp+127;
}
