// The cache of parsed tables: bounded by bytes, tables used least recently leave first, a table
// that left answers the same when it is opened again, and tags of a shared table are built once
// when several threads ask at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <latch>
#include <thread>

#include "TempSuite.h"
#include "platform/Files.h"
#include "tables/DbfTable.h"
#include "tables/TableWriter.h"

namespace {

tables::TableSchema Schema() {
    tables::TableSchema s;
    s.fields = {{"QRX", 'C', 6}, {"DATE", 'C', 8}, {"CLOSE", 'I', 4}};
    s.tags = {{"IDX_SERIES", "QRX + DATE", {{0}, {1}}}, {"IDX_DATE", "DATE + QRX", {{1}, {0}}}};
    return s;
}

// Rows of table n: 500 rows, their closes telling the table.
std::vector<tables::Row> Rows(int n) {
    std::vector<tables::Row> rows;
    for (int i = 0; i < 500; ++i)
        rows.push_back({i % 7 == 3,
                        {std::to_string(i % 50), std::to_string(20240101 + (i * 13) % 28),
                         std::to_string(n * 1000 + i)}});
    return rows;
}

// What a table answers through a tag: the keys in order with their rows' closes.
std::vector<std::string> Answers(const tables::DbfTable& table, const tables::TagDef& def) {
    std::vector<std::string> out;
    const tables::Tag& tag = table.GetTag(def);
    for (int p = 0; p < tag.Size(); ++p)
        out.push_back(tag.Key(p) + "=" + std::to_string(table.FieldInt(tag.Row(p), 2)));
    return out;
}

class TableCache : public testing::Test {
protected:
    void SetUp() override {
        tables::DbfTable::ClearCache();
        for (int n = 0; n < 6; ++n) {
            paths_.push_back(suite_.Path("t" + std::to_string(n) + ".dbf"));
            ASSERT_EQ(
                platform::ReplaceFileContent(paths_.back(), tables::EncodeTable(Schema(), Rows(n), 20241202)),
                0);
            // Settled: changed long enough ago for the cache to keep it.
            struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, paths_.back().c_str(), times, 0), 0);
        }
    }
    void TearDown() override {
        tables::DbfTable::SetCacheLimit(tables::DbfTable::kDefaultCacheBytes);
        tables::DbfTable::ClearCache();
    }
    std::shared_ptr<tables::DbfTable> Open(int n) {
        std::string error;
        auto table = tables::DbfTable::Open(paths_[static_cast<size_t>(n)], error);
        EXPECT_TRUE(table) << error;
        return table;
    }

    TempSuite suite_;
    std::vector<std::string> paths_;
};

TEST_F(TableCache, KeepsTheTablesUsedLastWithinItsBytes) {
    // The size of one table as the cache counts it, bare and with its first tag.
    size_t bare = 0, one = 0;
    {
        auto t = Open(0);
        bare = t->MemoryBytes();
        Answers(*t, Schema().tags[0]);
        one = t->MemoryBytes();
        tables::DbfTable::ClearCache();
    }
    ASSERT_GT(bare, size_t{500 * 19});
    // A tag of rows out of order holds the table of its rows (4 bytes for each of the 430 rows
    // not deleted); its keys are read from the rows.
    ASSERT_GT(one - bare, size_t{400 * 4});
    const size_t limit = 2 * one + bare / 2;
    tables::DbfTable::SetCacheLimit(limit);

    // The tables are held here, so that no new table can take an old one's address.
    std::vector<std::vector<std::string>> first;
    std::vector<std::shared_ptr<tables::DbfTable>> parsed;
    for (int n = 0; n < 6; ++n) {
        parsed.push_back(Open(n));
        first.push_back(Answers(*parsed.back(), Schema().tags[0]));
        EXPECT_LE(tables::DbfTable::CacheBytes(), limit);
    }
    EXPECT_EQ(tables::DbfTable::CachedTables(), 2u);

    EXPECT_EQ(Open(5), parsed[5]) << "used last, still cached";
    EXPECT_EQ(Open(4), parsed[4]);
    // Table 0 left first; opened again it is parsed again and answers the same. The one used least
    // recently of those cached (5, since 4 was used after it) makes room.
    auto again = Open(0);
    EXPECT_NE(again, parsed[0]);
    EXPECT_EQ(Answers(*again, Schema().tags[0]), first[0]);
    EXPECT_EQ(Open(4), parsed[4]);
    EXPECT_NE(Open(5), parsed[5]);
    // Held by a caller, a table that left the cache stays whole.
    EXPECT_EQ(Answers(*parsed[5], Schema().tags[0]), first[5]);
    EXPECT_EQ(Answers(*parsed[5], Schema().tags[1]), Answers(*Open(5), Schema().tags[1]));

    // Tags count: a tag built on a cached table may push the others out.
    tables::DbfTable::ClearCache();
    tables::DbfTable::SetCacheLimit(2 * bare + (one - bare) / 2);
    auto a = Open(1);
    auto b = Open(2);
    EXPECT_EQ(tables::DbfTable::CachedTables(), 2u);
    Answers(*b, Schema().tags[0]);
    EXPECT_EQ(tables::DbfTable::CachedTables(), 1u);
    EXPECT_EQ(Open(2), b);
    EXPECT_NE(Open(1), a);

    // A smaller limit takes effect at once, keeping the table used last.
    tables::DbfTable::SetCacheLimit(1);
    EXPECT_EQ(tables::DbfTable::CachedTables(), 1u);
    EXPECT_EQ(Open(1), Open(1));
}

TEST_F(TableCache, TagsOfASharedTableAreBuiltOnceWhenThreadsAskAtOnce) {
    constexpr int kThreads = 8;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        tables::DbfTable::ClearCache();
        auto table = Open(round % 6);
        std::latch start(kThreads);
        // got[i][k]: the tag of Schema().tags[k] as thread i got it; odd threads ask in the other order.
        std::vector<std::array<const tables::Tag*, 2>> got(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                for (int j = 0; j < 2; ++j) {
                    const size_t k = static_cast<size_t>(i % 2 ? 1 - j : j);
                    got[static_cast<size_t>(i)][k] = &table->GetTag(Schema().tags[k]);
                }
            });
        for (std::thread& t : threads)
            t.join();
        for (int i = 0; i < kThreads; ++i)
            for (size_t k = 0; k < 2; ++k)
                EXPECT_EQ(got[static_cast<size_t>(i)][k], &table->GetTag(Schema().tags[k])) << i << " " << k;
        EXPECT_EQ(table->GetTag(Schema().tags[0]).Size(), 500 - 71);
    }
}

} // namespace

namespace {

// Another program writing table n's file: in place, its size kept, with the rows of table `as`.
void WriteOverInPlace(const std::string& path, int as) {
    const std::string bytes = tables::EncodeTable(Schema(), Rows(as), 20241202);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

std::vector<std::string> AnswersOfRows(int n) {
    std::string error;
    auto parsed = tables::DbfTable::Parse(tables::EncodeTable(Schema(), Rows(n), 20241202), error);
    return Answers(*parsed, Schema().tags[0]);
}

} // namespace

// A scan looks at each table once: what another program writes meanwhile shows in the next scan
// (and in every open outside a scan), never in the scan that already met the table.
TEST_F(TableCache, AScanLooksAtEachTableOnceAndTheNextScanReadsItFresh) {
    const tables::TableSchema schema = Schema();
    const tables::TagDef& tag = schema.tags[0];
    {
        tables::ScanScope scan;
        const auto met = Open(0);
        WriteOverInPlace(paths_[0], 7);
        ASSERT_EQ(platform::ReplaceFileContent(paths_[1], tables::EncodeTable(Schema(), Rows(8), 20241202)),
                  0);
        EXPECT_EQ(Open(0), met) << "the scan reads the table as it first met it";
        EXPECT_EQ(Answers(*Open(0), tag), AnswersOfRows(0));
        EXPECT_EQ(Answers(*Open(1), tag), AnswersOfRows(8)) << "a table first met after the change";
        {
            tables::ScanScope inner; // joins the scan
            EXPECT_EQ(Open(0), met);
        }
        EXPECT_EQ(Open(0), met) << "the end of a joining scope does not end the scan";
    }
    {
        tables::ScanScope next;
        EXPECT_EQ(Answers(*Open(0), tag), AnswersOfRows(7)) << "the next scan reads the changed table";
        WriteOverInPlace(paths_[0], 9);
    }
    EXPECT_EQ(Answers(*Open(0), tag), AnswersOfRows(9)) << "outside a scan every open checks the file";
}

// A scan keeps no table alive: one the cache let go and no caller holds is read again, and a
// cleared cache is cleared for the scan too.
TEST_F(TableCache, AScanHoldsNoTableTheCacheLetGo) {
    const tables::TableSchema schema = Schema();
    const tables::TagDef& tag = schema.tags[0];
    tables::ScanScope scan;
    tables::DbfTable::SetCacheLimit(1);
    std::weak_ptr<tables::DbfTable> first = Open(0);
    Open(1);
    EXPECT_TRUE(first.expired()) << "table 0 left the cache and the scan did not keep it";
    WriteOverInPlace(paths_[0], 7);
    EXPECT_EQ(Answers(*Open(0), tag), AnswersOfRows(7));

    tables::DbfTable::SetCacheLimit(tables::DbfTable::kDefaultCacheBytes);
    const auto held = Open(2);
    WriteOverInPlace(paths_[2], 9);
    tables::DbfTable::ClearCache();
    EXPECT_EQ(Answers(*Open(2), tag), AnswersOfRows(9));
    EXPECT_NE(Open(2), held);
}
