// Cell edits, model side: the refusals of an edited value by field and text, and the symbol
// overrides of SymbolExchange.adm byte for byte.
#include <gtest/gtest.h>

#include <set>

#include "Factsheet/CellEdits.h"
#include "TempSuite.h"
#include "factsheetdb/FactField.h"
#include "platform/Files.h"

namespace {

using namespace factsheet_browser;

TEST(CellEdits, RefusalsByTextAndField) {
    struct Case {
        const char* value;
        int field;
        const char* refusal;
    } cases[] = {
        {"GCZ", 2, ""},
        {"1,5", 2, "Entry may not contain a comma."},
        {",", 1, "Entry may not contain a comma."},
        {"   ", 2, "Entry may not be blank."},
        {"", 9, "Entry may not be blank."},
        {"two\nlines", 2, "Entry may not contain a control character."},
        {"a\rb", 9, "Entry may not contain a control character."},
        {"tab\t", 9, "Entry may not contain a control character."},
        {"x\x7f", 9, "Entry may not contain a control character."},
        {"50", 1, "That field is not editable."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditRefusal(c.value, c.field), c.refusal) << c.value << " field " << c.field;
    // Every field the store refuses is refused by the test too, so no confirmed edit is dropped.
    const std::set<int> editable = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                    17, 20, 21, 25, 30, 31, 32, 33, 42, 43, 57, 58, 62, 63, 65,
                                    66, 67, 68, 69, 70, 71, 72, 73, 74, 76, 77, 78, 81, 84, 89};
    for (int f = 0; f < 90; ++f) {
        EXPECT_EQ(IsEditableField(f), editable.count(f) == 1) << f;
        EXPECT_EQ(EditRefusal("5", f), editable.count(f) ? "" : "That field is not editable.") << f;
    }
}

// The point value and the conversion factors take only the forms the factsheet writes, since the
// suite's programs read other texts as other numbers: "$1 000.00" as 1, "-5" as 5, "x1.25abc" as
// 1.25, "0" as a whole point value of 1, a factor "9" as 0. Other fields take any such text.
TEST(CellEdits, PointValuesAndConversionFactorsInTheFactsheetsForm) {
    const std::string pointValue =
        "A point value must be a number above 0: digits with at most one decimal point and an optional $ "
        "in front, without a sign, commas or blanks (as $1000.00).";
    const std::string factor = "A conversion factor must be a whole number from -9 to 8: one digit, with a "
                               "minus sign in front of a negative one.";
    struct Case {
        std::string value;
        int field;
        std::string refusal; // "" taken
    } cases[] = {
        {"$1000.00", fact::PointValue, ""},
        {"$12.50", fact::PointValue, ""},
        {"31.25", fact::PointValue, ""},
        {"$.50", fact::PointValue, ""},
        {"5.", fact::PointValue, ""},
        {"7", fact::PointValue, ""},
        {"0.000001", fact::PointValue, ""},
        {"$1,000.00", fact::PointValue, pointValue},
        {"1,000", fact::PointValue, pointValue},
        {"$1 000.00", fact::PointValue, pointValue},
        {" $5.00", fact::PointValue, pointValue},
        {"$5.00 ", fact::PointValue, pointValue},
        {"$ 5.00", fact::PointValue, pointValue},
        {"-50", fact::PointValue, pointValue},
        {"-5", fact::PointValue, pointValue},
        {"$-5", fact::PointValue, pointValue},
        {"+5", fact::PointValue, pointValue},
        {"x1.25abc", fact::PointValue, pointValue},
        {"1.25abc", fact::PointValue, pointValue},
        {"ten", fact::PointValue, pointValue},
        {"0", fact::PointValue, pointValue},
        {"$0.00", fact::PointValue, pointValue},
        {".", fact::PointValue, pointValue},
        {"$", fact::PointValue, pointValue},
        {"$$5", fact::PointValue, pointValue},
        {"5$", fact::PointValue, pointValue},
        {"USD5", fact::PointValue, pointValue},
        {"1.2.5", fact::PointValue, pointValue},
        {"1e3", fact::PointValue, pointValue},
        {std::string(400, '9'), fact::PointValue, pointValue}, // no double holds it
        {"   ", fact::PointValue, "Entry may not be blank."},
        {"5\n", fact::PointValue, "Entry may not contain a control character."},
        {"-9", fact::Cvf, ""},
        {"-1", fact::Cvf, ""},
        {"0", fact::Cvf, ""},
        {"8", fact::Cvf, ""},
        {"-3", fact::OptCvf, ""},
        {"9", fact::Cvf, factor},
        {"-10", fact::Cvf, factor},
        {"10", fact::Cvf, factor},
        {"-0", fact::Cvf, factor},
        {"+3", fact::Cvf, factor},
        {"03", fact::Cvf, factor},
        {"2.0", fact::Cvf, factor},
        {" 2", fact::Cvf, factor},
        {"two", fact::Cvf, factor},
        {"9", fact::OptCvf, factor},
        {"1,5", fact::Cvf, "Entry may not contain a comma."},
        // Other fields: free text, the minimum tick a number of any form.
        {"-50", fact::MinTick, ""},
        {"$1 000.00", fact::ContractSize, ""},
        {"9", fact::Units, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditRefusal(c.value, c.field), c.refusal) << c.value << " field " << c.field;
}

TEST(CellEdits, SymbolOverridesByteForByte) {
    TempSuite suite;
    const std::string path = suite.Path("archives/SymbolExchange.adm");
    bool exists = false;
    EXPECT_EQ(WriteSymbolOverride(path, true, 5110, "ALPH", "ALP1", &exists), "");
    EXPECT_TRUE(exists);
    EXPECT_EQ(suite.ReadFile("archives/SymbolExchange.adm"), "[Futures]\r\n[Stocks]\r\n5110=ALPH,ALP1\r\n");
    // A second override of the same market replaces the value; a futures market with a number
    // that also exists among stocks goes under [Futures].
    EXPECT_EQ(WriteSymbolOverride(path, true, 5110, "ALPH", "ALP2", &exists), "");
    EXPECT_EQ(WriteSymbolOverride(path, false, 17, "ES", "ESX", &exists), "");
    EXPECT_EQ(WriteSymbolOverride(path, false, 1000, "AB", "ABC", &exists), "");
    EXPECT_EQ(suite.ReadFile("archives/SymbolExchange.adm"),
              "[Futures]\r\n17=ES,ESX\r\n1000=AB,ABC\r\n[Stocks]\r\n5110=ALPH,ALP2\r\n");
}

TEST(CellEdits, AnOverrideThatCannotBeWrittenSaysSo) {
    TempSuite suite;
    const std::string path = suite.Path("archives/SymbolExchange.adm");
    bool exists = true;
    platform::SetReplaceFault({platform::ReplaceStage::Write, 28, 0});
    const std::string created = WriteSymbolOverride(path, true, 5110, "ALPH", "ALP1", &exists);
    platform::SetReplaceFault({});
    EXPECT_FALSE(exists);
    EXPECT_EQ(created.rfind("SymbolExchange.adm could not be created: ", 0), 0u) << created;
    EXPECT_EQ(WriteSymbolOverride(path, true, 5110, "ALPH", "ALP1", &exists), "");
    platform::SetReplaceFault({platform::ReplaceStage::Rename, 28, 0});
    const std::string written = WriteSymbolOverride(path, true, 5110, "ALPH", "ALP2", &exists);
    platform::SetReplaceFault({});
    EXPECT_TRUE(exists);
    EXPECT_EQ(written.rfind("SymbolExchange.adm could not be written: ", 0), 0u) << written;
    EXPECT_EQ(suite.ReadFile("archives/SymbolExchange.adm"), "[Futures]\r\n[Stocks]\r\n5110=ALPH,ALP1\r\n");
}

} // namespace
