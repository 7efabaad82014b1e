// The tagged value of the trade statistics' report rows.
#include "myVariant.h"

#include <cmath>
#include <cstdlib>

#include "Errors.h"

void myVariant::SetLong(const int32_t& value) {
    // text_ keeps whatever an earlier SetText stored, so Kind() must be asked before Text() is
    // used.
    kind_ = kLong;
    payload_.asLong = value;
}

void myVariant::SetDouble(const double& value) {
    kind_ = kDouble;
    payload_.asDouble = value;
}

void myVariant::SetText(const std::string& value) {
    kind_ = kText;
    text_ = value;
}

namespace {

// Saturates to the 32-bit range, so the conversion is defined for every value (NaN gives 0).
int32_t ClampToInt32(double x) {
    if (std::isnan(x)) return 0;
    // Both limits are exact as doubles, so these tests leave only values that the cast below can
    // represent.
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

} // namespace

int32_t myVariant::AsLong() const {
    switch (kind_) {
    case kLong:
        return payload_.asLong;
    case kDouble:
        // The floor differs from a plain cast for negative values: -2.5 gives -3, not -2.
        return ClampToInt32(std::floor(payload_.asDouble));
    case kText: {
        // strtoll stops at the first character that is no digit, gives 0 for a text without a
        // number and saturates at its own limits; the next line then narrows the result to 32
        // bits.
        const long long v = std::strtoll(text_.c_str(), nullptr, 10);
        return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
    }
    case kEmpty:
        RaiseAssertion(__FILE__, __LINE__, "get bool from undefined myVariant");
    default:
        RaiseAssertion(__FILE__, __LINE__, "get bool myVariant of unknown type");
    }
}

double myVariant::AsDouble() const {
    switch (kind_) {
    case kLong:
        return payload_.asLong;
    case kDouble:
        return payload_.asDouble;
    case kText:
        // A text without a leading number gives 0.
        return std::strtod(text_.c_str(), nullptr);
    case kEmpty:
        RaiseAssertion(__FILE__, __LINE__, "get float from undefined myVariant");
    default:
        RaiseAssertion(__FILE__, __LINE__, "get bool myVariant of unknown type");
    }
}
