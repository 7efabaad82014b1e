// The adjuster on a written factsheet: the price format chosen per contract, the old stored formats
// and tick quirks, the commodity adjustment file, splits and dividends (records given through the
// reading seam), and the day's adjustments and tick rounding.
#include <gtest/gtest.h>

#include <cmath>

#include "FactsheetFixture.h"
#include "PriceFixtures.h"
#include "Raised.h"
#include "Util/PortfolioDescription.h"
#include "cdbio/Adjuster.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/FactField.h"

using namespace pricefixture;

// What the adjuster's steps leave, for the tests to look at, and the formats and fixed choices a
// case sets up that the written factsheet does not give.
class AdjusterState {
public:
    explicit AdjusterState(Adjuster& a)
        : ProportionalDividends(a.ProportionalDividends), RangeMethod(a.RangeMethod),
          MarketTick(a.MarketTick), SlotTick(a.SlotTick), PreSwitch(a.PreSwitch), Commodity(a.Commodity),
          CommodityCount(a.CommodityCount), SortedAdjustments(a.SortedAdjustments),
          MemberLists(a.MemberLists) {}
    int32_t& ProportionalDividends;
    int32_t& RangeMethod;
    ConversionFactorInfo& MarketTick;
    ConversionFactorInfo (&SlotTick)[kStockBlockSize];
    ConversionFactorInfo (&PreSwitch)[kStockBlockSize];
    Adjuster::CommodityAdjustment (&Commodity)[Adjuster::kCommodityTableSize];
    int32_t& CommodityCount;
    std::vector<Adjuster::StockAdjustment*>& SortedAdjustments;
    std::vector<Adjuster::StockAdjustment*> (&MemberLists)[kStockBlockSize];
};

namespace {

constexpr double kMissing = kMissingDoublePrice;

using FloatDay = Adjuster::FloatDay;

SingleContractDataDayFloatCore Float(int32_t date, int32_t key, double open, double high, double low,
                                     double close, int32_t strike = 0) {
    SingleContractDataDayFloatCore c;
    c.date = date;
    c.firstKey = key;
    c.secondKey = strike;
    c.open = open;
    c.high = high;
    c.low = low;
    c.close = close;
    c.unadjustedClose = close;
    c.further1 = c.further2 = close;
    c.volume = 100;
    c.openInterest = 1000;
    return c;
}

FloatDay FloatDayOf(int32_t date, const std::vector<SingleContractDataDayFloatCore>& contracts) {
    FloatDay day;
    day.date = date;
    day.Reserve(static_cast<int>(contracts.size()), true);
    for (const auto& c : contracts)
        day.records[day.count++] = c;
    return day;
}

ConversionFactorInfo Cvf(int cvf) {
    ConversionFactorInfo info;
    GetConversionFactorInfo(info, cvf);
    return info;
}

// An adjuster whose stock adjustment records come from the test.
class SeamAdjuster : public Adjuster {
public:
    std::vector<StockAdjustment> given;

protected:
    bool ReadStockAdjustmentRecords(const CString&) override {
        StockAdjustments = given;
        return !given.empty();
    }
};

Adjuster::StockAdjustment StockRecord(int offset, int32_t date, int type, int amount, int num = 0,
                                      int den = 1) {
    Adjuster::StockAdjustment a;
    a.offset = static_cast<int16_t>(offset);
    a.date = date;
    a.type = type;
    a.amount = amount;
    a.numerator = num;
    a.denominator = den;
    return a;
}

class AdjusterTest : public testing::Test {
protected:
    void SetUp() override {
        auto line = [](int number, const char* cvf, const char* tick, const char* optionCvf = "") {
            return MakeCommodityLine({{1, std::to_string(number)},
                                      {2, "M" + std::to_string(number)},
                                      {3, "CBOT"},
                                      {4, "Market " + std::to_string(number)},
                                      {5, cvf},
                                      {11, tick},
                                      {21, optionCvf}});
        };
        for (int n : {141, 148, 174, 269, 2011, 2450, 9850})
            fs_.commodityLines.push_back(line(n, "2", "1"));
        fs_.commodityLines.push_back(line(30, "2", "0"));      // a tick of 0
        fs_.commodityLines.push_back(line(31, "-3", "-1"));    // a negative tick
        fs_.commodityLines.push_back(line(2, "2", "1", "2"));  // options in thousandths
        fs_.commodityLines.push_back(line(25, "2", "1", "3")); // options in ten-thousandths
        StockRecordSpec s = fs_.stocks[1000];
        s.symbol = "SEVEN";
        s.cvf = "4";
        fs_.stocks[1007] = s;
        s.symbol = "TWELVE";
        s.cvf = "1";
        fs_.stocks[1012] = s;
        fs_.WriteAll();
        ASSERT_TRUE(fact_.Load());
        // Member 7 switched from literal prices to ten-thousandths on 20040105.
        DbFact->SetFact(MarketIdType(1007, 1, 0), fact::SwitchCvfStartDate, "20040105");
        DbFact->SetFact(MarketIdType(1007, 1, 0), fact::PreSwitchCvf, "0");
        ASSERT_EQ(DbFact->GetConversionFactor(MarketIdType(1007, 1, 0)), 4);
    }

    FactsheetSuite fs_;
    CDbFact fact_;
    Pools pools_;
    PortfolioDescription choices_;
};

// ---- conversion ----------------------------------------------------------------------------------

TEST_F(AdjusterTest, ConversionRecordPerMemberAndDate) {
    Adjuster a;
    ASSERT_TRUE(a.Open(MarketIdType(1007, 1, 0), -1, -1, 1, fs_.suite.SuiteDir().c_str(), 0, &choices_));
    struct Case {
        const char* what;
        int member;
        int32_t date;
        double expected; // 1250 points converted
        std::function<void(Adjuster&)> change;
    };
    const Case cases[] = {
        {"before the switch: the pre-switch format", 7, 20040102, 1250.0, nullptr},
        {"on the switch date: the member's format", 7, 20040105, 0.125, nullptr},
        {"after the switch", 7, 20040106, 0.125, nullptr},
        {"member 0 in its own format", 0, 20040102, 12.5, nullptr},
        {"member 12 in its own format", 12, 20040102, 125.0, nullptr},
        {"unset member falls back to member 0", 12, 20040102, 1250.0,
         [](Adjuster& x) {
             AdjusterState(x).SlotTick[12] = Adjuster::Unset();
             AdjusterState(x).SlotTick[0] = Cvf(0);
         }},
        {"both unset: cvf 2 with 100 units", 12, 20040102, 12.5,
         [](Adjuster& x) {
             AdjusterState(x).SlotTick[12] = Adjuster::Unset();
             AdjusterState(x).SlotTick[0] = Adjuster::Unset();
         }},
        {"unset pre-switch falls back to member 0's", 7, 20040102, 125.0,
         [](Adjuster& x) {
             AdjusterState(x).PreSwitch[7] = Adjuster::Unset();
             AdjusterState(x).PreSwitch[0] = Cvf(1);
         }},
    };
    for (const Case& c : cases) {
        Adjuster x;
        ASSERT_TRUE(x.Open(MarketIdType(1007, 1, 0), -1, -1, 1, fs_.suite.SuiteDir().c_str(), 0, &choices_));
        if (c.change) c.change(x);
        FloatDay out;
        SingleContractDataDayCore in = Contract(c.member, 0, 1250, 1250, 1250, 1250, 1, 1);
        in.date = c.date;
        const SingleContractDataDayFloatCore& r = x.ConvertContract(out, in);
        EXPECT_EQ(r.close, c.expected) << c.what;
        EXPECT_EQ(r.unadjustedClose, c.expected) << c.what;
        EXPECT_EQ(out.count, 1) << c.what;
    }
}

TEST_F(AdjusterTest, ConvertDayFillsAnUnsetPreSwitchFormatFromTheFactsheet) {
    Adjuster a;
    ASSERT_TRUE(a.Open(MarketIdType(1007, 1, 0), -1, -1, 1, fs_.suite.SuiteDir().c_str(), 0, &choices_));
    AdjusterState(a).PreSwitch[7] = Adjuster::Unset();
    AdjusterState(a).PreSwitch[0] = Adjuster::Unset();
    FloatDay out;
    a.ConvertDay(out, Day(20040102, {Contract(7, 0, 1250, 1250, 1250, 1250, 1, 1)}));
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(out.records[0].close, 0.125); // the market's own format, cvf 4
}

TEST_F(AdjusterTest, ABlockDayConvertsEveryStockInItsOwnFormatWhenOneStockIsRead) {
    // The first-and-last-day scan of one stock converts the whole stored block day.
    Adjuster a;
    ASSERT_TRUE(a.Open(MarketIdType(1007, 1, 0), -1, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices_));
    FloatDay out;
    a.ConvertDay(out, Day(20040106, {Contract(0, 0, 1250, 1250, 1250, 1250, 1, 1),
                                     Contract(7, 0, 1250, 1250, 1250, 1250, 1, 1),
                                     Contract(12, 0, 1250, 1250, 1250, 1250, 1, 1)}));
    ASSERT_EQ(out.count, 3);
    EXPECT_EQ(out.date, 20040106);
    EXPECT_EQ(out.records[0].close, 12.5);
    EXPECT_EQ(out.records[1].close, 0.125);
    EXPECT_EQ(out.records[2].close, 125.0);
}

TEST_F(AdjusterTest, SlotAndSlotsSelection) {
    Adjuster a;
    ASSERT_TRUE(a.Open(MarketIdType(1007, 1, 0), -1, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices_));
    const StoredDay in =
        Day(20040106, {Contract(3, 0, 100, 100, 100, 100, 1, 1), Contract(7, 0, 1, 1, 1, 1, 1, 1),
                       Contract(7, 5, 2, 2, 2, 2, 2, 2), Contract(12, 0, 3, 3, 3, 3, 3, 3)});
    FloatDay out;
    a.ConvertDaySlot(out, in, 7);
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(out.records[0].secondKey, 0) << "the earliest contract of the member wins";
    EXPECT_EQ(out.records[0].volume, 1);

    int none[50] = {};
    a.ConvertDaySlots(out, in, none);
    EXPECT_EQ(out.count, 0);
    EXPECT_EQ(out.date, 20040106);

    int wanted[50] = {};
    wanted[7] = wanted[12] = 1;
    a.ConvertDaySlots(out, in, wanted);
    ASSERT_EQ(out.count, 3);
    EXPECT_EQ(out.records[0].firstKey, 7);
    EXPECT_EQ(out.records[1].secondKey, 5);
    EXPECT_EQ(out.records[2].firstKey, 12);
}

TEST_F(AdjusterTest, StoredFormatCorrectionOf174) {
    choices_.ApplyCommodityAdjustments = 1;
    Adjuster a;
    ASSERT_TRUE(a.Open(MarketIdType(174, 0, 0), -1, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices_));
    struct Case {
        int32_t date, key;
        double expected; // stored as 105.16: 105 16/32 when re-read
    };
    const Case cases[] = {{19980510, 199806, 105.5}, {19980511, 199806, 105.16}, {19980512, 54, 105.16},
                          {19980508, 54, 105.5},     {20040105, 199803, 105.5},  {20040105, 199809, 105.16}};
    for (const Case& c : cases) {
        FloatDay day = FloatDayOf(c.date, {Float(c.date, c.key, 105.16, 105.16, 105.16, 105.16)});
        day.records[0].close = 105.16;
        a.CorrectStoredPriceFormats(day);
        EXPECT_EQ(day.records[0].close, c.expected) << c.date << " " << c.key;
        EXPECT_EQ(day.records[0].unadjustedClose, c.expected) << c.date << " " << c.key;
    }
    FloatDay missing = FloatDayOf(19980510, {Float(19980510, 199806, kMissing, 105.16, 105.16, 105.16)});
    a.CorrectStoredPriceFormats(missing);
    EXPECT_EQ(missing.records[0].open, kMissing);
}

TEST_F(AdjusterTest, HalfCentRoundingOf141And269) {
    for (int market : {141, 269})
        for (int force : {0, 1}) {
            choices_.ForceToTick = force;
            Adjuster a;
            ASSERT_TRUE(
                a.Open(MarketIdType(market, 0, 0), -1, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices_));
            FloatDay day = FloatDayOf(20040105, {Float(20040105, 54, 1.237, 1.237, 1.237, 1.237),
                                                 Float(20040105, 200403, 1.237, 1.237, 1.237, 1.237),
                                                 Float(20040105, 200406, 1.237, 1.238, kMissing, 1.237)});
            a.CorrectStoredPriceFormats(day);
            EXPECT_EQ(day.records[0].close, 1.237) << "first key 54 is below the smallest";
            EXPECT_EQ(day.records[1].close, 1.237) << "the smallest first key is never rounded";
            const SingleContractDataDayFloatCore& r = day.records[2];
            if (force) {
                EXPECT_DOUBLE_EQ(r.close, 1.235) << market;
                EXPECT_DOUBLE_EQ(r.high, 1.24) << market;
                EXPECT_EQ(r.low, kMissing) << market;
                EXPECT_DOUBLE_EQ(r.unadjustedClose, 1.235) << market;
                EXPECT_DOUBLE_EQ(r.further2, 1.235) << market;
            } else {
                EXPECT_EQ(r.close, 1.237) << market;
            }
        }
}

TEST_F(AdjusterTest, CommodityTickCorrections) {
    struct Case {
        MarketIdType id;
        double price, expected;
    };
    const Case cases[] = {
        {MarketIdType(2011, 0, 0), 1.02, 10.25},   {MarketIdType(2011, 0, 0), 1.03, 10.25},
        {MarketIdType(2011, 0, 0), 1.05, 10.5},    {MarketIdType(2011, 0, 0), 1.07, 10.75},
        {MarketIdType(2, 0, 1), 1.002, 10.025},    {MarketIdType(2, 0, 1), 1.003, 10.03},
        {MarketIdType(25, 0, 1), 1.0007, 10.0075}, {MarketIdType(17, 0, 1), 1.002, 1.002},
    };
    for (const Case& c : cases) {
        Adjuster a;
        ASSERT_TRUE(a.Open(c.id, -1, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices_));
        FloatDay day =
            FloatDayOf(20040105, {Float(20040105, 200403, c.price, c.price, kMissing, c.price, 100)});
        a.CorrectCommodityTicks(day);
        EXPECT_NEAR(day.records[0].close, c.expected, 1e-9) << c.id.number << " " << c.price;
        EXPECT_NEAR(day.records[0].unadjustedClose, c.expected, 1e-9) << c.id.number;
        EXPECT_EQ(day.records[0].low, kMissing) << c.id.number;
    }
}

// ---- the commodity adjustment file ---------------------------------------------------------------

TEST_F(AdjusterTest, CommodityAdjustmentFile) {
    struct Case {
        const char* what;
        const char* file; // nullptr: no file
        int market;
        int count;
        std::string error;
        bool box;
    };
    std::string many = "17";
    for (int i = 0; i < 251; ++i)
        many += ",P,0,0,0,0,A,1";
    std::string full = "17";
    for (int i = 0; i < 250; ++i)
        full += ",P,0,0,0,0,A,1";
    const Case cases[] = {
        {"no file", nullptr, 17, 0, "", false},
        {"another version", "Version 102\r\n17,P,0,0,0,0,A,2\r\n", 17, 0, "", true},
        {"version 101", "Version 101\r\n17,P,0,0,0,0,A,2\r\n", 17, 1, "", false},
        {"a version beyond 32 bits is no 101", "Version 4294967397\r\n17,P,0,0,0,0,A,2\r\n", 17, 0, "", true},
        {"a market number beyond 32 bits is no 17", "4294967313,P,0,0,0,0,A,2\r\n", 17, 0, "", false},
        {"no version line", "17,P,0,0,0,0,A,2\n", 17, 1, "", false},
        {"six and seven fields", "17,20040101,20041231,200403,200412,N,1.5,B,0,0,0,0,A,0.25\r\n", 17, 2, "",
         false},
        {"truncated record", "17,P,20040101,0,0,0\r\n", 17, 0, "Invalid commodity adjustment record", false},
        {"two lines of the market", "17,P,0,0,0,0,A,2\r\n33,P,0,0,0,0,A,3\r\n17,V,0,0,0,0,A,4\r\n", 17, 2, "",
         false},
        {"250 records", full.c_str(), 17, 250, "", false},
        {"251 records", many.c_str(), 17, 250, "Invalid commodity adjustment record", false},
        {"market 148", "148,P,0,0,0,0,A,2\r\n", 148, 0, "", false},
        {"market 2450", "2450,P,0,0,0,0,A,2\r\n", 2450, 0, "", false},
        {"market 9850", "9850,P,0,0,0,0,A,2\r\n", 9850, 0, "", false},
    };
    choices_.ApplyCommodityAdjustments = 1;
    choices_.DefaultAdjustment = 2;
    for (const Case& c : cases) {
        fs_.ui.boxes.clear();
        std::remove(fs_.Path("archives/cdbadjst.adm").c_str());
        if (c.file) fs_.suite.WriteFile("archives/CDBADJST.ADM", c.file); // found without case
        Adjuster a;
        bool opened = false;
        const std::string raised = RaisedMessage([&] {
            opened =
                a.Open(MarketIdType(c.market, 0, 0), -1, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices_);
        });
        std::remove(fs_.Path("archives/CDBADJST.ADM").c_str());
        if (c.error.empty()) {
            EXPECT_EQ(raised, "<nothing raised>") << c.what;
            EXPECT_TRUE(opened) << c.what;
        } else {
            EXPECT_EQ(raised, c.error) << c.what;
        }
        EXPECT_EQ(AdjusterState(a).CommodityCount, c.count) << c.what;
        EXPECT_EQ(!fs_.ui.boxes.empty(), c.box) << c.what;
        if (c.box)
            EXPECT_EQ(fs_.ui.boxes[0].text,
                      "Unknown commodity Adjustment file version.\nContinuing without adjustments.");
        if (c.market == 2450 || c.market == 9850) EXPECT_EQ(AdjusterState(a).RangeMethod, 0) << c.what;
        if (c.market == 17) EXPECT_EQ(AdjusterState(a).RangeMethod, 2) << c.what;
    }

    // The fields of the records read.
    fs_.suite.WriteFile("archives/cdbadjst.adm",
                        "17,20040101,20041231,200403,200412,N,1.5,B,0,0,0,0,A,0.25\r\n");
    Adjuster a;
    ASSERT_TRUE(a.Open(MarketIdType(17, 0, 0), -1, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices_));
    ASSERT_EQ(AdjusterState(a).CommodityCount, 2);
    const Adjuster::CommodityAdjustment& p = AdjusterState(a).Commodity[0];
    EXPECT_EQ(p.type, 'P');
    EXPECT_EQ(p.firstDate, 20040101);
    EXPECT_EQ(p.lastDate, 20041231);
    EXPECT_EQ(p.firstDelivery, 200403);
    EXPECT_EQ(p.lastDelivery, 200412);
    EXPECT_EQ(p.appliesTo, 'N');
    EXPECT_EQ(p.factor, 1.5);
    EXPECT_EQ(p.cvf, 2);
    EXPECT_EQ(AdjusterState(a).Commodity[1].type, 'B');
    EXPECT_EQ(AdjusterState(a).Commodity[1].factor, 0.25);
    EXPECT_TRUE(a.NeedsAdjusting());

    // Numbers beyond 32 bits saturate: they never wrap into another date or delivery
    // (4315007401 is 2^32 + 20040105, -4274927191 is 20040105 - 2^32, 4295167699 is 2^32 + 200403).
    fs_.suite.WriteFile("archives/cdbadjst.adm", "17,P,4315007401,-4274927191,4295167699,0,A,2\r\n");
    ASSERT_TRUE(a.Open(MarketIdType(17, 0, 0), -1, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices_));
    ASSERT_EQ(AdjusterState(a).CommodityCount, 1);
    EXPECT_EQ(AdjusterState(a).Commodity[0].firstDate, INT32_MAX);
    EXPECT_EQ(AdjusterState(a).Commodity[0].lastDate, INT32_MIN);
    EXPECT_EQ(AdjusterState(a).Commodity[0].firstDelivery, INT32_MAX);
    std::remove(fs_.Path("archives/cdbadjst.adm").c_str());
}

// A line holding a NUL byte (a crash can leave a zero-filled block) may have been one of the
// market's: the file is refused at that line, never read as if it ended there.
TEST_F(AdjusterTest, ACommodityAdjustmentFileWithANulByteIsRefusedAtThatLine) {
    const std::string nul(1, '\0');
    const std::string mine = "17,P,0,0,0,0,A,2\r\n", other = "33,P,0,0,0,0,A,3\r\n";
    struct Case {
        const char* what;
        std::string file;
        int line;
    };
    const Case cases[] = {
        {"a NUL-led first line", nul + "Version 101\r\n" + mine, 1},
        {"a NUL-led middle line", "Version 101\r\n" + mine + nul + mine + other, 3},
        {"a NUL-led last line without a line feed", mine + other + nul, 3},
        {"a zero-filled block at the end", mine + std::string(4096, '\0'), 2},
        {"a zero-filled block over lines", mine + std::string(1500, '\0') + mine, 2},
        {"a NUL inside another market's line", mine + "33,P,0" + nul + ",0,0,0,A,3\r\n" + mine, 2},
    };
    choices_.ApplyCommodityAdjustments = 1;
    const std::string path = fs_.suite.SuiteDir() + "archives/cdbadjst.adm";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs_.suite.WriteFile("archives/cdbadjst.adm", c.file);
        Adjuster a;
        try {
            a.Open(MarketIdType(17, 0, 0), -1, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices_);
            ADD_FAILURE() << "read " << AdjusterState(a).CommodityCount << " records";
        } catch (const ScddDataStreamWithManifest::DBCorruptOrMissingError& e) {
            EXPECT_EQ(e.Id, MarketIdType(17, 0, 0));
            EXPECT_EQ(std::string(e.what()), "Invalid commodity adjustment record\n" + path + ": line " +
                                                 std::to_string(c.line) + " holds a NUL byte");
        }
        EXPECT_TRUE(fs_.ui.boxes.empty());
    }
    std::remove(fs_.Path("archives/cdbadjst.adm").c_str());
}

TEST_F(AdjusterTest, ApplyCommodityAdjustmentByTypeAndContract) {
    struct Case {
        char type, appliesTo;
        bool special;
        double close, volume, oi; // after the record with factor 2 on close 4, volume 10, oi 20
        bool changed;
    };
    const Case cases[] = {
        {'P', 'A', true, 8, 10, 20, true},  {'P', 'A', false, 4, 10, 20, false},
        {'P', 'N', false, 8, 10, 20, true}, {'P', 'N', true, 4, 10, 20, false},
        {'B', 'X', false, 6, 10, 20, true}, {'D', 'X', false, 0.5, 10, 20, true},
        {'T', 'A', false, 4, 20, 40, true}, {'V', 'A', false, 4, 20, 20, true},
        {'O', 'A', false, 4, 10, 40, true}, {'Z', 'X', false, 4, 10, 20, false},
    };
    Adjuster a;
    for (const Case& c : cases) {
        Adjuster::CommodityAdjustment r;
        r.type = c.type;
        r.appliesTo = c.appliesTo;
        r.factor = 2.0;
        double o = 4, h = 4, l = 4, cl = 4, f1 = 4, f2 = kMissing, v = 10, oi = 20;
        EXPECT_EQ(a.ApplyCommodityAdjustment(r, 20040105, 200403, o, h, l, cl, f1, f2, v, oi, c.special),
                  c.changed)
            << c.type << c.appliesTo;
        EXPECT_EQ(cl, c.close) << c.type << c.appliesTo;
        EXPECT_EQ(v, c.volume) << c.type;
        EXPECT_EQ(oi, c.oi) << c.type;
        EXPECT_EQ(f2, kMissing) << "a missing price stays missing: " << c.type;
    }
    // Range of dates and deliveries; a price of 0 under 'D' stays 0.
    Adjuster::CommodityAdjustment r;
    r.type = 'D';
    r.appliesTo = 'X';
    r.factor = 2.0;
    r.firstDate = 20040105;
    r.lastDate = 20040110;
    r.firstDelivery = 200403;
    r.lastDelivery = 200406;
    struct Range {
        int32_t date, key;
        bool applies;
    };
    for (const Range& g :
         {Range{20040104, 200403, false}, Range{20040105, 200403, true}, Range{20040110, 200406, true},
          Range{20040111, 200403, false}, Range{20040106, 200402, false}, Range{20040106, 200409, false}}) {
        double o = 0, h = 4, l = 4, cl = 4, f1 = 4, f2 = 4, v = 1, oi = 1;
        EXPECT_EQ(a.ApplyCommodityAdjustment(r, g.date, g.key, o, h, l, cl, f1, f2, v, oi, false), g.applies)
            << g.date << " " << g.key;
        EXPECT_EQ(o, 0.0);
        EXPECT_EQ(cl, g.applies ? 0.5 : 4.0);
    }
}

TEST_F(AdjusterTest, NeedsAdjusting) {
    struct Case {
        MarketIdType id;
        int force, method, flat;
        bool expected;
    };
    const Case cases[] = {
        {MarketIdType(17, 0, 0), 0, 0, 0, false},   {MarketIdType(17, 0, 0), 1, 0, 0, true},
        {MarketIdType(17, 0, 0), 0, 1, 0, true},    {MarketIdType(17, 0, 0), 0, 0, 1, true},
        {MarketIdType(2011, 0, 0), 0, 0, 0, true},  {MarketIdType(174, 0, 0), 0, 0, 0, true},
        {MarketIdType(1000, 1, 0), 0, 0, 0, false}, {MarketIdType(1000, 1, 0), 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        PortfolioDescription choices;
        choices.ForceToTick = c.force;
        choices.DefaultAdjustment = static_cast<int16_t>(c.method);
        choices.RaiseHighPriceByOneTickOnFlatDays = static_cast<int16_t>(c.flat);
        Adjuster a;
        ASSERT_TRUE(a.Open(c.id, -1, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices));
        EXPECT_EQ(a.NeedsAdjusting(), c.expected) << c.id.number << " " << c.force << c.method << c.flat;
    }
    // A price-format switch inside the range.
    Adjuster a;
    ASSERT_TRUE(
        a.Open(MarketIdType(1007, 1, 0), 20040101, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices_));
    EXPECT_TRUE(a.NeedsAdjusting());
    ASSERT_TRUE(
        a.Open(MarketIdType(1007, 1, 0), 20050101, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices_));
    EXPECT_FALSE(a.NeedsAdjusting());
}

// ---- splits and dividends ------------------------------------------------------------------------

TEST_F(AdjusterTest, StockAdjustmentsAreNotReadInThisSystem) {
    Adjuster a;
    EXPECT_FALSE(a.ReadStockAdjustmentFile(MarketIdType(1007, 1, 0), fs_.Path("archives/").c_str()));
    EXPECT_EQ(RaisedText([&] { a.ReadStockAdjustmentFile(MarketIdType(17, 0, 0), "x/"); }),
              "ReadStockAdjustmentFile only for stocks");
    ASSERT_TRUE(a.Open(MarketIdType(1007, 1, 0), -1, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices_));
    double o = 10, h = 10, l = 10, c = 10, f1 = 10, f2 = 10, v = 10, oi = 10, strike = 0;
    EXPECT_FALSE(a.StockAdjustPrices(7, 20040105, o, h, l, c, f1, f2, v, oi, strike));
    EXPECT_EQ(c, 10);
    EXPECT_EQ(RaisedText([&] { a.StockAdjustPrices(50, 20040105, o, h, l, c, f1, f2, v, oi, strike); }),
              "Invalid tGroupMember 50");
}

TEST_F(AdjusterTest, SplitsAndDividendsAccumulate) {
    SeamAdjuster a;
    AdjusterState(a).ProportionalDividends = 0;
    a.given = {StockRecord(7, 20040105, 1, 500), StockRecord(7, 20040110, 3, 0, 1, 2),
               StockRecord(8, 20040106, 3, 0, 1, 4)}; // another stock of the block
    ASSERT_TRUE(
        a.Open(MarketIdType(1007, 1, 0), -1, 20041231, 0, fs_.suite.SuiteDir().c_str(), 0, &choices_));
    ASSERT_EQ(AdjusterState(a).SortedAdjustments.size(), 2u)
        << "only the market's own records without whole block";
    ASSERT_EQ(AdjusterState(a).MemberLists[7].size(), 2u);
    EXPECT_EQ(AdjusterState(a).MemberLists[7][0]->date, 20040110) << "latest first";
    struct Case {
        int32_t date;
        bool adjusted;
        double close, further2;
    };
    // Close 10: before both 10 x 0.5 - 0.25; between them 10 x 0.5; from the split on unchanged.
    const Case cases[] = {{20040102, true, 4.75, 4.75},
                          {20040105, true, 5.0, 5.0},
                          {20040107, true, 5.0, 5.0},
                          {20040110, false, 10.0, 10.0},
                          {20040111, false, 10.0, 10.0}};
    for (const Case& c : cases) {
        double o = 10, h = 10, l = 10, cl = 10, f1 = 10, f2 = 10, v = 100, oi = 7, strike = 0;
        EXPECT_EQ(a.StockAdjustPrices(7, c.date, o, h, l, cl, f1, f2, v, oi, strike), c.adjusted) << c.date;
        EXPECT_EQ(cl, c.close) << c.date;
        EXPECT_EQ(f2, c.further2) << c.date;
        EXPECT_EQ(v, c.adjusted ? 200 : 100) << c.date;
    }
    const Adjuster::StockAdjustment& oldest = *AdjusterState(a).MemberLists[7][1];
    EXPECT_EQ(oldest.proportionalFactor, 0.5);
    EXPECT_EQ(oldest.splitFactor, 0.5);
    EXPECT_EQ(oldest.dividendOffset, -0.25);

    // A missing price is not adjusted.
    double o = kMissing, h = 10, l = 10, cl = 10, f1 = 10, f2 = 10, v = 100, oi = 7, strike = 0;
    EXPECT_TRUE(a.StockAdjustPrices(7, 20040102, o, h, l, cl, f1, f2, v, oi, strike));
    EXPECT_EQ(o, kMissing);

    // Whole block takes the other stock's record too.
    ASSERT_TRUE(
        a.Open(MarketIdType(1007, 1, 0), -1, 20041231, 1, fs_.suite.SuiteDir().c_str(), 0, &choices_));
    EXPECT_EQ(AdjusterState(a).SortedAdjustments.size(), 3u);
    EXPECT_EQ(AdjusterState(a).MemberLists[8].size(), 1u);
}

TEST_F(AdjusterTest, ProportionalDividendRatiosFromTheBlockFile) {
    // Member 0 (cvf 2) closes at 20.00 before the adjustments.
    WritePriceFile(fs_.suite, MarketIdType(1000, 1, 0),
                   {Day(20040105, {Contract(0, 0, 2000, 2000, 2000, 2000, 1, 0)}),
                    Day(20040106, {Contract(0, 0, 2100, 2100, 2100, 2100, 1, 0)}),
                    Day(20040107, {Contract(0, 0, 2000, 2000, 2000, 2000, 1, 0)}),
                    Day(20040108, {Contract(0, 0, 1000, 1000, 1000, 1000, 1, 0)})});
    SeamAdjuster a;
    a.given = {StockRecord(0, 20040106, 1, 1000),    // 1.00, halved by the split on its date
               StockRecord(0, 20040106, 3, 0, 2, 1), // 2 for 1
               StockRecord(0, 20040108, 2, 30000)};  // 30.00 above the close of 20.00
    ASSERT_TRUE(
        a.Open(MarketIdType(1000, 1, 0), -1, 20041231, 0, fs_.suite.SuiteDir().c_str(), 0, &choices_));
    ASSERT_EQ(AdjusterState(a).SortedAdjustments.size(), 3u);
    EXPECT_EQ(AdjusterState(a).SortedAdjustments[0]->type, 3) << "on one date the split sorts first";
    EXPECT_EQ(AdjusterState(a).SortedAdjustments[1]->dividendRatio, (20.0 - 0.5) / 20.0);
    EXPECT_EQ(AdjusterState(a).SortedAdjustments[2]->dividendRatio, 1.0);
    EXPECT_EQ(TDBFile::Recycler->PooledCount(), 1) << "the borrowed stream went back";

    // A block without a price file cannot be adjusted proportionally.
    SeamAdjuster b;
    b.given = {StockRecord(50, 20040106, 1, 1000)}; // stock 1050 of the slice from 1000
    EXPECT_EQ(RaisedMessage([&] {
                  b.Open(MarketIdType(1050, 1, 0), -1, 20041231, 0, fs_.suite.SuiteDir().c_str(), 0,
                         &choices_);
              }),
              "Cannot proportional adjust a series which doesn't exist");
}

// ---- adjustments and tick rounding ---------------------------------------------------------------

TEST_F(AdjusterTest, RangeCorrectionTickRoundingAndFlatDays) {
    struct Case {
        const char* what;
        int method, force, flat;
        double ticks; // per unit
        SingleContractDataDayFloatCore in;
        double open, high, low, close;
    };
    const Case cases[] = {
        {"method 2: close above the high", 2, 0, 0, 100, Float(20040105, 200403, 9, 10, 8, 11), 9, 10, 8, 10},
        {"method 2: close below the low", 2, 0, 0, 100, Float(20040105, 200403, 9, 10, 8, 7), 9, 10, 8, 8},
        {"method 2: open outside left alone", 2, 0, 0, 100, Float(20040105, 200403, 12, 10, 8, 9), 12, 10, 8,
         9},
        {"method 1: open above the high", 1, 0, 0, 100, Float(20040105, 200403, 12, 10, 8, 9), 12, 12, 8, 9},
        {"method 1: close below the low", 1, 0, 0, 100, Float(20040105, 200403, 9, 10, 8, 7), 9, 10, 7, 7},
        {"method 2: missing high", 2, 0, 0, 100, Float(20040105, 200403, 9, kMissing, 8, 11), 9, kMissing, 8,
         11},
        {"method 1: missing close", 1, 0, 0, 100, Float(20040105, 200403, 9, 10, 8, kMissing), 9, 10, 8,
         kMissing},
        {"tick rounding half away from zero", 0, 1, 0, 4,
         Float(20040105, 200403, 1.125, 1.375, -1.125, 1.0625), 1.25, 1.5, -1.25, 1.0},
        {"tick rounding leaves missing", 0, 1, 0, 4, Float(20040105, 200403, kMissing, 1.375, 1, 1), kMissing,
         1.5, 1, 1},
        {"flat day raised one tick", 0, 0, 1, 100, Float(20040105, 200403, 5, 5, 5, 5), 5, 5.01, 5, 5},
        {"flat day with missing close", 0, 0, 1, 100, Float(20040105, 200403, 5, 5, 5, kMissing), 5, 5, 5,
         kMissing},
    };
    for (const Case& c : cases) {
        PortfolioDescription choices;
        choices.DefaultAdjustment = static_cast<int16_t>(c.method);
        choices.ForceToTick = c.force;
        choices.RaiseHighPriceByOneTickOnFlatDays = static_cast<int16_t>(c.flat);
        Adjuster a;
        ASSERT_TRUE(a.Open(MarketIdType(17, 0, 0), -1, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices));
        AdjusterState(a).MarketTick.unitsPerPoint = AdjusterState(a).MarketTick.secondUnits = c.ticks;
        FloatDay day = FloatDayOf(20040105, {c.in});
        a.DoAdjustmentsAndTickRounding(day);
        const auto& r = day.records[0];
        EXPECT_EQ(r.open, c.open) << c.what;
        EXPECT_DOUBLE_EQ(r.high, c.high) << c.what;
        EXPECT_EQ(r.low, c.low) << c.what;
        EXPECT_EQ(r.close, c.close) << c.what;
        if (c.force) EXPECT_EQ(r.further1, r.close) << c.what;
    }
}

// A futures market whose tick reads 0 or below is rounded to one step of its price format: its
// prices stay what they are, neither NaN nor 0.
TEST_F(AdjusterTest, ATickOfZeroOrBelowKeepsThePricesWithForceToTick) {
    struct Case {
        int market;
        int32_t points;
        double price;
    };
    const Case cases[] = {{30, 12345, 123.45}, {31, 10516, 105.5}};
    choices_.ForceToTick = 1;
    for (const Case& c : cases) {
        Adjuster a;
        ASSERT_TRUE(
            a.Open(MarketIdType(c.market, 0, 0), -1, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices_));
        FloatDay day;
        day.date = 20040105;
        SingleContractDataDayCore in = Contract(200403, 0, c.points, c.points, c.points, c.points, 1, 1);
        in.date = 20040105;
        const SingleContractDataDayFloatCore& converted = a.ConvertContract(day, in);
        EXPECT_DOUBLE_EQ(converted.close, c.price) << c.market << " converted";
        a.DoAdjustmentsAndTickRounding(day);
        const auto& r = day.records[0];
        for (double p : {r.open, r.high, r.low, r.close, r.further1, r.further2})
            EXPECT_DOUBLE_EQ(p, c.price) << c.market << " rounded";
    }
}

TEST_F(AdjusterTest, OneTickClampOnStocksAndIndexMarkets) {
    choices_.ForceToTick = 1;
    {
        // Without stock adjustments (skipped, as the price columns ask).
        Adjuster a;
        ASSERT_TRUE(a.Open(MarketIdType(1000, 1, 0), -1, -1, 0, fs_.suite.SuiteDir().c_str(), 1, &choices_));
        FloatDay day = FloatDayOf(20040105, {Float(20040105, 0, 1.5, 2, 0.004, kMissing)});
        a.DoAdjustmentsAndTickRounding(day);
        const auto& r = day.records[0];
        EXPECT_EQ(r.low, 0.01) << "lifted to one tick";
        EXPECT_EQ(r.open, 1.5);
        EXPECT_EQ(r.high, 2);
        EXPECT_EQ(r.close, kMissing) << "a missing close is neither lifted nor counted";
    }
    {
        // A stock-side index market gets the steps before the tick rounding only.
        choices_.DefaultAdjustment = 2;
        Adjuster a;
        ASSERT_TRUE(a.Open(MarketIdType(4000, 1, 0), -1, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices_));
        EXPECT_EQ(AdjusterState(a).RangeMethod, 0) << "no range correction in a block with an index";
        FloatDay day = FloatDayOf(20040105, {Float(20040105, 0, 1.234, 10, 8, 11)});
        a.DoAdjustmentsAndTickRounding(day);
        EXPECT_EQ(day.records[0].open, 1.234);
        EXPECT_EQ(day.records[0].close, 11);
    }
    {
        // Stock adjustments on: no clamp.
        SeamAdjuster a;
        AdjusterState(a).ProportionalDividends = 0;
        a.given = {StockRecord(0, 20040110, 3, 0, 1, 1)};
        ASSERT_TRUE(
            a.Open(MarketIdType(1000, 1, 0), -1, 20041231, 0, fs_.suite.SuiteDir().c_str(), 0, &choices_));
        FloatDay day = FloatDayOf(20040105, {Float(20040105, 0, 1.5, 2, 0.004, 1)});
        a.DoAdjustmentsAndTickRounding(day);
        EXPECT_EQ(day.records[0].low, 0.0);
    }
}

TEST_F(AdjusterTest, FurtherPriceOneTakesFurtherPriceTwoAfterEachRecord) {
    // Contract prices 10, further prices 7 and 8, record P x 2 for the ordinary contracts.
    struct Case {
        const char* what;
        int toUnadjusted;
        double further2;
        double unadjusted, further1, further2After;
    };
    const Case cases[] = {
        {"adjusted in further price 1's place", 0, 8, 10, 16, 16},
        {"the unadjusted close adjusted instead", 1, 8, 20, 16, 16},
        {"the unadjusted close with further price 2 missing", 1, kMissing, 20, kMissing, kMissing},
    };
    fs_.suite.WriteFile("archives/cdbadjst.adm", "17,P,0,0,0,0,N,2\r\n");
    choices_.ApplyCommodityAdjustments = 1;
    for (const Case& c : cases) {
        choices_.ApplyCommodityAdjustmentsToUnadjustedClose = c.toUnadjusted;
        Adjuster a;
        ASSERT_TRUE(a.Open(MarketIdType(17, 0, 0), -1, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices_));
        SingleContractDataDayFloatCore in = Float(20040105, 200403, 10, 10, 10, 10);
        in.further1 = 7;
        in.further2 = c.further2;
        FloatDay day = FloatDayOf(20040105, {in});
        a.DoAdjustmentsAndTickRounding(day);
        const auto& r = day.records[0];
        EXPECT_EQ(r.close, 20) << c.what;
        EXPECT_EQ(r.unadjustedClose, c.unadjusted) << c.what;
        EXPECT_EQ(r.further1, c.further1) << c.what;
        EXPECT_EQ(r.further2, c.further2After) << c.what;
    }
    std::remove(fs_.Path("archives/cdbadjst.adm").c_str());
}

TEST_F(AdjusterTest, PutCallCountsChangeOnlyByVolumeAndOpenInterestRecords) {
    // Put volume 30, call volume 10, put open interest 40, call open interest 20 in the open, high,
    // low and close of the day's one contract.
    struct Case {
        const char* record;
        double putVolume, callVolume, putOi, callOi;
    };
    const Case cases[] = {
        {"P,0,0,0,0,A,2", 30, 10, 40, 20},   {"B,0,0,0,0,A,7", 30, 10, 40, 20},
        {"D,0,0,0,0,A,100", 30, 10, 40, 20}, {"V,0,0,0,0,A,2", 60, 20, 40, 20},
        {"O,0,0,0,0,A,2", 30, 10, 80, 40},   {"T,0,0,0,0,A,2", 60, 20, 80, 40},
    };
    choices_.ApplyCommodityAdjustments = 1;
    for (const Case& c : cases) {
        fs_.suite.WriteFile("archives/cdbadjst.adm", std::string("17,") + c.record + "\r\n");
        Adjuster a;
        ASSERT_TRUE(a.Open(MarketIdType(17, 0, 2), -1, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices_));
        ASSERT_EQ(AdjusterState(a).CommodityCount, 1) << c.record;
        FloatDay day = FloatDayOf(20040105, {Float(20040105, 54, 30, 10, 40, 20)});
        a.DoAdjustmentsAndTickRounding(day);
        const auto& r = day.records[0];
        EXPECT_EQ((std::vector<double>{r.open, r.high, r.low, r.close}),
                  (std::vector<double>{c.putVolume, c.callVolume, c.putOi, c.callOi}))
            << c.record;
    }
    std::remove(fs_.Path("archives/cdbadjst.adm").c_str());
}

// The price fields of a put/call series hold its counts: neither the tick correction of markets
// 2011 to 2098 nor the flat-day raise touches them.
TEST_F(AdjusterTest, PutCallCountsAreNoPricesToCorrectOrRaise) {
    // Put volume 30, call volume 10, put open interest 10, call open interest 20: the call volume
    // and the put open interest are equal, a flat day if they were a high and a low.
    struct Case {
        const char* what;
        int market;
        int flat;
    } cases[] = {
        {"a tick-corrected market's put/call series", 2011, 0},
        {"with the flat-day raise", 2011, 1},
        {"another market's put/call series with the flat-day raise", 17, 1},
    };
    for (const Case& c : cases) {
        PortfolioDescription choices;
        choices.RaiseHighPriceByOneTickOnFlatDays = static_cast<int16_t>(c.flat);
        Adjuster a;
        ASSERT_TRUE(
            a.Open(MarketIdType(c.market, 0, 2), -1, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices));
        FloatDay day = FloatDayOf(20040105, {Float(20040105, 54, 30, 10, 10, 20)});
        a.DoAdjustmentsAndTickRounding(day);
        const auto& r = day.records[0];
        EXPECT_EQ((std::vector<double>{r.open, r.high, r.low, r.close, r.unadjustedClose}),
                  (std::vector<double>{30, 10, 10, 20, 20}))
            << c.what;
    }
    // The deliverable series of the same market is still corrected and raised.
    PortfolioDescription choices;
    choices.RaiseHighPriceByOneTickOnFlatDays = 1;
    Adjuster a;
    ASSERT_TRUE(a.Open(MarketIdType(2011, 0, 0), -1, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices));
    FloatDay day = FloatDayOf(20040105, {Float(20040105, 200403, 1.05, 1.05, 1.05, 1.05)});
    a.DoAdjustmentsAndTickRounding(day);
    EXPECT_NEAR(day.records[0].close, 10.5, 1e-9);
    EXPECT_NEAR(day.records[0].high, 10.51, 1e-9);
}

TEST_F(AdjusterTest, CommodityAdjustmentsInTheDayAndMissingPrices) {
    fs_.suite.WriteFile("archives/cdbadjst.adm", "17,P,0,0,0,0,N,2\r\n17,T,0,0,0,0,N,3\r\n");
    choices_.ApplyCommodityAdjustments = 1;
    Adjuster a;
    ASSERT_TRUE(a.Open(MarketIdType(17, 0, 0), -1, -1, 0, fs_.suite.SuiteDir().c_str(), 0, &choices_));
    FloatDay day =
        FloatDayOf(20040105, {Float(20040105, 54, 1, 1, 1, 1), Float(20040105, 200403, kMissing, 4, 1, 2)});
    a.DoAdjustmentsAndTickRounding(day);
    EXPECT_EQ(day.records[0].close, 1) << "special contract, records for the others only";
    EXPECT_EQ(day.records[1].open, kMissing);
    EXPECT_EQ(day.records[1].high, 8);
    EXPECT_EQ(day.records[1].close, 4);
    EXPECT_EQ(day.records[1].volume, 300);
    EXPECT_EQ(day.records[1].openInterest, 3000);
    std::remove(fs_.Path("archives/cdbadjst.adm").c_str());
}

} // namespace
