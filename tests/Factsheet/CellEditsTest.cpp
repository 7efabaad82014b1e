// Cell edits, model side: the refusals of an edited value by field and text, and the symbol
// overrides of SymbolExchange.adm byte for byte.
#include <gtest/gtest.h>

#include <set>

#include "Factsheet/CellEdits.h"
#include "TempSuite.h"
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
