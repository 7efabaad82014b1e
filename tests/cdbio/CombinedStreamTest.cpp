// The combined stream around the partition date, its scan, its manifest, and the last-date scan
// the factsheet calls through its hook.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "FactsheetFixture.h"
#include "PriceFixtures.h"
#include "cdbio/LastDateScan.h"
#include "factsheetdb/PriceScanHook.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

using namespace pricefixture;

namespace {

constexpr int32_t kP = 20241202;

// Compressed days close near 1000, table days near 5000, so each day shows where it came from.
std::vector<StoredDay> CompressedDays(int32_t first, int32_t last) {
    std::vector<StoredDay> days;
    int i = 0;
    for (int32_t date : Weekdays(first, last)) {
        ++i;
        days.push_back(
            Day(date, {Contract(202412, 0, 1000 + i, 1010 + i, 990 + i, 1000 + i, 10 + i, 100 + i),
                       Contract(202503, 0, 1100 + i, 1110 + i, 1090 + i, 1100 + i, 20 + i, 200 + i)}));
    }
    return days;
}

std::vector<tables::Row> TableRows(int32_t first, int32_t last) {
    std::vector<tables::Row> rows;
    int i = 0;
    for (int32_t date : Weekdays(first, last)) {
        ++i;
        rows.push_back(FuturesRow(17, 202412, date, 5000 + i, 5010 + i, 4990 + i, 5000 + i, 30 + i, 300 + i));
        rows.push_back(FuturesRow(17, 202503, date, 5100 + i, 5110 + i, 5090 + i, 5100 + i, 40 + i, 400 + i));
    }
    return rows;
}

// "date:c" for a compressed day, "date:t" for a table day.
std::string Source(const StoredDay& d) {
    if (d.count == 0) return std::to_string(d.date) + ":empty";
    return std::to_string(d.date) + (d.records[0].close >= 5000 ? ":t" : ":c");
}

class Combined : public testing::Test {
protected:
    Combined() : clock_(2024, 12, 31) {}
    void SetUp() override { suite_.suite.StartSettings(); }

    const TempSuite& Suite() const { return suite_.suite; }

    platform::PinnedClock clock_;
    FactsheetSuite suite_;
    Pools pools_;
};

TEST_F(Combined, StreamAndScanAroundThePartitionDate) {
    struct Case {
        const char* what;
        bool partitioned;
        int32_t tablesFirst, tablesLast; // 0: no tables
        std::vector<std::string> stream;
    };
    const std::vector<std::string> compressedToP = {"20241125:c", "20241126:c", "20241127:c", "20241128:c",
                                                    "20241129:c"};
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> all = compressedToP;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const Case cases[] = {
        {"tables from a week before P to past the file", true, 20241125, 20241205,
         with({"20241202:t", "20241203:t", "20241204:t", "20241205:t"})},
        {"tables of one day from P", true, 20241125, 20241202, with({"20241202:t"})},
        {"tables behind P", true, 20241118, 20241129, compressedToP},
        {"no tables", true, 0, 0, compressedToP},
        {"not partitioned", false, 20241125, 20241205, with({"20241202:c", "20241203:c", "20241204:c"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WritePriceFile(Suite(), {17, 0, 0}, CompressedDays(20241125, 20241204));
        Suite().RemoveFile("archives/C/N/(000100).dbx");
        Suite().RemoveFile("archives/C/N/(000100).cdx");
        if (c.tablesFirst) WriteTables(Suite(), 0, 17, TableRows(c.tablesFirst, c.tablesLast));
        std::unique_ptr<Partitioned> partition;
        if (c.partitioned) partition = std::make_unique<Partitioned>(Suite(), kP);

        TDBFile stream;
        stream.SetMarket({17, 0, 0});
        std::vector<std::string> got;
        std::vector<StoredDay> days;
        while (stream.FetchNextDay()) {
            got.push_back(Source(stream.CurrentDay()));
            days.push_back(stream.CurrentDay());
        }
        EXPECT_EQ(got, c.stream);
        ASSERT_GE(days.size(), 2u);

        // The scan agrees with the stream: its last day and the one before it.
        stream.SetMarket({17, 0, 0});
        int32_t first = 0, last = 0;
        StoredDay lastDay, prevDay;
        ASSERT_TRUE(stream.ScanFirstAndLastDay(first, last, lastDay, prevDay));
        EXPECT_EQ(first, days.front().date);
        EXPECT_EQ(last, days.back().date);
        EXPECT_TRUE(SameDay(lastDay, days.back())) << Describe(lastDay);
        EXPECT_TRUE(SameDay(prevDay, days[days.size() - 2])) << Describe(prevDay);
    }
}

// The scan decodes the price file's days only where its answer takes them: with two table days
// from the partition date on, the file gives its first date alone (from its first record's day
// fields), so damage in the first record's contracts or from the tail record on (days the stream,
// which stops at the partition date, never reads past) leaves the answer to the tables; where the
// answer needs the file's days, the same file is refused.
TEST_F(Combined, ScanReadsTheFilesDaysOnlyWhenTheAnswerTakesThem) {
    Partitioned partition(Suite(), kP);
    const MarketIdType id(17, 0, 0);
    const std::string path = WritePriceFile(Suite(), id, CompressedDays(20241125, 20241204));
    ASSERT_EQ(platform::NormalizeSeparators(Suite().Path("archives/C/N/00000017.db")),
              platform::NormalizeSeparators(path));
    const std::string sound = Suite().ReadFile("archives/C/N/00000017.db");
    pricefile::Header h;
    pricefile::DecodeHeader(reinterpret_cast<const uint8_t*>(sound.data()), h);
    ASSERT_GT(h.TailRecordOffset, 420);
    ASSERT_GT(h.ManifestOffset, h.TailRecordOffset);

    // The first record's first contract: every group at its widest class and the first value the
    // empty place (0x80000000), written over the bits behind the record's day fields.
    std::string firstContract = sound;
    {
        const auto bit = [&](size_t i) { return (static_cast<uint8_t>(firstContract[420 + i / 8]) >> (7 - i % 8)) & 1; };
        const auto read = [&](size_t& at, int n) {
            uint32_t v = 0;
            for (int k = 0; k < n; ++k)
                v = v << 1 | bit(at++);
            return v;
        };
        const auto put = [&](size_t at, bool one) {
            char& c = firstContract[420 + at / 8];
            const char mask = static_cast<char>(0x80 >> (at % 8));
            c = one ? static_cast<char>(c | mask) : static_cast<char>(c & ~mask);
        };
        size_t at = 0;
        const bool absolute = read(at, 1) != 0;
        ASSERT_TRUE(absolute);
        for (const pricefile::FieldDescriptor& d : h.day) {
            if (d.Blank()) continue;
            at += d.widths[read(at, d.sizeBits)];
            if (d.letter == 'D') at += 32;
        }
        int classBits = 0;
        for (const int leader : pricefile::GroupLeaders(h))
            if (leader >= 0) classBits += h.contract[static_cast<size_t>(leader)].sizeBits;
        for (int k = 0; k < classBits; ++k)
            put(at++, true);
        for (int k = 0; k < 32; ++k)
            put(at++, k == 0);
    }
    std::string tail = sound;
    tail.replace(h.TailRecordOffset, h.ManifestOffset - h.TailRecordOffset,
                 std::string(h.ManifestOffset - h.TailRecordOffset, '\0'));

    struct Case {
        const char* what;
        int32_t tablesFirst, tablesLast; // 0: no tables
        bool read;                       // else refused
    };
    const Case cases[] = {
        {"two table days from P", 20241125, 20241205, true},
        {"one table day from P", 20241125, 20241202, false},
        {"tables behind P", 20241118, 20241129, false},
        {"no tables", 0, 0, false},
    };
    for (const auto& [damage, bytes] : {std::pair{"the first record's contracts", &firstContract},
                                        std::pair{"from the tail record on", &tail}})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(damage) + ", " + c.what);
            Suite().WriteFile("archives/C/N/00000017.db", *bytes);
            Suite().RemoveFile("archives/C/N/(000100).dbx");
            Suite().RemoveFile("archives/C/N/(000100).cdx");
            tables::DbfTable::ClearCache();
            if (c.tablesFirst) WriteTables(Suite(), 0, 17, TableRows(c.tablesFirst, c.tablesLast));
            TDBFile stream;
            stream.SetMarket(id);
            std::string outcome;
            try {
                int32_t first = 0, last = 0;
                StoredDay lastDay, prevDay;
                ASSERT_TRUE(stream.ScanFirstAndLastDay(first, last, lastDay, prevDay));
                outcome = std::to_string(first) + " " + Source(lastDay) + " " + Source(prevDay);
                EXPECT_EQ(last, lastDay.date);
            } catch (const EErrort& e) {
                outcome = "refused";
            }
            EXPECT_EQ(outcome, c.read ? "20241125 20241205:t 20241204:t" : "refused");
        }
    // The compressed file's own scan still decodes its first day whole.
    Suite().WriteFile("archives/C/N/00000017.db", firstContract);
    TCompressedDBFile file;
    file.SetMarketFile(id, 0);
    int32_t first = 0, last = 0;
    StoredDay lastDay, prevDay;
    EXPECT_THROW(file.ScanFirstAndLastDay(first, last, lastDay, prevDay), EErrort);
}

// The scan against the stream when a source is missing, and when another program writes the table
// between two scans: a table the cache holds as settled is read again once it changed.
TEST_F(Combined, ScanWithASourceMissingAndATableChangedBetweenScans) {
    Partitioned partition(Suite(), kP);
    const std::string data = "archives/C/N/(000100).dbx";
    const auto writeTables = [&](const std::vector<tables::Row>& rows) {
        WriteTables(Suite(), 0, 17, rows);
        // Changed a minute ago (the change time stays now).
        for (const char* ext : {".dbx", ".cdx"}) {
            const std::filesystem::path file(Suite().Path(std::string("archives/C/N/(000100)") + ext));
            std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) -
                                                       std::chrono::minutes(1));
        }
    };
    // The scan's first and last dates and the close of its last day, which must agree with the stream.
    const auto scan = [&]() -> std::string {
        TDBFile stream;
        stream.SetMarket({17, 0, 0});
        std::vector<StoredDay> days;
        while (stream.FetchNextDay())
            days.push_back(stream.CurrentDay());
        stream.SetMarket({17, 0, 0});
        int32_t first = 0, last = 0;
        StoredDay lastDay, prevDay;
        if (!stream.ScanFirstAndLastDay(first, last, lastDay, prevDay))
            return days.empty() ? "none" : "no scan";
        if (days.size() < 2) return "too few days";
        EXPECT_EQ(first, days.front().date);
        EXPECT_EQ(last, days.back().date);
        EXPECT_TRUE(SameDay(lastDay, days.back())) << Describe(lastDay);
        EXPECT_TRUE(SameDay(prevDay, days[days.size() - 2])) << Describe(prevDay);
        return std::to_string(first) + "-" + Source(lastDay) + " C" +
               std::to_string(lastDay.records[0].close);
    };

    // No compressed file: the tables from the partition date on.
    writeTables(TableRows(20241125, 20241205));
    EXPECT_EQ(scan(), "20241202-20241205:t C5009");
    // The table lacks the market: the compressed days before the partition date.
    WritePriceFile(Suite(), {17, 0, 0}, CompressedDays(20241125, 20241204));
    writeTables({FuturesRow(18, 202412, 20241203, 1, 1, 1, 1, 1, 1),
                 FuturesRow(18, 202412, 20241204, 1, 1, 1, 1, 1, 1)});
    EXPECT_EQ(scan(), "20241125-20241129:c C1005");
    // Neither source.
    Suite().RemoveFile("archives/C/N/00000017.db");
    EXPECT_EQ(scan(), "none");

    // A settled table, then held by the cache.
    WritePriceFile(Suite(), {17, 0, 0}, CompressedDays(20241125, 20241204));
    writeTables(TableRows(20241125, 20241205));
    std::this_thread::sleep_for(std::chrono::milliseconds(150)); // past the change time's window
    EXPECT_EQ(scan(), "20241125-20241205:t C5009");
    std::string error;
    const auto held = tables::DbfTable::Open(Suite().Path(data), error);
    ASSERT_TRUE(held) << error;
    EXPECT_EQ(tables::DbfTable::Open(Suite().Path(data), error), held) << "the cache holds the settled table";
    EXPECT_EQ(scan(), "20241125-20241205:t C5009");

    // Replaced with a week more (another file).
    writeTables(TableRows(20241125, 20241212));
    EXPECT_EQ(scan(), "20241125-20241212:t C5014");
    // Written over in place, its size kept: the last day's close changes.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(scan(), "20241125-20241212:t C5014");
    {
        std::string bytes = Suite().ReadFile(data);
        std::vector<tables::Row> rows = TableRows(20241125, 20241212);
        rows[rows.size() - 2] = FuturesRow(17, 202412, 20241212, 5015, 5024, 5004, 6014, 44, 314);
        const std::string changed = tables::EncodeTable(*pricetables::Schema(0), rows, 20241202);
        ASSERT_EQ(changed.size(), bytes.size());
        std::fstream file(Suite().Path(data), std::ios::in | std::ios::out | std::ios::binary);
        file.write(changed.data(), static_cast<std::streamsize>(changed.size()));
    }
    EXPECT_EQ(scan(), "20241125-20241212:t C6014");
    // Removed: the compressed file's days before the partition date (an empty pair is made).
    Suite().RemoveFile(data);
    Suite().RemoveFile("archives/C/N/(000100).cdx");
    EXPECT_EQ(scan(), "20241125-20241129:c C1005");
}

// Last-date scans in passes over two markets of one table: a pass answers as scans outside any pass
// do, reads the table as it met it at the pass's first market, and the next pass reads what another
// program wrote meanwhile, whether it wrote over the table in place or replaced it.
TEST_F(Combined, ScanPassesReadEachTableOnceAndTheNextPassReadsItFresh) {
    Partitioned partition(Suite(), kP);
    const std::string data = "archives/C/N/(000100).dbx";
    // Rows of markets 17 and 18 to `last`, the closes of the last day telling the writing.
    const auto rows = [](int32_t last, int32_t close) {
        std::vector<tables::Row> all;
        for (int n : {17, 18})
            for (int32_t date : Weekdays(20241125, last))
                all.push_back(
                    FuturesRow(n, 202412, date, 5000, 5010, 4990, date == last ? close : 5000, 1, 1));
        return all;
    };
    for (int n : {17, 18})
        WritePriceFile(Suite(), {n, 0, 0}, CompressedDays(20241125, 20241204));
    WriteTables(Suite(), 0, 17, rows(20241205, 5001));
    // Each market's last date and the close of its last day.
    const auto scan = [](int n) {
        TDBFile stream;
        stream.SetMarket({n, 0, 0});
        int32_t first = 0, last = 0;
        StoredDay lastDay, prevDay;
        if (!stream.ScanFirstAndLastDay(first, last, lastDay, prevDay) || lastDay.count == 0)
            return std::string("none");
        EXPECT_EQ(last, ScanPriceFilesForLastDate({n, 0, 0}));
        return std::to_string(last) + " C" + std::to_string(lastDay.records[0].close);
    };
    EXPECT_EQ(scan(17), "20241205 C5001");
    {
        const LastDateScanPass pass;
        EXPECT_EQ(scan(17), "20241205 C5001");
        // Written over in place, its size kept.
        const std::string changed =
            tables::EncodeTable(*pricetables::Schema(0), rows(20241205, 5002), 20241202);
        ASSERT_EQ(changed.size(), Suite().ReadFile(data).size());
        {
            std::fstream file(Suite().Path(data), std::ios::in | std::ios::out | std::ios::binary);
            file.write(changed.data(), static_cast<std::streamsize>(changed.size()));
        }
        EXPECT_EQ(scan(18), "20241205 C5001") << "the pass reads the table as it met it";
    }
    {
        const LastDateScanPass pass;
        EXPECT_EQ(scan(17), "20241205 C5002");
        // Replaced with a week more.
        WriteTables(Suite(), 0, 17, rows(20241212, 5003));
        EXPECT_EQ(scan(18), "20241205 C5002");
    }
    {
        const LastDateScanPass pass;
        EXPECT_EQ(scan(18), "20241212 C5003");
        EXPECT_EQ(scan(17), "20241212 C5003");
    }
    EXPECT_EQ(scan(17), "20241212 C5003");
}

TEST_F(Combined, SeekOnOrAfterThePartitionLeavesTheCompressedFileAlone) {
    WritePriceFile(Suite(), {17, 0, 0}, CompressedDays(20241125, 20241204));
    WriteTables(Suite(), 0, 17, TableRows(20241125, 20241205));
    Partitioned partition(Suite(), kP);
    TDBFile stream;
    stream.SetMarket({17, 0, 0});
    stream.SeekToDate(20241203, 0);
    EXPECT_FALSE(stream.Compressed->Positioned);
    std::vector<std::string> got;
    while (stream.FetchNextDay())
        got.push_back(Source(stream.CurrentDay()));
    // The day before the start comes too; the caller skips it.
    EXPECT_EQ(got, (std::vector<std::string>{"20241202:t", "20241203:t", "20241204:t", "20241205:t"}));

    stream.SetMarket({17, 0, 0});
    stream.SeekToDate(20241127, 0);
    got.clear();
    while (stream.FetchNextDay())
        got.push_back(Source(stream.CurrentDay()));
    EXPECT_EQ(got.front(), "20241125:c") << "the compressed file starts at its absolute record";
    EXPECT_EQ(got.back(), "20241205:t");
}

TEST_F(Combined, APooledStreamStartsTheNextMarketAtItsBeginning) {
    WritePriceFile(Suite(), {17, 0, 0}, CompressedDays(20241125, 20241204));
    std::vector<tables::Row> rows = TableRows(20241125, 20241205);
    for (int32_t date : Weekdays(20241202, 20241206))
        rows.push_back(FuturesRow(18, 202412, date, 5000, 5010, 4990, 5000, 1, 1));
    WriteTables(Suite(), 0, 17, rows);
    Partitioned partition(Suite(), kP);
    TDBFile stream;
    stream.SetMarket({18, 0, 0});
    stream.SeekToDate(20241205, 0);
    std::vector<std::string> got;
    while (stream.FetchNextDay())
        got.push_back(Source(stream.CurrentDay()));
    EXPECT_EQ(got, (std::vector<std::string>{"20241204:t", "20241205:t", "20241206:t"}));

    // The same pooled sources serve market 17 next, without a seek.
    stream.SetMarket({17, 0, 0});
    got.clear();
    while (stream.FetchNextDay())
        got.push_back(Source(stream.CurrentDay()));
    EXPECT_EQ(got,
              (std::vector<std::string>{"20241125:c", "20241126:c", "20241127:c", "20241128:c", "20241129:c",
                                        "20241202:t", "20241203:t", "20241204:t", "20241205:t"}));
}

TEST_F(Combined, StoppedBeforeTheFirstDayDeliversNothing) {
    WritePriceFile(Suite(), {17, 0, 0}, CompressedDays(20241125, 20241204));
    WriteTables(Suite(), 0, 17, TableRows(20241125, 20241205));
    Partitioned partition(Suite(), kP);
    TDBFile stream;
    stream.SetMarket({17, 0, 0});
    stream.Stop();
    EXPECT_FALSE(stream.FetchNextDay());
    EXPECT_FALSE(stream.Compressed->StopFlag) << "both sources are reset";
    stream.SetMarket({17, 0, 0});
    ASSERT_TRUE(stream.FetchNextDay());
    stream.Stop();
    std::vector<std::string> after;
    while (stream.FetchNextDay())
        after.push_back(Source(stream.CurrentDay()));
    // The compressed day already read comes, then the file is read no further; the tables go on.
    EXPECT_EQ(after, (std::vector<std::string>{"20241126:c", "20241202:t", "20241203:t", "20241204:t",
                                               "20241205:t"}));
}

TEST_F(Combined, WithoutAMarketThereIsNothingToRead) {
    TDBFile stream;
    int32_t first = 0, last = 0;
    StoredDay a, b;
    EXPECT_FALSE(stream.ScanFirstAndLastDay(first, last, a, b));
    stream.SeekToDate(20240101, 0);
    stream.ReadManifest();
    EXPECT_EQ(stream.Manifest.GetCount(), 0);
    EXPECT_FALSE(stream.FetchNextDay());
    EXPECT_FALSE(stream.Exists());
}

TEST_F(Combined, ManifestsMergeBySeries) {
    WritePriceFile(Suite(), {17, 0, 0}, CompressedDays(20241125, 20241204));
    std::vector<tables::Row> rows = TableRows(20241202, 20241210);
    rows.push_back(FuturesRow(17, 202506, 20241210, 1, 1, 1, 1, 1, 1));
    WriteTables(Suite(), 0, 17, rows);
    Partitioned partition(Suite(), kP);
    TDBFile stream;
    stream.SetMarket({17, 0, 0});
    stream.ReadManifest();
    ASSERT_EQ(stream.Manifest.GetCount(), 3);
    const int32_t expected[3][5] = {{202412, 0, 20241125, 20241210, 0},
                                    {202503, 0, 20241125, 20241210, 0},
                                    {202506, 0, 20241210, 20241210, 0}};
    for (int i = 0; i < 3; ++i) {
        const ManifestRec& m = stream.Manifest[i];
        EXPECT_EQ((std::vector<int32_t>{m.FirstKey, m.SecondKey, m.FirstDay, m.LastDay, m.Fifth}),
                  (std::vector<int32_t>(expected[i], expected[i] + 5)));
    }
}

TEST_F(Combined, LastDateOfOptionSeries) {
    const MarketIdType option{17, 0, 1};
    std::vector<tables::Row> optionRows;
    for (int32_t date : Weekdays(20241125, 20241231))
        optionRows.push_back(OptionRow(17, 202503, 5000, date, 60, 40, 50, 49, 51, 3, 30, 45));
    struct Case {
        const char* what;
        bool file, tables, partitioned;
        int32_t partition;
        int32_t last;
    };
    const Case cases[] = {
        {"no compressed file", false, true, true, kP, -1},
        {"file only", true, false, false, kP, 20241204},
        {"tables not in use", true, true, false, kP, 20241204},
        {"partitioned", true, true, true, kP, 20241231},
        {"partition after the file", true, true, true, 20241209, 20241204},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Suite().RemoveFile("archives/C/O/00000017.db");
        Suite().RemoveFile("archives/C/O/(000100).dbx");
        Suite().RemoveFile("archives/C/O/(000100).cdx");
        if (c.file) WritePriceFile(Suite(), option, OptionHistory(20240102, 20241204));
        if (c.tables) WriteTables(Suite(), 1, 17, optionRows);
        std::unique_ptr<Partitioned> partition;
        if (c.partitioned) partition = std::make_unique<Partitioned>(Suite(), c.partition);
        EXPECT_EQ(ScanPriceFilesForLastDate(option), c.last);
        EXPECT_EQ(TCompressedDBFile::Recycler->Counter()->Count(), 0);
    }
    EXPECT_EQ(ScanLastDate(option), -1) << "no scan installed";
    InstallLastDateScan();
    EXPECT_EQ(ScanLastDate(option), 20241204);
    UninstallLastDateScan();
    EXPECT_EQ(ScanLastDate(option), -1);
}

TEST(MarketNumberBlocks, Bounds) {
    const int numbers[] = {2399, 2400, 2499, 2500, 2599, 2600, 9799, 9800, 9899, 9900, 9999, 10000};
    const bool first[] = {false, true, true, false, false, false, false, true, true, false, false, false};
    const bool second[] = {false, false, false, true, true, false, false, false, false, true, true, false};
    for (size_t i = 0; i < std::size(numbers); ++i) {
        EXPECT_EQ(IsMarketNumberIn2400Or9800Block(numbers[i]), first[i]) << numbers[i];
        EXPECT_EQ(IsMarketNumberIn2500Or9900Block(numbers[i]), second[i]) << numbers[i];
    }
}

} // namespace
