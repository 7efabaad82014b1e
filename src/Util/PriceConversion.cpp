#include "PriceConversion.h"

#include "Errors.h"
#include "FileUtil.h"
#include "NumberText.h"
#include "RandomRound.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

const char* const PriceFormatNames[18] = {
    "64.tenths",      "32.25nds",      "32.5nds",           "256ths",     "128ths",        "Sixty-fourths",
    "Thirty-seconds", "Sixteenths",    "Eighths",           "Literal",    "Tenths",        "Hundredths",
    "Thousands",      "Ten Thousands", "Hundred Thousands", "Millionths", "TenMillionths", "100Millionths"};
const int32_t StepsPerPoint[18] = {640, 128, 64,  256,  128,   64,     32,      16,       8,
                                   1,   10,  100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
const int32_t FractionScale[18] = {640, 320, 320, 256,  128,   64,     32,      16,       8,
                                   1,   10,  100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

namespace {

// The whole-part divisor of the fractional layouts (cvf -9..-1).
int32_t WholeDivisor(int cvf) {
    return cvf <= -5 ? 1000 : cvf <= -2 ? 100 : 10;
}

const double kPowersOfTen[9] = {1, 10, 100, 1000, 1e4, 1e5, 1e6, 1e7, 1e8};

// Truncates toward zero into 64 bits, saturating (NaN gives 0).
int64_t TruncateTo64(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (x <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return int64_t(x);
}

} // namespace

bool IsValidCvf(int cvf) {
    return cvf >= kLowestCvf && cvf <= kHighestCvf;
}
int32_t GetStepsPerPoint(int cvf) {
    return IsValidCvf(cvf) ? StepsPerPoint[cvf + 9] : 0;
}
int32_t GetFractionScale(int cvf) {
    return IsValidCvf(cvf) ? FractionScale[cvf + 9] : 0;
}
const char* GetPriceFormatName(int cvf) {
    return IsValidCvf(cvf) ? PriceFormatNames[cvf + 9] : "";
}

int GetPriceDecimals(int cvf, bool fractionalStep) {
    if (cvf <= -5) return 4;
    if (cvf <= -2) return 3;
    if (cvf == -1) return fractionalStep ? 3 : 2;
    if (cvf == 8) return 8;
    return fractionalStep ? cvf + 1 : cvf;
}

void GetConversionFactorInfo(ConversionFactorInfo& info, int cvf) {
    info = ConversionFactorInfo{};
    if (!IsValidCvf(cvf)) return;
    info.cvf = cvf;
    info.unitsPerPoint = StepsPerPoint[cvf + 9];
    info.secondUnits = StepsPerPoint[cvf + 9];
    info.fractionalStep = cvf < -7 ? 1 : 0;
}

double PointsToDouble(int64_t points, const ConversionFactorInfo& info, bool round) {
    const int cvf = info.cvf;
    if (cvf >= -9 && cvf <= -1) {
        const int32_t p = int32_t(uint32_t(uint64_t(points)));
        const int32_t d = WholeDivisor(cvf);
        const int32_t whole = p / d;
        int32_t f = p - whole * d;
        double fraction;
        if (cvf == -8 || cvf == -7) {
            // 32nds times 10, the last digit a quarter or half step: 0, 2, 5, 7 -> 0, 2, 4, 6 of 256ths.
            // Worked on the magnitude so that a negative price mirrors the positive one.
            const int32_t sign = f < 0 ? -1 : 1;
            int32_t a = f * sign;
            int32_t digit = a % 10;
            if (digit > 4) digit -= 1;
            a = (a / 10) * 8 + digit;
            fraction = double(sign * a) / 256.0;
        } else if (cvf == -9) {
            // 64ths times 10: one stored unit is a tenth of a 64th, 1/640 of a point.
            fraction = double(f) / 640.0;
        } else {
            fraction = double(f) / double(FractionScale[cvf + 9]);
        }
        return double(whole) + fraction;
    }
    if (cvf >= 0 && cvf <= 8) {
        double price = double(points) / kPowersOfTen[cvf];
        if (round || info.fractionalStep) {
            price += 0.45 / kPowersOfTen[cvf];
            price = double(RoundToInt(price * info.unitsPerPoint)) / info.unitsPerPoint;
        }
        return price;
    }
    return double(points);
}

int64_t DoubleToPoints(int cvf, double price) {
    if (cvf >= -9 && cvf <= -1) {
        // Worked in double, so that a large price cannot overflow the whole part.
        const double w = std::trunc(price);
        const double f = price - w;
        double x = f * FractionScale[cvf + 9] + w * WholeDivisor(cvf);
        if (cvf == -7 || cvf == -9) x = std::trunc(x * 0.2 + (x >= 0 ? 0.5 : -0.5)) * 5;
        return TruncateTo64(x);
    }
    const double scale = (cvf >= 0 && cvf <= 8) ? kPowersOfTen[cvf] : std::pow(10.0, cvf);
    double x = price * std::trunc(scale);
    x += price > 0 ? 0.45 : -0.45;
    return TruncateTo64(x);
}

int64_t DoubleToPointsByInfo(const ConversionFactorInfo& info, double price) {
    return DoubleToPoints(info.cvf, price);
}

int32_t DoubleToPointsSaturated(int cvf, double price) {
    if (std::fabs(price - double(kMissingPrice)) < 1e-6) return kMissingPrice;
    int64_t v = DoubleToPoints(cvf, price);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < -INT32_MAX) return -INT32_MAX;
    return int32_t(v);
}

int32_t ScalePoints(const ConversionFactorInfo& info, int32_t points) {
    if (points == kMissingPrice) return points;
    int32_t r =
        RoundToInt(PointsToDouble(points < 0 ? -int64_t(points) : points, info, true) * info.unitsPerPoint);
    return points < 0 ? -r : r;
}

int64_t ScalePoints64(const ConversionFactorInfo& info, int64_t points) {
    if (points == int64_t(kMissingPrice)) return points;
    const int64_t magnitude = points < 0 ? -points : points;
    int64_t r = TruncateTo64(PointsToDouble(magnitude, info, false) * info.unitsPerPoint + 0.5);
    return points < 0 ? -r : r;
}

namespace {

// The price text of a points value (FormatPoints without the buffer's size) at out, which has
// kFixedTextRoom + 16 bytes; the length. The cvf is a valid one and points not the missing price.
size_t WritePoints(char* out, int64_t points, bool decimal, const ConversionFactorInfo& info) {
    const int n = GetPriceDecimals(info.cvf, info.fractionalStep != 0);
    const bool negative = points < 0;
    // The most negative value (a saturated conversion of a huge negative price) has no positive
    // counterpart: it is shown as the largest one.
    if (negative) points = points == INT64_MIN ? INT64_MAX : -points;
    char* p = out;
    if (negative) *p++ = '-';
    if (decimal)
        return size_t(p - out) + FormatFixed(p, double(ScalePoints64(info, points)) / info.unitsPerPoint, 8);
    const double x = PointsToDouble(points, info, false);
    double w = std::floor(x);
    if (n == 0) return size_t(p - out) + FormatFixed(p, w, 0);
    const int32_t limit = int32_t(kPowersOfTen[n]);
    int32_t digits = RoundToInt((x - w) * limit);
    if (digits >= limit) { // a fraction that rounds up to a whole: carry it
        digits -= limit;
        w += 1;
    }
    // The whole part's "%.0f", a point and the fraction's n digits ("%0*ld": n is 1..8 and the
    // digits lie in 0..limit-1, so they never need more).
    p += FormatFixed(p, w, 0);
    *p++ = '.';
    p = WriteFraction(p, static_cast<uint32_t>(digits), n);
    *p = 0;
    return size_t(p - out);
}

} // namespace

void FormatPoints(int64_t points, char* buffer, int size, bool decimal, const ConversionFactorInfo& info) {
    if (!IsValidCvf(info.cvf)) RaiseAssertion(__FILE__, __LINE__, "conversion factor out of range");
    if (size < 1) return;
    buffer[0] = 0;
    if (points == int64_t(kMissingPrice)) return;
    char text[kFixedTextRoom + 16];
    const size_t length = WritePoints(text, points, decimal, info);
    // Cut to the buffer as the formatter would.
    const size_t kept = length < size_t(size) ? length : size_t(size) - 1;
    std::memcpy(buffer, text, kept);
    buffer[kept] = 0;
}

void AppendPointsText(std::string& out, bool asPrice, int64_t points, bool decimal,
                      const ConversionFactorInfo& info) {
    if (!asPrice) {
        AppendInteger(out, int32_t(uint32_t(uint64_t(points))));
        return;
    }
    char buffer[80];
    FormatPoints(points, buffer, sizeof buffer, decimal, info);
    out += buffer;
}

CString PointsToCString(bool asPrice, int64_t points, bool decimal, const ConversionFactorInfo& info) {
    std::string text;
    AppendPointsText(text, asPrice, points, decimal, info);
    return CString(std::move(text));
}

void AppendPriceText(std::string& out, bool asPrice, double value, bool decimal,
                     const ConversionFactorInfo& info) {
    if (asPrice && decimal)
        AppendFixed(out, value, 8);
    else
        AppendPointsText(out, asPrice, DoubleToPointsByInfo(info, value), decimal, info);
}

CString PriceToCString(bool asPrice, double value, bool decimal, const ConversionFactorInfo& info) {
    std::string text;
    AppendPriceText(text, asPrice, value, decimal, info);
    return CString(std::move(text));
}

void AppendPercentChange(std::string& out, double previous, double last) {
    if (previous == 0.0) {
        out += last > 0 ? "+100.00%" : "-100.00%";
        return;
    }
    if (last == previous) {
        out += "0.00%";
        return;
    }
    const double change = 100.0 * (last - previous) / std::fabs(previous);
    ConversionFactorInfo two;
    GetConversionFactorInfo(two, 2);
    if (change > 0) out += '+';
    AppendPriceText(out, true, change, false, two);
    out += '%';
}

CString FormatWholeNumber(double value) {
    std::string text;
    AppendFixed(text, value, 0);
    return CString(std::move(text));
}

void AppendThousands(std::string& out, double value, int cvf) {
    ConversionFactorInfo info;
    GetConversionFactorInfo(info, cvf);
    const bool negative = value < 0;
    const double v = std::fabs(value);
    if (negative) out += '-';
    if (!std::isfinite(v)) {
        AppendPriceText(out, true, v, false, info);
        return;
    }
    // The whole thousands and the rest below 1000: only the rest goes through the price format,
    // whose fractional layouts hold no more than 32 bits of points.
    const double rest = std::fmod(v, 1000.0);
    double thousands = (v - rest) / 1000.0;
    char text[80];
    FormatPoints(DoubleToPointsByInfo(info, rest), text, sizeof text, false, info);
    const size_t length = std::strlen(text);
    const char* point = static_cast<const char*>(std::memchr(text, '.', length));
    size_t restDigits = point ? size_t(point - text) : length;
    const char* restText = text;
    if (restDigits > 3) { // the rest rounded up to 1000: carry it into the thousands
        thousands += 1;
        restText += restDigits - 3;
        restDigits = 3;
    }
    if (thousands == 0) {
        out.append(text, length);
        return;
    }
    char whole[kFixedTextRoom];
    const size_t wholeDigits = FormatFixed(whole, thousands, 0);
    for (size_t i = 0; i < wholeDigits; ++i) {
        if (i > 0 && (wholeDigits - i) % 3 == 0) out += ',';
        out += whole[i];
    }
    out += ',';
    out.append(3 - restDigits, '0');
    out.append(restText, size_t(text + length - restText));
}

CString FormatThousands(double value, int cvf) {
    std::string text;
    AppendThousands(text, value, cvf);
    return CString(std::move(text));
}

void TransferFloatField(char* field, CString& text, const ConversionFactorInfo& info, bool store) {
    if (store) {
        if (text.IsEmpty()) {
            std::memset(field, ' ', 4);
        } else {
            const float f = float(std::atof(text.c_str()));
            std::memcpy(field, &f, 4);
        }
        return;
    }
    if (std::memcmp(field, "    ", 4) == 0) {
        text.Empty();
        return;
    }
    float f;
    std::memcpy(&f, field, 4);
    text = PriceToCString(true, f, false, info);
}
