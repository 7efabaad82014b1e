// The named fact fields: each name is the stored number of the field its title gives, and the two
// sets of latest-price fields (the cells, the column menu) differ only where they must.
#include <gtest/gtest.h>

#include <string>

#include "factsheetdb/DbFact.h"
#include "factsheetdb/FactField.h"

namespace {

// The tests hold the named constants of the fact fields against the titles CDbFact gives for the
// same numbers, and check which fields count as latest-price cells and as latest-price menu items.
// Both run over tables, and a failure names the field number, so a shifted constant is quickly
// found.
TEST(FactFieldNames, AreTheStoredNumbersOfTheirTitles) {
    struct Case {
        int field;
        const char* title;
    };
    // A title does not always identify one field: VolOiCurrent and VolOiCurrentKind share theirs,
    // so exchanging those two would go unnoticed here.
    const Case cases[] = {
        {fact::QrxNumber, "QRX#"},
        {fact::Symbol, "Symbol"},
        {fact::Exchange, "Exchange"},
        {fact::Name, "Name"},
        {fact::Cvf, "CVF"},
        {fact::ActiveMonths, "Active Months"},
        {fact::Currency, "Currency"},
        {fact::VolOiCurrent, "Vol/OI Current"},
        {fact::LastDate, "Last Date"},
        {fact::Sector, "Sector"},
        {fact::Industry, "Industry"},
        {fact::SharesOut, "Shares Out (K)"},
        {fact::MarketCap, "Market Cap (K)"},
        {fact::DividendGrowth, "Dividend Growth"},
        {fact::DividendYield, "Dividend Yield"},
        {fact::PriceToBook, "Price To Book Ratio"},
        {fact::VolOiCurrentKind, "Vol/OI Current"},
        {fact::BollingerBreakout, "Bollinger Bands Breakout Study"},
        {fact::PutCallScaleFactor, "Put/Call Totals Scale Factor"},
        {fact::StartDate, "Start Date"},
        {fact::PercentChange, "% Change"},
        {fact::LastClose, "Last Close"},
        {fact::CloseFieldType, "Close Field Type"},
        {fact::LastVolume, "Last Volume"},
        {fact::EnterpriseValue, "EV (in M)"},
        {fact::Category, "Category"},
        {fact::NewIndustryGroup, "New Industry Group"},
        {fact::Unknown, "Unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(CDbFact::FieldTitle(c.field)), c.title) << "field " << c.field;
    // The count exists in two places, and they must change together when a field is added.
    EXPECT_EQ(fact::FieldCount, CDbFact::kFieldCount);
}

TEST(LatestPriceFields, CellsAndMenuItemsDifferOnlyOnTheStockSide) {
    struct Case {
        int field;
        bool cell;
        bool stockMenuItem;
        bool otherMenuItem;
    };
    // Outside stocks the menu agrees with the cells in every row. For stocks the last date is a
    // cell but no menu item, and the last volume is a menu item but no cell.
    const Case cases[] = {
        {fact::LastDate, true, false, true},    {fact::PercentChange, true, true, true},
        {fact::LastClose, true, true, true},    {fact::LastVolume, false, true, false},
        {fact::StartDate, false, false, false}, {fact::Symbol, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fact::IsLatestPriceCell(c.field), c.cell) << "field " << c.field;
        EXPECT_EQ(fact::IsLatestPriceMenuItem(c.field, true), c.stockMenuItem) << "field " << c.field;
        EXPECT_EQ(fact::IsLatestPriceMenuItem(c.field, false), c.otherMenuItem) << "field " << c.field;
    }
}

} // namespace
