// The data-series wizard's market filter on the browser's small factsheet.
#include <gtest/gtest.h>

#include "BrowserFixture.h"
#include "DSWizard/MarketFilter.h"

namespace {

struct FilterCase {
    const char* name;
    // Selects the market group as well as the side passed to the filter: 0 for stocks, 1
    // otherwise.
    int isStock;
    std::vector<long> candidates;
    std::string sectors, industries, exchanges, types, groups;
    std::vector<long> kept;
};
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class MarketFilter : public testing::TestWithParam<FilterCase> {
protected:
    // Runs once for all the cases, which is enough because they change their own number lists and
    // not the facts.
    static void SetUpTestSuite() {
        facts = new BrowserFacts;
        // Group key by commodity number. Number 4 is left out, so it stands for a market without
        // one of these keys.
        std::map<int, std::string> key = {{1, "ENERGY|CRUDE"}, {2, "METALS|PRECIOUS"}, {3, "METALS|PRECIOUS"},
                                          {5, "GRAINS"},       {7, "METALS|BASE"},     {8, "GRAINS"},
                                          {9, "GRAINS"}};
        facts->fs.WriteTable("Cmdgroup.adm", {"ENERGY|CRUDE,Crude Oil", "GRAINS,Grains",
                                              "METALS|BASE,Base Metals", "METALS|PRECIOUS,Precious Metals"});
        // Field 19 of the commodity lines holds the group key.
        const std::vector<std::string> lines = facts->fs.commodityLines;
        // The lines were copied above, so the list can be emptied and refilled in the same order,
        // changed or not.
        facts->fs.commodityLines.clear();
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string line = lines[i];
            // The commodity number is the text before the first comma.
            const int n = std::stoi(line.substr(0, line.find(',')));
            if (key.count(n)) {
                // Rebuild the line with its key: fields are comma-separated, field 1 first.
                std::vector<std::string> f;
                size_t start = 0;
                // Splits at each comma and keeps empty fields, so that every field holds its
                // position. The text after the last comma ends the loop and is added below it.
                for (size_t p; (p = line.find(',', start)) != std::string::npos; start = p + 1)
                    f.push_back(line.substr(start, p - start));
                f.push_back(line.substr(start));
                // A short line is padded with empty fields so that index 18 exists; a longer one
                // keeps its tail.
                if (f.size() < 19) f.resize(19);
                f[18] = key[n];
                line.clear();
                for (size_t k = 0; k < f.size(); ++k)
                    line += (k ? "," : "") + f[k];
            }
            facts->fs.commodityLines.push_back(line);
        }
        // Old and new codes get the same values, so the outcome does not depend on which pair is
        // read.
        auto code = [](StockRecordSpec& s, const char* sector, const char* industry) {
            s.oldSector = s.newSector = sector;
            s.oldIndustry = s.newIndustry = industry;
        };
        // Sector "20" and industry "10" together form the code "2010" that the industry filter is
        // matched against.
        code(facts->fs.stocks[1000], "20", "10");
        code(facts->fs.stocks[1001], "30", "20");
        code(facts->fs.stocks[1003], "20", "40");
        // Comes last, so that the group table, the commodity lines and the stock codes are all in
        // place when the facts are read again.
        facts->Reload();
    }
    static void TearDownTestSuite() {
        delete facts;
        facts = nullptr;
    }
    static BrowserFacts* facts;
};
BrowserFacts* MarketFilter::facts = nullptr;

// Apply removes the failing numbers from the list it is given, so the same list is read back
// afterwards.
TEST_P(MarketFilter, KeepsThePassingCandidatesInOrder) {
    const FilterCase& c = GetParam();
    FilterList filter;
    filter.SectorText = c.sectors.c_str();
    filter.IndustryText = c.industries.c_str();
    filter.ExchangeText = c.exchanges.c_str();
    filter.MarketTypeText = c.types.c_str();
    filter.FuturesGroupText = c.groups.c_str();
    filter.MarketGroup = c.isStock ? 0 : 1;
    ScalingList<long> numbers;
    for (long n : c.candidates)
        numbers.Add(n);
    filter.Apply(numbers, c.isStock, 0);
    std::vector<long> kept;
    for (int i = 0; i < numbers.GetCount(); ++i)
        kept.push_back(numbers[i]);
    EXPECT_EQ(kept, c.kept);
}

// A sector or an industry match suffices: with "30" and "2010", stock 1000 passes by its industry
// and 1001 by its sector, while 1003, coded 2040, fails both. An empty item matches nothing, so
// "GRAINS," keeps 8 and drops 1 and 4. Commodity 5 fails even with no texts at all, for want of a
// start date.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarketFilter,
    testing::Values(
        FilterCase{"NoTextsOnlyGroupAndStartDate", 0, {1, 5, 2, 4}, "", "", "", "", "", {1, 2, 4}},
        FilterCase{"SectorByTheCodesFirstTwoCharacters",
                   1,
                   {1000, 1001, 1002, 1003},
                   "20",
                   "",
                   "",
                   "",
                   "",
                   {1000, 1003}},
        FilterCase{"IndustryOrSector", 1, {1000, 1001, 1002, 1003}, "30", "2010", "", "", "", {1000, 1001}},
        FilterCase{"SectorLeavesCommoditiesAlone", 0, {1, 2, 3}, "20", "", "", "", "", {1, 2, 3}},
        FilterCase{"MiddleCandidateFails", 1, {1000, 1002, 1001}, "20,30", "", "", "", "", {1000, 1001}},
        FilterCase{"ExchangesWithAnEmptyItem",
                   1,
                   {1000, 1001, 1002, 1005},
                   "",
                   "",
                   "nyse,,NASDAQ",
                   "",
                   "",
                   {1000, 1001, 1002}},
        FilterCase{"TwoGroupPrefixesAnyCase",
                   0,
                   {1, 2, 3, 4, 5, 7, 8, 9},
                   "",
                   "",
                   "",
                   "",
                   "energy,METALS|prec",
                   {1, 2, 3}},
        FilterCase{"AGroupPrefixWithoutStartDateStillFails", 0, {5, 8, 9}, "", "", "", "", "GRAINS", {8, 9}},
        FilterCase{"ATrailingCommaDoesNotLetEveryGroupPass", 0, {1, 4, 8}, "", "", "", "", "GRAINS,", {8}}),
    [](const testing::TestParamInfo<FilterCase>& i) { return std::string(i.param.name); });

// Codes match in any letter case; the unknown "NOPE" and the empty item are dropped. Of the two
// left, "Cash" was written last and comes first.
TEST(MarketFilterParse, TypesAreTheKnownShortCodesInReverseOrder) {
    FilterList filter;
    filter.MarketTypeText = "fut,NOPE,,Cash";
    filter.ParseLists();
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(filter.MarketTypes.GetCount(), 2);
    EXPECT_EQ(filter.MarketTypes[0], CDbFact::TMarketType(2));
    EXPECT_EQ(filter.MarketTypes[1], CDbFact::AllFutures);
    // The opposite direction, from type to code, gives the code's own spelling whatever was typed.
    EXPECT_STREQ(CDbFact::MarketTypeShortCode(CDbFact::AllFutures), "Fut");
    EXPECT_STREQ(CDbFact::MarketTypeShortCode(CDbFact::TMarketType(36)), "FWC");
    EXPECT_STREQ(CDbFact::MarketTypeShortCode(CDbFact::TMarketType(34)), "Crypto-Futures");
}

} // namespace
