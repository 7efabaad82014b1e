// The leading number of a fact text: the texts answered without reading a number against the
// decimal reader itself, bit for bit (a negative zero stays one).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "Factsheet/FactLookups.h"
#include "Util/Decimal.h"

namespace {

using factsheet_browser::LeadingDouble;

// LeadingDouble as the decimal reader answers it.
double ReadLeadingDouble(const std::string& text) {
    double value = 0.0;
    return ParseLeadingDecimal(text, value) == DecimalStatus::Ok ? value : 0.0;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(FactLookups, LeadingDoubleIsTheDecimalReadersNumber) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"", 0.0},
        {"Requires pricing...", 0.0},
        {"abc", 0.0},
        {"Z9", 0.0},
        {"0", 0.0},
        {"0.000", 0.0},
        {"000.0", 0.0},
        {"0.", 0.0},
        {"0.0.5", 0.0},
        {"0.5", 0.5},
        {"00012", 12.0},
        {"0e3", 0.0},
        {"0.000%", 0.0},
        {"0x10", 0.0},
        {"-0", -0.0},
        {"-0.000", -0.0},
        {"+0", 0.0},
        {" 0", 0.0},
        {"\t7.25 K", 7.25},
        {".5", 0.5},
        {"1234.567", 1234.567},
        {"-2.71828", -2.71828},
        {"1e3", 1000.0},
        {"1-2", 1.0},
        {"@1", 0.0},
        {"[", 0.0},
        {"`1", 0.0},
        {"{", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(SameBits(LeadingDouble(c.text), c.value)) << LeadingDouble(c.text);
        EXPECT_TRUE(SameBits(LeadingDouble(c.text), ReadLeadingDouble(c.text)));
    }
    EXPECT_TRUE(SameBits(LeadingDouble(nullptr), 0.0));
    // Random texts of the bytes numbers are made of, and the letters and signs around them.
    static const char kBytes[] = {'0', '0', '0', '1', '9', '.', '.', '-', '+', 'e', 'E',    ' ',   '\t',
                                  'a', 'R', 'z', '@', '[', '`', '{', ',', '%', 'K', '\x80', '\xff'};
    std::mt19937 rng(20261216);
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        for (size_t k = rng() % 9; k > 0; --k)
            text += kBytes[rng() % sizeof kBytes];
        ASSERT_TRUE(SameBits(LeadingDouble(text.c_str()), ReadLeadingDouble(text))) << text;
    }
}

} // namespace
