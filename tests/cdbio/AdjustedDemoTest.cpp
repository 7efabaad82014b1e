// The price columns' question on the demo suite, with the settings, pools and partition description
// as start-up makes them: last dates with and without the partition, and the prepared closes of the
// last two days against what the demo stored.
#include <gtest/gtest.h>

#include <memory>

#include "FactsheetFixture.h"
#include "PriceFixtures.h"
#include "Util/PortfolioDescription.h"
#include "cdbio/adjdtstr.h"
#include "demo/DemoPrices.h"
#include "demo/DemoSuite.h"
#include "factsheetdb/DbFact.h"
#include "platform/IniFile.h"

namespace {

class AdjustedDemo : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteDemoSuite(suite_.SuiteDir(), &error)) << error;
        ASSERT_TRUE(WriteDemoPrices(suite_.SuiteDir(), &error)) << error;
        suite_.StartSettings();
        ASSERT_TRUE(fact_.Load());
        LoadPortfolioDefaults(choices_, true);
    }
    // The partition the demo's server settings name, described as start-up describes it.
    std::unique_ptr<pricefixture::Partitioned> Partition() {
        platform::IniFile server(suite_.Path("archives/svr/pellorin.ini"));
        EXPECT_EQ(server.ReadInteger("Settings", "UsePartition", 0), 1);
        EXPECT_TRUE(suite_.FileExists("archives/svr/pellorin.dll"));
        return std::make_unique<pricefixture::Partitioned>(suite_,
                                                           server.ReadInteger("Settings", "Partition", 0));
    }

    FactsheetUiRecorder ui_;
    TempSuite suite_;
    CDbFact fact_;
    pricefixture::Pools pools_;
    PortfolioDescription choices_;
};

TEST_F(AdjustedDemo, PriceColumnsOfTheDemoMarkets) {
    const MarketIdType ids[] = {{17, 0, 0}, {17, 0, 1}, {17, 0, 2}, {9, 0, 0}, {5110, 1, 0}};
    std::unique_ptr<pricefixture::Partitioned> partition;
    for (bool partitioned : {false, true}) {
        if (partitioned) partition = Partition();
        for (const MarketIdType& id : ids) {
            SCOPED_TRACE(std::to_string(id.number) + "/" + std::to_string(id.IsOption) +
                         (partitioned ? " partitioned" : ""));
            int first = 0, last = 0;
            AdjustedDataStream::FloatDay lastDay, previousDay;
            AdjustedDataStream::GetFirstAndLastDay(id, &first, &last, &lastDay, &previousDay, &choices_, 0,
                                                   1);
            EXPECT_EQ(first, 20200102);
            EXPECT_EQ(last, partitioned ? 20241231 : 20241204);
            EXPECT_EQ(lastDay.date, last);
            ASSERT_GT(lastDay.count, 0);
            ASSERT_GT(previousDay.count, 0);

            // The closes as stored, converted in the market's price format (per member for a block).
            TDBFile stream;
            stream.SetMarket(id);
            int32_t f = 0, l = 0;
            StoredDay storedLast, storedPrevious;
            ASSERT_TRUE(stream.ScanFirstAndLastDay(f, l, storedLast, storedPrevious));
            EXPECT_EQ(previousDay.date, storedPrevious.date);
            const auto check = [&](const AdjustedDataStream::FloatDay& got, const StoredDay& stored) {
                ASSERT_EQ(got.count, stored.count);
                for (int i = 0; i < got.count; ++i) {
                    const SingleContractDataDayCore& c = stored.records[i];
                    const MarketIdType owner =
                        id.IsStock == 1 ? MarketIdType(id.number - id.number % 50 + c.firstKey, 1, 0) : id;
                    ConversionFactorInfo info;
                    DbFact->GetTickInfo(&info, owner, false);
                    if (id.IsOption == 2) GetConversionFactorInfo(info, 0);
                    EXPECT_DOUBLE_EQ(got.records[i].close, PointsToDouble(c.close, info, false))
                        << got.date << " contract " << i;
                }
            };
            check(lastDay, storedLast);
            check(previousDay, storedPrevious);
        }
    }
    EXPECT_TRUE(ui_.boxes.empty());
}

} // namespace
