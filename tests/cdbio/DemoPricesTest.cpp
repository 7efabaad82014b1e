// The demo suite's price histories, read as the program reads them: the factsheet loads without a
// message box, the option series' last dates come from the files and the tables, and market 17's
// history joins the compressed file and the tables at the partition date.
#include <gtest/gtest.h>

#include "FactsheetFixture.h"
#include "PriceFixtures.h"
#include "Util/Settings.h"
#include "cdbio/LastDateScan.h"
#include "demo/DemoPrices.h"
#include "demo/DemoSuite.h"
#include "factsheetdb/DbFact.h"
#include "platform/IniFile.h"

namespace {

// Both tests share one set-up: a demo suite on disk, a loaded factsheet and the installed
// last-date scan. No partition is in force until a test calls Partition(), so a test can compare
// answers before and after it.
class DemoPrices : public testing::Test {
protected:
    // The order matters: the files must exist before the settings start and the factsheet loads
    // from them.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteDemoSuite(suite_.SuiteDir(), &error)) << error;
        ASSERT_TRUE(WriteDemoPrices(suite_.SuiteDir(), &error)) << error;
        suite_.StartSettings();
        ASSERT_TRUE(fact_.Load());
        InstallLastDateScan();
    }
    // The hook and UncompressedDB are globals that outlive the fixture; left set, the pointer
    // would dangle once description_ is destroyed.
    void TearDown() override {
        UninstallLastDateScan();
        UncompressedDB = nullptr;
    }
    // The description start-up makes from the server's settings.
    void Partition() {
        platform::IniFile server(suite_.Path("archives/svr/pellorin.ini"));
        ASSERT_TRUE(suite_.FileExists("archives/svr/pellorin.dll"));
        description_.UsePartition = server.ReadInteger("Settings", "UsePartition", 0) != 0;
        description_.PartitionDate = server.ReadInteger("Settings", "Partition", 0);
        UncompressedDB = &description_;
    }

    FactsheetUiRecorder ui_;
    TempSuite suite_;
    CDbFact fact_;
    pricefixture::Pools pools_;
    UncompressedDBInterface description_;
};

TEST_F(DemoPrices, OptionSeriesLastDatesWithAndWithoutThePartition) {
    EXPECT_TRUE(ui_.boxes.empty());
    // Each series is asked twice: without the partition the answer is the file's last day,
    // 20241204, and with it the tables' last day, 20241231. Clearing the pointer at the end lets
    // the next series start unpartitioned again.
    for (const MarketIdType id : {MarketIdType(5110, 1, 1), MarketIdType(5110, 1, 2)}) {
        EXPECT_EQ(DbFact->GetLastDate(id), 20241204) << id.IsOption;
        Partition();
        EXPECT_EQ(description_.PartitionDate, 20241202);
        EXPECT_EQ(DbFact->GetLastDate(id), 20241231) << id.IsOption;
        UncompressedDB = nullptr;
    }
    EXPECT_EQ(DbFact->GetLastDate(MarketIdType(5110, 1, 0)), 20241231);
    EXPECT_TRUE(ui_.boxes.empty());
}

TEST_F(DemoPrices, Market17JoinsItsFileAndTablesAtThePartition) {
    Partition();
    // What each store holds on its own.
    TCompressedDBFile file;
    file.SetMarketFile({17, 0, 0}, 0);
    std::vector<StoredDay> fileDays;
    while (file.FetchNextDay())
        fileDays.push_back(file.CurrentDay());
    // Needs the partition set above, since the table days delivered start at its date.
    TUncompressedDBFile tables;
    tables.SetMarket({17, 0, 0});
    std::vector<StoredDay> tableDays;
    while (tables.FetchNextDay())
        tableDays.push_back(tables.CurrentDay());
    ASSERT_FALSE(fileDays.empty());
    EXPECT_EQ(fileDays.front().date, 20200102);
    EXPECT_EQ(fileDays.back().date, 20241204);
    ASSERT_FALSE(tableDays.empty());
    EXPECT_EQ(tableDays.front().date, 20241202) << "table days before the partition are not delivered";
    EXPECT_EQ(tableDays.back().date, 20241231);

    TDBFile stream;
    stream.SetMarket({17, 0, 0});
    // f and t point at the next unmatched day of each store, so a skipped, repeated or reordered
    // day in the joined stream fails the comparison.
    size_t f = 0, t = 0;
    int days = 0;
    while (stream.FetchNextDay()) {
        const StoredDay& d = stream.CurrentDay();
        ++days;
        if (d.date < 20241202) {
            ASSERT_LT(f, fileDays.size());
            EXPECT_TRUE(pricefixture::SameDay(d, fileDays[f++])) << d.date;
        } else {
            ASSERT_LT(t, tableDays.size());
            EXPECT_TRUE(pricefixture::SameDay(d, tableDays[t++])) << d.date;
        }
    }
    EXPECT_EQ(t, tableDays.size());
    // f stopped at the first file day the stream did not deliver; the index is valid because the
    // file runs on to 20241204.
    EXPECT_EQ(fileDays[f].date, 20241202) << "the file's days from the partition on are left out";
    EXPECT_GT(days, 1250);
    // Weekdays only, without 1 January and 25 December.
    for (const StoredDay& d : fileDays) {
        NDateTime day;
        day.SetByYearMnDy(d.date);
        // Monday gives remainder 0, as 20241202 does, so Saturday and Sunday give 5 and 6.
        EXPECT_LT(day.GetJulian() % 7, 5) << d.date;
        // The remainder keeps month and day: 20241225 gives 1225.
        EXPECT_NE(d.date % 10000, 101);
        EXPECT_NE(d.date % 10000, 1225);
    }
    EXPECT_NE(suite_.ReadFile("PRICES.txt").find("synthetic"), std::string::npos);
}

} // namespace
