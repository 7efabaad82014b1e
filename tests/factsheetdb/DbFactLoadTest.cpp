// Loading the whole factsheet: success, the failure order of the meta files, and what a failed
// load leaves behind.
#include <gtest/gtest.h>

#include <functional>

#include "DamagedFiles.h"
#include "FactsheetFixture.h"
#include "Util/TextFields.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/FactField.h"
#include "platform/Files.h"

namespace {

TEST(DbFactLoad, FreshObjectIsNotLoadedAndDestructionClearsPointer) {
    FactsheetSuite fs;
    {
        CDbFact db;
        EXPECT_EQ(db.LoadFailed, 1);
        EXPECT_TRUE(db.Load());
        EXPECT_EQ(DbFact, &db);
        EXPECT_EQ(db.LoadFailed, 0);
    }
    EXPECT_EQ(DbFact, nullptr);
    EXPECT_TRUE(fs.ui.boxes.empty());
}

TEST(DbFactLoad, LoadsEveryTable) {
    FactsheetSuite fs;
    CDbFact db;
    ASSERT_TRUE(db.Load());
    EXPECT_EQ(db.CommodityLineCount(), 20000);
    EXPECT_EQ(db.GetFact({17, 0, 0}, fact::Symbol), "SP");
    EXPECT_EQ(db.GetFact({1000, 1, 0}, fact::Symbol), "IBM");
    EXPECT_EQ(db.EtfSectorNames.size(), 4u);
    EXPECT_EQ(db.Sectors.size(), 2u);
    ASSERT_EQ(db.NewIndustryGroups.size(), 1u);
    EXPECT_EQ(db.NewIndustryGroups[0].code, "101020");
    EXPECT_EQ(db.NewIndustryGroups[0].name, "Oil, Gas & Consumable Fuels");
    EXPECT_EQ(db.CommodityGroupKeys.size(), 2u);
    ASSERT_EQ(db.ExchangeDetails.size(), 1u);
    ASSERT_EQ(db.SecurityDetails.size(), 1u);
    EXPECT_TRUE(fs.ui.boxes.empty());
}

// Each table fails with its own message; the tables after it are not read.
struct MetaFailureCase {
    const char* file;
    std::vector<std::string> lines; // empty: the file is removed
    const char* message;
    bool laterTablesRead;
};

// Shown in failure messages; without it the case would be dumped byte by byte, padding included.
void PrintTo(const MetaFailureCase& c, std::ostream* os) {
    *os << c.file << (c.lines.empty() ? " (removed)" : " (damaged)") << ": \"" << c.message << '"';
}

class MetaFileFailure : public ::testing::TestWithParam<MetaFailureCase> {};

TEST_P(MetaFileFailure, ShowsOneExceptionBoxAndReturnsFalse) {
    const MetaFailureCase& c = GetParam();
    FactsheetSuite fs;
    if (c.lines.empty())
        fs.suite.RemoveFile(std::string("archives/") + c.file);
    else
        fs.WriteTable(c.file, c.lines);
    CDbFact db;
    EXPECT_FALSE(db.Load());
    EXPECT_EQ(db.LoadFailed, 1);
    EXPECT_EQ(db.CommodityFactsDirty, 0);
    ASSERT_GE(fs.ui.boxes.size(), 1u);
    EXPECT_EQ(fs.ui.boxes.back().caption, "Exception");
    EXPECT_EQ(fs.ui.boxes.back().text, c.message);
    // Cmdgroup.adm is the last table: it is read only when nothing failed before it.
    EXPECT_EQ(db.CommodityGroupKeys.empty(), !c.laterTablesRead);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, MetaFileFailure,
    ::testing::Values(
        MetaFailureCase{"ETFSectors.adm", {}, "Invalid file ETFSectors.adm", false},
        MetaFailureCase{"Sectors.adm", {"10,\"\""}, "Invalid file Sectors.adm", false},
        MetaFailureCase{"Sectors.adm", {"100,Energy"}, "Invalid file Sectors.adm", false},
        MetaFailureCase{"Sectors.adm", {"10,E"}, "Invalid file Sectors.adm", false},
        MetaFailureCase{"SectorsNew.adm", {"10,Energy"}, "Invalid file SectorsNew.adm", false},
        MetaFailureCase{"Indgroup.adm", {"10,05,"}, "Invalid or corrupt file Indgroup.adm", false},
        MetaFailureCase{"Indgroup.adm", {"10,5,Oil"}, "Invalid or corrupt file Indgroup.adm", false},
        MetaFailureCase{"indgroupnew.adm", {}, "Invalid or corrupt file IndgroupNew.adm", false},
        MetaFailureCase{"Cmdgroup.adm", {}, "Invalid or corrupt file Cmdgroup.adm", false}));

// A line holding a NUL byte (a crash can leave a zero-filled block) fails its table with the table's
// message and the line named, wherever it stands: never trimmed to an empty line that is skipped,
// never a table read without it.
TEST(DbFactLoad, ATableWithANulByteFailsAtThatLine) {
    struct Table {
        const char* file;
        std::vector<std::string> lines; // a good table
        const char* message;
        std::function<size_t(const CDbFact&)> count; // its entries after the load
    };
    const Table tables[] = {
        {"ETFSectors.adm",
         {"0,Unclassified", "1,Alternative", "2,Bond"},
         "Invalid file ETFSectors.adm",
         [](const CDbFact& db) { return db.EtfSectorNames.size(); }},
        {"Sectors.adm",
         {"10,Energy", "15,\"Materials\"", "20,Industrials"},
         "Invalid file Sectors.adm",
         [](const CDbFact& db) { return db.Sectors.size(); }},
        {"SectorsNew.adm",
         {"101,Energy", "151,Materials", "201,Industrials"},
         "Invalid file SectorsNew.adm",
         [](const CDbFact& db) { return db.NewSectors.size(); }},
        {"Indgroup.adm",
         {"10,05,Oil", "10,10,\"Gas\"", "15,05,Chemicals"},
         "Invalid or corrupt file Indgroup.adm",
         [](const CDbFact& db) { return db.IndustryGroups.size(); }},
        {"indgroupnew.adm",
         {"101,010,Energy Equipment", "101,020,Oil", "151,010,Chemicals"},
         "Invalid or corrupt file IndgroupNew.adm",
         [](const CDbFact& db) { return db.NewIndustryGroups.size(); }},
        {"Cmdgroup.adm",
         {"EN,Energy", "GR,Grains", "MT,Metals,precious"},
         "Invalid or corrupt file Cmdgroup.adm",
         [](const CDbFact& db) { return db.CommodityGroupKeys.size(); }},
    };
    for (const Table& t : tables) {
        FactsheetSuite fs;
        fs.WriteTable(t.file, t.lines);
        {
            CDbFact good;
            ASSERT_TRUE(good.Load()) << t.file;
            ASSERT_EQ(t.count(good), 3u) << t.file;
        }
        for (const DamagedFile& d : DamagedCopies(t.lines)) {
            SCOPED_TRACE(std::string(t.file) + ": " + d.what);
            fs.suite.WriteFile(std::string("archives/") + t.file, d.content);
            fs.ui.boxes.clear();
            CDbFact db;
            EXPECT_FALSE(db.Load());
            EXPECT_EQ(db.LoadFailed, 1);
            EXPECT_EQ(t.count(db), 0u);
            ASSERT_EQ(fs.ui.boxes.size(), 1u);
            EXPECT_EQ(fs.ui.boxes[0].caption, "Exception");
            EXPECT_EQ(fs.ui.boxes[0].text, std::string(t.message) + "\n" +
                                               fs.Path(std::string("archives/") + t.file) + ": line " +
                                               std::to_string(d.line) + " holds a NUL byte");
        }
    }
}

// The exchange details and security types are optional tables: one with a NUL byte in a line is
// refused whole, as a missing one is (the list keeps what the last load gave it), and the box names
// the line; the rest of the load goes on.
TEST(DbFactLoad, AnOptionalTableWithANulByteIsRefusedWhole) {
    const std::vector<std::string> details = {"NQ,x,NASDAQ,y", "AM,x,AMEX", "NY,x,NYSE,z"};
    const std::vector<std::string> types = {"CS,Common Stock", "ETF,Exchange Traded Fund", "PS,Preferred"};
    for (const char* file : {"ExchangeDetail.adm", "securitytypes.adm"}) {
        const bool isDetails = file[0] == 'E';
        const std::vector<std::string>& lines = isDetails ? details : types;
        FactsheetSuite fs;
        CDbFact db;
        ASSERT_TRUE(db.Load());
        const size_t before = isDetails ? db.ExchangeDetails.size() : db.SecurityDetails.size();
        ASSERT_EQ(before, 1u);
        for (const DamagedFile& d : DamagedCopies(lines)) {
            SCOPED_TRACE(std::string(file) + ": " + d.what);
            fs.suite.WriteFile(std::string("archives/") + file, d.content);
            fs.ui.boxes.clear();
            EXPECT_TRUE(db.Load());
            EXPECT_EQ(isDetails ? db.ExchangeDetails.size() : db.SecurityDetails.size(), before);
            EXPECT_EQ(isDetails ? db.SecurityDetails.size() : db.ExchangeDetails.size(), 1u);
            ASSERT_EQ(fs.ui.boxes.size(), 1u);
            EXPECT_EQ(fs.ui.boxes[0].caption, "Exception");
            EXPECT_EQ(fs.ui.boxes[0].text, std::string("Invalid file ") + file + "\n" +
                                               fs.Path(std::string("archives/") + file) + ": line " +
                                               std::to_string(d.line) + " holds a NUL byte");
        }
        fs.WriteTable(file, lines);
        fs.ui.boxes.clear();
        EXPECT_TRUE(db.Load());
        EXPECT_EQ(isDetails ? db.ExchangeDetails.size() : db.SecurityDetails.size(), 3u);
        EXPECT_TRUE(fs.ui.boxes.empty());
    }
}

TEST(DbFactLoad, EmptyQuotedNameIsAcceptedInIndustryTable) {
    FactsheetSuite fs;
    fs.WriteTable("Indgroup.adm", {"10,05,\"\""});
    CDbFact db;
    EXPECT_TRUE(db.Load());
    ASSERT_EQ(db.IndustryGroups.size(), 1u);
    EXPECT_EQ(db.IndustryGroups[0].code, "1005");
    EXPECT_EQ(db.IndustryGroups[0].name, "");
}

TEST(DbFactLoad, EtfSectorLineWithOneFieldAddsOnlyAName) {
    FactsheetSuite fs;
    fs.WriteTable("ETFSectors.adm", {"0,None", "Technology", "2,,Energy,extra"});
    CDbFact db;
    ASSERT_TRUE(db.Load());
    ASSERT_EQ(db.EtfSectorCodes.size(), 2u);
    ASSERT_EQ(db.EtfSectorNames.size(), 3u);
    EXPECT_EQ(db.EtfSectorNames[1], "Technology");
    EXPECT_EQ(db.EtfSectorCodes[1], "2");
    EXPECT_EQ(db.EtfSectorNames[2], "Energy");
}

// Runs of commas are one separator, but a leading or trailing comma marks an empty field: such a
// line still adds a code and a name, and a line of commas alone fails nothing.
TEST(DbFactLoad, EtfSectorLinesWithEmptyEdgeFields) {
    struct Case {
        const char* line;
        const char* code; // nullptr: no code added
        const char* name;
    } cases[] = {
        {",Tech", "", "Tech"},        {"Tech,", "Tech", ""},         {",,,", "", ""},
        {"5,,Energy", "5", "Energy"}, {"Metals", nullptr, "Metals"}, {",,Gold,,x", "", "Gold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FactsheetSuite fs;
        fs.WriteTable("ETFSectors.adm", {"0,None", c.line, "9,Last"});
        CDbFact db;
        ASSERT_TRUE(db.Load());
        EXPECT_TRUE(fs.ui.boxes.empty());
        ASSERT_EQ(db.EtfSectorNames.size(), 3u);
        EXPECT_EQ(db.EtfSectorNames[1], c.name);
        EXPECT_EQ(db.EtfSectorNames[2], "Last");
        ASSERT_EQ(db.EtfSectorCodes.size(), c.code ? 3u : 2u);
        if (c.code) EXPECT_EQ(db.EtfSectorCodes[1], c.code);
    }
}

TEST(DbFactLoad, CommodityGroupsAreSortedBarFirstAndKeepTheirRests) {
    FactsheetSuite fs;
    fs.WriteTable("Cmdgroup.adm", {"MT,Metals,precious", "GR|X,Grain sub", "GR,Grains", "EN"});
    CDbFact db;
    ASSERT_TRUE(db.Load());
    ASSERT_EQ(db.CommodityGroupKeys.size(), 4u);
    EXPECT_EQ(db.CommodityGroupKeys[0], "EN");
    EXPECT_EQ(db.CommodityGroupNames[0], "");
    EXPECT_EQ(db.CommodityGroupKeys[1], "GR");
    EXPECT_EQ(db.CommodityGroupKeys[2], "GR|X");
    EXPECT_EQ(db.CommodityGroupNames[3], "Metals,precious");
}

TEST(DbFactLoad, MissingCommodityFactsheetEmptiesTheCommoditySide) {
    FactsheetSuite fs;
    fs.suite.RemoveFile("archives/cdbfacts.adm");
    CDbFact db;
    EXPECT_FALSE(db.Load());
    EXPECT_EQ(db.CommodityLineCount(), 0);
    EXPECT_TRUE(db.IsEmpty({17, 0, 0}));
    EXPECT_EQ(db.GetFact({17, 0, 0}, fact::Symbol), "");
    bool sawMessage = false;
    for (const auto& b : fs.ui.boxes)
        sawMessage |= b.caption == "Exception" && b.text == "Unable to read file cdbfacts.adm";
    EXPECT_TRUE(sawMessage);
}

// A bad stock file header stops the commodity tables from loading: the load is not a success.
TEST(DbFactLoad, BadStockHeaderFailsTheLoad) {
    FactsheetSuite fs;
    fs.suite.WriteFile("archives/sdbfact2.adm", std::string(100, ' '));
    CDbFact db;
    EXPECT_FALSE(db.Load());
    ASSERT_EQ(fs.ui.boxes.size(), 1u);
    EXPECT_EQ(fs.ui.boxes[0].text, "sdbfact2.adm file is too small to be valid");
    EXPECT_TRUE(db.IsEmpty({17, 0, 0}));
}

TEST(DbFactLoad, ReloadReplacesDetailsAndKeepsThemWhenTheFileGoes) {
    FactsheetSuite fs;
    CDbFact db;
    ASSERT_TRUE(db.Load());
    fs.WriteTable("ExchangeDetail.adm", {"A,b,c,d", "NQ,x,NASDAQ", "NQ", ",NQ"});
    ASSERT_TRUE(db.Load());
    ASSERT_EQ(db.ExchangeDetails.size(), 3u);
    EXPECT_EQ(db.ExchangeDetails[1].exchangeName, "NASDAQ");
    EXPECT_EQ(db.ExchangeDetails[1].field4, "");
    EXPECT_EQ(db.ExchangeDetails[2].code, "");
    EXPECT_EQ(db.ExchangeDetails[2].field2, "NQ");
    fs.suite.RemoveFile("archives/ExchangeDetail.adm");
    fs.WriteTable("securitytypes.adm", {"CS  ,Common Stock,extra   ", "ETF"});
    ASSERT_TRUE(db.Load());
    EXPECT_EQ(db.ExchangeDetails.size(), 3u);
    ASSERT_EQ(db.SecurityDetails.size(), 1u);
    EXPECT_EQ(db.SecurityDetails[0].code, "CS  ");
    EXPECT_EQ(db.SecurityDetails[0].description, "Common Stock");
}

// Equal keys end in the order the table's selection sort has always given them, checked against
// that sort written out.
TEST(DbFactLoad, CommodityGroupsWithEqualKeysKeepTheSelectionOrder) {
    FactsheetSuite fs;
    const char* keys[] = {"GR", "GR|X", "MT", "EN", "GR", "IX", "MT|A", "EN"};
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::string>> reference;
    unsigned seed = 11;
    for (int i = 0; i < 400; ++i) {
        seed = seed * 1103515245u + 12345u;
        const std::string key = keys[(seed >> 16) % 8];
        lines.push_back(key + "," + std::to_string(i));
        reference.push_back({key, std::to_string(i)});
    }
    for (size_t i = 0; i < reference.size(); ++i) {
        size_t min = i;
        for (size_t j = i + 1; j < reference.size(); ++j)
            if (CompareBarFirst(reference[min].first.c_str(), reference[j].first.c_str()) > 0) min = j;
        std::swap(reference[i], reference[min]);
    }
    fs.WriteTable("Cmdgroup.adm", lines);
    CDbFact db;
    ASSERT_TRUE(db.Load());
    ASSERT_EQ(db.CommodityGroupKeys.size(), reference.size());
    for (size_t i = 0; i < reference.size(); ++i) {
        ASSERT_EQ(db.CommodityGroupKeys[i], reference[i].first.c_str()) << i;
        ASSERT_EQ(db.CommodityGroupNames[i], reference[i].second.c_str()) << i;
    }
}

// A reload reads the stock file as it is now, also when it was replaced (a new file under the
// same name) while the factsheet held the old one open.
TEST(DbFactLoad, ReloadOpensAReplacedStockFileAnew) {
    FactsheetSuite fs;
    CDbFact db;
    ASSERT_TRUE(db.Load());
    ASSERT_EQ(db.GetFact({1000, 1, 0}, fact::Symbol), "IBM");
    fs.stocks[1000].symbol = "NEWSYM";
    fs.stocks[1001] = fs.stocks[1000];
    fs.WriteStocks(); // written to a new file renamed over the old one
    ASSERT_TRUE(db.Load());
    EXPECT_EQ(db.GetFact({1000, 1, 0}, fact::Symbol), "NEWSYM");
    EXPECT_EQ(db.NumberOfStocks(), 2);
}

} // namespace
