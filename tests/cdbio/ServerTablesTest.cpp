// The database server's tables: where a market's pair lies, the five queries on writer-made tables
// (deleted rows, a holiday, rows before the partition date), missing and damaged pairs, and the
// table stream's days.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>

#include "FactsheetFixture.h"
#include "PriceFixtures.h"
#include "cdbio/UnCompDBFile.h"
#include "platform/Clock.h"

using namespace pricefixture;

namespace {

// The fixture stores this date in the settings. Bulk queries start at it, while the backward walk
// and the futures date range still reach older rows, so the tables below hold rows on both sides
// of it.
constexpr int32_t kPartitionDate = 20241202;

TEST(ServerTablePaths, BlocksOfTheMarketNumbers) {
    struct Case {
        int code, number;
        const char* data;
    };
    // The expected names show three ways to block. Types 0 to 2 round up to the next hundred, with
    // 0 in the first block, so 101 gives 200. Type 256 uses blocks of 2000 that change at odd
    // thousands, so 2999 gives 2000 and 3000 gives 4000. Types 257 and 258 change one number
    // earlier than the first group, so 99 already gives 200.
    const Case cases[] = {
        {0, 1, "A\\C\\N\\(000100).dbx"},       {0, 100, "A\\C\\N\\(000100).dbx"},
        {0, 101, "A\\C\\N\\(000200).dbx"},     {1, 17, "A\\C\\O\\(000100).dbx"},
        {2, 200, "A\\C\\PC\\(000200).dbx"},    {256, 0, "A\\S\\N\\(002000).dbx"},
        {256, 2999, "A\\S\\N\\(002000).dbx"},  {256, 3000, "A\\S\\N\\(004000).dbx"},
        {256, 5110, "A\\S\\N\\(006000).dbx"},  {257, 0, "A\\S\\O\\(000100).dbx"},
        {257, 98, "A\\S\\O\\(000100).dbx"},    {257, 99, "A\\S\\O\\(000200).dbx"},
        {258, 5110, "A\\S\\PC\\(005200).dbx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pricetables::DataPath("A", c.code, c.number), c.data) << c.code << " " << c.number;
    EXPECT_EQ(pricetables::IndexPath("A", 0, 101), "A\\C\\N\\(000200).cdx");
    // 0x202 is 514: the low byte 2 stays and the high byte 2 goes, whereas 256 to 258 keep their
    // high byte 1.
    EXPECT_EQ(pricetables::ReduceTypeCode(0x202), 2) << "a higher byte other than 0 or 1 is dropped";
    // A low byte above 2 is no table type, and -1 is how the function says so.
    EXPECT_EQ(pricetables::ReduceTypeCode(3), -1);
}

// The key texts are the formatter's "%-6d" and "%-6d%8d" for every number, short, long or negative.
TEST(ServerTablePaths, KeyTextsAreTheFormattersTexts) {
    // The widths matter here. The field widths are minimums, so 1000000 takes seven characters and
    // pushes the date along instead of being cut, and INT32_MIN needs eleven. Each value serves as
    // number and as date, which gives 400 pairs.
    const int32_t values[] = {0,       7,      -7,      17,       99999,     100000,    999999,
                              1000000, -99999, -100000, 20241202, 123456789, INT32_MAX, INT32_MIN,
                              9999999, 10000000, 99999999, 100000000, -10000000, 19200101};
    for (int32_t number : values)
        for (int32_t date : values) {
            // The longest key is two eleven-character numbers and the closing zero, 23 bytes, so
            // 64 leaves ample room.
            char text[64];
            std::snprintf(text, sizeof text, "%-6d", number);
            EXPECT_EQ(pricetables::NumberText(number), text) << number;
            std::snprintf(text, sizeof text, "%-6d%8d", number, date);
            EXPECT_EQ(pricetables::NumberDateKey(number, date), text) << number << " " << date;
        }
}

TEST(ServerTablePaths, CalendarSteps) {
    struct Case {
        int32_t day, next;
    };
    // 1900 is no leap year and 2000 is one, so 19000228 steps to March and 20000228 to the 29th.
    // Each pair is also walked backwards, so a new pair must be true in both directions.
    const Case cases[] = {{20240131, 20240201}, {20240228, 20240229}, {20230228, 20230301},
                          {19000228, 19000301}, {20000228, 20000229}, {20241231, 20250101},
                          {20240615, 20240616}};
    for (const Case& c : cases) {
        EXPECT_EQ(UncompressedDBObject::NextCalendarDay(c.day), c.next) << c.day;
        EXPECT_EQ(UncompressedDBObject::PrevCalendarDay(c.next), c.day) << c.next;
    }
}

// Futures 17 and 18 in block 100; 20241204 is a holiday; one row of 20241202 is deleted.
std::vector<tables::Row> FuturesRows() {
    // The arguments run market, delivery, date, open, high, low, close, volume, open interest and
    // an optional deleted mark. Market 17 has ten rows here: one is deleted and four lie before
    // the partition date, which leaves the five that the bulk tests count. Changing a row changes
    // those counts, and the last row is the one that the half-written table test cuts.
    return {
        FuturesRow(17, 202412, 20241125, 100, 110, 90, 105, 5, 50),
        FuturesRow(17, 202503, 20241125, 200, 210, 190, 205, 6, 60),
        FuturesRow(17, 202412, 20241129, 101, 111, 91, 106, 5, 51),
        FuturesRow(17, 202503, 20241129, 201, 211, 191, 206, 6, 61),
        FuturesRow(17, 202412, 20241202, 102, 112, 92, 107, 7, 52),
        FuturesRow(17, 202503, 20241202, 202, 212, 192, 207, 8, 62, true),
        FuturesRow(17, 202412, 20241203, 103, 113, 93, 108, 9, 53),
        FuturesRow(17, 202503, 20241203, 203, 213, 193, 208, 10, 63),
        FuturesRow(18, 202412, 20241203, 1, 1, 1, 1, 1, 1),
        FuturesRow(17, 202412, 20241205, 104, 114, 94, 109, 11, 54),
        FuturesRow(17, 202503, 20241205, 204, 214, 194, 209, 12, 64),
    };
}

// Each test gets its own suite with partitioning on and the futures pair of block 100 in place.
// Table objects are made inside the test bodies, after SetUp, because they take their partition
// date when they are constructed.
class ServerTables : public testing::Test {
protected:
    // Today is held at 20241231. The record-set search gives up for a date past today, so with the
    // real clock the 20250105 step and the generated dates would mean something else.
    ServerTables() : clock_(2024, 12, 31) {}
    void SetUp() override {
        // The settings must exist before partitioning is entered into them, and both come before
        // the tables are written and queried.
        suite_.suite.StartSettings();
        partition_ = std::make_unique<Partitioned>(suite_.suite, kPartitionDate);
        WriteTables(suite_.suite, 0, 17, FuturesRows());
    }
    // Joins caption and text so that one comparison checks both, as well as the number and order
    // of the boxes.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& b : suite_.ui.boxes)
            out.push_back(b.caption + ": " + b.text);
        return out;
    }
    // Takes one column out of the rows. Despite the name it also serves for deliveries, stock
    // numbers and strikes. The column is not range-checked, so it must lie within the row.
    static std::vector<int32_t> Dates(const std::vector<UncompressedDBObject::RowType>& rows, int at) {
        std::vector<int32_t> out;
        for (const auto& r : rows)
            out.push_back(r[static_cast<size_t>(at)]);
        return out;
    }

    // The declaration order counts: the clock is pinned before the suite is built, and the
    // partition, which is made from the suite, is destroyed before it.
    platform::PinnedClock clock_;
    FactsheetSuite suite_;
    std::unique_ptr<Partitioned> partition_;
};

TEST_F(ServerTables, BulkRowsFromThePartitionDateInDateOrder) {
    UncompressedDBObject db;
    // The date is there straight after construction, before any table is opened.
    EXPECT_EQ(db.PartitionDate, kPartitionDate);
    int rows = 0, fields = 0;
    db.selectBulkMarket(0, 17, 0, 0, rows, fields);
    // Nine rows of market 17 are not deleted and four of them are older than 20241202. Market 18
    // shares the table but adds nothing.
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(fields, 8);
    // 20241202 appears once because its 202503 row is deleted. Within a day the rows come by
    // delivery, which the next check shows.
    EXPECT_EQ(Dates(db.BulkRows, 1),
              (std::vector<int32_t>{20241202, 20241203, 20241203, 20241205, 20241205}));
    EXPECT_EQ(Dates(db.BulkRows, 0), (std::vector<int32_t>{202412, 202412, 202503, 202412, 202503}));
    // The comparison covers the first 8 values, the field count the query reported.
    const UncompressedDBObject::RowType first = db.BulkRows[0];
    EXPECT_EQ((std::vector<int32_t>(first.begin(), first.begin() + 8)),
              (std::vector<int32_t>{202412, 20241202, 102, 112, 92, 107, 7, 52}));
    EXPECT_EQ(db.StartDate, kPartitionDate) << "a start date below 1 is the partition date";
}

// getFirstRecordSet names the market and looks forward from the date. getPrevRecordSet takes no
// market and goes on from what the object and the date variable hold, so the steps depend on their
// order.
TEST_F(ServerTables, RecordSetWalksForwardAndBackByDay) {
    UncompressedDBObject db;
    struct Step {
        bool first;
        int32_t date;  // in
        int32_t found; // out
        int count;
    };
    // The walk back passes the partition date and returns 20241129 and 20241125, unlike the bulk
    // query. The last step starts on a Saturday and moves on to Monday 20241202.
    const Step steps[] = {
        {true, 20241204, 20241205, 2}, // the holiday moves on to the next date with rows
        {false, 0, 20241203, 2},
        {false, 0, 20241202, 1}, // the deleted row is left out
        {false, 0, 20241129, 2},
        {false, 0, 20241125, 2},
        {false, 0, 0, 0},       // nothing before: the walk ends at 19200101
        {true, 20250105, 0, 0}, // after today without rows: at once
        {true, 20241130, 20241202, 1},
    };
    // Lives outside the loop because the calls read it and write it: a backward step starts from
    // the date the step before it found.
    int32_t date = 0;
    for (const Step& s : steps) {
        // -1 is no possible answer, so a call that leaves its outputs untouched fails the checks
        // below.
        int count = -1, fields = -1;
        if (s.first) {
            date = s.date;
            db.getFirstRecordSet(0, 17, count, fields, date);
        } else {
            db.getPrevRecordSet(count, fields, date);
        }
        EXPECT_EQ(date, s.found) << s.date;
        EXPECT_EQ(count, s.count) << s.date;
        // A record set reports 9 fields where the bulk query reports 8 for the same market. The
        // count is checked just where rows were found.
        if (count > 0) EXPECT_EQ(fields, 9);
    }
}

TEST_F(ServerTables, DateRangeAndCatalog) {
    UncompressedDBObject db;
    int32_t first = 0, last = 0;
    db.getSeriesDateRange(0, 17, first, last);
    // The range covers the whole table, so its first date is older than the partition date.
    EXPECT_EQ(first, 20241125);
    EXPECT_EQ(last, 20241205);
    // Market 19 falls into block 100 too, so the table opens and merely has no rows for it.
    db.getSeriesDateRange(0, 19, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0) << "no records: both 0";
    int rows = 0, values = 0;
    db.listContracts(0, 17, rows, values);
    // The catalog has one row for each delivery, with its first and last date. Here the first date
    // is not raised to the partition date, which differs from the stock catalog.
    ASSERT_EQ(rows, 2);
    EXPECT_EQ(values, 3);
    EXPECT_EQ((std::vector<int32_t>(db.CatalogRows[0].begin(), db.CatalogRows[0].begin() + 3)),
              (std::vector<int32_t>{202412, 20241125, 20241205}));
    EXPECT_EQ((std::vector<int32_t>(db.CatalogRows[1].begin(), db.CatalogRows[1].begin() + 3)),
              (std::vector<int32_t>{202503, 20241125, 20241205}));
}

TEST_F(ServerTables, StockBlockAndSingleStock) {
    // Both stocks lie in one table, and one row of 5111 is older than the partition date, so three
    // of the four rows can appear in a bulk read.
    WriteTables(suite_.suite, 256, 5110,
                {StockRow(5110, 20241202, 10, 12, 9, 11, 100), StockRow(5111, 20241202, 20, 22, 19, 21, 200),
                 StockRow(5110, 20241203, 11, 13, 10, 12, 110),
                 StockRow(5111, 20241129, 18, 19, 17, 18, 90)});
    UncompressedDBObject db;
    int rows = 0, fields = 0;
    db.selectBulkMarket(256, 5110, 0, 0, rows, fields);
    EXPECT_EQ(rows, 3) << "the block's rows from the partition date on";
    // The order is by date and then by stock: both stocks of 20241202 come before 5110 of
    // 20241203.
    EXPECT_EQ(Dates(db.BulkRows, 0), (std::vector<int32_t>{5110, 5111, 5110}));
    int count = 0;
    int32_t date = 20241202;
    db.getFirstRecordSet(256, 5110, count, fields, date);
    EXPECT_EQ(count, 1) << "one stock";
    // The date is an output as well, so it is set again before the next query.
    date = 20241202;
    db.getFirstRecordSet(256, 5100, count, fields, date);
    EXPECT_EQ(count, 2) << "a block base: the block";
    db.listContracts(256, 5110, rows, fields);
    ASSERT_EQ(rows, 2);
    // The key 11 is the stock's place in its block, 5111 less 5100, while the bulk rows carry the
    // full number. Its first row is of 20241129, which is raised to 20241202.
    EXPECT_EQ((std::vector<int32_t>(db.CatalogRows[1].begin(), db.CatalogRows[1].begin() + 3)),
              (std::vector<int32_t>{11, kPartitionDate, 20241202}))
        << "first date at least the partition date";
}

TEST_F(ServerTables, OptionsAndPutCallTotals) {
    // The arguments run market, delivery, strike, date, high, low, close, bid, ask, volume, open
    // interest and open. The open stands last, unlike in the futures rows.
    WriteTables(suite_.suite, 1, 17,
                {OptionRow(17, 202412, 5000, 20241202, 60, 40, 50, 49, 51, 3, 30, 45),
                 OptionRow(17, 202412, 950, 20241202, 600, 400, 500, 499, 501, 4, 40, 450)});
    WriteTables(suite_.suite, 2, 17, {PutCallRow(17, 20241202, 100, 200, 300, 400)});
    UncompressedDBObject db;
    int rows = 0, fields = 0;
    db.selectBulkMarket(1, 17, 0, 0, rows, fields);
    // As text 5000 would sort before 950, so this pair of strikes tells an order by value from an
    // order by characters.
    EXPECT_EQ(Dates(db.BulkRows, 1), (std::vector<int32_t>{950, 5000})) << "strikes by value";
    EXPECT_EQ(fields, 11);
    db.listContracts(2, 17, rows, fields);
    ASSERT_EQ(rows, 1);
    // A put/call table has no deliveries, so its single catalog row carries the fixed key 54, the
    // same one the stream shows for it.
    EXPECT_EQ(db.CatalogRows[0][0], 54);
}

TEST_F(ServerTables, InvalidCodeMissingDamagedAndCreatedPairs) {
    UncompressedDBObject db;
    // Starts away from 0 so that the check proves the query clears both counts when it refuses the
    // type.
    int rows = 7, fields = 7;
    db.selectBulkMarket(3, 17, 0, 0, rows, fields);
    EXPECT_EQ(rows + fields, 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Error: Invalid Market Type"}));
    suite_.ui.boxes.clear();

    // No pair for block 300: an empty pair is made, and it holds nothing.
    int32_t first = 1, last = 1;
    // Number 250 rounds up to block 300, for which the fixture wrote nothing.
    db.getSeriesDateRange(0, 250, first, last);
    EXPECT_EQ(first + last, 0);
    EXPECT_TRUE(suite_.suite.FileExists("archives/C/N/(000300).dbx"));
    EXPECT_TRUE(suite_.suite.FileExists("archives/C/N/(000300).cdx"));
    db.selectBulkMarket(0, 250, 0, 0, rows, fields);
    EXPECT_EQ(rows, 0);

    // An index without its table is no table, and no table is made over it.
    suite_.suite.WriteFile("archives/C/N/(000400).cdx", "index");
    // Number 350 rounds up to block 400. The index text must also survive, which the read after
    // this checks.
    EXPECT_FALSE(db.OpenTable(0, 350));
    EXPECT_FALSE(suite_.suite.FileExists("archives/C/N/(000400).dbx"));
    EXPECT_EQ(suite_.suite.ReadFile("archives/C/N/(000400).cdx"), "index");

    // A table without its index is read.
    suite_.suite.RemoveFile("archives/C/N/(000100).cdx");
    // The table alone is enough to answer, and the check after it shows that no new index is
    // written beside it.
    db.selectBulkMarket(0, 17, 0, 0, rows, fields);
    EXPECT_EQ(rows, 5);
    EXPECT_FALSE(suite_.suite.FileExists("archives/C/N/(000100).cdx"));

    // A damaged table is reported and left as it is.
    suite_.suite.WriteFile("archives/C/N/(000500).dbx", "not a table at all, not a table at all");
    suite_.suite.WriteFile("archives/C/N/(000500).cdx", "");
    db.selectBulkMarket(0, 450, 0, 0, rows, fields);
    EXPECT_EQ(rows + fields, 0);
    ASSERT_EQ(suite_.ui.boxes.size(), 1u);
    EXPECT_EQ(suite_.ui.boxes[0].caption, "Error");
    EXPECT_NE(suite_.ui.boxes[0].text.find("Server error opening "), std::string::npos);
    EXPECT_NE(suite_.ui.boxes[0].text.find("(000500).dbx in selBulkMarket(...)"), std::string::npos);
    EXPECT_EQ(suite_.suite.ReadFile("archives/C/N/(000500).dbx"), "not a table at all, not a table at all");
    // So does the record-set query, while a lone index gives no message and no table.
    suite_.ui.boxes.clear();
    // Set to 1 again so that the sum of 0 shows that both outputs were written.
    int count = 1, recordFields = 1;
    int32_t date = 0;
    db.getFirstRecordSet(0, 450, count, recordFields, date);
    EXPECT_EQ(count + recordFields, 0);
    ASSERT_EQ(suite_.ui.boxes.size(), 1u);
    EXPECT_NE(suite_.ui.boxes[0].text.find("(000500).dbx in getFirstRecordSet(...)"), std::string::npos);
    suite_.ui.boxes.clear();
    // Block 400 still holds its lone index from above, so this covers the silent case with the
    // same object that has just reported the damaged table.
    db.getFirstRecordSet(0, 350, count, recordFields, date);
    EXPECT_EQ(count + recordFields, 0);
    EXPECT_TRUE(suite_.ui.boxes.empty());
    EXPECT_FALSE(suite_.suite.FileExists("archives/C/N/(000400).dbx"));
    // The catalog query reports it as well, through its exception handler's message.
    suite_.ui.boxes.clear();
    db.listContracts(0, 450, rows, fields);
    EXPECT_EQ(rows + fields, 0);
    ASSERT_EQ(suite_.ui.boxes.size(), 1u);
    EXPECT_EQ(suite_.ui.boxes[0].caption, "Error");
    // Searching backwards from position 0 can match at the very start and nowhere else, so this
    // tests for a prefix.
    EXPECT_EQ(suite_.ui.boxes[0].text.rfind("listContracts( ) cdbio\\UnCompDBFile(", 0), 0u)
        << suite_.ui.boxes[0].text;
    // The message quotes the object's own two paths, so they must still name the pair of the
    // failed query when it is built.
    EXPECT_NE(suite_.ui.boxes[0].text.find("):\nException caught: " + db.DataPath + "\n" + db.IndexPath),
              std::string::npos)
        << suite_.ui.boxes[0].text;

    // A table of another kind's layout in a futures table's place is no table of this kind, also
    // where a sound table stood there a moment before and was read.
    suite_.ui.boxes.clear();
    // Reading the sound table first matters: an answer kept from it would otherwise hide that the
    // file has since been replaced. Number 550 lies in block 600.
    WriteTables(suite_.suite, 0, 550, {FuturesRow(550, 202412, 20241202, 1, 2, 1, 2, 3, 4)});
    db.getSeriesDateRange(0, 550, first, last);
    EXPECT_EQ(last, 20241202) << "the sound table";
    WriteTables(suite_.suite, 2, 550, {PutCallRow(550, 20241202, 1, 2, 3, 4)});
    // The put/call table is a valid table with other columns, so the open must compare the layout
    // and cannot stop at a readable header.
    suite_.suite.WriteFile("archives/C/N/(000600).dbx", suite_.suite.ReadFile("archives/C/PC/(000600).dbx"));
    suite_.suite.WriteFile("archives/C/N/(000600).cdx", "");
    db.selectBulkMarket(0, 550, 0, 0, rows, fields);
    EXPECT_EQ(rows + fields, 0);
    // The bulk query shows one box. The date range query after it answers 0 without a box, so the
    // second box counted at the end comes from the catalog query.
    EXPECT_EQ(suite_.ui.boxes.size(), 1u);
    db.getSeriesDateRange(0, 550, first, last);
    EXPECT_EQ(first + last, 0);
    db.listContracts(0, 550, rows, fields);
    EXPECT_EQ(rows + fields, 0);
    EXPECT_EQ(suite_.ui.boxes.size(), 2u) << "the catalog query reports the table it cannot open";
}

TEST_F(ServerTables, ThePartitionDateIsTheOneStartupRead) {
    // The server's settings change after start-up, and rq.ini names another folder: the table object
    // keeps the date start-up read into the description.
    suite_.suite.WriteFile("archives/svr/pellorin.ini",
                           "[Settings]\r\nUsePartition=1\r\nPartition=20241203\r\n");
    suite_.suite.SetRqIni("Program", "Directory", suite_.suite.Root() + "elsewhere/");
    // Made after both changes, so a constructor that read the settings file or the folder afresh
    // would show a different date here.
    UncompressedDBObject db;
    EXPECT_EQ(db.PartitionDate, kPartitionDate);
    EXPECT_TRUE(db.OpenTable(0, 17));
    EXPECT_EQ(db.PartitionDate, kPartitionDate);
    int rows = 0, fields = 0;
    // A partition date of 20241203 would leave out the one row of 20241202 and give 4.
    db.selectBulkMarket(0, 17, 0, 0, rows, fields);
    EXPECT_EQ(rows, 5) << "the rows from 20241202 on";
    EXPECT_EQ(db.PartitionDate, kPartitionDate);
}

TEST_F(ServerTables, ExistingFilesAreFoundWithoutRegardToCase) {
    // Both files are kept in memory first, because they are removed and written again under names
    // with capital extensions.
    const std::string data = suite_.suite.ReadFile("archives/C/N/(000100).dbx");
    const std::string index = suite_.suite.ReadFile("archives/C/N/(000100).cdx");
    suite_.suite.RemoveFile("archives/C/N/(000100).dbx");
    suite_.suite.RemoveFile("archives/C/N/(000100).cdx");
    suite_.suite.WriteFile("archives/C/N/(000100).DBX", data);
    suite_.suite.WriteFile("archives/C/N/(000100).CDX", index);
    UncompressedDBObject db;
    int rows = 0, fields = 0;
    db.selectBulkMarket(0, 17, 0, 0, rows, fields);
    EXPECT_EQ(rows, 5);
    int entries = 0;
    // Where the file system tells capitals apart, an object that overlooked the existing pair
    // would make an empty one beside it and the folder would hold four entries.
    for ([[maybe_unused]] const auto& e :
         std::filesystem::directory_iterator(suite_.suite.Path("archives/C/N")))
        ++entries;
    EXPECT_EQ(entries, 2) << "no empty pair is made beside the existing one";
    EXPECT_EQ(suite_.suite.ReadFile("archives/C/N/(000100).DBX"), data);
    EXPECT_TRUE(suite_.ui.boxes.empty());
}

TEST_F(ServerTables, TableStillBeingWrittenCountsItsCompleteRows) {
    const std::string relative = "archives/C/N/(000100).dbx";
    std::string bytes = suite_.suite.ReadFile(relative);
    // One byte is the mark that closes the table, and the other 20 come out of the last record.
    // That record is 202503 of 20241205, one of the five rows, so four remain although the header
    // still counts it.
    bytes.resize(bytes.size() - 1 - 20); // the last record is half written, its count already in the header
    suite_.suite.WriteFile(relative, bytes);
    UncompressedDBObject db;
    int rows = 0, fields = 0;
    db.selectBulkMarket(0, 17, 0, 0, rows, fields);
    EXPECT_EQ(rows, 4);
}

// What the table stream's scan learns of a market: the date range, the rows of the last date and
// of the date before it, and the message boxes shown meanwhile.
struct LastSets {
    // The zeros mean nothing found. They stay in place when a market has no rows, because neither
    // way asks for record sets then.
    int32_t first = 0, last = 0, date = 0, prevDate = 0;
    int count = 0, fields = 0, prevCount = 0, prevFields = 0;
    std::vector<UncompressedDBObject::RowType> rows, prevRows;
    size_t boxes = 0;
    // Compares each member, the rows and the number of boxes included, so a new member takes part
    // without further work.
    bool operator==(const LastSets&) const = default;
};

// Text for a failed comparison. It leaves out the rows themselves, so two results can print alike
// and still be unequal.
std::string Show(const LastSets& s) {
    return std::to_string(s.first) + "-" + std::to_string(s.last) + " last " + std::to_string(s.date) + " x" +
           std::to_string(s.count) + "/" + std::to_string(s.fields) + " before " +
           std::to_string(s.prevDate) + " x" + std::to_string(s.prevCount) + "/" +
           std::to_string(s.prevFields) + " boxes " + std::to_string(s.boxes);
}

// The rows of the last date found, then the record set before it on the table left open.
void TakeLastAndPrevious(UncompressedDBObject& db, LastSets& s) {
    // The rows must be copied before the next call, since getPrevRecordSet puts its own rows into
    // the same member.
    s.rows = db.RecordSetRows;
    // The previous set starts from the last set's date, which the call then replaces by the
    // earlier date it finds, or by 0 when there is none.
    s.prevCount = s.count, s.prevFields = s.fields, s.prevDate = s.date;
    db.getPrevRecordSet(s.prevCount, s.prevFields, s.prevDate);
    s.prevRows = db.RecordSetRows;
}

// The market's sets as three queries give them: the range, the first record set from its last date,
// the record set before that.
LastSets ByThreeQueries(int code, int n, const FactsheetSuite& suite) {
    // The suite gathers boxes over the whole test, so the difference taken at the end gives those
    // of this one run.
    const size_t boxes = suite.ui.boxes.size();
    // A new object for each run, so that no open table or position carries over from the other
    // way.
    UncompressedDBObject db;
    LastSets s;
    db.getSeriesDateRange(code, n, s.first, s.last);
    // A last date of 0 means no rows. Asking on would open the table again and could add boxes
    // that the other way does not show.
    if (s.last != 0) {
        s.date = s.last;
        db.getFirstRecordSet(code, n, s.count, s.fields, s.date);
        TakeLastAndPrevious(db, s);
    }
    s.boxes = suite.ui.boxes.size() - boxes;
    return s;
}

// The same from getLastRecordSet's one look at the table, then the record set before.
LastSets ByOneLook(int code, int n, const FactsheetSuite& suite) {
    const size_t boxes = suite.ui.boxes.size();
    UncompressedDBObject db;
    LastSets s;
    // One call fills the range and the last record set and leaves the table open, so the step back
    // that follows needs no market.
    db.getLastRecordSet(code, n, s.first, s.last, s.count, s.fields, s.date);
    if (s.last != 0) {
        TakeLastAndPrevious(db, s);
    }
    s.boxes = suite.ui.boxes.size() - boxes;
    return s;
}

TEST_F(ServerTables, OneLookAtTheTableAnswersAsTheThreeQueries) {
    const std::string block = "archives/C/N/(000100)";
    struct Case {
        const char* what;
        int code, number;
        std::function<void()> arrange; // run before each of the two ways
        int32_t last;
        std::vector<std::string> files; // of archives/C/N afterwards
    };
    const auto keep = [] {};
    const auto noPair = [&] {
        suite_.suite.RemoveFile(block + ".dbx");
        suite_.suite.RemoveFile(block + ".cdx");
    };
    const auto size = [&](const std::string& relative) { return suite_.suite.ReadFile(relative).size(); };
    // Taken now, while the fixture's pair still stands, because the empty table written below
    // replaces it.
    const size_t dataSize = size(block + ".dbx"), indexSize = size(block + ".cdx");
    WriteTables(suite_.suite, 2, 17, {PutCallRow(17, 20241202, 1, 2, 3, 4)});
    const size_t putCallSize = size("archives/C/PC/(000100).dbx");
    const std::vector<std::string> pair = {"(000100).cdx " + std::to_string(indexSize),
                                           "(000100).dbx " + std::to_string(dataSize)};
    // Written just to learn the sizes of an empty pair. The case without a pair expects the object
    // to make files of the same sizes.
    WriteTables(suite_.suite, 0, 17, {});
    const std::vector<std::string> emptyPair = {"(000100).cdx " + std::to_string(size(block + ".cdx")),
                                                "(000100).dbx " + std::to_string(size(block + ".dbx"))};
    // The files expected afterwards matter as much as the answer: a query may make an empty pair
    // where none exists, but must leave a lone index, a damaged table or a folder as it found
    // them. The damaged text is 24 characters long, hence its size.
    const Case cases[] = {
        {"the market's rows", 0, 17, keep, 20241205, pair},
        {"one row", 0, 18, keep, 20241203, pair},
        {"the table lacks the market", 0, 19, keep, 0, pair},
        {"an invalid type", 3, 17, keep, 0, pair},
        {"no pair: an empty one is made", 0, 17, noPair, 0, emptyPair},
        {"an index without its table",
         0,
         17,
         [&] {
             noPair();
             suite_.suite.WriteFile(block + ".cdx", "index");
         },
         0,
         {"(000100).cdx 5"}},
        {"a damaged table",
         0,
         17,
         [&] { suite_.suite.WriteFile(block + ".dbx", "not a table, not a table"); },
         0,
         {"(000100).cdx " + std::to_string(indexSize), "(000100).dbx 24"}},
        {"a table of another layout",
         0,
         17,
         [&] {
             WriteTables(suite_.suite, 2, 17, {PutCallRow(17, 20241202, 1, 2, 3, 4)});
             suite_.suite.WriteFile(block + ".dbx", suite_.suite.ReadFile("archives/C/PC/(000100).dbx"));
         },
         0,
         {"(000100).cdx " + std::to_string(indexSize), "(000100).dbx " + std::to_string(putCallSize)}},
        {"a folder in the table's place",
         0,
         17,
         [&] {
             // A folder of the table's name cannot be opened as a table, yet the name is taken.
             // The expected listing has no index, so nothing is made beside it.
             noPair();
             std::filesystem::create_directories(suite_.suite.Path(block + ".dbx"));
         },
         0,
         {"(000100).dbx/ "}},
        {"the pair spelled in capitals",
         0,
         17,
         [&] {
             noPair();
             WriteTables(suite_.suite, 0, 17, FuturesRows());
             std::filesystem::rename(suite_.suite.Path(block + ".dbx"), suite_.suite.Path(block + ".DBX"));
             std::filesystem::rename(suite_.suite.Path(block + ".cdx"), suite_.suite.Path(block + ".CDX"));
         },
         20241205,
         {"(000100).CDX " + std::to_string(indexSize), "(000100).DBX " + std::to_string(dataSize)}},
    };
    const auto files = [&] {
        std::vector<std::string> out;
        // A folder gets a slash and no size, so it cannot pass for a file of the same name.
        for (const auto& e : std::filesystem::directory_iterator(suite_.suite.Path("archives/C/N")))
            out.push_back(e.path().filename().string() + (e.is_directory() ? "/" : "") + " " +
                          (e.is_regular_file() ? std::to_string(e.file_size()) : ""));
        // The directory gives its entries in no set order, so they are sorted before the
        // comparison.
        std::sort(out.begin(), out.end());
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilds the folder before each way, since the first way may have made files that would
        // change what the second one finds.
        const auto reset = [&] {
            std::filesystem::remove_all(suite_.suite.Path("archives/C/N"));
            WriteTables(suite_.suite, 0, 17, FuturesRows());
            c.arrange();
        };
        reset();
        const LastSets one = ByOneLook(c.code, c.number, suite_);
        // Listed before the second reset, which would wipe what the first way left behind.
        const std::vector<std::string> after = files();
        reset();
        const LastSets three = ByThreeQueries(c.code, c.number, suite_);
        EXPECT_EQ(one, three) << Show(one) << "\n" << Show(three);
        // Two equal answers could both be wrong, so the last date is also held against a known
        // value.
        EXPECT_EQ(one.last, c.last);
        EXPECT_EQ(after, c.files);
        EXPECT_EQ(files(), c.files);
    }
}

TEST_F(ServerTables, OneLookAtTheTableAnswersAsTheThreeQueriesOnGeneratedTables) {
    // The fixed seed gives the same tables in each run, so a failure reported by type, market and
    // trial can be repeated.
    std::mt19937 random(25);
    // Gives 0 to below - 1, so below must be positive. The remainder is used because the standard
    // distributions may draw differently from one library to another.
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    // Dates around the partition date and today (20241231), some of them no dates at all.
    const auto dateText = [&]() -> std::string {
        const int32_t dates[] = {20241115, 20241129, 20241201, kPartitionDate,       20241203, 20241210,
                                 20241230, 20241231, 20250102, 20250110, 19191231};
        // About one row in twelve gets a text that is no date, such as 31 November, an empty cell
        // or a bare year, to see that both ways treat it alike.
        if (pick(12) == 0) {
            const char* odd[] = {"20241131", "", "  2024", "abc"};
            return odd[pick(4)];
        }
        return Num(dates[pick(static_cast<int>(std::size(dates)))]);
    };
    struct Kind {
        int code;
        std::vector<int> numbers; // the markets of the table (the first one's block)
        std::vector<int> asked;   // the markets asked for
    };
    // Each list of asked markets holds one without rows, such as 19 or 5112. For the stocks it
    // also holds the block base 5100, which stands for the whole block.
    const Kind kinds[] = {{0, {17, 18, 20}, {17, 18, 19, 20}}, {1, {17, 18}, {17, 18, 19}},
                          {2, {17, 18}, {17, 18, 19}},         {256, {5110, 5111}, {5100, 5110, 5111, 5112}},
                          {257, {17, 18}, {17, 18, 19}},       {258, {17}, {17, 18}}};
    int compared = 0, withRows = 0;
    for (const Kind& kind : kinds) {
        for (int trial = 0; trial < 12; ++trial) {
            std::vector<tables::Row> rows;
            const int count = 1 + pick(40);
            for (int i = 0; i < count; ++i) {
                const int n = kind.numbers[static_cast<size_t>(pick(static_cast<int>(kind.numbers.size())))];
                // About one row in six is deleted, so sometimes the newest row or a whole day does
                // not count.
                const bool deleted = pick(6) == 0;
                const int32_t v = 100 + pick(900);
                tables::Row row;
                switch (kind.code) {
                case 0:
                    row = FuturesRow(n, 202412 + 3 * pick(2), 0, v, v + 5, v - 5, v + 1, pick(9), pick(90),
                                     deleted);
                    // The row is made with date 0 and the cell replaced by text, because the row
                    // maker takes a number and could not carry the odd dates. The index is the
                    // place of the date column, which differs from kind to kind.
                    row.cells[2] = dateText();
                    break;
                case 1:
                case 257:
                    // The strikes 900, 950 and 1000 sort differently as text and as values, since
                    // 1000 comes first as text.
                    row = OptionRow(n, 202503, 900 + 50 * pick(3), 0, v + 5, v - 5, v, v - 1, v + 1, pick(9),
                                    pick(90), v - 2, deleted);
                    row.cells[3] = dateText();
                    break;
                case 256:
                    row = StockRow(n, 0, v, v + 5, v - 5, v + 1, pick(900), deleted);
                    row.cells[2] = dateText();
                    break;
                // Takes both put/call types, 2 and 258.
                default:
                    row = PutCallRow(n, 0, v, v + 1, v + 2, v + 3, deleted);
                    row.cells[1] = dateText();
                    break;
                }
                rows.push_back(row);
            }
            // The first market picks the block, and the others of the list lie in the same one.
            WriteTables(suite_.suite, kind.code, kind.numbers[0], rows);
            for (int n : kind.asked) {
                SCOPED_TRACE(std::to_string(kind.code) + " " + std::to_string(n) + " trial " +
                             std::to_string(trial));
                // No reset is needed between the two ways here, as the pair exists and both read
                // the same table.
                const LastSets one = ByOneLook(kind.code, n, suite_);
                const LastSets three = ByThreeQueries(kind.code, n, suite_);
                EXPECT_EQ(one, three) << Show(one) << "\n" << Show(three);
                ++compared;
                withRows += one.count > 0;
            }
        }
    }
    // Guards the test itself: two empty answers are equal too. The lists ask 19 markets in each of
    // 12 trials, 228 in all, so more than 76 must have found rows.
    EXPECT_GT(withRows, compared / 3) << "most markets asked for have rows";
}

// Reads the stream to its end, so it must be set to a market or a date again before it can give
// further days.
std::vector<std::string> StreamDays(TUncompressedDBFile& stream) {
    std::vector<std::string> out;
    while (stream.FetchNextDay())
        out.push_back(Describe(stream.CurrentDay()));
    return out;
}

TEST_F(ServerTables, StreamDaysAndTheDayBeforeTheStart) {
    TUncompressedDBFile stream;
    // The three values are the market number, the high byte of the type and its low byte: {5110,
    // 1, 0} is type 256 and {17, 0, 2} is type 2.
    stream.SetMarket({17, 0, 0});
    ASSERT_TRUE(stream.Exists());
    // A futures row has no bid or ask, so both show the close, 107 on the first day. The stream
    // begins at the partition date, as the bulk query does.
    EXPECT_EQ(StreamDays(stream),
              (std::vector<std::string>{"20241202: [202412/0 O102 H112 L92 C107 B107 A107 v7 i52]",
                                        "20241203: [202412/0 O103 H113 L93 C108 B108 A108 v9 i53] "
                                        "[202503/0 O203 H213 L193 C208 B208 A208 v10 i63]",
                                        "20241205: [202412/0 O104 H114 L94 C109 B109 A109 v11 i54] "
                                        "[202503/0 O204 H214 L194 C209 B209 A209 v12 i64]"}));
    // A start between two dates with rows: the last date before it comes first, whole.
    stream.SetMarket({17, 0, 0});
    // 20241204 has no rows. The stream gives 20241203 as the day before the start and then
    // 20241205, two days in all.
    stream.SeekToDate(20241204, 0);
    const std::vector<std::string> days = StreamDays(stream);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].substr(0, 8), "20241203");
    EXPECT_NE(days[0].find("202412/0"), std::string::npos);
    EXPECT_NE(days[0].find("202503/0"), std::string::npos);

    // The reader given the next market without a seek starts at that market's beginning again.
    stream.SetMarket({17, 0, 0});
    // Had the earlier seek stayed in force, the stream would begin at 20241203 and give two days
    // instead of three.
    const std::vector<std::string> again = StreamDays(stream);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[0].substr(0, 8), "20241202");
}

TEST_F(ServerTables, StreamOfPutCallBlockAndOptions) {
    WriteTables(suite_.suite, 2, 17, {PutCallRow(17, 20241202, 100, 200, 300, 400)});
    WriteTables(
        suite_.suite, 256, 5110,
        {StockRow(5110, 20241202, 10, 12, 9, 11, 100), StockRow(5111, 20241202, 20, 22, 19, 21, 200)});
    WriteTables(suite_.suite, 1, 17, {OptionRow(17, 202412, 5000, 20241202, 60, 40, 50, 49, 51, 3, 30, 45)});
    TUncompressedDBFile stream;
    stream.SetMarket({17, 0, 2});
    // The row's four values fill open to close, bid and ask repeat the last one, and volume and
    // open interest are 0.
    EXPECT_EQ(StreamDays(stream),
              (std::vector<std::string>{"20241202: [54/0 O100 H200 L300 C400 B400 A400 v0 i0]"}));
    stream.SetMarket({5110, 1, 0});
    // The stocks appear under their places in the block, 10 and 11, and both rows of the date form
    // one day.
    EXPECT_EQ(StreamDays(stream), (std::vector<std::string>{"20241202: [10/0 O10 H12 L9 C11 B11 A11 v100 i0] "
                                                            "[11/0 O20 H22 L19 C21 B21 A21 v200 i0]"}));
    // The scan of an option market takes the open from OPEN before any bulk read.
    stream.SetMarket({17, 0, 1});
    int32_t first = 0, last = 0;
    StoredDay lastDay, prevDay;
    // The open of 45 comes from the row's last column. The table holds a single date, so the scan
    // succeeds with an empty previous day.
    ASSERT_TRUE(stream.ScanFirstAndLastDay(first, last, lastDay, prevDay));
    EXPECT_EQ(Describe(lastDay), "20241202: [202412/5000 O45 H60 L40 C50 B49 A51 v3 i30]");
    EXPECT_EQ(prevDay.count, 0);
}

// The last-date scan of every market of a table whose rows stand in key order (by market, then
// day, then delivery; markets 10 to 49, whose texts sort as their numbers): its tags are read from
// the rows as they stand, so the table in the cache is its bytes and hardly more, and no tag is
// sorted unless the rows are out of its order (two deliveries a day are out of the series tag's).
TEST_F(ServerTables, AScanOfRowsInKeyOrderSortsNothingAndCopiesNoKey) {
    const struct {
        const char* what;
        std::vector<int32_t> deliveries;
        bool seriesSorted;
    } cases[] = {{"one delivery", {202503}, false}, {"two deliveries", {202503, 202506}, true}};
    const std::vector<int32_t> days = Weekdays(20241118, 20241231);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The byte count at the end covers the whole cache, so tables of earlier work must be gone
        // first.
        tables::DbfTable::ClearCache();
        std::vector<tables::Row> rows;
        // The loops set the key order: market outermost, then day, then delivery. With two
        // deliveries the third row returns to 202503 after 202506, which is what puts the rows out
        // of the series tag's order.
        for (int n = 10; n < 50; ++n)
            for (int32_t day : days)
                for (int32_t delivery : c.deliveries)
                    rows.push_back(FuturesRow(n, delivery, day, 100, 110, 90, 105, 5, 50));
        const std::string path = WriteTables(suite_.suite, 0, 10, rows);
        TUncompressedDBFile stream;
        for (int n = 10; n < 50; ++n) {
            stream.SetMarket({n, 0, 0});
            int32_t first = 0, last = 0;
            StoredDay lastDay, prevDay;
            ASSERT_TRUE(stream.ScanFirstAndLastDay(first, last, lastDay, prevDay));
            EXPECT_EQ(last, 20241231);
            EXPECT_EQ(lastDay.count, static_cast<int>(c.deliveries.size()));
            EXPECT_EQ(prevDay.date, 20241230);
        }
        std::string error;
        // Opening the same path gives access to the table that the scans used: the two tags are
        // already counted as built before this test asks for one.
        const auto table = tables::DbfTable::Open(path, error);
        ASSERT_TRUE(table) << error;
        EXPECT_EQ(table->TagsBuilt(), 2) << "the series and the all tag";
        EXPECT_EQ(table->GetTag(*pricetables::FindTag(0, "IDX_SERIES")).Sorted(), c.seriesSorted);
        EXPECT_FALSE(table->GetTag(*pricetables::FindTag(0, "IDX_ALL")).Sorted());
        // Looking at both tags must not have built a further one, or the counts above would
        // describe this test and not the scans.
        EXPECT_EQ(table->TagsBuilt(), 2);
        const size_t file = suite_.suite.ReadFile("archives/C/N/(000100).dbx").size();
        // A sorted tag costs one four-byte row number for each row, so 1000 rows take 4000 bytes.
        // A tag read in row order costs nothing here.
        const size_t rowTable = c.seriesSorted ? rows.size() * sizeof(uint32_t) : 0;
        // The 4096 bytes allow for bookkeeping. A market and date key has 14 characters, so copied
        // keys of 1000 rows alone would take 14000 bytes and break the limit.
        EXPECT_LE(tables::DbfTable::CacheBytes(), file + rowTable + 4096);
    }
}

TEST_F(ServerTables, PartitioningOffMeansNoData) {
    TUncompressedDBFile stream;
    stream.SetMarket({17, 0, 0});
    // Proves that the table object was there, so that its absence below comes from the change and
    // not from the start.
    ASSERT_NE(stream.Table(), nullptr);
    // Ends partitioning while the stream still holds its table. The next SetMarket is the point
    // where the stream takes notice.
    partition_.reset();
    stream.SetMarket({17, 0, 0});
    EXPECT_EQ(stream.Table(), nullptr) << "the table object goes when partitioning is off";
    EXPECT_FALSE(stream.Exists());
    // Fetching and reading the manifest must also work without a table object, giving no day and
    // an empty list.
    EXPECT_FALSE(stream.FetchNextDay());
    stream.ReadManifest();
    EXPECT_EQ(stream.Manifest.GetCount(), 0);
}

} // namespace
