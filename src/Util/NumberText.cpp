// Integer and fixed-point texts equal to the C library formatter's, by integer arithmetic.
#include "NumberText.h"

#include <cfenv>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kPowersOfTen[10] = {1,      10,      100,      1000,      10000,
                                       100000, 1000000, 10000000, 100000000, 1000000000};

// "%.*f" of value for decimals 0..9 and a magnitude below 2^64; nullptr (nothing written) for any
// other input. A double is m x 2^e with an integer m below 2^53: its text is the integer
// m x 10^decimals x 2^e rounded to nearest, ties to even, cut into whole part and decimals.
char* WriteFixedExact(char* out, double value, int decimals) {
    if (decimals < 0 || decimals > 9) return nullptr;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = int((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    if (biased == 0x7FF) return nullptr; // NaN and the infinities
    const uint64_t m = biased == 0 ? fraction : fraction | (uint64_t(1) << 52);
    const int e = biased == 0 ? -1074 : biased - 1075;
    const uint32_t scale = kPowersOfTen[decimals];
    uint64_t whole = 0;
    uint32_t digits = 0;
    if (m == 0) {
        // zero of either sign
    } else if (e >= 0) {
        if (e >= 11 && (e >= 64 || (m >> (64 - e)) != 0)) return nullptr; // 2^64 or more
        whole = m << e;
    } else {
        // m x scale < 2^53 x 10^9 < 2^83; the shift drops -e bits of it.
        const unsigned __int128 scaled = static_cast<unsigned __int128>(m) * scale;
        const int shift = -e;
        unsigned __int128 q = 0;
        if (shift < 128) {
            q = scaled >> shift;
            const unsigned __int128 rest = scaled - (q << shift);
            if (rest != 0) {
                // The formatter rounds in the current mode; only to nearest is done here.
                if (std::fegetround() != FE_TONEAREST) return nullptr;
                const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
                if (rest > half || (rest == half && (q & 1) != 0)) ++q;
            }
        } else if (std::fegetround() != FE_TONEAREST) {
            return nullptr; // below half a unit of the last decimal: 0 when rounded to nearest
        }
        whole = static_cast<uint64_t>(q / scale);
        digits = static_cast<uint32_t>(q % scale);
    }
    if (negative) *out++ = '-';
    out = std::to_chars(out, out + 20, whole).ptr;
    if (decimals > 0) {
        *out++ = '.';
        out = WriteFraction(out, digits, decimals);
    }
    return out;
}

} // namespace

char* WriteFraction(char* out, uint32_t fraction, int decimals) {
    for (int i = decimals - 1; i >= 0; --i) {
        out[i] = char('0' + fraction % 10);
        fraction /= 10;
    }
    return out + decimals;
}


char* WriteInteger(char* out, int64_t value) {
    return std::to_chars(out, out + 21, value).ptr;
}

size_t FormatFixed(char* out, double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > kMaxFixedDecimals) decimals = kMaxFixedDecimals;
    if (char* end = WriteFixedExact(out, value, decimals)) {
        *end = 0;
        return size_t(end - out);
    }
    const int n = std::snprintf(out, kFixedTextRoom, "%.*f", decimals, value);
    return n < 0 ? 0 : size_t(n) < kFixedTextRoom ? size_t(n) : kFixedTextRoom - 1;
}

void AppendInteger(std::string& out, int64_t value) {
    char text[24];
    out.append(text, WriteInteger(text, value));
}

void AppendFixed(std::string& out, double value, int decimals) {
    char text[kFixedTextRoom];
    out.append(text, FormatFixed(text, value, decimals));
}
