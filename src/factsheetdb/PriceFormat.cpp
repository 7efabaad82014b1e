// A market's conversion factor, tick record and whole point value.
#include <cmath>
#include <cstdlib>

#include "DbFact.h"
#include "FactField.h"
#include "TextLines.h"
#include "Util/Decimal.h"
#include "Util/Errors.h"

namespace {

// Smallest price steps in one whole point, by conversion factor -9..8.
constexpr double kUnitsPerPoint[18] = {640, 320, 320, 256,  128,   64,     32,      16,       8,
                                       1,   10,  100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

double UnitsPerPoint(int cvf) {
    return kUnitsPerPoint[cvf + 9];
}

bool InList(int number, std::initializer_list<int> numbers) {
    for (int n : numbers)
        if (n == number) return true;
    return false;
}

bool InRanges(int number, std::initializer_list<std::pair<int, int>> ranges) {
    for (auto [lo, hi] : ranges)
        if (number >= lo && number <= hi) return true;
    return false;
}

// Rounds half away from zero.
double NearestWhole(double v) {
    return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

// A tick of 0 or below (or no number at all) gives no tick: the market is rounded to one step of its
// price format, as with an empty field, and never to an infinite or negative number of ticks.
double UsableTick(double tick) {
    return tick > 0 && std::isfinite(tick) ? tick : 1.0;
}

} // namespace

int CDbFact::GetConversionFactor(const MarketIdType& id) {
    if (id.number < 1) return 0;
    if (id.IsOption == 2) return 0;
    if (id.IsOption != 0 && id.IsOption != 1)
        RaiseError(CString("unknown IsOption type ") + LongToCString(id.IsOption));
    if (id.IsOption == 1) {
        const int t = static_cast<int>(std::atol(GetFact(id, fact::OptCvf).c_str()));
        if (t == 2 && InList(id.number, {2, 4, 5, 33})) return 3;
        if (t == 3 && InList(id.number, {25, 26, 64, 65, 66, 74, 87, 141, 174, 352, 353, 354, 399, 404, 565}))
            return 4;
        return t;
    }
    const CString s = GetFact(id, fact::Cvf);
    if (s.IsEmpty()) return 2;
    const int cvf = static_cast<int>(std::atol(s.c_str()));
    if (id.IsStock == 0) {
        if (id.number == 3333381 && cvf == 3) return 4;
        if (cvf == 1 &&
            (InRanges(id.number, {{2011, 2019}, {2050, 2057}, {2060, 2069}, {2080, 2089}, {2091, 2098}}) ||
             id.number == 2021))
            return 2;
    }
    return cvf;
}

double CDbFact::GetMinTick(const MarketIdType& id) {
    if (id.IsStock == 1 || id.IsOption != 0) return 1.0;
    const CString t = GetFact(id, fact::MinTick);
    return t.IsEmpty() ? 1.0 : factsheet_text::LeadingDecimal(t);
}

double CDbFact::GetMinTickOfClose(const MarketIdType& id) {
    if (id.IsStock == 1 || id.IsOption != 0) return 1.0;
    const CString t = GetFact(id, fact::MinTickOfClose);
    return t.IsEmpty() ? 1.0 : factsheet_text::LeadingDecimal(t);
}

TickRoundingInfo* CDbFact::GetTickInfo(TickRoundingInfo* out, const MarketIdType& id, bool useCloseTick) {
    CDbFact& db = DbFact ? *DbFact : *this;
    const int cvf = static_cast<int16_t>(db.GetConversionFactor(id));
    if (cvf < -9 || cvf > 8) RaiseError(CString("Conversion factor ") + LongToCString(cvf) + " out of range");
    out->cvf = cvf;
    out->fractionalStep = 0;
    const double m = UsableTick(db.GetMinTick(id));
    if (std::fabs(m - NearestWhole(m)) > 0.1) out->fractionalStep = 1;
    out->unitsPerPoint = UnitsPerPoint(cvf) / m;
    if (useCloseTick) {
        const double c = UsableTick(db.GetMinTickOfClose(id));
        if (std::fabs(c - NearestWhole(c)) > 0.0001) out->fractionalStep = 1;
        out->secondUnits = UnitsPerPoint(cvf) / c;
    } else {
        out->secondUnits = out->unitsPerPoint;
    }
    return out;
}

bool CDbFact::ReadPointValue(std::string_view text, double& value) {
    // Pass over a currency sign, blanks or a sign in front of the number.
    size_t start = 0;
    while (start < text.size() && !(text[start] >= '0' && text[start] <= '9') && text[start] != '.')
        ++start;
    value = 0.0;
    if (ParseLeadingDecimal(text.substr(start), value) == DecimalStatus::Ok) return true;
    value = 0.0;
    return false;
}

double CDbFact::GetWholePointValue(const MarketIdType& id) {
    if (id == WholePointValueCache.id) return WholePointValueCache.value;
    double answer = 1.0;
    if (IsEmpty(id)) {
        answer = 1.0;
    } else if (id.IsStock == 1 && id.number == 5499) {
        answer = 10.0;
    } else {
        const CString t = GetFact(id, fact::PointValue);
        double pointValue = 0.0;
        ReadPointValue(t.str(), pointValue);
        const int cvf = GetConversionFactor(id);
        if (cvf < -9 || cvf > 8)
            RaiseAssertion(__FILE__, __LINE__, "GetWholePointValue for unknown conversion factor");
        answer = pointValue * UnitsPerPoint(cvf);
        if (!(answer >= 0.000001)) answer = 1.0;
    }
    WholePointValueCache.id = id;
    WholePointValueCache.value = answer;
    return answer;
}
