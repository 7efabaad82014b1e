#pragma once
// One contract's day in the two layouts the price streams carry: integer prices in points as the
// price files store them, and double prices after conversion and adjustment. Also the test for the
// stock-side market numbers that are index series.
//
// SingleContractDataDayCore, sixteen int32 in this order:
//   date (yyyymmdd), firstKey (delivery key), secondKey (strike or 0), open, high, low, close,
//   word7, word8 (not filled by the readers, not converted), further1, further2 (further prices),
//   volume, openInterest, totalVolume, totalOpenInterest, flags (bits 0..2 converted).
#include <cstdint>

#include "ScalingList.h"

struct ConversionFactorInfo;

// Missing values: a price of INT32_MIN points (-2147483648.0 as a double), a count of INT32_MIN, a
// date of -1 in the double record.
constexpr int32_t kMissingPoints = INT32_MIN;
constexpr double kMissingDoublePrice = -2147483648.0;
constexpr int32_t kMissingCount = INT32_MIN;

struct SingleContractDataDayCore {
    int32_t date = 0;
    int32_t firstKey = 0;
    int32_t secondKey = 0;
    int32_t open = 0;
    int32_t high = 0;
    int32_t low = 0;
    int32_t close = 0;
    int32_t word7 = 0;
    int32_t word8 = 0;
    int32_t further1 = 0;
    int32_t further2 = 0;
    int32_t volume = 0;
    int32_t openInterest = 0;
    int32_t totalVolume = 0;
    int32_t totalOpenInterest = 0;
    int32_t flags = 0;
};
static_assert(sizeof(SingleContractDataDayCore) == 64, "sixteen 32-bit fields");

struct SingleContractDataDayFloatCore {
    int32_t date = 0;
    int32_t firstKey = 0;
    int32_t secondKey = 0;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double unadjustedClose = 0; // the close as converted, before any adjustment
    double extra[3] = {0, 0, 0};
    double further1 = 0;
    double further2 = 0;
    int32_t volume = 0;
    int32_t openInterest = 0;
    int32_t volume2 = 0;       // set equal to volume by the conversion
    int32_t openInterest2 = 0; // set equal to openInterest by the conversion
    int32_t totalVolume = 0;
    int32_t totalOpenInterest = 0;
    uint8_t flags = 0;
    double moreExtra[6] = {0, 0, 0, 0, 0, 0};
    int32_t extraInt = 0;
    ScalingList<int32_t> trailing; // carried along and copied with the record
};

// Every field 0.
void ClearSingleContractDataDayCore(SingleContractDataDayCore& day);
// Every field 0 and the trailing list empty.
void ClearSingleContractDataDayFloatCore(SingleContractDataDayFloatCore& day);
// Cleared, then the missing markers: date -1, the counts INT32_MIN, the prices -2147483648.0.
void InitSingleContractDataDayFloatCore(SingleContractDataDayFloatCore& day);
// Converts the integer record into out; fields of out that the conversion does not set keep theirs.
void DayCoreToFloatCore(SingleContractDataDayFloatCore& out, const SingleContractDataDayCore& in,
                        const ConversionFactorInfo& cvf, int round);

// The stock-side market numbers that are index series (market type 14 "Exchange Stats").
bool IsStockSideIndexNumber(int number);
// True when the block of blockSize numbers holding number contains an index series number.
bool BlockHasStockSideIndex(int number, short blockSize);
