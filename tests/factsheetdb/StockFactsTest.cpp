// The stock factsheet file: header checks, the 50-record block cache and the blocks kept while a
// table is walked, reading past the end and growing the file by free records.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FactsheetFixture.h"
#include "MemoryMappings.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/FactField.h"

namespace {

StockRecordSpec StockSpec(const std::string& symbol, const std::string& name = "NAME") {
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
    StockSpec("IBM").ToRecord(record);
    EXPECT_FALSE(db.AccessStockRecord(1000, record, true, false));
    EXPECT_FALSE(fs.suite.FileExists("archives/sdbfact2.adm"));
}

TEST(StockFactFile, RecordsByNumberAndReadingPastTheEnd) {
    FactsheetSuite fs;
    fs.stocks.clear();
    for (int n = 1000; n <= 1259; ++n)
        fs.stocks[n] = StockSpec("S" + std::to_string(n));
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
    EXPECT_EQ(db.GetFact({1259, 1, 0}, fact::Symbol), "S1259");
    EXPECT_EQ(db.GetFact({1259, 1, 0}, fact::QrxNumber), "1259");
}

TEST(StockFactFile, BlockCacheHoldsFiftyRecords) {
    FactsheetSuite fs;
    fs.stocks.clear();
    for (int n = 1000; n <= 1120; ++n)
        fs.stocks[n] = StockSpec("OLD");
    fs.WriteStocks();
    CDbFact db;
    ASSERT_TRUE(db.Load());
    EXPECT_EQ(db.GetFact({1049, 1, 0}, fact::Symbol), "OLD");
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
    EXPECT_EQ(db.GetFact({1010, 1, 0}, fact::Symbol), "OLD");
    EXPECT_EQ(db.GetFact({1050, 1, 0}, fact::Symbol), "NEW"); // another block: read afresh
    EXPECT_EQ(db.StockCacheFirstNumber, 1050);
    db.ResetLookups();
    EXPECT_EQ(db.StockCacheFirstNumber, -1);
}

// Writes text over the symbols of the given stocks in the file, as another program would.
void ChangeSymbolsInPlace(const std::string& path, int length, std::initializer_list<int> numbers,
                          const char* text) {
    FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    for (int n : numbers) {
        std::fseek(f, long(n - 999) * length + 66, SEEK_SET);
        std::fwrite(text, 1, std::strlen(text), f);
    }
    std::fclose(f);
}

std::string RecordOf(CDbFact& db, int number) {
    char record[kStockRecordSize];
    if (!db.AccessStockRecord(number, record, false, false)) return "(none)";
    return std::string(record, kStockRecordSize);
}

TEST(StockFactFile, AKeepingReadsEachBlockOnceAndGivesTheSameRecords) {
    for (int length : {260, 300}) {
        SCOPED_TRACE(length);
        FactsheetSuite fs;
        fs.stocks.clear();
        for (int n = 1000; n <= 1320; ++n)
            fs.stocks[n] = StockSpec("OLD" + std::to_string(n), "NAME " + std::to_string(n));
        fs.WriteStocks(length); // markets 1000..1320: the last block holds 21 of them
        const std::string path = fs.Path("archives/sdbfact2.adm");
        CDbFact plain;
        ASSERT_TRUE(plain.Load());
        // Every record, in an order that jumps between blocks (as a table sorted by name does), and
        // records past the end: the same bytes as the one-block cache reads.
        std::vector<int> order;
        for (int k = 0; k < 49; ++k)
            for (int n = 1000 + k; n <= 1330; n += 49)
                order.push_back(n);
        order.push_back(5000);
        std::vector<std::string> expected;
        for (int n : order)
            expected.push_back(RecordOf(plain, n));
        CDbFact db;
        ASSERT_TRUE(db.Load());
        {
            CDbFact::StockBlockKeeping keep(db);
            for (size_t i = 0; i < order.size(); ++i)
                ASSERT_EQ(RecordOf(db, order[i]), expected[i]) << order[i];
            // The seven blocks of the file are kept; 5000 lies past the file's blocks.
            EXPECT_EQ(db.KeptStockBlockBytes(), size_t(7) * 50 * kStockRecordSize);
            // Another program's change is not read again while the blocks are kept ...
            ChangeSymbolsInPlace(path, length, {1010, 1060, 1110}, "NEW");
            for (int n : {1060, 1010, 1110})
                EXPECT_EQ(db.GetFact({n, 1, 0}, fact::Symbol), CString("OLD" + std::to_string(n))) << n;
            // ... and this program's own write is.
            char record[kStockRecordSize];
            ASSERT_TRUE(db.AccessStockRecord(1061, record, false, false));
            std::memcpy(record + 66, "MINE", 4);
            ASSERT_TRUE(db.AccessStockRecord(1061, record, true, false));
            EXPECT_EQ(db.GetFact({1061, 1, 0}, fact::Symbol), "MINE061");
            {
                // A keeping within a keeping keeps the same blocks.
                CDbFact::StockBlockKeeping inner(db);
                EXPECT_EQ(db.GetFact({1010, 1, 0}, fact::Symbol), "OLD1010");
            }
            EXPECT_EQ(db.GetFact({1110, 1, 0}, fact::Symbol), "OLD1110");
            // What forgets the cached block forgets the kept ones.
            db.ResetLookups();
            EXPECT_EQ(db.KeptStockBlockBytes(), 0u);
            EXPECT_EQ(db.GetFact({1010, 1, 0}, fact::Symbol), "NEW1010");
            ChangeSymbolsInPlace(path, length, {1011}, "NEW");
            EXPECT_EQ(db.GetFact({1110, 1, 0}, fact::Symbol), "NEW1110");
            EXPECT_EQ(db.GetFact({1011, 1, 0}, fact::Symbol), "OLD1011"); // its block was kept again at 1010
        }
        // The last keeping's end frees the blocks; reads see the file again.
        EXPECT_EQ(db.KeptStockBlockBytes(), 0u);
        EXPECT_EQ(db.GetFact({1011, 1, 0}, fact::Symbol), "NEW1011");
    }
}

// Every record of markets 1000..last in an order that jumps between blocks, as a table sorted by
// name reads them.
std::vector<int> JumpingOrder(int last) {
    std::vector<int> order;
    for (int k = 0; k < 49; ++k)
        for (int n = 1000 + k; n <= last; n += 49)
            order.push_back(n);
    return order;
}

// Within a keeping, what comes to the open file again (a count, a symbol or number look-up, an
// open of the file already open) leaves the kept blocks kept: the walk after it reads no block.
// A real open of the file (a reload) drops them, and its blocks are read again.
TEST(StockFactFile, ACountOrALookUpWithinAKeepingKeepsTheBlocks) {
    struct Case {
        const char* what;
        void (*call)(CDbFact&);
    } cases[] = {
        {"count", [](CDbFact& db) { EXPECT_EQ(db.NumberOfStocks(), 321); }},
        {"symbol", [](CDbFact& db) { EXPECT_EQ(db.FindSymbol("OLD1200", 1, false), 1200); }},
        {"number", [](CDbFact& db) { EXPECT_EQ(db.FindSymbol("1200", 1, false), 1200); }},
        {"open", [](CDbFact& db) { db.OpenStockFactFile(); }},
    };
    FactsheetSuite fs;
    fs.stocks.clear();
    for (int n = 1000; n <= 1320; ++n)
        fs.stocks[n] = StockSpec("OLD" + std::to_string(n));
    fs.WriteStocks(); // seven blocks
    const std::vector<int> order = JumpingOrder(1320);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDbFact db;
        ASSERT_TRUE(db.Load());
        CDbFact::StockBlockKeeping keep(db);
        const uint64_t before = db.StockBlockReads();
        for (int n : order)
            RecordOf(db, n);
        ASSERT_EQ(db.StockBlockReads() - before, 7u);
        c.call(db);
        for (int n : order)
            RecordOf(db, n);
        EXPECT_EQ(db.StockBlockReads() - before, 7u);
        EXPECT_EQ(db.KeptStockBlockBytes(), size_t(7) * 50 * kStockRecordSize);
        // A reload opens the file anew: another program's change is read.
        ChangeSymbolsInPlace(fs.Path("archives/sdbfact2.adm"), kStockRecordSize, {1110}, "NEW");
        ASSERT_TRUE(db.Load());
        EXPECT_EQ(db.KeptStockBlockBytes(), 0u);
        EXPECT_EQ(db.GetFact({1110, 1, 0}, fact::Symbol), "NEW1110");
        ChangeSymbolsInPlace(fs.Path("archives/sdbfact2.adm"), kStockRecordSize, {1110}, "OLD");
    }
}

// The memory the blocks are read into outlives the keeping: the next keeping reads every block
// again, once, into the memory the first one made (whole 2 MiB pieces past the first 2 MiB).
TEST(StockFactFile, TheNextKeepingReadsIntoTheMemoryKeptFromTheLast) {
    struct Case {
        int records;
        size_t memory;
    } cases[] = {
        {321, size_t(7) * 50 * kStockRecordSize}, // seven blocks, held as they are
        {20000, size_t(6) << 20},                 // 400 blocks (5.2 MB) in three pieces
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        FactsheetSuite fs;
        fs.stocks.clear();
        for (int n = 1000; n < 1000 + c.records; n += 97)
            fs.stocks[n] = StockSpec("S" + std::to_string(n));
        fs.WriteStocks();
        ASSERT_EQ(
            ::truncate(fs.Path("archives/sdbfact2.adm").c_str(), off_t(c.records + 1) * kStockRecordSize), 0);
        CDbFact db;
        ASSERT_TRUE(db.Load());
        ASSERT_EQ(db.NumberOfStocks(), c.records);
        const std::vector<int> order = JumpingOrder(999 + c.records);
        CDbFact plain;
        ASSERT_TRUE(plain.Load());
        std::vector<std::string> expected;
        for (int n : order)
            expected.push_back(RecordOf(plain, n));
        const uint64_t blocks = uint64_t(c.records + 49) / 50;
        EXPECT_EQ(db.KeptStockMemoryBytes(), 0u);
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            const uint64_t before = db.StockBlockReads();
            {
                CDbFact::StockBlockKeeping keep(db);
                for (size_t i = 0; i < order.size(); ++i)
                    ASSERT_EQ(RecordOf(db, order[i]), expected[i]) << order[i];
                EXPECT_EQ(db.KeptStockBlockBytes(), blocks * 50 * kStockRecordSize);
            }
            EXPECT_EQ(db.StockBlockReads() - before, blocks);
            EXPECT_EQ(db.KeptStockBlockBytes(), 0u);
            EXPECT_EQ(db.KeptStockMemoryBytes(), c.memory);
        }
    }
}

// The kept memory is fresh for a process's first walk: it lies on small pages, advised against
// large ones (which a machine may have to make at great cost), whatever the system's setting.
TEST(StockFactFile, TheKeptBlocksLieOnSmallPages) {
    FactsheetSuite fs;
    fs.stocks.clear();
    fs.stocks[1000] = StockSpec("FIRST");
    fs.WriteStocks();
    constexpr int kRecords = 20000; // 400 blocks, 5.2 MB: three pieces of 2 MiB
    ASSERT_EQ(::truncate(fs.Path("archives/sdbfact2.adm").c_str(), off_t(kRecords + 1) * kStockRecordSize),
              0);
    CDbFact db;
    ASSERT_TRUE(db.Load());
    {
        CDbFact::StockBlockKeeping keep(db);
        for (int n : JumpingOrder(999 + kRecords))
            RecordOf(db, n);
        ASSERT_EQ(db.KeptStockBlockBytes(), size_t(kRecords) * kStockRecordSize);
    }
    const size_t memory = db.KeptStockMemoryBytes();
    ASSERT_EQ(memory, size_t(6) << 20);
    // The mappings advised against large pages (this test's kept memory, and any the allocator kept
    // from an earlier test's) hold at least the kept memory, present, and no large page: as far as
    // the kernel's view of this process shows the advice and the pages made present.
    const KernelView view = ProbeKernelView();
    if (!view.showsAdvice) {
        std::printf("note: this process's mappings do not show its memory advice (a user-mode emulator); "
                    "the kept memory is held to its size alone\n");
        return;
    }
    size_t advised = 0, presentKb = 0;
    for (const MemoryMapping& m : ProcessMemoryMappings()) {
        if (!m.Has("nh")) continue;
        advised += m.end - m.begin;
        presentKb += m.rssKb;
        EXPECT_EQ(m.anonHugeKb, 0u);
        EXPECT_FALSE(m.Has("hg"));
    }
    EXPECT_GE(advised, memory);
    if (view.showsPopulation) EXPECT_GE(presentKb * 1024, size_t(kRecords) * kStockRecordSize);
}

TEST(StockFactFile, AKeepingHoldsNoMoreThanItsBound) {
    // A file of 140,000 records (more than the bound's 129,050), sparse: the records past the
    // first are NUL bytes.
    FactsheetSuite fs;
    fs.stocks.clear();
    fs.stocks[1000] = StockSpec("FIRST");
    fs.WriteStocks();
    constexpr int kRecords = 140000;
    ASSERT_EQ(::truncate(fs.Path("archives/sdbfact2.adm").c_str(), off_t(kRecords + 1) * kStockRecordSize),
              0);
    CDbFact db;
    ASSERT_TRUE(db.Load());
    ASSERT_EQ(db.NumberOfStocks(), kRecords);
    const std::string zeros(kStockRecordSize, '\0');
    CDbFact::StockBlockKeeping keep(db);
    for (int n = 1000; n < 1000 + kRecords; n += 50) {
        const std::string record = RecordOf(db, n + 49);
        ASSERT_EQ(record, zeros) << n + 49;
    }
    constexpr size_t kBlockBytes = size_t(50) * kStockRecordSize;
    EXPECT_EQ(db.KeptStockBlockBytes(), CDbFact::kKeptStockBlockBytes / kBlockBytes * kBlockBytes);
    EXPECT_EQ(db.KeptStockMemoryBytes(), CDbFact::kKeptStockBlockBytes);
    // Blocks past the bound are read through the one-block cache.
    EXPECT_EQ(db.GetFact({1000, 1, 0}, fact::Symbol), "FIRST");
    EXPECT_EQ(RecordOf(db, 1000 + kRecords - 1), zeros);
    EXPECT_EQ(db.StockCacheFirstNumber, (999 + kRecords) / 50 * 50);
}

TEST(StockFactFile, WritingPastTheEndAppendsTwoHundredFreeRecords) {
    for (int length : {260, 300}) {
        SCOPED_TRACE(length);
        FactsheetSuite fs;
        fs.stocks.clear();
        for (int n = 1000; n <= 1259; ++n)
            fs.stocks[n] = StockSpec("S");
        fs.WriteStocks(length);
        CDbFact db;
        ASSERT_TRUE(db.Load());
        char record[kStockRecordSize];
        StockSpec("NEW").ToRecord(record);
        ASSERT_TRUE(db.AccessStockRecord(1300, record, true, false));
        struct stat st;
        ASSERT_EQ(::stat(fs.Path("archives/sdbfact2.adm").c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 501 * length); // records 261..500 appended
        EXPECT_EQ(db.NumberOfStocks(), 500);
        EXPECT_EQ(db.GetFact({1300, 1, 0}, fact::Symbol), "NEW");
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
    EXPECT_EQ(db.GetFact({1000, 1, 0}, fact::Symbol), "IBM");
    db.SetFact({1000, 1, 0}, fact::Symbol, "IBM2");
    EXPECT_EQ(db.GetFact({1000, 1, 0}, fact::Symbol), "IBM2");
    CDbFact other;
    ASSERT_TRUE(other.Load());
    EXPECT_EQ(other.GetFact({1000, 1, 0}, fact::Symbol), "IBM2");
    CString value("X");
    EXPECT_THROW(db.AccessStockFact(1001, 2, value, true), EErrort) << "past the end of the file by field";
    db.SetFact({1001, 1, 0}, fact::Symbol, "X"); // an empty market: nothing written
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
        if (!(db.GetFact({1000, 1, 0}, fact::Symbol) == "IBM") ||
            !(db.GetFact({1000, 1, 0}, fact::Currency) == "USD"))
            return false;
        try {
            db.SetFact({1000, 1, 0}, fact::Symbol, "X");
            return false;
        } catch (const EErrort&) {
        }
        return true;
    }));
    EXPECT_EQ(fs.suite.ReadFile("archives/sdbfact2.adm"), before);
}

} // namespace
