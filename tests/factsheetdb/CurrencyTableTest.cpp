// The currency table file: reading, its errors, sorting and indexes, and the round trip through
// the writer.
#include <gtest/gtest.h>

#include <cerrno>
#include <strings.h>

#include "DamagedFiles.h"
#include "FactsheetFixture.h"
#include "Raised.h"
#include "Util/PortfolioDescription.h"
#include "factsheetdb/CurrencyTable.h"
#include "factsheetdb/MetaFileError.h"
#include "platform/Files.h"

namespace {

// Exercises the currency converter through its one entry point: ReadOrWrite(true) fills the public
// lists from currconv.adm, ReadOrWrite(false) writes them back. A test usually puts lines in the
// file, reads them, then checks the lists, the exception raised or the file's text. The converter
// gets no path, so it works on the archive that the suite object sets up; that member is declared
// first and so outlives the table. Tests that write check the result with a second, fresh
// converter, so nothing left in memory can pass for data read back.
class CurrencyTable : public ::testing::Test {
protected:
    void Write(const std::vector<std::string>& lines) { fs.WriteTable("currconv.adm", lines); }
    FactsheetSuite fs;
    TCurrencyConverter table;
};

TEST_F(CurrencyTable, Errors) {
    // The header is matched with its case, so "version 101" is a bad format, while record words
    // such as "lookup" are accepted in any case. A well-formed header with another number gets its
    // own message, and a record with a field missing adds a number to the message.
    struct Case {
        std::vector<std::string> lines;
        const char* message;
    } cases[] = {
        {{}, "currconv.adm has invalid format"},
        {{"Version"}, "currconv.adm has invalid format"},
        {{"version 101"}, "currconv.adm has invalid format"},
        {{"Version 102"}, "currconv.adm has unknown version"},
        {{"Version 101", "Declare,USD,\"US Dollar\""}, "currconv.adm has invalid format 7"},
        {{"Version 101", "Fixed,\"USD\",\"EUR\""}, "currconv.adm has invalid format 4"},
        {{"Version 101", "Lookup,\"EUR\",\"USD\",2260"}, "currconv.adm has invalid format 5"},
    };
    // One table serves all the cases, so each read also has to cope with what the failed read
    // before it left behind.
    for (const Case& c : cases) {
        Write(c.lines);
        try {
            table.ReadOrWrite(true);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const ECorruptOrMissingMetaFileError& e) {
            EXPECT_EQ(e.Message(), c.message);
            EXPECT_EQ(e.FileName, "currconv.adm");
        }
    }
}

// A line holding a NUL byte (a crash can leave a zero-filled block) may have been any record: the
// table is refused as a file of a bad format, naming the line, wherever it stands.
TEST_F(CurrencyTable, AFileWithANulByteIsRefusedAtThatLine) {
    const std::vector<std::string> lines = {"Version 101", "Declare,USD,\"US Dollar\",1",
                                            "Fixed,\"USD\",\"EUR\",0.9", "Lookup,\"EUR\",\"USD\",2260,0"};
    Write(lines);
    // A good read first shows that the undamaged lines are valid and fills the table, so the first
    // refusal has something to clear.
    table.ReadOrWrite(true);
    ASSERT_EQ(table.Currencies.size(), 1u);
    for (const DamagedFile& d : DamagedCopies(lines)) {
        SCOPED_TRACE(d.what);
        fs.suite.WriteFile("archives/currconv.adm", d.content);
        try {
            table.ReadOrWrite(true);
            ADD_FAILURE() << "read " << table.Currencies.size() << " currencies";
        } catch (const ECorruptOrMissingMetaFileError& e) {
            EXPECT_EQ(e.FileName, "currconv.adm");
            EXPECT_EQ(e.Message(), "currconv.adm has invalid format\n" + fs.Path("archives/currconv.adm") +
                                       ": line " + std::to_string(d.line) + " holds a NUL byte");
        }
        // Entries from good lines ahead of the damaged one must not remain either: a refused file
        // leaves all three lists empty, not partly filled.
        EXPECT_TRUE(table.Currencies.empty());
        EXPECT_TRUE(table.FixedRates.empty());
        EXPECT_TRUE(table.LookupPairs.empty());
    }
}

TEST_F(CurrencyTable, ReadsSortsAndIndexes) {
    // The lookup stands before the currencies it names, so its indexes can only be right if they
    // are resolved after reading and sorting. The comment record and the empty line add nothing.
    Write({"Version 101", "lookup,\"EUR\",\"USD\",2260,0", "Declare,usd,\"lower\",9",
           "Fixed,\"GBP\",\"XXX\",1.25", "Declare,USD,\"US Dollar\",1", "Declare,EUR,\"Euro, common\",2",
           "Comment,ignored", "", "DECLARE,ABCDEFG,\"Too long\",3", "Lookup,\"USD\",\"JPY\",5000,1"});
    table.ReadOrWrite(true);
    ASSERT_EQ(table.Currencies.size(), 4u);
    EXPECT_STREQ(table.Currencies[0].code, "ABCDE"); // cut to the field, still terminated
    EXPECT_STREQ(table.Currencies[1].code, "EUR");
    EXPECT_STREQ(table.Currencies[1].name, "Euro, common");
    // The selection sort swaps: "usd" went to the end when "ABCDE" took its place.
    EXPECT_STREQ(table.Currencies[2].code, "USD");
    EXPECT_EQ(table.Currencies[2].number, 1);
    EXPECT_STREQ(table.Currencies[3].code, "usd");
    // Finding a code respects case although sorting ignores it, so "USD" and "usd" are two entries
    // with their own indexes.
    EXPECT_EQ(table.FindCurrency("USD"), 2);
    EXPECT_EQ(table.FindCurrency("usd"), 3);
    EXPECT_EQ(table.FindCurrency("JPY"), -1);
    ASSERT_EQ(table.FixedRates.size(), 1u);
    EXPECT_DOUBLE_EQ(table.FixedRates[0].rate, 1.25);
    // Neither GBP nor XXX is declared: the rate is kept, with -1 marking each unknown side.
    EXPECT_EQ(table.FixedRates[0].fromIndex, -1);
    EXPECT_EQ(table.FixedRates[0].toIndex, -1);
    ASSERT_EQ(table.LookupPairs.size(), 2u);
    EXPECT_EQ(table.LookupPairs[0].fromIndex, 1);
    EXPECT_EQ(table.LookupPairs[0].toIndex, 2);
    EXPECT_EQ(table.LookupPairs[1].market, MarketIdType(5000, 1, 0));
    EXPECT_TRUE(table.IsLookupMarket({2260, 0, 0}));
    EXPECT_FALSE(table.IsLookupMarket({2260, 0, 1}));
    // This market is in the list as the second pair, yet it is not reported as a lookup market;
    // that pair's JPY is not declared.
    EXPECT_FALSE(table.IsLookupMarket({5000, 1, 0}));
    EXPECT_FALSE(table.IsLookupMarket({0, 0, 0}));
}

TEST_F(CurrencyTable, CodesEqualIgnoringCaseKeepTheirFileOrder) {
    // Neither code is smaller than the other, so the sort swaps nothing. File order holds here
    // only because no third code displaces one of them, as "ABCDE" does in the test above.
    Write({"Version 101", "Declare,usd,\"lower\",9", "Declare,USD,\"upper\",1"});
    table.ReadOrWrite(true);
    ASSERT_EQ(table.Currencies.size(), 2u);
    EXPECT_STREQ(table.Currencies[0].code, "usd");
    EXPECT_STREQ(table.Currencies[1].code, "USD");
}

TEST_F(CurrencyTable, RereadReplacesAndMissingFileKeeps) {
    Write({"Version 101", "Declare,USD,\"US Dollar\",1"});
    table.ReadOrWrite(true);
    // Reading twice must still give one currency, not two: a read replaces the lists instead of
    // appending.
    table.ReadOrWrite(true);
    EXPECT_EQ(table.Currencies.size(), 1u);
    fs.suite.RemoveFile("archives/currconv.adm");
    // A missing file raises nothing here and leaves the loaded currencies in place, unlike a
    // damaged one, which empties them.
    table.ReadOrWrite(true);
    EXPECT_EQ(table.Currencies.size(), 1u);
}

TEST_F(CurrencyTable, WriteThenReadGivesTheSameTable) {
    Write({"Version 101", "Declare,EUR,\"Euro\",2", "Declare,USD,\"US Dollar\",1",
           "Fixed,\"USD\",\"EUR\",0.5", "Lookup,\"EUR\",\"USD\",2260,0"});
    table.ReadOrWrite(true);
    // With the old file gone, the text compared below can only come from the write.
    fs.suite.RemoveFile("archives/currconv.adm");
    table.ReadOrWrite(false);
    EXPECT_FALSE(fs.suite.FileExists("archives/currconv.tmp"));
    EXPECT_EQ(fs.suite.ReadFile("archives/currconv.adm"),
              "Version 101\nDeclare,EUR,\"Euro\",2\nDeclare,USD,\"US "
              "Dollar\",1\nFixed,\"USD\",\"EUR\",0.5\n"
              "Lookup,\"EUR\",\"USD\",2260,0\n");
    TCurrencyConverter again;
    again.ReadOrWrite(true);
    ASSERT_EQ(again.Currencies.size(), 2u);
    EXPECT_EQ(again.FixedRates[0].toIndex, 0);
    EXPECT_EQ(again.LookupPairs[0].market, MarketIdType(2260, 0, 0));
    ASSERT_NE(again.Portfolio, nullptr);
    EXPECT_EQ(again.Portfolio->IncludeSaturdays, 0);
}

// A declared code is read bare or in quotes (files other programs wrote hold either) and written
// bare; only a code that a bare field cannot carry is quoted.
TEST_F(CurrencyTable, DeclaredCodesReadEitherWayAndAreWrittenBare) {
    struct Case {
        const char* line;
        const char* code;
        const char* written;
    } cases[] = {
        {"Declare,USD,\"US Dollar\",1", "USD", "Declare,USD,\"US Dollar\",1\n"},
        {"Declare,\"USD\",\"US Dollar\",1", "USD", "Declare,USD,\"US Dollar\",1\n"},
        {"declare,\"A B\",\"blank\",3", "A B", "Declare,A B,\"blank\",3\n"},
        {"Declare,\"A,B\",\"comma\",4", "A,B", "Declare,\"A,B\",\"comma\",4\n"},
        {"Declare,\"A\"\"B\",\"quote\",5", "A\"B", "Declare,\"A\"\"B\",\"quote\",5\n"},
    };
    for (const Case& c : cases) {
        Write({"Version 101", c.line});
        TCurrencyConverter t;
        t.ReadOrWrite(true);
        ASSERT_EQ(t.Currencies.size(), 1u) << c.line;
        EXPECT_STREQ(t.Currencies[0].code, c.code) << c.line;
        t.ReadOrWrite(false);
        EXPECT_EQ(fs.suite.ReadFile("archives/currconv.adm"), std::string("Version 101\n") + c.written)
            << c.line;
        // Reads the line just written, so the bare form of a code such as A B is shown to be
        // readable too.
        TCurrencyConverter again;
        again.ReadOrWrite(true);
        ASSERT_EQ(again.Currencies.size(), 1u) << c.line;
        EXPECT_STREQ(again.Currencies[0].code, c.code) << c.line;
    }
}

// Rates keep every digit and texts with commas or quotes stay whole through a write and a read.
TEST_F(CurrencyTable, RoundTripKeepsRatesAndTextsExactly) {
    // The small rate must come back as 0.0000615, not in exponent form. The last rate has more
    // digits than a double holds: near 123456789 neighbouring doubles are about 0.000000015 apart,
    // so it is read as 123456789 exactly, and the comparison is between doubles, not digits.
    Write({"Version 101", "Declare,USD,\"US Dollar\",1", "Declare,\"A,B\",\"Say \"\"hi\"\", or not\",2",
           "Fixed,\"IDR\",\"USD\",0.0000615", "Fixed,\"EUR\",\"USD\",1.0853219", "Fixed,\"JPY\",\"USD\",0.1",
           "Fixed,\"X\",\"USD\",123456789.000000001"});
    table.ReadOrWrite(true);
    table.ReadOrWrite(false);
    const std::string text = fs.suite.ReadFile("archives/currconv.adm");
    EXPECT_NE(text.find("Fixed,\"IDR\",\"USD\",0.0000615\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Fixed,\"JPY\",\"USD\",0.1\n"), std::string::npos) << text;
    TCurrencyConverter again;
    again.ReadOrWrite(true);
    ASSERT_EQ(again.Currencies.size(), table.Currencies.size());
    for (size_t i = 0; i < table.Currencies.size(); ++i) {
        EXPECT_STREQ(again.Currencies[i].code, table.Currencies[i].code);
        EXPECT_STREQ(again.Currencies[i].name, table.Currencies[i].name);
        EXPECT_EQ(again.Currencies[i].number, table.Currencies[i].number);
    }
    // Declared second, but sorted ahead of USD.
    EXPECT_STREQ(again.Currencies[0].code, "A,B");
    EXPECT_STREQ(again.Currencies[0].name, "Say \"hi\", or not");
    ASSERT_EQ(again.FixedRates.size(), table.FixedRates.size());
    for (size_t i = 0; i < table.FixedRates.size(); ++i)
        EXPECT_EQ(again.FixedRates[i].rate, table.FixedRates[i].rate) << i; // bit for bit
}

// The table's order with equal codes is the one its selection sort has always given (a look-up
// from the end then finds the same entry), checked against that sort on many small tables.
TEST_F(CurrencyTable, LargeTablesSortInTheSameOrder) {
    std::vector<std::string> lines = {"Version 101"};
    const char* codes[] = {"usd", "USD", "EUR", "eur", "ABC", "abc", "GBP", "Usd"};
    std::vector<std::string> reference;
    unsigned seed = 7;
    for (int i = 0; i < 300; ++i) {
        // A fixed seed gives the same 300 rows on every run. Unsigned overflow wraps by
        // definition, and the shift skips the low bits, which repeat after short cycles in this
        // kind of generator.
        seed = seed * 1103515245u + 12345u;
        const char* code = codes[(seed >> 16) % 8];
        // The row number is unique while the codes repeat, so it identifies each entry after
        // sorting.
        lines.push_back(std::string("Declare,") + code + ",\"n" + std::to_string(i) + "\"," +
                        std::to_string(i));
        reference.push_back(code);
    }
    // The selection sort, written out.
    std::vector<int> numbers(reference.size());
    for (size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = static_cast<int>(i);
    // The strict comparison keeps the first of equal codes as the minimum, but a swap can still
    // reorder them: usd, USD, EUR becomes EUR, USD, usd. A stable sort would give EUR, usd, USD
    // and fail this test.
    for (size_t i = 0; i < reference.size(); ++i) {
        size_t min = i;
        for (size_t j = i + 1; j < reference.size(); ++j)
            if (strncasecmp(reference[j].c_str(), reference[min].c_str(), 5) < 0) min = j;
        std::swap(reference[i], reference[min]);
        // Must mirror the swap of the codes, or the numbers would no longer tell which row ended
        // where.
        std::swap(numbers[i], numbers[min]);
    }
    Write(lines);
    table.ReadOrWrite(true);
    ASSERT_EQ(table.Currencies.size(), reference.size());
    for (size_t i = 0; i < reference.size(); ++i)
        ASSERT_EQ(table.Currencies[i].number, numbers[i]) << i;
}

TEST_F(CurrencyTable, FailedWriteLeavesTheOldTable) {
    Write({"Version 101", "Declare,USD,\"US Dollar\",1"});
    table.ReadOrWrite(true);
    const std::string before = fs.suite.ReadFile("archives/currconv.adm");
    // Makes the table differ from the file, so a write that got through would show in the final
    // comparison.
    table.Currencies[0].number = 7;
    platform::SetReplaceFault({platform::ReplaceStage::Sync, EIO, 0});
    const std::string message = RaisedMessage([&] { table.ReadOrWrite(false); });
    // The fault is set outside the fixture, so it is cleared before the checks; otherwise it could
    // reach later writes.
    platform::SetReplaceFault({});
    EXPECT_EQ(message.rfind("Can't write file ", 0), 0u) << message;
    EXPECT_EQ(fs.suite.ReadFile("archives/currconv.adm"), before);
}

} // namespace
