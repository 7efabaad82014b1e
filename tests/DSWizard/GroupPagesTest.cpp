// The wizard's tree pages on a small factsheet: the trees they build, the filters a selection
// gives (the root anywhere in it, a sector with one of its groups), when they pass themselves over,
// and the futures-group keys with their missing ancestors and repeats.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DSWizard/DataSeriesWizardMain.h"
#include "DSWizard/FuturesGroupTree.h"
#include "DSWizard/GroupPages.h"
#include "Raised.h"
#include "WizardMarkets.h"
#include "ui/testing/Render.h"

namespace {

// Copies the candidate list into a vector, so that a single comparison covers its length, its
// numbers and their order.
std::vector<long> Candidates(const TDataSeriesWizardMainForm& d) {
    std::vector<long> v;
    for (int i = 0; i < d.ResultList.GetCount(); ++i)
        v.push_back(d.ResultList[i]);
    return v;
}

// The tree as "text < parent text" lines in tree order; with inTreeOrder the nodes were also made
// in that order (each key is the one at its node's place in the tree).
std::vector<std::string> Shape(TTreeView& tree, const ScalingList<CString>& keys,
                               const ScalingList<TTreeNode*>& nodes, bool inTreeOrder) {
    // Shared by both tree pages. A mismatch here is reported without ending the test, so the lines
    // gathered are still compared by the caller.
    std::vector<std::string> lines;
    // The page holds one key and one node pointer for each tree node. Equal counts are what make
    // it valid to index the nodes by tree position in the loop.
    EXPECT_EQ(keys.GetCount(), tree.Count());
    EXPECT_EQ(nodes.GetCount(), tree.Count());
    for (int i = 0; i < tree.Count(); ++i) {
        TTreeNode* n = tree.Item(i);
        // The futures page makes its nodes in display order, so the pointers must match position
        // by position. The sector page passes false, because a node there can be made late and
        // still be shown early.
        if (inTreeOrder) EXPECT_EQ(nodes[i], n) << "node " << i << " is made in tree order";
        // A node without a parent gives its text alone, which is how the expected lists tell a
        // top-level node from a child.
        lines.push_back(n->Text() + (n->Parent() ? " < " + n->Parent()->Text() : ""));
    }
    return lines;
}

// Selects the nodes with these texts, one after the other, and nothing else.
void SelectInOrder(TTreeView& tree, const std::vector<std::string>& texts) {
    // Entering a page leaves the root selected. Without this reset the root would stay in the
    // selection and the count checked at the end would be one too high.
    tree.SetSelected(nullptr);
    for (const std::string& t : texts) {
        // The scan runs to the end of the tree, so if several nodes had the same text the last one
        // would be taken.
        TTreeNode* found = nullptr;
        for (int i = 0; i < tree.Count(); ++i)
            if (tree.Item(i)->Text() == t) found = tree.Item(i);
        ASSERT_NE(found, nullptr) << t;
        // Adds to the selection instead of replacing it. The order of these calls matters, since
        // the filters list the latest pick first.
        found->SetSelected(true);
    }
    // A fatal assertion leaves this helper but not the test that called it; the caller goes on
    // with whatever is selected by then.
    ASSERT_EQ(tree.SelectionCount(), int(texts.size()));
}

// Members are built in the order they are declared and destroyed in reverse, so the markets are in
// place before the wizard's data and outlive it.
class GroupPages : public testing::Test {
protected:
    WizardMarkets m;
    TDataSeriesWizardMainForm d{nullptr};
    bool skip = false, goBack = false;
    // Both flags go to the page by reference. They are reset first so that a skip from an earlier
    // entry cannot be taken for the result of this one, which matters in tests that enter the same
    // page several times.
    void Enter(TDataSeriesWizardForm& page, bool forward = true) {
        skip = goBack = false;
        page.EnterPage(forward, skip, goBack);
    }
};

// --- futures groups ----------------------------------------------------------------------------

struct KeysCase {
    // Used as the test's name suffix, so it must be unique within the suite and made of letters,
    // digits or underscores.
    const char* name;
    std::vector<std::string> given, tree;
};
// googletest finds this overload by the argument's type and prints the case's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const KeysCase& c, std::ostream* os) {
    *os << c.name;
}
class TreeKeys : public testing::TestWithParam<KeysCase> {};

// The whole list is compared, so the root key "", the added ancestors, the merged repeats and the
// order are all checked at once. For "AG|GR|CORN" alone the ancestors to add are "", "AG" and
// "AG|GR", each standing before the keys below it.
TEST_P(TreeKeys, AddMissingGroupsOnceEachInTreeOrder) {
    ScalingList<CString> given;
    for (const std::string& k : GetParam().given)
        given.Add(k.c_str());
    const ScalingList<CString> keys = FuturesGroupTreeKeys(given);
    std::vector<std::string> got;
    for (int i = 0; i < keys.GetCount(); ++i)
        got.push_back(keys[i].str());
    EXPECT_EQ(got, GetParam().tree);
}

// The given lists are out of tree order in several cases, such as "EN|NG" before "EN", so the
// result cannot simply follow the order of the input. Even an empty input yields one key, the
// root's.
INSTANTIATE_TEST_SUITE_P(
    Cases, TreeKeys,
    testing::Values(
        // Three levels and two levels sharing only the first, neither the first level nor the
        // longer key's two-level prefix given.
        KeysCase{"MissingAncestors", {"AG|GR|CORN", "AG|LV"}, {"", "AG", "AG|GR", "AG|GR|CORN", "AG|LV"}},
        KeysCase{"ParentGiven", {"EN|NG", "EN"}, {"", "EN", "EN|NG"}},
        KeysCase{"RepeatsMergedWithoutCase", {"IX|US", "ix|us", "IX|US", "IX"}, {"", "IX", "IX|US"}},
        // A text sort puts "IXB" between "IX" and "IX|US" ('|' sorts after the letters).
        KeysCase{"SubgroupBeforeTheNextSibling", {"IXB", "IX|US", "IX"}, {"", "IX", "IX|US", "IXB"}},
        KeysCase{"DeepKeyAlone", {"A|B|C|D"}, {"", "A", "A|B", "A|B|C", "A|B|C|D"}},
        KeysCase{"MarketsWithoutAGroupJoinTheRoot", {"", "EN", ""}, {"", "EN"}},
        // An empty first level is the root's: the group hangs below the root, nothing is added.
        KeysCase{"EmptyFirstLevel", {"|X", "|X|Y"}, {"", "|X", "|X|Y"}}, KeysCase{"NoMarkets", {}, {""}}),
    [](const testing::TestParamInfo<KeysCase>& i) { return std::string(i.param.name); });

TEST_F(GroupPages, FuturesGroupTreeOfTheCandidates) {
    TDataSeriesWizardForm36 page(nullptr, &d);
    d.MarketType = 1;
    // A leftover value, so that the check after entry shows the page emptying it.
    d.FuturesGroupFilter = "EN";
    Enter(page);
    ASSERT_FALSE(skip);
    EXPECT_EQ(d.FuturesGroupFilter.str(), "") << "the filter is emptied on entry";
    // The list was empty before entry, so these numbers come from the page's own search for the
    // market type.
    EXPECT_EQ(Candidates(d), (std::vector<long>{1, 2, 3, 4, 5, 7})) << "found on entry";
    EXPECT_EQ(Shape(*page.CommoditySectorTree, page.Keys, page.Nodes, true),
              (std::vector<std::string>{"All Futures Markets", "Agriculture < All Futures Markets",
                                        "Grains < Agriculture", "Corn < Grains", "Livestock < Agriculture",
                                        "Energy < All Futures Markets", "Stock Indexes < All Futures Markets",
                                        "US Stock Indexes < Stock Indexes"}))
        << "ES and NQ share one node; the market without a group joins the root";
    // With the root as the starting selection, pressing Next at once takes all the futures: the
    // "Root" case below expects an empty filter and the full list.
    ASSERT_EQ(page.CommoditySectorTree->SelectionCount(), 1);
    EXPECT_EQ(page.CommoditySectorTree->Selections(0), page.Nodes[0]) << "the root alone is selected";
}

struct GroupPickCase {
    const char* name;
    std::vector<std::string> selected; // in the order the user picked them
    // The expected group keys joined by commas, or "" when nothing is filtered out.
    const char* filter;
    std::vector<long> candidates;
};
void PrintTo(const GroupPickCase& c, std::ostream* os) {
    *os << c.name;
}
// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class FuturesGroupPicks : public GroupPages, public testing::WithParamInterface<GroupPickCase> {};

// Runs the page without showing it: entry builds the tree, the picks replace the root selection,
// and the Next handler turns the selection into a filter and narrows the candidates.
TEST_P(FuturesGroupPicks, GiveTheGroupKeys) {
    const GroupPickCase& c = GetParam();
    TDataSeriesWizardForm36 page(nullptr, &d);
    d.MarketType = 1;
    Enter(page);
    // Must follow the entry, which builds the nodes and selects the root.
    SelectInOrder(*page.CommoditySectorTree, c.selected);
    page.NextButtonClick(nullptr);
    EXPECT_EQ(d.FuturesGroupFilter.str(), c.filter);
    // The candidates keep their own order whatever the order of the filter: Corn then Livestock
    // gives "AG|LV,AG|GR|CORN", yet the list is 3, 4.
    EXPECT_EQ(Candidates(d), c.candidates);
    // The page reports a completed Next through this flag.
    EXPECT_TRUE(page.Next);
}

// The numbers found on entry, expected unchanged wherever the root is among the picks.
const std::vector<long> kAllFutures{1, 2, 3, 4, 5, 7};
// The root overrides the other picks at any position, so Corn, root, Energy gives an empty filter.
// A key also covers the groups below it: picking Grains gives "AG|GR", which keeps market 3
// although that market's own group is the longer "AG|GR|CORN".
INSTANTIATE_TEST_SUITE_P(
    Cases, FuturesGroupPicks,
    testing::Values(GroupPickCase{"Root", {"All Futures Markets"}, "", kAllFutures},
                    GroupPickCase{"RootPickedLast", {"Corn", "All Futures Markets"}, "", kAllFutures},
                    GroupPickCase{"RootPickedFirst", {"All Futures Markets", "Corn"}, "", kAllFutures},
                    GroupPickCase{
                        "RootInTheMiddle", {"Corn", "All Futures Markets", "Energy"}, "", kAllFutures},
                    GroupPickCase{"LastPickedFirst", {"Corn", "Livestock"}, "AG|LV,AG|GR|CORN", {3, 4}},
                    GroupPickCase{"AnAddedAncestor", {"Grains"}, "AG|GR", {3}},
                    GroupPickCase{"MergedGroup", {"US Stock Indexes"}, "IX|US", {1, 2}}),
    [](const testing::TestParamInfo<GroupPickCase>& i) { return std::string(i.param.name); });

// One page object goes through all these entries, so each step starts from the tree, the selection
// and the candidates the previous step left. Reordering the steps changes what they check.
TEST_F(GroupPages, FuturesGroupPagePassesItselfOver) {
    TDataSeriesWizardForm36 page(nullptr, &d);
    for (int type : {3, 4, 5, 6, 11, 12, 13, 14, 21}) {
        d.MarketType = type;
        // Set again on each round because every entry empties it, including one that ends in a
        // skip.
        d.FuturesGroupFilter = "EN";
        Enter(page);
        EXPECT_TRUE(skip) << type;
        EXPECT_EQ(d.FuturesGroupFilter.str(), "") << type;
    }
    // Type 1 is a type the page is shown for, so the skip that follows can be put down to the
    // typed symbols.
    d.MarketType = 1;
    d.BySymbol = true;
    Enter(page);
    EXPECT_TRUE(skip) << "typed symbols";
    d.BySymbol = false;

    // Candidates of no group leave the root alone: taken without showing, both ways.
    d.ResultList.Add(7);
    // The list already holds market 7, and the page builds its tree from that instead of searching
    // for the type's markets. Market 7 has no group, so the tree is the root alone and offers no
    // choice.
    Enter(page);
    EXPECT_TRUE(skip);
    EXPECT_EQ(page.Keys.GetCount(), 1);
    // A one-node tree has to be skipped in this direction too, or a user going back would land on
    // a page that was never shown on the way forward.
    Enter(page, false);
    EXPECT_TRUE(skip) << "passed over again on the way back";

    // A tree of several groups is shown again as it was, selection and all.
    d.ResultList.Clear();
    // With the list empty the page searches again and finds the six futures counted further down.
    Enter(page);
    ASSERT_FALSE(skip);
    SelectInOrder(*page.CommoditySectorTree, {"Energy"});
    d.FuturesGroupFilter = "EN";
    // A backward entry must not rebuild the tree, since a new tree would have the root selected in
    // place of Energy.
    Enter(page, false);
    EXPECT_FALSE(skip);
    EXPECT_EQ(d.FuturesGroupFilter.str(), "");
    EXPECT_EQ(page.CommoditySectorTree->Selections(0)->Text(), "Energy");
    EXPECT_EQ(d.ResultList.GetCount(), 6) << "the candidates stay";

    // The symbols were not typed here, so Back empties the list and the next forward entry
    // searches afresh.
    page.BackButtonClick(nullptr);
    EXPECT_TRUE(page.Back);
    EXPECT_EQ(d.ResultList.GetCount(), 0) << "Back forgets the candidates";
    // Typed symbols are the user's own input and could not be found again by a search, so the same
    // button leaves the list as it is.
    d.BySymbol = true;
    d.ResultList.Add(5);
    page.BackButtonClick(nullptr);
    EXPECT_EQ(Candidates(d), (std::vector<long>{5})) << "typed symbols are kept";
}

// --- stock sectors and industry groups ----------------------------------------------------------

TEST_F(GroupPages, SectorTreeOfTheIndustryGroupList) {
    TDataSeriesWizardForm33 page(nullptr, &d);
    d.MarketType = 5;
    d.IsStock = 1;
    Enter(page);
    ASSERT_FALSE(skip);
    // Creation order is not checked here: Utilities is made after Media, yet it is shown before it
    // because it belongs to the root's subtree.
    EXPECT_EQ(Shape(*page.StockSectorTree, page.Keys, page.Nodes, false),
              (std::vector<std::string>{
                  "Show All", "Energy < Show All", "Energy Equipment < Energy", "Financials < Show All",
                  "Banks < Financials", "Information Technology < Show All",
                  "Software & Services < Information Technology",
                  "Technology Hardware < Information Technology", "Utilities < Show All", "Media"}))
        << "a group without its sector stands at the top level, after the root's subtree";
    // The root's key is "0000" on this page, whereas the futures tree uses the empty key.
    EXPECT_EQ(page.Keys[0].str(), "0000");
    ASSERT_EQ(page.StockSectorTree->SelectionCount(), 1);
    EXPECT_EQ(page.StockSectorTree->Selections(0), page.Nodes[0]);
}

struct SectorCase {
    const char* name;
    std::vector<std::string> selected;
    // Sector nodes and industry-group nodes fill separate comma-joined filters. Both stay empty
    // when "Show All" is among the picks.
    const char* sectors;
    const char* industries;
    std::vector<long> candidates;
};
void PrintTo(const SectorCase& c, std::ostream* os) {
    *os << c.name;
}
class SectorPicks : public GroupPages, public testing::WithParamInterface<SectorCase> {};

// Picks are split by the kind of node and listed latest first: Banks then Energy Equipment leaves
// the sectors empty and gives "1010,4010" for the industries, which keeps stocks 1002 and 1003.
TEST_P(SectorPicks, GiveSectorAndIndustryFilters) {
    const SectorCase& c = GetParam();
    TDataSeriesWizardForm33 page(nullptr, &d);
    d.MarketType = 5;
    d.IsStock = 1;
    Enter(page);
    SelectInOrder(*page.StockSectorTree, c.selected);
    page.NextButtonClick(nullptr);
    EXPECT_EQ(d.SectorFilter.str(), c.sectors);
    EXPECT_EQ(d.IndustryFilter.str(), c.industries);
    EXPECT_EQ(Candidates(d), c.candidates);
}

// All the stocks of the small factsheet that an empty pair of filters lets through.
const std::vector<long> kAllStocks{1000, 1001, 1002, 1003, 1004, 1005, 1006};
INSTANTIATE_TEST_SUITE_P(
    Cases, SectorPicks,
    testing::Values(
        SectorCase{"ShowAll", {"Show All"}, "", "", kAllStocks},
        SectorCase{"ShowAllInTheMiddle", {"Banks", "Show All", "Energy"}, "", "", kAllStocks},
        SectorCase{"ShowAllPickedFirst", {"Show All", "Banks"}, "", "", kAllStocks},
        SectorCase{"Sector", {"Energy"}, "10", "", {1002}},
        // Either matches: the sector takes AAPL (4520) beside IBM's group.
        SectorCase{"SectorWithOneOfItsGroups",
                   {"Information Technology", "Software & Services"},
                   "45",
                   "4510",
                   {1000, 1001}},
        SectorCase{"GroupsLastPickedFirst", {"Banks", "Energy Equipment"}, "", "1010,4010", {1002, 1003}},
        // Utilities is made after the sectorless Media group but shown before it.
        SectorCase{"NodeAfterASectorlessGroup", {"Utilities", "Banks"}, "55", "4010", {1003}}),
    [](const testing::TestParamInfo<SectorCase>& i) { return std::string(i.param.name); });

TEST_F(GroupPages, SectorChoiceWithoutMarketsRaisesAndStays) {
    TDataSeriesWizardForm33 page(nullptr, &d);
    d.MarketType = 5;
    d.IsStock = 1;
    Enter(page);
    // Media has a node in the tree but no stock in the factsheet, so filtering by it leaves no
    // candidates.
    SelectInOrder(*page.StockSectorTree, {"Media"});
    EXPECT_THAT(RaisedMessage([&] { page.NextButtonClick(nullptr); }),
                testing::HasSubstr("Unfortunately there are no series matching your selection."));
    // The flag stays false after the raise, which keeps the wizard on this page so that another
    // choice can be made.
    EXPECT_FALSE(page.Next);
}

struct SectorSkipCase {
    const char* name;
    // Copied into the wizard's data before entry; together with bySymbol they decide whether the
    // page is shown.
    int isStock, isOption, marketType;
    bool bySymbol, skips;
};
void PrintTo(const SectorSkipCase& c, std::ostream* os) {
    *os << c.name;
}
class SectorPageShown : public GroupPages, public testing::WithParamInterface<SectorSkipCase> {};

TEST_P(SectorPageShown, ForStocksOnly) {
    const SectorSkipCase& c = GetParam();
    TDataSeriesWizardForm33 page(nullptr, &d);
    d.IsStock = c.isStock;
    d.IsOption = c.isOption;
    d.MarketType = c.marketType;
    d.BySymbol = c.bySymbol;
    // Leftover filters and one candidate are put in place first, so that a skipped entry has
    // something to clear.
    d.SectorFilter = "45";
    d.IndustryFilter = "4510";
    d.ResultList.Add(1000);
    Enter(page);
    EXPECT_EQ(skip, c.skips);
    // What a shown page does with the leftovers is not checked here, just that it is shown.
    if (c.skips) {
        EXPECT_EQ(d.SectorFilter.str(), "");
        EXPECT_EQ(d.IndustryFilter.str(), "");
        EXPECT_EQ(d.ResultList.GetCount(), c.bySymbol ? 1 : 0) << "a skipped page forgets the candidates";
    }
}

// Being on the stock side is not enough: types 4, 6, 13 and 14 are skipped with the same isStock
// of 1 that shows types 5 and 3. Typed symbols skip the page even for type 5.
INSTANTIATE_TEST_SUITE_P(Cases, SectorPageShown,
                         testing::Values(SectorSkipCase{"Stock", 1, 0, 5, false, false},
                                         SectorSkipCase{"UsStock", 1, 0, 3, false, false},
                                         SectorSkipCase{"Futures", 0, 0, 1, false, true},
                                         SectorSkipCase{"IndexOptions", 1, 1, 21, false, true},
                                         SectorSkipCase{"TypedSymbols", 1, 0, 5, true, true},
                                         SectorSkipCase{"NonUsStock", 1, 0, 4, false, true},
                                         SectorSkipCase{"MutualFund", 1, 0, 6, false, true},
                                         SectorSkipCase{"Index", 1, 0, 13, false, true},
                                         SectorSkipCase{"ExchangeStats", 1, 0, 14, false, true}),
                         [](const testing::TestParamInfo<SectorSkipCase>& i) {
                             return std::string(i.param.name);
                         });

// Unlike the futures page, which keeps its candidates on a backward entry, this page empties them
// along with the filters and keeps just the tree and its selection.
TEST_F(GroupPages, SectorPageKeepsItsTreeGoingBackAndForgetsOnBack) {
    TDataSeriesWizardForm33 page(nullptr, &d);
    d.MarketType = 5;
    d.IsStock = 1;
    Enter(page);
    SelectInOrder(*page.StockSectorTree, {"Banks"});
    d.SectorFilter = "40";
    d.ResultList.Add(1003);
    Enter(page, false);
    EXPECT_FALSE(skip);
    EXPECT_EQ(d.SectorFilter.str(), "");
    EXPECT_EQ(d.ResultList.GetCount(), 0);
    EXPECT_EQ(page.StockSectorTree->Selections(0)->Text(), "Banks") << "the tree is kept";
    // Filled again after the entry has emptied it, so the last check shows that the Back button
    // clears it as well.
    d.IndustryFilter = "4010";
    page.BackButtonClick(nullptr);
    EXPECT_TRUE(page.Back);
    EXPECT_EQ(d.IndustryFilter.str(), "");
}

} // namespace

namespace {

// The two trees on the demo suite: the sectors with their industry groups, the futures groups.
TEST(TreePagesOnTheDemoSuite, ShowTheirTrees) {
    // Declared first so that the suite exists before the wizard's data and pages, and is destroyed
    // after them.
    DemoWizardSuite demo;
    TDataSeriesWizardMainForm d(nullptr);
    bool skip = false, goBack = false;
    TDataSeriesWizardForm33 sectors(nullptr, &d);
    d.IsStock = 1;
    d.MarketType = 5;
    sectors.EnterPage(true, skip, goBack);
    ASSERT_FALSE(skip);
    EXPECT_EQ(sectors.StockSectorTree->Count(), 33) << "the root, 11 sectors and 21 industry groups";
    // Starts at 1 because the root at 0 has no parent.
    for (int i = 1; i < sectors.StockSectorTree->Count(); ++i)
        EXPECT_NE(sectors.StockSectorTree->Item(i)->Parent(), nullptr) << "every group under its sector";
    sectors.Show();
    ui::testing::RenderToPng(sectors, ui::testing::PngPath(KOVA_BINARY_DIR, "dsw-page33"));

    TDataSeriesWizardForm36 groups(nullptr, &d);
    // The same wizard data now serves the futures page. The list has to be empty, since that page
    // takes a filled list as its candidates instead of searching.
    d.IsStock = 0;
    d.MarketType = 1;
    d.ResultList.Clear();
    groups.EnterPage(true, skip, goBack);
    ASSERT_FALSE(skip);
    // A lower bound is enough to show that the tree has branches below its root.
    EXPECT_GE(groups.CommoditySectorTree->Count(), 5);
    groups.Show();
    ui::testing::RenderToPng(groups, ui::testing::PngPath(KOVA_BINARY_DIR, "dsw-page36"));
}

} // namespace
