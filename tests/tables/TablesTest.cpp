// DBF tables: the reader's view of a file, the in-memory tags, the writer's bytes, and what two
// independent readers (python3-dbfread, index_dump of libdbd-xbase-perl) make of our files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "TempSuite.h"
#include "Util/DebugStream.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "tables/DbfTable.h"
#include "tables/TableWriter.h"

namespace {

using tables::Row;

tables::TableSchema SampleSchema() {
    tables::TableSchema s;
    s.fields = {{"QRX", 'C', 6}, {"STRIKE", 'C', 8}, {"DATE", 'C', 8}, {"CLOSE", 'I', 4}};
    s.tags = {{"BY_DATE", "QRX + DATE", {{0}, {2}}},
              {"BY_STRIKE", "QRX + ASCEND(VAL(STRIKE))", {{0}, {1, true}}}};
    return s;
}

std::vector<Row> SampleRows() {
    return {
        {false, {"17", "5100", "20241203", "-250"}}, {false, {"17", "950", "20241202", "7"}},
        {true, {"17", "5000", "20241201", "99"}},    {false, {"9", "-20", "20241202", "123456"}},
        {false, {"17", "5100", "20241202", "0"}},
    };
}

std::vector<std::string> Keys(const tables::Tag& tag) {
    std::vector<std::string> keys;
    for (int p = 0; p < tag.Size(); ++p)
        keys.push_back(tag.Key(p).substr(0, 6) + "#" + std::to_string(tag.Row(p)));
    return keys;
}

TEST(Tables, ReadsWhatTheWriterWrote) {
    std::string error;
    auto table = tables::DbfTable::Parse(tables::EncodeTable(SampleSchema(), SampleRows(), 20241202), error);
    ASSERT_TRUE(table) << error;
    ASSERT_EQ(table->RecordCount(), 5);
    ASSERT_EQ(table->FieldCount(), 4);
    EXPECT_EQ(table->Field(1).name, "STRIKE");
    EXPECT_EQ(table->FieldBytes(0, 0), "17    ");
    EXPECT_EQ(table->FieldInt(0, 3), -250);
    EXPECT_EQ(table->FieldInt(3, 3), 123456);
    EXPECT_EQ(table->FieldInt(3, 1), -20) << "a text field's number";
    EXPECT_TRUE(table->Deleted(2));
    EXPECT_FALSE(table->Deleted(1));
}

// A text field's number as VAL-like reading gives it: blanks, a sign, the digits up to the first
// other byte, held at INT32_MAX. Texts of eight digits and more (a date) are read eight at once,
// shorter ones and those with another byte among the first eight byte by byte: both against the
// same plain reading, at every starting offset of the field.
TEST(Tables, TextFieldNumbersReadAsTheirLeadingDigits) {
    const auto plain = [](std::string_view text) {
        size_t i = 0;
        while (i < text.size() && text[i] == ' ')
            ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
        int64_t value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            value = std::min<int64_t>(value * 10 + (text[i++] - '0'), INT32_MAX);
        return static_cast<int32_t>(negative ? -value : value);
    };
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"20241202", 20241202},           {"00000000", 0},
        {"99999999", 99999999},           {"2024120", 2024120},
        {"2024120x", 2024120},            {"x20241202", 0},
        {"  20241202", 20241202},         {"-20241202", -20241202},
        {"+20241202", 20241202},          {"2024/12/02", 2024},
        {"123456789", 123456789},         {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},        {"99999999999999999999", INT32_MAX},
        {"-99999999999999999999", -INT32_MAX}, {"1234567:", 1234567},
        {"1234567/", 1234567},            {"12345678 9", 12345678},
        {"\xB0" "1234567", 0},              {"", 0},
        {"    ", 0},                      {"-", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(plain(c.text), c.value) << "the reference";
        // The text at another offset of the record, in a field of 24 and in one of 8 (a date's
        // width, which holds the text's first eight bytes, or the text and spaces after it).
        for (const int width : {24, 8}) {
            std::string held(c.text);
            held.resize(static_cast<size_t>(width), ' ');
            for (int lead = 0; lead < 3; ++lead) {
                tables::TableSchema schema;
                schema.fields = {{"PAD", 'C', lead + 1}, {"TEXT", 'C', width}};
                std::string error;
                auto table = tables::DbfTable::Parse(
                    tables::EncodeTable(schema, {{false, {std::string(lead + 1, 'p'), held}}}, 20241202),
                    error);
                ASSERT_TRUE(table) << error;
                EXPECT_EQ(table->FieldInt(0, 1), plain(held)) << "width " << width << ", lead " << lead;
            }
        }
    }
}

TEST(Tables, TagsSortByKeyThenRowAndLeaveOutDeletedRows) {
    std::string error;
    auto table = tables::DbfTable::Parse(tables::EncodeTable(SampleSchema(), SampleRows(), 20241202), error);
    const tables::Tag& byDate = table->GetTag(SampleSchema().tags[0]);
    EXPECT_EQ(Keys(byDate), (std::vector<std::string>{"17    #1", "17    #4", "17    #0", "9     #3"}));
    const tables::Tag& byStrike = table->GetTag(SampleSchema().tags[1]);
    // Strikes sort as numbers: 950 before 5100; equal keys keep their row order.
    std::vector<int> rows;
    for (int p = 0; p < byStrike.Size(); ++p)
        rows.push_back(byStrike.Row(p));
    EXPECT_EQ(rows, (std::vector<int>{1, 0, 4, 3}));
    const int at = byDate.LowerBound("17    20241202");
    EXPECT_TRUE(byDate.Begins(at, "17    20241202"));
    EXPECT_EQ(byDate.Row(at), 1);
    EXPECT_FALSE(byDate.Begins(byDate.LowerBound("18"), "18"));
}

TEST(Tables, ATagMapsOnlyItsOwnPositionsToRows) {
    std::string error;
    auto table = tables::DbfTable::Parse(tables::EncodeTable(SampleSchema(), SampleRows(), 20241202), error);
    ASSERT_TRUE(table) << error;
    const tables::Tag& tag = table->GetTag(SampleSchema().tags[0]);
    ASSERT_EQ(tag.Size(), 4) << "the deleted row has no position";
    if constexpr (kova::kAssertionsOn) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        const char* broken = "invariant broken: position >= 0 && position < Size\\(\\)";
        EXPECT_DEATH(tag.Row(tag.Size()), broken);
        EXPECT_DEATH(tag.Row(-1), broken);
        EXPECT_DEATH(tag.Key(tag.Size()), broken);
    }
}

// A tag's positions are the rows a stable sort of the keys gives, whatever order the rows stand
// in: rows already in key order are taken as they are (no sort, and no table of rows when none is
// deleted); others are put in order. Keys of fields alone (neighbouring or not) and keys with a
// number part; look-ups by every length of key agree with the sorted keys.
TEST(Tables, TagsGiveTheOrderOfAStableSortOfTheirKeys) {
    tables::TableSchema schema;
    schema.fields = {
        {"QRX", 'C', 2}, {"DMDY", 'C', 2}, {"STRIKE", 'C', 4}, {"DATE", 'C', 3}, {"CLOSE", 'I', 4}};
    schema.tags = {{"SERIES", "QRX + DMDY + DATE", {{0}, {1}, {3}}},
                   {"ALL", "QRX + DATE + DMDY", {{0}, {3}, {1}}},
                   {"NUM", "QRX + ASCEND(VAL(STRIKE))", {{0}, {2, true}}},
                   {"CONTIGUOUS", "QRX + DMDY", {{0}, {1}}}};
    std::mt19937 random(41);
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    // A row's cells from a number that orders the rows by every tag's first parts.
    const auto row = [&](int k, bool deleted) {
        return Row{deleted,
                   {std::to_string(k / 100 % 10), std::to_string(k / 10 % 10),
                    std::to_string(pick(3) * 50 - 20), std::to_string(k % 10), "1"}};
    };
    // Each case: its row count, and row i's number and whether it is deleted.
    struct Case {
        const char* what;
        int rows;
        std::function<std::pair<int, bool>(int)> at;
        bool inOrder; // by the tag SERIES, which the rows' numbers order
    };
    const Case cases[] = {
        {"no rows", 0,
         [](int i) {
             return std::pair{i, false};
         },
         true},
        {"in key order", 600,
         [](int i) {
             return std::pair{i, false};
         },
         true},
        {"in key order, equal keys, deleted rows", 600,
         [](int i) {
             return std::pair{i / 2, i % 5 == 0};
         },
         true},
        {"reversed", 600,
         [](int i) {
             return std::pair{599 - i, false};
         },
         false},
        {"two runs", 600,
         [](int i) {
             return i < 300 ? std::pair{2 * i, false} : std::pair{2 * (i - 300) + 1, i % 7 == 0};
         },
         false},
        {"appended a few out of place", 600,
         [&](int i) {
             return std::pair{i % 97 == 5 ? pick(600) : i, false};
         },
         false},
        {"any order", 600,
         [&](int) {
             return std::pair{pick(1000), pick(6) == 0};
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Row> rows;
        for (int i = 0; i < c.rows; ++i) {
            const auto [k, deleted] = c.at(i);
            rows.push_back(row(k, deleted));
        }
        std::string error;
        auto table = tables::DbfTable::Parse(tables::EncodeTable(schema, rows, 20241202), error);
        ASSERT_TRUE(table) << error;
        for (const tables::TagDef& def : schema.tags) {
            SCOPED_TRACE(def.name);
            // The reference: every row's key made from its fields, stable-sorted.
            std::vector<std::pair<std::string, int>> expected;
            for (int r = 0; r < table->RecordCount(); ++r) {
                if (table->Deleted(r)) continue;
                std::string key;
                for (const tables::KeyPart& part : def.parts)
                    key +=
                        part.sortableNumber
                            ? tables::SortableNumberKey(tables::ValueOfText(table->FieldBytes(r, part.field)))
                            : std::string(table->FieldBytes(r, part.field));
                expected.push_back({key, r});
            }
            std::stable_sort(expected.begin(), expected.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            const tables::Tag& tag = table->GetTag(def);
            std::vector<std::pair<std::string, int>> got;
            for (int p = 0; p < tag.Size(); ++p)
                got.push_back({tag.Key(p), tag.Row(p)});
            ASSERT_EQ(got, expected);
            if (def.name == "SERIES" || def.name == "CONTIGUOUS") {
                EXPECT_EQ(tag.Sorted(), !c.inOrder);
                // Keys of fields alone are read where they stand: no bytes per row, and none at all
                // for rows in order with none deleted.
                const bool rowTable = !c.inOrder || tag.Size() != table->RecordCount();
                EXPECT_EQ(tag.MemoryBytes() >= static_cast<size_t>(tag.Size()) * sizeof(uint32_t) &&
                              tag.Size() > 0,
                          rowTable);
            }
            // Look-ups by keys of every length, present or not.
            for (int trial = 0; trial < 60 && !expected.empty(); ++trial) {
                std::string key =
                    expected[static_cast<size_t>(pick(static_cast<int>(expected.size())))].first;
                key.resize(static_cast<size_t>(pick(tag.KeyLength() + 2)), '5');
                const auto at =
                    std::lower_bound(expected.begin(), expected.end(), key,
                                     [](const auto& e, const std::string& k) { return e.first < k; });
                EXPECT_EQ(tag.LowerBound(key), at - expected.begin()) << key;
                const bool begins = at != expected.end() && at->first.compare(0, key.size(), key) == 0;
                EXPECT_EQ(tag.Begins(static_cast<int>(at - expected.begin()), key), begins) << key;
            }
        }
    }
}

// Look-ups against the plain answer over the keys in order (the first key at or after the one
// sought, a shorter key before the longer ones it begins; whether a key begins with a prefix, and
// where the keys that do end; the first key at or after one found from a hint): keys, some of them
// twice, of one span and of two, of 20 bytes, from a few byte values that include bytes of 0x80 and more,
// so that keys share long beginnings and differ at every offset, inside and past eight bytes.
TEST(Tables, LookUpsFindWhatThePlainComparisonFinds) {
    tables::TableSchema schema;
    schema.fields = {{"NAME", 'C', 12}, {"DATE", 'C', 8}};
    schema.tags = {{"ONE_SPAN", "NAME + DATE", {{0}, {1}}}, {"TWO_SPANS", "DATE + NAME", {{1}, {0}}}};
    const std::string alphabet = "A\x7F\x80\xFF";
    std::mt19937 random(7);
    const auto text = [&](size_t length) {
        std::string t;
        for (size_t i = 0; i < length; ++i)
            t += alphabet[random() % alphabet.size()];
        return t;
    };
    std::vector<Row> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({false, {text(12), text(8)}});
    for (int i = 0; i < 40; i += 3) // keys that stand more than once
        rows.push_back(rows[static_cast<size_t>(i)]);
    std::string error;
    auto table = tables::DbfTable::Parse(tables::EncodeTable(schema, rows, 20241202), error);
    ASSERT_TRUE(table) << error;
    for (const tables::TagDef& def : schema.tags) {
        SCOPED_TRACE(def.name);
        const tables::Tag& tag = table->GetTag(def);
        std::vector<std::string> keys;
        for (int p = 0; p < tag.Size(); ++p)
            keys.push_back(tag.Key(p));
        ASSERT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        for (int probe = 0; probe < 2000; ++probe) {
            // A key of the table cut short or changed at one byte, or bytes of any length.
            std::string key = probe % 2 ? keys[random() % keys.size()].substr(0, random() % 23) : text(random() % 23);
            if (probe % 4 == 1 && !key.empty()) key[random() % key.size()] = alphabet[random() % alphabet.size()];
            SCOPED_TRACE(probe);
            const int expected = static_cast<int>(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
            ASSERT_EQ(tag.LowerBound(key), expected);
            // From any hint, near or far, before or after the answer, or outside the positions.
            const int far = static_cast<int>(random() % static_cast<unsigned>(tag.Size() + 1));
            for (int hint : {expected, expected - 1, expected + 1, expected - 2, expected + 3, expected - 37,
                             expected + 70, far, 0, tag.Size(), tag.Size() - 1, -1, tag.Size() + 1})
                ASSERT_EQ(tag.LowerBoundNear(hint, key), expected) << "hint " << hint;
            int end = expected; // the end of the keys from there on that begin with the one sought
            while (end < tag.Size() && key.size() <= 20 &&
                   keys[static_cast<size_t>(end)].compare(0, key.size(), key) == 0)
                ++end;
            ASSERT_EQ(tag.PrefixEnd(expected, key), end);
            for (int p : {expected - 1, expected, expected + 1})
                ASSERT_EQ(tag.Begins(p, key), p >= 0 && p < tag.Size() && key.size() <= 20 &&
                                                  keys[static_cast<size_t>(p)].compare(0, key.size(), key) == 0)
                    << p;
        }
    }
}

// Rows in key order need no table of their rows; one pair out of order at any byte of the key
// (bytes of 0x80 and more, spans of 12, 8, 5 and 3 bytes, one span or four) makes the tag sort them.
TEST(Tables, OneRowOutOfOrderAtAnyKeyByteIsFound) {
    tables::TableSchema schema;
    schema.fields = {{"NAME", 'C', 12}, {"CODE", 'C', 5}, {"FLAG", 'C', 3}, {"DATE", 'C', 8}};
    schema.tags = {{"ONE_SPAN", "NAME + CODE + FLAG + DATE", {{0}, {1}, {2}, {3}}},
                   {"FOUR_SPANS", "DATE + FLAG + NAME + CODE", {{3}, {2}, {0}, {1}}}};
    const std::string alphabet = "A\x7F\x80";
    std::mt19937 random(11);
    std::vector<Row> base;
    for (int i = 0; i < 60; ++i) {
        Row r{false, {}};
        for (int width : {12, 5, 3, 8}) {
            std::string t;
            for (int k = 0; k < width; ++k)
                t += alphabet[random() % alphabet.size()];
            r.cells.push_back(t);
        }
        base.push_back(r);
    }
    for (const tables::TagDef& def : schema.tags) {
        SCOPED_TRACE(def.name);
        const auto key = [&](const Row& r) {
            std::string k;
            for (const tables::KeyPart& part : def.parts)
                k += r.cells[static_cast<size_t>(part.field)];
            return k;
        };
        std::vector<Row> sorted = base;
        std::stable_sort(sorted.begin(), sorted.end(), [&](const Row& a, const Row& b) { return key(a) < key(b); });
        std::string error;
        auto inOrder = tables::DbfTable::Parse(tables::EncodeTable(schema, sorted, 20241202), error);
        ASSERT_TRUE(inOrder) << error;
        EXPECT_FALSE(inOrder->GetTag(def).Sorted());
        // The key's byte j raised to 0xFF in a copy of row 30, which goes just before it.
        int j = 0;
        for (const tables::KeyPart& part : def.parts)
            for (size_t at = 0; at < sorted[0].cells[static_cast<size_t>(part.field)].size(); ++at, ++j) {
                SCOPED_TRACE(j);
                std::vector<Row> rows = sorted;
                Row raised = rows[30];
                raised.cells[static_cast<size_t>(part.field)][at] = '\xFF';
                rows.insert(rows.begin() + 30, raised);
                auto table = tables::DbfTable::Parse(tables::EncodeTable(schema, rows, 20241202), error);
                ASSERT_TRUE(table) << error;
                const tables::Tag& tag = table->GetTag(def);
                EXPECT_TRUE(tag.Sorted());
                std::vector<std::string> keys;
                for (int p = 0; p < tag.Size(); ++p)
                    keys.push_back(tag.Key(p));
                EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
            }
        EXPECT_EQ(j, 28);
    }
}

TEST(Tables, SortableNumbersOrderLikeTheirValues) {
    const double values[] = {-1e9, -20, -0.5, 0, 0.25, 7, 950, 5100, 1e12};
    for (size_t i = 1; i < std::size(values); ++i)
        EXPECT_LT(tables::SortableNumberKey(values[i - 1]), tables::SortableNumberKey(values[i]))
            << values[i];
    EXPECT_EQ(tables::SortableNumberKey(-0.0), tables::SortableNumberKey(0.0));
    EXPECT_EQ(tables::ValueOfText("  -12.5xyz"), -12.5);
    EXPECT_EQ(tables::ValueOfText("abc"), 0);
}

TEST(Tables, RecordsAreTheCompleteOnesTheHeaderCounts) {
    std::string bytes = tables::EncodeTable(SampleSchema(), SampleRows(), 20241202);
    bytes.pop_back();                // end mark
    bytes.resize(bytes.size() - 10); // the server is writing the last record
    std::string error;
    auto table = tables::DbfTable::Parse(bytes, error);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->RecordCount(), 4) << "a record cut short is not read";
    bytes[4] = 2; // a header counting fewer rows than the file holds
    table = tables::DbfTable::Parse(bytes, error);
    EXPECT_EQ(table->RecordCount(), 2);
}

TEST(Tables, DamagedHeadersAreRefusedWithTheCheckAndItsOffset) {
    const std::string good = tables::EncodeTable(SampleSchema(), SampleRows(), 20241202);
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* check; // the start of the check's text
        int64_t offset;
    };
    const Case cases[] = {
        {"short", [](std::string& b) { b.resize(20); }, "the file is shorter than a table header", 20},
        {"header length past the end", [](std::string& b) { b[8] = '\xFF', b[9] = '\x7F'; },
         "the header length 32767 lies outside the file", 8},
        {"no terminator",
         [](std::string& b) { b[32 + 4 * 32] = 'X', b[8] = static_cast<char>(32 + 4 * 32), b[9] = 0; },
         "the field list has no terminator", 160},
        {"descriptor past the header",
         [](std::string& b) { b[32 + 4 * 32] = 'X', b[8] = static_cast<char>(32 + 4 * 32 + 1), b[9] = 0; },
         "a field descriptor runs past the header", 160},
        {"no fields", [](std::string& b) { b[32] = 0x0D; }, "the table has no fields", 32},
        {"record length", [](std::string& b) { b[10] = 99; },
         "the record length 99 does not match the fields' 27", 10},
        {"integer width", [](std::string& b) { b[32 + 3 * 32 + 16] = 3; },
         "field CLOSE has an impossible width 3", 32 + 3 * 32 + 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.damage(bytes);
        std::string error;
        tables::DbfTable::Fault fault;
        EXPECT_FALSE(tables::DbfTable::Parse(bytes, error, &fault));
        EXPECT_EQ(fault.check, c.check);
        EXPECT_EQ(fault.offset, c.offset);
        EXPECT_EQ(error, std::string(c.check) + " at offset " + std::to_string(c.offset));
    }
}

// What the debug stream gets while fn runs.
std::string DebugLines(const TempSuite& suite, const std::function<void()>& fn) {
    const std::string log = suite.Path("debug.log");
    TDebugStream stream;
    std::FILE* file = std::fopen(log.c_str(), "w");
    EXPECT_NE(file, nullptr);
    stream.AttachLogFile(file);
    fn();
    DebugStream = nullptr;
    stream.AttachLogFile(nullptr);
    return suite.ReadFile("debug.log");
}

TEST(Tables, AFileThatIsNotATableNamesTheCheckAndOffsetInTheDebugStream) {
    TempSuite suite;
    std::string bytes = tables::EncodeTable(SampleSchema(), SampleRows(), 20241202);
    bytes[10] = 99;
    const std::string path = suite.WriteFile("archives/S/N/(002000).dbx", bytes);
    std::string error;
    const std::string lines = DebugLines(
        suite, [&] { EXPECT_FALSE(tables::DbfTable::Open(suite.Path("ARCHIVES/s/n/(002000).DBX"), error)); });
    EXPECT_EQ(lines, "Table file corrupt: " + path +
                         ": the record length 99 does not match the fields' 27 (file offset 10)\n");

    // A table of another layout than the reader expects: the first field that differs.
    ASSERT_EQ(platform::ReplaceFileContent(path, tables::EncodeTable(SampleSchema(), SampleRows(), 20241202)), 0);
    tables::TableSchema other = SampleSchema();
    other.fields[2] = {"DATE", 'I', 4};
    const std::string layout = DebugLines(suite, [&] {
        auto table = tables::DbfTable::Open(path, error);
        ASSERT_TRUE(table) << error;
        EXPECT_TRUE(table->Matches(SampleSchema()));
        EXPECT_FALSE(table->Matches(other));
        other.fields = {SampleSchema().fields[0]};
        EXPECT_FALSE(table->Matches(other));
    });
    EXPECT_EQ(layout, "Table file corrupt: " + path + ": field 3 is DATE C8, not DATE I4 (file offset 96)\n" +
                          "Table file corrupt: " + path +
                          ": the table has 4 fields, not 1 (file offset 64)\n");
}

// Sets a file's modification time back by seconds.
void Age(const std::string& path, int seconds) {
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(Tables, OpenCachesByFileIdentity) {
    TempSuite suite;
    const std::string path = suite.Path("t.dbf");
    ASSERT_EQ(platform::ReplaceFileContent(path, tables::EncodeTable(SampleSchema(), SampleRows(), 20241202)), 0);
    std::string error;
    auto fresh = tables::DbfTable::Open(path, error);
    ASSERT_TRUE(fresh) << error;
    // A record changed in place within the same timestamp tick keeps size and time: a file this
    // recent is read again at every open.
    std::vector<Row> changed = SampleRows();
    changed[0].cells[3] = "-251";
    ASSERT_EQ(platform::ReplaceFileContent(path, tables::EncodeTable(SampleSchema(), changed, 20241202)), 0);
    auto again = tables::DbfTable::Open(path, error);
    EXPECT_NE(fresh.get(), again.get());
    EXPECT_EQ(again->FieldInt(0, 3), -251);

    Age(path, 60);
    auto a = tables::DbfTable::Open(path, error);
    auto b = tables::DbfTable::Open(path, error);
    EXPECT_EQ(a.get(), b.get()) << "an unchanged, settled file is parsed once";
    std::vector<Row> more = SampleRows();
    more.push_back({false, {"17", "1", "20241204", "1"}});
    ASSERT_EQ(platform::ReplaceFileContent(path, tables::EncodeTable(SampleSchema(), more, 20241202)), 0);
    Age(path, 30);
    auto c = tables::DbfTable::Open(path, error);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->RecordCount(), 6) << "a changed file is read again";
    EXPECT_FALSE(tables::DbfTable::Open(suite.Path("missing.dbf"), error));
}

TEST(Tables, OpenRegularFileReadsOnlyRegularFiles) {
    TempSuite suite;
    const std::string table = tables::EncodeTable(SampleSchema(), SampleRows(), 20241202);
    suite.WriteFile("t.dbf", table);
    suite.WriteFile("Upper/T2.DBF", table);
    suite.WriteFile("bad.dbf", "not a table, not a table, not a table");
    std::filesystem::create_directories(suite.Path("folder.dbf"));
    ASSERT_EQ(mkfifo(suite.Path("pipe.dbf").c_str(), 0600), 0);
    std::filesystem::create_symlink(suite.Path("t.dbf"), suite.Path("link.dbf"));
    std::filesystem::create_symlink(suite.Path("gone.dbf"), suite.Path("dangling.dbf"));
    struct Case {
        const char* path;
        bool found, table;
        const char* error;
    };
    const Case cases[] = {
        {"t.dbf", true, true, ""},
        {"upper\\t2.dbf", true, true, ""}, // found without regard to case
        {"link.dbf", true, true, ""},
        {"bad.dbf", true, false, "the header length 27746 lies outside the file at offset 8"},
        {"missing.dbf", false, false, "the file cannot be found"},
        {"dangling.dbf", false, false, "the file cannot be found"},
        {"folder.dbf", false, false, "the file is not a regular file"},
        {"pipe.dbf", false, false, "the file is not a regular file"}, // never opened: it would block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        bool found = !c.found;
        const auto t = tables::DbfTable::OpenRegularFile(suite.Path(c.path), error, found);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(t != nullptr, c.table);
        if (!c.table) EXPECT_EQ(error, c.error);
        if (c.table) EXPECT_EQ(t->RecordCount(), 5);
        // Open answers the same for the files it can read.
        if (c.found) {
            std::string openError;
            EXPECT_EQ(tables::DbfTable::Open(suite.Path(c.path), openError) != nullptr, c.table);
            EXPECT_EQ(openError, error);
        }
    }
}

TEST(Tables, CreatedTableHeaderBytes) {
    platform::PinnedClock clock(2024, 12, 2);
    tables::TableSchema s;
    s.fields = {{"QRX", 'C', 6}, {"DATE", 'C', 8}, {"PV", 'I', 4}};
    const std::string bytes = tables::EncodeTable(s, {}, platform::TodayYmd());
    const unsigned char head[32] = {0x30, 124, 12, 2, 0, 0, 0, 0, 0x88, 0x01, 19, 0, 0, 0, 0, 0,
                                    0,    0,   0,  0, 0, 0, 0, 0, 0,    0,    0,  0, 1, 3, 0, 0};
    EXPECT_EQ(bytes.substr(0, 32), std::string(reinterpret_cast<const char*>(head), 32));
    const unsigned char qrx[18] = {'Q', 'R', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 'C', 1, 0, 0, 0, 6, 0};
    EXPECT_EQ(bytes.substr(32, 18), std::string(reinterpret_cast<const char*>(qrx), 18));
    EXPECT_EQ(bytes[32 + 3 * 32], 0x0D);
    EXPECT_EQ(bytes.size(), 32u + 3 * 32 + 1 + 263 + 1);
    EXPECT_EQ(bytes.back(), 0x1A);
}

// Runs a program with its output into a string; the exit status in status.
std::string RunTool(const std::vector<std::string>& argv, int& status) {
    char name[] = "/tmp/kova-tool-out-XXXXXX";
    const int fd = mkstemp(name);
    pid_t pid = 0;
    status = -1;
    if (platform::SpawnWithOutput(argv, fd, &pid) == 0) status = platform::WaitForProcess(pid);
    close(fd);
    std::string out;
    platform::ReadWholeFile(name, out);
    unlink(name);
    return out;
}

class Interop : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::Exists("/usr/bin/python3")) << "scripts/setup installs python3";
        ASSERT_TRUE(platform::Exists("/usr/bin/index_dump")) << "scripts/setup installs libdbd-xbase-perl";
        data_ = suite_.Path("t.dbx");
        index_ = suite_.Path("t.cdx");
    }
    TempSuite suite_;
    std::string data_, index_;
};

TEST_F(Interop, DbfreadSeesOurFieldsRowsDeletedFlagsAndCodePage) {
    ASSERT_EQ(tables::WriteTablePair(data_, index_, SampleSchema(), SampleRows()), 0);
    const char* script = "import sys\n"
                         "from dbfread import DBF\n"
                         "t = DBF(sys.argv[1], load=True)\n"
                         "print(t.encoding, len(t.records), len(t.deleted))\n"
                         "for f in t.fields: print(f.name, f.type, f.length)\n"
                         "for r in t.records: print(*r.values())\n"
                         "for r in t.deleted: print('deleted', *r.values())\n";
    int status = 0;
    const std::string out = RunTool({"/usr/bin/python3", "-c", script, data_}, status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "cp1252 4 1\n"
                   "QRX C 6\nSTRIKE C 8\nDATE C 8\nCLOSE I 4\n"
                   "17 5100 20241203 -250\n17 950 20241202 7\n9 -20 20241202 123456\n17 5100 20241202 0\n"
                   "deleted 17 5000 20241201 99\n");

    // A created (empty) table.
    const std::string empty = suite_.Path("e.dbx");
    ASSERT_EQ(tables::WriteTablePair(empty, suite_.Path("e.cdx"), SampleSchema(), {}), 0);
    const std::string created = RunTool({"/usr/bin/python3", "-c", script, empty}, status);
    ASSERT_EQ(status, 0) << created;
    EXPECT_EQ(created, "cp1252 0 0\nQRX C 6\nSTRIKE C 8\nDATE C 8\nCLOSE I 4\n");
    const std::string tags =
        RunTool({"/usr/bin/index_dump", "--type=char", suite_.Path("e.cdx"), "BY_DATE"}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(tags, "");
}

TEST_F(Interop, IndexDumpListsEveryTagsKeysInOurOrder) {
    // Enough rows for several leaves and an interior level.
    std::vector<Row> rows;
    for (int i = 0; i < 700; ++i)
        rows.push_back({i % 9 == 4,
                        {std::to_string(i % 3), std::to_string((i * 37) % 1000),
                         std::to_string(20240101 + i % 28), "1"}});
    ASSERT_EQ(tables::WriteTablePair(data_, index_, SampleSchema(), rows), 0);
    std::string error;
    auto table = tables::DbfTable::Open(data_, error);
    ASSERT_TRUE(table) << error;
    for (const tables::TagDef& def : SampleSchema().tags) {
        const tables::Tag& tag = table->GetTag(def);
        int status = 0;
        const std::string out = RunTool({"/usr/bin/index_dump", "--type=char", index_, def.name}, status);
        ASSERT_EQ(status, 0) << out;
        // Each line: the key (its full length, binary bytes as they are), a blank, the record number.
        std::vector<std::pair<std::string, int>> dumped;
        const size_t length = static_cast<size_t>(tag.KeyLength());
        for (size_t at = 0; at + length + 2 < out.size();) {
            std::string key = out.substr(at, length);
            at += length;
            ASSERT_EQ(out[at], ' ') << def.name << " at " << at;
            const size_t end = out.find('\n', at);
            ASSERT_NE(end, std::string::npos);
            dumped.push_back({key, std::stoi(out.substr(at + 1, end - at - 1)) - 1});
            at = end + 1;
        }
        std::vector<std::pair<std::string, int>> ours;
        for (int p = 0; p < tag.Size(); ++p)
            ours.push_back({tag.Key(p), tag.Row(p)});
        EXPECT_EQ(dumped.size(), ours.size()) << def.name;
        EXPECT_TRUE(dumped == ours) << def.name;
    }
}

} // namespace
