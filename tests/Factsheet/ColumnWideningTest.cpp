// Widening the browser's columns to the texts of the rows found.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "BrowserFixture.h"
#include "Factsheet/ColumnSets.h"
#include "Factsheet/ColumnWidening.h"
#include "Factsheet/FactSheetList.h"
#include "factsheetdb/FactField.h"

namespace {

using namespace factsheet_browser;

class Widening : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDefaultColumnSets();
        // A symbol longer than the sample "XXXX" and many rows of one security type.
        f.fs.stocks[1010] = Stock("LONGSYMBOL12", "LONG SYMBOL CORP", "NYSE", "CS");
        for (int i = 0; i < 20; ++i)
            f.fs.stocks[1100 + i] = Stock("S" + std::to_string(i), "STOCK " + std::to_string(i), "NYSE", "CS");
        f.Reload();
        list.Search(CDbFact::TMarketType(0), "", "Name", "All Security Types", {});
        layout.SetColumnTypes(true);
        layout.MeasureWidths(*f.db, true, Measure());
        measured.clear();
    }
    void TearDown() override { ResetDefaultColumnSets(); }

    // 7 pixels a character; counts the texts measured.
    std::function<int(const CString&)> Measure() {
        return [this](const CString& s) {
            ++measured[s.str()];
            return 7 * s.GetLength();
        };
    }
    int SlotOf(int field) const {
        for (int k = 0; k < layout.DefaultColumnCount; ++k)
            if (layout.ColumnFields[k] == field) return k;
        ADD_FAILURE() << "no slot shows field " << field;
        return 0;
    }

    BrowserFacts f;
    FactSheetListClass list;
    FactsheetColumnLayout layout;
    std::map<std::string, int> measured;
};

TEST_F(Widening, ASymbolColumnGrowsToItsLongestTextAndASavedWidthIsKept) {
    ASSERT_GT(list.AllRows.GetCount(), 20);
    const int symbol = SlotOf(fact::Symbol), name = SlotOf(fact::Name);
    const int wide = 7 * 12 + 10; // "LONGSYMBOL12"
    ASSERT_LT(layout.FieldWidths[symbol], wide);
    FactsheetColumnLayout saved = layout;
    saved.ColumnWidths[symbol] = 99; // the user's width, not the measured one
    const FactsheetColumnLayout before = layout;

    WidenToRowTexts(layout, *f.db, list.AllRows, Measure());
    EXPECT_EQ(layout.FieldWidths[symbol], wide);
    EXPECT_EQ(layout.ColumnWidths[symbol], wide);
    // Names are not widened, however long.
    EXPECT_EQ(layout.FieldWidths[name], before.FieldWidths[name]);
    EXPECT_EQ(layout.ColumnWidths[name], before.ColumnWidths[name]);

    WidenToRowTexts(saved, *f.db, list.AllRows, Measure());
    EXPECT_EQ(saved.FieldWidths[symbol], wide);
    EXPECT_EQ(saved.ColumnWidths[symbol], 99);

    // A slot already wide enough keeps its width.
    FactsheetColumnLayout roomy = before;
    roomy.FieldWidths[symbol] = roomy.ColumnWidths[symbol] = 500;
    WidenToRowTexts(roomy, *f.db, list.AllRows, Measure());
    EXPECT_EQ(roomy.FieldWidths[symbol], 500);
    EXPECT_EQ(roomy.ColumnWidths[symbol], 500);
}

TEST_F(Widening, EachTextIsMeasuredOnceHoweverManyRowsShowIt) {
    WidenToRowTexts(layout, *f.db, list.AllRows, Measure());
    ASSERT_FALSE(measured.empty());
    // A one-character text is measured as a character and may be measured again as a text.
    for (const auto& [text, count] : measured)
        EXPECT_LE(count, text.size() == 1 ? 2 : 1) << '"' << text << '"';
    EXPECT_EQ(measured.count("Common Stock"), 1u);
}

} // namespace
