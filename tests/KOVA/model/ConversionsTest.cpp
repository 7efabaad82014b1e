// The edits' text-to-number conversions: what they take and the errors they raise.
#include "KOVA/model/Conversions.h"

#include <gtest/gtest.h>

#include "Util/Errors.h"

namespace {
// The text of the class library's conversion error that f raises.
template <class F> std::string Raised(F f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message().str();
    }
    return "<nothing raised>";
}
} // namespace

TEST(Conversions, TextToFloat) {
    const std::pair<const char*, double> good[] = {
        {"12.5", 12.5}, {"  -7.25 ", -7.25}, {".5", 0.5}, {"5.", 5}, {"+1e3", 1000}, {"2.5E-2", 0.025},
    };
    for (const auto& [text, value] : good)
        EXPECT_DOUBLE_EQ(StrToFloat(text), value) << text;
    for (const char* bad : {"", " ", "12abc", "1,250", "$5", "(250)", "1e", "inf", "nan", "0x10", "1e400"})
        EXPECT_EQ(Raised([&] { StrToFloat(bad); }),
                  std::string("'") + bad + "' is not a valid floating point value")
            << bad;
}

TEST(Conversions, TextToInteger) {
    EXPECT_EQ(StrToInt(" 260 "), 260);
    EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
    for (const char* bad : {"", "2.5", "2147483648", "12x", "+"})
        EXPECT_EQ(Raised([&] { StrToInt(bad); }), std::string("'") + bad + "' is not a valid integer value")
            << bad;
}
