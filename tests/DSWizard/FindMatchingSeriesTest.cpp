// The wizard's series search over a small factsheet: each side, the filters, and no match.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DSWizard/DataSeriesWizardMain.h"
#include "DSWizard/MarketTypePage.h"
#include "FactsheetFixture.h"
#include "Raised.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/FactsheetWriters.h"
#include "ui/testing/Render.h"

namespace {

// Builds one commodity record from numbered fields. Only the number, symbol, start date and group
// vary, so a test can tell markets apart by fields 18 and 19 alone; an empty start gives a market
// without a start date.
std::string Line(int n, const std::string& symbol, const std::string& start, const std::string& group) {
    return MakeCommodityLine({{1, std::to_string(n)},
                              {2, symbol},
                              {3, "CBOT"},
                              {4, symbol + " market"},
                              {5, "2"},
                              {18, start},
                              {19, group},
                              {81, "Grains"}});
}

class FindSeries : public testing::Test {
protected:
    // Four futures and two stocks are set up. Market 3 has no start date and market 4 alone is in
    // group IX, so each filter has something to drop. The records must be written before db loads
    // them.
    void SetUp() override {
        fs.commodityLines = {Line(1, "C", "19900102", "GR"), Line(2, "W", "19900102", "GR"),
                             Line(3, "OA", "", "GR"), Line(4, "ES", "19970909", "IX")};
        // Stock 1001 starts as a copy of the fixture's stock 1000, so the two differ just in
        // symbol, name and exchange.
        StockRecordSpec aapl = fs.stocks[1000];
        aapl.symbol = "AAPL";
        aapl.name = "APPLE INC";
        aapl.exchange = "NASDAQ";
        fs.stocks[1001] = aapl;
        fs.WriteAll();
        db.Load();
    }
    // Runs the search and copies the result list in its order, so a test can compare it with a
    // plain vector.
    std::vector<long> Run(TDataSeriesWizardMainForm& d) {
        d.FindMatchingSeries();
        std::vector<long> v;
        for (int i = 0; i < d.ResultList.GetCount(); ++i)
            v.push_back(d.ResultList[i]);
        return v;
    }
    // Declared before db, so the suite outlives it on destruction.
    FactsheetSuite fs;
    CDbFact db;
};

TEST_F(FindSeries, EachSideAndFilter) {
    TDataSeriesWizardMainForm d(nullptr);
    d.MarketType = 1;
    d.IsStock = 0;
    EXPECT_EQ(Run(d), (std::vector<long>{1, 2, 4})) << "a market without a start date never passes";
    // Lower case on purpose: "ix" has to find group "IX", which cuts {1, 2, 4} down to {4}.
    d.FuturesGroupFilter = "ix";
    EXPECT_EQ(Run(d), (std::vector<long>{4}));
    // The filters stay on the form between runs, so the group is emptied before the stock side is
    // searched.
    d.FuturesGroupFilter = "";
    d.MarketType = 0;
    d.IsStock = 1;
    EXPECT_EQ(Run(d), (std::vector<long>{1000, 1001}));
    d.ExchangeFilter = "nasdaq";
    EXPECT_EQ(Run(d), (std::vector<long>{1001}));
}

TEST_F(FindSeries, NoMatchRaisesTheNoSeriesText) {
    TDataSeriesWizardMainForm d(nullptr);
    d.MarketType = 1;
    d.IsStock = 0;
    d.FuturesGroupFilter = "NOPE";
    EXPECT_THAT(
        RaisedMessage([&] { d.FindMatchingSeries(); }),
        testing::HasSubstr(
            "Unfortunately there are no series matching your selection.\nPlease review your selections."));
    EXPECT_EQ(d.ResultList.GetCount(), 0);
}

// The market-type page skips itself for the stock types, lists the candidates' types otherwise
// and turns the selection into short codes.
TEST_F(FindSeries, MarketTypePageListsTheCandidatesTypes) {
    TDataSeriesWizardMainForm d(nullptr);
    TDataSeriesWizardForm35 page(nullptr, &d);
    for (int type : {3, 4, 5, 6, 11, 12, 13, 14, 21, 22, 30, 31, 32}) {
        d.MarketType = type;
        bool skip = false, goBack = false;
        page.EnterPage(true, skip, goBack);
        EXPECT_TRUE(skip) << type;
    }
    d.MarketType = 1;
    d.IsStock = 0;
    bool skip = false, goBack = false;
    page.EnterPage(true, skip, goBack);
    ASSERT_FALSE(skip);
    // Guards the use of Types[1] below.
    ASSERT_GE(page.Types.GetCount(), 2);
    EXPECT_EQ(page.Types[0], CDbFact::AllFutures);
    EXPECT_EQ(page.MarketTypeListBox->Items().Count(), page.Types.GetCount());
    EXPECT_TRUE(page.MarketTypeListBox->Selected(0)) << "the first entry is selected";
    EXPECT_EQ(d.ResultList.GetCount(), 3) << "the candidates were found on entry";
    page.Show();
    ui::testing::RenderToPng(page, ui::testing::PngPath(KOVA_BINARY_DIR, "dsw-page35"));
    // List rows run parallel to Types, so row 1 stands for Types[1], whose short code opens the
    // expected filter.
    page.MarketTypeListBox->SetSelected(1, true);
    page.NextButtonClick(nullptr);
    EXPECT_EQ(d.MarketTypeFilter.str(), std::string(CDbFact::MarketTypeShortCode(page.Types[1])) + ",Fut");
    // Back also empties the filter that Next has just stored.
    page.BackButtonClick(nullptr);
    EXPECT_EQ(d.MarketTypeFilter.str(), "");
    EXPECT_EQ(d.ResultList.GetCount(), 0) << "Back forgets the candidates";
}

} // namespace
