// Conversion factors with their fixed corrections, tick records and whole point values.
#include <gtest/gtest.h>

#include <cmath>

#include "FactsheetFixture.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/FactField.h"

namespace {

// Checks how stored price fields turn into conversion factors, ticks per unit and whole point
// values. Line makes a commodity line from those fields, and the fixture's Load writes the lines
// and reads them into db, which the tests then query. Fields that are empty, zero or not numbers
// get fallback values, and some markets get a fixed factor in place of the stored one.
std::string Line(int number, const std::string& cvf, const std::string& pointValue = "",
                 const std::string& tick = "", const std::string& closeTick = "",
                 const std::string& optCvf = "") {
    return MakeCommodityLine({{1, std::to_string(number)},
                              {2, "S" + std::to_string(number)},
                              {3, "CME"},
                              {4, "Market"},
                              {5, cvf},
                              {8, pointValue},
                              {11, tick},
                              {21, optCvf},
                              {63, closeTick}});
}

// The suite is declared before db, so it is built first and destroyed last, and its files outlive
// the object that loaded them.
class PriceFormat : public ::testing::Test {
protected:
    // Writes the commodity lines but not the stocks: a test that changes stocks must call
    // WriteStocks before this.
    void Load(const std::vector<std::string>& lines) {
        fs.commodityLines = lines;
        fs.WriteCommodities();
        ASSERT_TRUE(db.Load());
    }
    FactsheetSuite fs;
    CDbFact db;
};

TEST_F(PriceFormat, ConversionFactorCorrections) {
    Load({Line(33, "-3", "", "", "", "2"), Line(34, "-3", "", "", "", "2"), Line(25, "4", "", "", "", "3"),
          Line(2015, "1"), Line(2020, "1"), Line(2021, "1"), Line(2098, "1"), Line(2099, "1"), Line(50, ""),
          Line(51, "12"), Line(52, "-9")});
    // 33 and 34 store the same option factor 2, but 33 answers 3; 25 stores 3 and answers 4. Among
    // the lines that store 1, 2015, 2021 and 2098 answer 2, while 2020 and 2099 keep 1. An empty
    // field or a number without a line gives 2, and a stored 12 gives 0. Stock 2015 gives 2 like
    // stock 1000.
    struct Case {
        MarketIdType id;
        int cvf;
    } cases[] = {
        {{0, 0, 0}, 0},    {{33, 0, 1}, 3},   {{34, 0, 1}, 2},   {{25, 0, 1}, 4},   {{33, 0, 2}, 0},
        {{33, 0, 0}, -3},  {{2015, 0, 0}, 2}, {{2020, 0, 0}, 1}, {{2021, 0, 0}, 2}, {{2098, 0, 0}, 2},
        {{2099, 0, 0}, 1}, {{50, 0, 0}, 2},   {{51, 0, 0}, 0},   {{52, 0, 0}, -9},  {{99, 0, 0}, 2},
        {{1000, 1, 0}, 2}, {{2015, 1, 0}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db.GetConversionFactor(c.id), c.cvf)
            << c.id.number << "/" << c.id.IsStock << "/" << c.id.IsOption;
    // Caught by hand because the message is checked as well as the type.
    try {
        db.GetConversionFactor({33, 0, 3});
        ADD_FAILURE() << "no error";
    } catch (const EErrort& e) {
        EXPECT_EQ(e.Message(), "unknown IsOption type 3");
    }
}

// A tick of 0 or below (or no number) is no tick: one step of the price format, as for an empty
// field, never an infinite or negative number of ticks per unit.
TEST_F(PriceFormat, TickInfo) {
    Load({Line(1, "2", "", "25", "25"), Line(2, "-7", "", "2.5"), Line(3, "0", "", "1.05", "1.05"),
          Line(4, "2", "", "", "0"), Line(5, "12"), Line(6, "2", "", "0"), Line(7, "-3", "", "0", "0"),
          Line(8, "2", "", "-0.25", "-5"), Line(9, "2", "", "0", "0.5"), Line(10, "2", "", "x")});
    struct Case {
        MarketIdType id;
        bool closeTick;
        double perTick, perCloseTick;
        int fractional;
    } cases[] = {
        {{1, 0, 0}, true, 4.0, 4.0, 0},
        {{2, 0, 0}, false, 128.0, 128.0, 1},
        {{3, 0, 0}, false, 1 / 1.05, 1 / 1.05, 0},
        {{3, 0, 0}, true, 1 / 1.05, 1 / 1.05, 1},
        {{1000, 1, 0}, true, 100.0, 100.0, 0},
        {{1, 0, 1}, false, 1.0, 1.0, 0},
        {{4, 0, 0}, true, 100.0, 100.0, 0},   // a close tick of 0
        {{6, 0, 0}, true, 100.0, 100.0, 0},   // a tick of 0, the close's read from it
        {{6, 0, 0}, false, 100.0, 100.0, 0},  // the same without the close's
        {{7, 0, 0}, true, 32.0, 32.0, 0},     // in 32nds
        {{8, 0, 0}, true, 100.0, 100.0, 0},   // negative ticks
        {{9, 0, 0}, true, 100.0, 200.0, 1},   // a usable close tick beside a tick of 0
        {{10, 0, 0}, false, 100.0, 100.0, 0}, // no number
    };
    for (const Case& c : cases) {
        TickRoundingInfo t;
        ASSERT_EQ(db.GetTickInfo(&t, c.id, c.closeTick), &t);
        EXPECT_DOUBLE_EQ(t.unitsPerPoint, c.perTick) << c.id.number;
        EXPECT_DOUBLE_EQ(t.secondUnits, c.perCloseTick) << c.id.number;
        EXPECT_EQ(t.fractionalStep, c.fractional) << c.id.number;
    }
    // The fallback for a tick of 0 belongs to GetTickInfo; GetMinTick still returns the 0.
    EXPECT_DOUBLE_EQ(db.GetMinTick({6, 0, 0}), 0.0) << "the fact itself reads as stored";
}

TEST_F(PriceFormat, WholePointValue) {
    Load({Line(1, "-3", "$31.25"), Line(2, "0", "12.5"), Line(3, "2", "12.5"), Line(4, "2", "-12.5"),
          Line(5, "2", ""), Line(6, "2", "n/a"), Line(7, "-9", "$1"), Line(8, "-8", "$ 3.125"),
          Line(9, "8", "0.00000001"), Line(10, "4", "$0"), Line(11, "2", ".5")});
    // The value is the point value times the steps of the format: 31.25 * 32 = 1000 for factor -3,
    // 12.5 * 100 = 1250 for 2, and 3.125 * 320 = 1000 for -8. A minus sign is dropped, and zero,
    // empty or unreadable text gives 1. Stock 5499 gives 1 here, where the test sets no such
    // stock, and 10 in the next test.
    struct Case {
        MarketIdType id;
        double value;
    } cases[] = {
        {{1, 0, 0}, 1000.0}, {{2, 0, 0}, 12.5},  {{3, 0, 0}, 1250.0}, {{4, 0, 0}, 1250.0}, {{5, 0, 0}, 1.0},
        {{6, 0, 0}, 1.0},    {{7, 0, 0}, 640.0}, {{8, 0, 0}, 1000.0}, {{9, 0, 0}, 1.0},    {{10, 0, 0}, 1.0},
        {{11, 0, 0}, 50.0},  {{99, 0, 0}, 1.0},  {{1000, 1, 0}, 1.0}, {{5499, 1, 0}, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(db.GetWholePointValue(c.id), c.value) << c.id.number;
}

TEST_F(PriceFormat, WholePointValueOfStock5499IsTen) {
    fs.stocks[5499].symbol = "TEN";
    fs.stocks[5499].name = "TEN";
    fs.WriteStocks();
    // Passes the suite's own lines back, so the commodities stay as they were and the call serves
    // to load the new stock.
    Load(fs.commodityLines);
    EXPECT_DOUBLE_EQ(db.GetWholePointValue({5499, 1, 0}), 10.0);
    EXPECT_DOUBLE_EQ(db.GetWholePointValue({5499, 1, 1}), 10.0);
}

TEST_F(PriceFormat, WholePointValueFollowsAWriteOfItsMarket) {
    Load({Line(3, "2", "12.5"), Line(4, "0", "2")});
    // This first question matters: it gives db an answer to remember, which the write below must
    // make invalid.
    EXPECT_DOUBLE_EQ(db.GetWholePointValue({3, 0, 0}), 1250.0);
    db.SetFact({3, 0, 0}, fact::PointValue, "1");
    EXPECT_DOUBLE_EQ(db.GetWholePointValue({3, 0, 0}), 100.0); // not the remembered 1250
    EXPECT_DOUBLE_EQ(db.GetWholePointValue({4, 0, 0}), 2.0);
    // Asked again after market 4, so that switching between markets does not bring back the old
    // value.
    EXPECT_DOUBLE_EQ(db.GetWholePointValue({3, 0, 0}), 100.0);
}

} // namespace
