#pragma once
// Integer price conversion. The suite stores every price as a 32-bit points value in the price
// format of its market, named by a conversion factor (cvf) from -9 to 8:
//
//   cvf  name                 D     fraction digits hold              steps/pt  units/pt  decimals
//   -9   "64.tenths"          1000  64ths x 10                        640       640       4 / 4
//   -8   "32.25nds"           1000  32nds x 10, last digit 0/2/5/7    128       320       4 / 4
//   -7   "32.5nds"            1000  32nds x 10, last digit 0/5        64        320       4 / 4
//   -6   "256ths"             1000  256ths                            256       256       4 / 4
//   -5   "128ths"             1000  128ths                            128       128       4 / 4
//   -4   "Sixty-fourths"      100   64ths                             64        64        3 / 3
//   -3   "Thirty-seconds"     100   32nds                             32        32        3 / 3
//   -2   "Sixteenths"         100   16ths                             16        16        3 / 3
//   -1   "Eighths"            10    8ths                              8         8         2 / 3
//    0   "Literal"            -     the price itself                  1         1         0 / 1
//   1..8 "Tenths".."100Millionths"  price x 10^cvf                    10^cvf    10^cvf    cvf / cvf+1 (8 / 8)
//
// A fractional points value is whole x D + fraction digits (cvf -3: 10516 is 105 16/32). The
// missing price is -2147483648; it passes through the conversions that say so and shows as "".
#include <cstdint>
#include <string>

#include "CString.h"

constexpr int32_t kMissingPrice = INT32_MIN;
constexpr int kLowestCvf = -9;
constexpr int kHighestCvf = 8;

// The format tables, indexed by cvf + 9 (use the functions below for a checked look-up).
extern const char* const PriceFormatNames[18];
extern const int32_t StepsPerPoint[18];
extern const int32_t FractionScale[18];

bool IsValidCvf(int cvf);
// The table values of a cvf; 0 (and "") for a cvf outside -9..8.
int32_t GetStepsPerPoint(int cvf);
int32_t GetFractionScale(int cvf);
const char* GetPriceFormatName(int cvf);
// The number of decimals of the price text (the flag selects the second column).
int GetPriceDecimals(int cvf, bool fractionalStep);

// The conversion record every operation takes: the format and the step prices snap to.
struct ConversionFactorInfo {
    int32_t cvf = 0;
    double unitsPerPoint = 0.0; // prices snap to multiples of 1 / unitsPerPoint
    double secondUnits = 0.0;   // kept with the record; no conversion reads it
    int32_t fractionalStep = 0; // non-zero for a fractional step
};
// The record is never stored; it keeps natural alignment, so references to its doubles are sound.
static_assert(sizeof(ConversionFactorInfo) == 32);

// Fills the record of a cvf (steps per point in both unit fields, the flag for cvf -9 and -8); any
// other cvf gives an all-zero record.
void GetConversionFactorInfo(ConversionFactorInfo& info, int cvf);

// The price of a points value.
double PointsToDouble(int64_t points, const ConversionFactorInfo& info, bool round);
// The points value of a price.
int64_t DoubleToPoints(int cvf, double price);
int64_t DoubleToPointsByInfo(const ConversionFactorInfo& info, double price);
// The points value within 32 bits; the missing price passes through.
int32_t DoubleToPointsSaturated(int cvf, double price);
// The price counted in steps of 1 / unitsPerPoint; the missing price passes through.
int32_t ScalePoints(const ConversionFactorInfo& info, int32_t points);
int64_t ScalePoints64(const ConversionFactorInfo& info, int64_t points);

// The price text of a points value (empty for the missing price); raises "conversion factor out of
// range" for a record whose cvf lies outside -9..8.
void FormatPoints(int64_t points, char* buffer, int size, bool decimal, const ConversionFactorInfo& info);
CString PointsToCString(bool asPrice, int64_t points, bool decimal, const ConversionFactorInfo& info);
CString PriceToCString(bool asPrice, double value, bool decimal, const ConversionFactorInfo& info);
// "%.0lf" of the value.
CString FormatWholeNumber(double value);
// The price text of the value with thousands separators ("1,234,567.89" with cvf 2).
CString FormatThousands(double value, int cvf);
// The texts of PointsToCString, PriceToCString and FormatThousands appended to out.
void AppendPointsText(std::string& out, bool asPrice, int64_t points, bool decimal,
                      const ConversionFactorInfo& info);
void AppendPriceText(std::string& out, bool asPrice, double value, bool decimal,
                     const ConversionFactorInfo& info);
void AppendThousands(std::string& out, double value, int cvf);

// The change from a previous to a last close in per cent, two decimals, a '+' before a rise:
// "+5.00%" for 100 -> 105, "0.00%" for none. It is taken over the size of the previous close, so
// that a rise shows as a gain also between negative closes (-10 -> -5 is "+50.00%"); from a close
// of 0 it is a whole gain or loss ("+100.00%" for a positive last close, "-100.00%" otherwise).
// Missing closes are the caller's to tell: each factsheet side shows its own text for them.
void AppendPercentChange(std::string& out, double previous, double last);

// Moves a price between a 4-byte float field of a stock record (four blanks when empty) and its text.
void TransferFloatField(char* field, CString& text, const ConversionFactorInfo& info, bool store);
