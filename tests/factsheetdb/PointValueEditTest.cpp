// The whole point value after the market's facts change (a write, a reload), the point value's
// number, and the text a field write stores as it reads back.
#include <gtest/gtest.h>

#include <string>

#include "FactsheetFixture.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/FactField.h"

namespace {

TEST(PointValueText, TheNumberAfterACurrencySign) {
    struct Case {
        const char* text;
        bool number;
        double value;
    } cases[] = {
        {"$31.25", true, 31.25}, {"12.5", true, 12.5}, {"$ 3.125", true, 3.125}, {"-12.5", true, 12.5},
        {".5", true, 0.5},       {"$0", true, 0.0},    {"ten", false, 0.0},      {"", false, 0.0},
        {"n/a", false, 0.0},     {"$", false, 0.0},    {".", false, 0.0},        {"$1e999", false, 0.0},
    };
    for (const Case& c : cases) {
        double value = -1.0;
        EXPECT_EQ(CDbFact::ReadPointValue(c.text, value), c.number) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

std::string PointValueLine(int number, const std::string& cvf, const std::string& pointValue) {
    return MakeCommodityLine({{1, std::to_string(number)},
                              {2, "S" + std::to_string(number)},
                              {3, "CME"},
                              {4, "Market"},
                              {5, cvf},
                              {8, pointValue}});
}

class WholePointValueAfterChanges : public ::testing::Test {
protected:
    void SetUp() override {
        fs.commodityLines = {PointValueLine(3, "2", "12.5"), PointValueLine(4, "0", "2")};
        fs.WriteCommodities();
        ASSERT_TRUE(db.Load());
        ASSERT_DOUBLE_EQ(db.GetWholePointValue({3, 0, 0}), 1250.0); // remembered from here on
    }
    void TearDown() override { DbFact = nullptr; }
    FactsheetSuite fs;
    CDbFact db;
};

// A write of the conversion factor, the point value or any other fact of the remembered market is
// answered afresh; a write of another market leaves the answer as it is.
TEST_F(WholePointValueAfterChanges, AWriteOfTheMarketsFields) {
    db.SetFact({4, 0, 0}, fact::PointValue, "7");
    EXPECT_DOUBLE_EQ(db.GetWholePointValue({3, 0, 0}), 1250.0);
    db.SetFact({3, 0, 0}, fact::Cvf, "1");
    EXPECT_DOUBLE_EQ(db.GetWholePointValue({3, 0, 0}), 125.0);
    db.SetFact({3, 0, 0}, fact::PointValue, "$1.00");
    EXPECT_DOUBLE_EQ(db.GetWholePointValue({3, 0, 0}), 10.0);
    EXPECT_DOUBLE_EQ(db.GetWholePointValue({4, 0, 0}), 7.0);
}

// Another program changed cdbfacts.adm: the next load (a new showing of the dialog) reads the new
// point value, and so does the reload after this program saves its own edits.
TEST_F(WholePointValueAfterChanges, AReloadOfTheFactsheet) {
    fs.commodityLines = {PointValueLine(3, "2", "25"), PointValueLine(4, "0", "2")};
    fs.WriteCommodities();
    ASSERT_TRUE(db.Load());
    EXPECT_DOUBLE_EQ(db.GetWholePointValue({3, 0, 0}), 2500.0);

    fs.commodityLines = {PointValueLine(3, "2", "50"), PointValueLine(4, "0", "2")};
    fs.WriteCommodities();
    db.SetFact({4, 0, 0}, fact::Name, "Other"); // an edit of another market, saved below
    EXPECT_DOUBLE_EQ(db.GetWholePointValue({3, 0, 0}), 2500.0);
    db.SaveCommodityFacts();
    EXPECT_DOUBLE_EQ(db.GetWholePointValue({3, 0, 0}), 5000.0);
}

// What a write stores, as it reads back: a stock's text fields hold their width (the currency 3
// characters, the name 40), a commodity's field takes the text whole with its commas as blanks;
// the symbol, sector and the number fields of a stock as given.
TEST(FactTextAsStored, AsTheWriteStoresIt) {
    FactsheetSuite fs;
    CDbFact db;
    ASSERT_TRUE(db.Load());
    const std::string letters60(60, 'X');
    const std::string name50 = std::string(40, 'N') + "0123456789";
    struct Case {
        MarketIdType id;
        int field;
        std::string typed, stored;
    } cases[] = {
        {{1000, 1, 0}, fact::Currency, "EURO" + letters60, "EUR"},
        {{1000, 1, 0}, fact::Name, name50, std::string(40, 'N')},
        {{1000, 1, 0}, fact::Sector, "ABC", "AB"},
        {{1000, 1, 0}, fact::Currency, "CH ", "CH"},
        {{1000, 1, 0}, fact::SharesOut, "1234.567", "1234.567"},
        {{1000, 1, 0}, fact::PointValue, "ten", "ten"},
        {{17, 0, 0}, fact::Currency, letters60, letters60},
        {{17, 0, 0}, fact::Name, "A, B", "A  B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDbFact::FactTextAsStored(c.id, c.field, c.typed.c_str()), c.stored.c_str())
            << c.id.IsStock << " " << c.field << " " << c.typed;
        if (c.field == fact::Currency || c.field == fact::Name) {
            db.SetFact(c.id, c.field, c.typed.c_str());
            EXPECT_EQ(db.GetFact(c.id, c.field).str(), c.stored) << c.typed;
        }
    }
    DbFact = nullptr;
}

} // namespace
