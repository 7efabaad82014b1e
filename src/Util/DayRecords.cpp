// Clearing, initialising and converting day records; stock-side index series numbers.
#include "DayRecords.h"

#include "PriceConversion.h"

// Resets day records, converts the integer layout to the double one, and tests market numbers
// against a fixed list of index series. Initialising a double record clears it first and then lays
// missing markers over part of it. Conversion writes into a record the caller supplies and leaves
// several of its fields alone, so what that record held before matters.
void ClearSingleContractDataDayCore(SingleContractDataDayCore& day) {
    day = SingleContractDataDayCore();
}

void ClearSingleContractDataDayFloatCore(SingleContractDataDayFloatCore& day) {
    day.trailing.Clear();
    day.date = day.firstKey = day.secondKey = 0;
    day.open = day.high = day.low = day.close = day.unadjustedClose = 0;
    for (double& x : day.extra)
        x = 0;
    day.further1 = day.further2 = 0;
    day.volume = day.openInterest = day.volume2 = day.openInterest2 = 0;
    day.totalVolume = day.totalOpenInterest = 0;
    day.flags = 0;
    for (double& x : day.moreExtra)
        x = 0;
    day.extraInt = 0;
}

void InitSingleContractDataDayFloatCore(SingleContractDataDayFloatCore& day) {
    ClearSingleContractDataDayFloatCore(day);
    // The two keys, extra, moreExtra, flags and extraInt get no marker and stay 0 from the
    // clearing above.
    day.date = -1;
    day.volume = day.openInterest = day.volume2 = day.openInterest2 = kMissingCount;
    day.totalVolume = day.totalOpenInterest = kMissingCount;
    day.open = day.high = day.low = day.close = day.unadjustedClose = kMissingDoublePrice;
    day.further1 = day.further2 = kMissingDoublePrice;
}

void DayCoreToFloatCore(SingleContractDataDayFloatCore& out, const SingleContractDataDayCore& in,
                        const ConversionFactorInfo& cvf, int round) {
    out.date = in.date;
    out.firstKey = in.firstKey;
    out.secondKey = in.secondKey;
    out.volume = out.volume2 = in.volume;
    out.openInterest = out.openInterest2 = in.openInterest;
    out.totalVolume = in.totalVolume;
    out.totalOpenInterest = in.totalOpenInterest;
    // Only bits 0..2 come from the input; the upper five keep what out held, so 0xF8 with input
    // flags 5 gives 0xFD.
    out.flags = static_cast<uint8_t>((out.flags & ~0x07) | (in.flags & 0x07));
    const bool r = round != 0;
    out.open = PointsToDouble(in.open, cvf, r);
    out.high = PointsToDouble(in.high, cvf, r);
    out.low = PointsToDouble(in.low, cvf, r);
    out.close = PointsToDouble(in.close, cvf, r);
    out.unadjustedClose = out.close;
    out.further1 = PointsToDouble(in.further1, cvf, r);
    out.further2 = PointsToDouble(in.further2, cvf, r);
}

bool IsStockSideIndexNumber(int number) {
    switch (number) {
    case 4000:
    case 5380:
    case 5493:
    case 5500:
    case 5502:
    case 5798:
    case 5800:
    case 5960:
        return true;
    default:
        return false;
    }
}

bool BlockHasStockSideIndex(int number, short blockSize) {
    // Returning here also keeps the remainder below from dividing by zero.
    if (blockSize <= 0) return IsStockSideIndexNumber(number);
    // Blocks start at multiples of blockSize: 5499 with size 100 scans 5400..5499 and finds 5493.
    const int base = number - number % blockSize;
    for (int n = base; n < base + blockSize; ++n) {
        if (IsStockSideIndexNumber(n)) return true;
    }
    return false;
}
