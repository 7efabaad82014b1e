// The stock factsheet file: header checks, the 50-record block cache, reading past the end and
// growing the file by free records.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "FactsheetFixture.h"
#include "factsheetdb/DbFact.h"

namespace {

StockRecordSpec Stock(const std::string& symbol, const std::string& name = "NAME") {
    StockRecordSpec s;
    s.symbol = symbol;
    s.name = name;
    s.exchange = "NYSE";
    s.startDate = "20000103";
    return s;
}

std::string Header(int16_t version, int16_t length, size_t size = kStockRecordSize) {
    std::string h(size, ' ');
    h[0] = static_cast<char>(version & 0xFF);
    h[1] = static_cast<char>(version >> 8);
    h[2] = static_cast<char>(length & 0xFF);
    h[3] = static_cast<char>(length >> 8);
    return h;
}

TEST(StockFactFile, HeaderChecks) {
    struct Case {
        std::string bytes;
        const char* message; // null: accepted
    } cases[] = {
        {std::string(100, ' '), "sdbfact2.adm file is too small to be valid"},
        {Header(100, 260), "sdbfact2.adm file version does not match RQ version"},
        {Header(101, 200), "sdbfact2.adm file version does not match RQ version"},
        {Header(101, 260), nullptr},
        {Header(101, 300, 300), nullptr},
    };
    for (const Case& c : cases) {
        FactsheetSuite fs;
        fs.suite.WriteFile("archives/sdbfact2.adm", c.bytes);
        CDbFact db;
        const bool ok = db.Load();
        EXPECT_EQ(ok, c.message == nullptr) << (c.message ? c.message : "accepted");
        if (c.message) {
            ASSERT_EQ(fs.ui.boxes.size(), 1u);
            EXPECT_EQ(fs.ui.boxes[0].caption, "Exception");
            EXPECT_EQ(fs.ui.boxes[0].text, c.message);
            // The file stays closed: every later access fails the same way.
            EXPECT_THROW(db.NumberOfStocks(), EErrort);
        } else {
            EXPECT_EQ(db.NumberOfStocks(), 0);
        }
    }
}

TEST(StockFactFile, MissingFileReadsEmptyAndWritesNothing) {
    FactsheetSuite fs;
    fs.suite.RemoveFile("archives/sdbfact2.adm");
    CDbFact db;
    ASSERT_TRUE(db.Load());
    EXPECT_EQ(db.NumberOfStocks(), 0);
    EXPECT_TRUE(db.IsEmpty({1000, 1, 0}));
    char record[kStockRecordSize];
    EXPECT_FALSE(db.AccessStockRecord(1000, record, false, false));
    // A write that could not happen is not reported as done, and no file appears.
    Stock("IBM").ToRecord(record);
    EXPECT_FALSE(db.AccessStockRecord(1000, record, true, false));
    EXPECT_FALSE(fs.suite.FileExists("archives/sdbfact2.adm"));
}

TEST(StockFactFile, RecordsByNumberAndReadingPastTheEnd) {
    FactsheetSuite fs;
    fs.stocks.clear();
    for (int n = 1000; n <= 1259; ++n)
        fs.stocks[n] = Stock("S" + std::to_string(n));
    fs.WriteStocks(); // 261 records: the header and markets 1000..1259
    CDbFact db;
    ASSERT_TRUE(db.Load());
    EXPECT_EQ(db.NumberOfStocks(), 260);
    char record[kStockRecordSize];
    EXPECT_FALSE(db.AccessStockRecord(999, record, false, false));
    ASSERT_TRUE(db.AccessStockRecord(1000, record, false, false));
    EXPECT_EQ(std::string(record + 66, 5), "S1000");
    ASSERT_TRUE(db.AccessStockRecord(1260, record, false, false));
    char free[kStockRecordSize];
    MakeFreeStockRecord(free);
    EXPECT_EQ(std::memcmp(record, free, kStockRecordSize), 0);
    EXPECT_TRUE(db.IsEmpty({1260, 1, 0}));
    EXPECT_EQ(db.GetFact({1259, 1, 0}, 2), "S1259");
    EXPECT_EQ(db.GetFact({1259, 1, 0}, 1), "1259");
}

TEST(StockFactFile, BlockCacheHoldsFiftyRecords) {
    FactsheetSuite fs;
    fs.stocks.clear();
    for (int n = 1000; n <= 1120; ++n)
        fs.stocks[n] = Stock("OLD");
    fs.WriteStocks();
    CDbFact db;
    ASSERT_TRUE(db.Load());
    EXPECT_EQ(db.GetFact({1049, 1, 0}, 2), "OLD");
    EXPECT_EQ(db.StockCacheFirstNumber, 1000);
    // Another program changes the records in place: the cached block still answers until it is
    // forgotten.
    FILE* f = std::fopen(fs.Path("archives/sdbfact2.adm").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    for (int n : {1010, 1050}) {
        std::fseek(f, (n - 999) * kStockRecordSize + 66, SEEK_SET);
        std::fwrite("NEW", 1, 3, f);
    }
    std::fclose(f);
    EXPECT_EQ(db.GetFact({1010, 1, 0}, 2), "OLD");
    EXPECT_EQ(db.GetFact({1050, 1, 0}, 2), "NEW"); // another block: read afresh
    EXPECT_EQ(db.StockCacheFirstNumber, 1050);
    db.ResetLookups();
    EXPECT_EQ(db.StockCacheFirstNumber, -1);
}

TEST(StockFactFile, WritingPastTheEndAppendsTwoHundredFreeRecords) {
    for (int length : {260, 300}) {
        SCOPED_TRACE(length);
        FactsheetSuite fs;
        fs.stocks.clear();
        for (int n = 1000; n <= 1259; ++n)
            fs.stocks[n] = Stock("S");
        fs.WriteStocks(length);
        CDbFact db;
        ASSERT_TRUE(db.Load());
        char record[kStockRecordSize];
        Stock("NEW").ToRecord(record);
        ASSERT_TRUE(db.AccessStockRecord(1300, record, true, false));
        struct stat st;
        ASSERT_EQ(::stat(fs.Path("archives/sdbfact2.adm").c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 501 * length); // records 261..500 appended
        EXPECT_EQ(db.NumberOfStocks(), 500);
        EXPECT_EQ(db.GetFact({1300, 1, 0}, 2), "NEW");
        EXPECT_TRUE(db.IsEmpty({1299, 1, 0}));
        EXPECT_TRUE(db.IsEmpty({1499, 1, 0}));
        const std::string bytes = fs.suite.ReadFile("archives/sdbfact2.adm");
        EXPECT_EQ(bytes[static_cast<size_t>(261 * length)], 'F');
        EXPECT_EQ(bytes.substr(static_cast<size_t>(261 * length) + 1, static_cast<size_t>(length) - 1),
                  std::string(static_cast<size_t>(length) - 1, ' '));
        // A second write inside the grown part does not grow the file again.
        ASSERT_TRUE(db.AccessStockRecord(1400, record, true, false));
        ASSERT_EQ(::stat(fs.Path("archives/sdbfact2.adm").c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 501 * length);
    }
}

TEST(StockFactFile, WriteIntoCachedBlockUpdatesTheCache) {
    FactsheetSuite fs;
    CDbFact db;
    ASSERT_TRUE(db.Load());
    EXPECT_EQ(db.GetFact({1000, 1, 0}, 2), "IBM");
    db.SetFact({1000, 1, 0}, 2, "IBM2");
    EXPECT_EQ(db.GetFact({1000, 1, 0}, 2), "IBM2");
    CDbFact other;
    ASSERT_TRUE(other.Load());
    EXPECT_EQ(other.GetFact({1000, 1, 0}, 2), "IBM2");
    CString value("X");
    EXPECT_THROW(db.AccessStockFact(1001, 2, value, true), EErrort) << "past the end of the file by field";
    db.SetFact({1001, 1, 0}, 2, "X"); // an empty market: nothing written
    EXPECT_EQ(db.NumberOfStocks(), 1);
}

TEST(StockFactFile, ReadOnlyFileIsStillReadAndNeverWritten) {
    FactsheetSuite fs;
    fs.stocks[1000].currency = "";
    fs.WriteStocks();
    ::chmod(fs.suite.Root().c_str(), 0755);
    ::chmod(fs.Path("archives/sdbfact2.adm").c_str(), 0444);
    const std::string before = fs.suite.ReadFile("archives/sdbfact2.adm");
    EXPECT_TRUE(RunAsUnprivilegedUser([] {
        CDbFact db;
        if (!db.Load()) return false;
        // The derived currency is answered but not stored; a write is refused with an error.
        if (!(db.GetFact({1000, 1, 0}, 2) == "IBM") || !(db.GetFact({1000, 1, 0}, 17) == "USD")) return false;
        try {
            db.SetFact({1000, 1, 0}, 2, "X");
            return false;
        } catch (const EErrort&) {
        }
        return true;
    }));
    EXPECT_EQ(fs.suite.ReadFile("archives/sdbfact2.adm"), before);
}

} // namespace
