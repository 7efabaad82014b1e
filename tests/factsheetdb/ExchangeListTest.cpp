// The exchange list file: versions, counts, the check word, damaged fields, and look-up by name.
#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>

#include "FactsheetFixture.h"
#include "Util/Endian.h"
#include "factsheetdb/ExchListFile.h"
#include "factsheetdb/ExchangeList.h"

namespace {

// The tests write an exchange list file in one of the versions 101 to 105, often change bytes in
// it, read it through ExchangeListType and compare the entries and the message boxes with what is
// expected. Elements makes the entries, FactsheetSuite writes them, and Word and PutWord reach
// into the header and the check word. A refused file gives exactly one box and leaves the list
// empty and not loaded.
const char* const kMissing = "Your exchlist.adm file is missing.\nRQ can download a new one.";
const char* const kVersion =
    "Your exchlist.adm file is either corrupt or from a newer RQ version.\nRQ can download a new one.";
const char* const kCorrupt = "Your exchlist.adm file is corrupt.\nRQ can download a new one.";

// Odd entries get EUR and a set Flag2, even ones USD and a clear one, so a mix-up between
// neighbours shows. Value1 starts at the lowest 16-bit number and Value3 sits at the highest,
// which puts both ends of the permitted range into an ordinary file.
std::vector<ExchangeListElement> Elements(int n) {
    std::vector<ExchangeListElement> list;
    for (int i = 0; i < n; ++i) {
        ExchangeListElement e =
            MakeExchange("EX" + std::to_string(i), i % 2 ? "EUR" : "USD", "Exchange " + std::to_string(i));
        e.Flag2 = i % 2;
        e.Flag3 = 1;
        e.Flag6 = 1;
        e.Flag7 = 1;
        e.Value1 = static_cast<int16_t>(-32768 + i);
        e.Value2 = 77;
        e.Value3 = 32767;
        list.push_back(e);
    }
    return list;
}

// Puts four bytes together with the lowest first. The cast to an unsigned byte keeps a char above
// 127 from spreading its sign over the higher bits.
uint32_t Word(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return v;
}
// Overwrites four bytes in place, lowest first, and never lengthens the text, so at + 4 must lie
// within it; 105 becomes 69 00 00 00 in hexadecimal.
void PutWord(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

class ExchangeList : public ::testing::Test {
protected:
    // Reads the list as start-up does; returns the texts of the boxes shown.
    std::vector<std::string> Read() {
        // Boxes of an earlier read are dropped, so the result belongs to this read alone and one
        // test can read many times.
        fs.ui.boxes.clear();
        list.ReadOrWrite(true);
        std::vector<std::string> texts;
        for (const auto& b : fs.ui.boxes) {
            EXPECT_EQ(b.caption, "Exception");
            texts.push_back(b.text);
        }
        return texts;
    }
    std::string Bytes() { return fs.suite.ReadFile("archives/ExchList.adm"); }
    void SetBytes(const std::string& b) { fs.suite.WriteFile("archives/ExchList.adm", b); }

    FactsheetSuite fs;
    ExchangeListType list;
};

TEST_F(ExchangeList, EveryVersionRoundTrips) {
    for (int version = 101; version <= 105; ++version) {
        SCOPED_TRACE(version);
        fs.exchanges = Elements(7);
        fs.WriteExchanges(version);
        EXPECT_TRUE(Read().empty());
        ASSERT_EQ(list.GetCount(), 7);
        ASSERT_TRUE(list.IsLoaded());
        // Entry 3 is odd, hence EUR and Flag2 of 1, and its Value1 is -32768 + 3 = -32765. A field
        // that a version does not store yet comes back as its default: empty currency before 103,
        // flags of 0 before 104, -2400 for Value2 in 101 and -1 for Value3 before 105.
        const ExchangeListElement& e = list.begin()[3];
        EXPECT_STREQ(e.Name, "EX3");
        EXPECT_STREQ(e.LongName, "Exchange 3");
        EXPECT_STREQ(e.Code, "E");
        EXPECT_STREQ(e.Currency, version >= 103 ? "EUR" : "");
        EXPECT_EQ(e.Flag1, 1);
        EXPECT_EQ(e.Flag2, 1);
        EXPECT_EQ(e.Flag3, version >= 104 ? 1 : 0);
        EXPECT_EQ(e.Flag6, version >= 104 ? 1 : 0);
        EXPECT_EQ(e.Flag7, 1);
        EXPECT_EQ(e.Value1, -32765);
        EXPECT_EQ(e.Value2, version >= 102 ? 77 : -2400);
        EXPECT_EQ(e.Value3, version >= 105 ? 32767 : -1);
    }
}

// The places of the fields, counted by hand from the format for every version: a fault in the
// record table that the reader and the writer share passes a round trip, but not this.
TEST_F(ExchangeList, RecordsHoldTheirVersionsFieldsAtTheirPlaces) {
    // The sizes grow with the fields: 102 adds four bytes for Value2, 103 four for the currency,
    // which moves the code from 94 to 98, 104 eight for two flags, which moves Value1 from 119 to
    // 127, and 105 four for Value3.
    struct Case {
        int version, recordSize, codeAt, value1At;
    } cases[] = {{101, 119, 94, 115}, {102, 123, 94, 115}, {103, 127, 98, 119},
                 {104, 135, 98, 127}, {105, 139, 98, 127}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(exchlist::RecordSize(c.version), c.recordSize);
        fs.exchanges = Elements(5);
        fs.exchanges[0].Code[0] = 'Q';
        fs.WriteExchanges(c.version);
        // For version 105 the sum below is 8 + 695 + 14 + 4 = 721 bytes.
        const std::string b = Bytes();
        // Version and count, five records with fillers of 1, 4, 0, 3 and 6 bytes, the check word.
        EXPECT_EQ(b.size(), size_t(8 + 5 * c.recordSize + 14 + 4));
        uint8_t plain[4];
        exchlist::Unscramble(reinterpret_cast<const uint8_t*>(b.data() + 8 + c.codeAt), plain, 1);
        EXPECT_EQ(plain[0], 'Q');
        // Value1 is a 16-bit member but takes four bytes in the file, so it is loaded as a 32-bit
        // number.
        exchlist::Unscramble(reinterpret_cast<const uint8_t*>(b.data() + 8 + c.value1At), plain, 4);
        EXPECT_EQ(endian::LoadLittle<int32_t>(plain), -32768);
    }
}

TEST_F(ExchangeList, ScramblingIsReversibleAndHidesTheText) {
    const uint8_t plain[14] = {'N', 'Y', 'S', 'E'};
    uint8_t stored[14], back[14];
    exchlist::Scramble(plain, stored, 14);
    exchlist::Unscramble(stored, back, 14);
    EXPECT_EQ(std::memcmp(plain, back, 14), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored), 14).find("NYSE"), std::string::npos);
    // The seed changes only the stored form of a flag; whatever it is, even 0 or the highest word,
    // decoding must give back the same 0 or 1.
    for (uint32_t seed : {0u, 1u, 12345u, 0xFFFFFFFFu}) {
        EXPECT_EQ(exchlist::DecodeFlag(exchlist::EncodeFlag(0, seed)), 0);
        EXPECT_EQ(exchlist::DecodeFlag(exchlist::EncodeFlag(1, seed)), 1);
    }
}

TEST_F(ExchangeList, HeaderErrors) {
    // The cases lie just outside the limits: versions 101 to 105 and counts 5 to 1000 are
    // accepted. A wrong version has its own message, since the file may come from a newer program.
    struct Case {
        uint32_t version, count;
        const char* message;
    } cases[] = {{100, 5, kVersion}, {106, 5, kVersion}, {105, 4, kCorrupt}, {105, 1001, kCorrupt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + "/" + std::to_string(c.count));
        // The file is written anew for each case, so an earlier change of the header does not
        // carry over.
        fs.exchanges = Elements(5);
        fs.WriteExchanges(105);
        std::string b = Bytes();
        PutWord(b, 0, c.version);
        PutWord(b, 4, c.count);
        SetBytes(b);
        EXPECT_EQ(Read(), std::vector<std::string>{c.message});
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_FALSE(list.IsLoaded());
    }
    // An empty file has no version to read and gets the version message; only a file that does not
    // exist is reported as missing.
    SetBytes("");
    EXPECT_EQ(Read(), std::vector<std::string>{kVersion});
    fs.suite.RemoveFile("archives/ExchList.adm");
    EXPECT_EQ(Read(), std::vector<std::string>{kMissing});
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ExchangeList, DamagedContentIsACorruptList) {
    fs.exchanges = Elements(5);
    fs.WriteExchanges(105);
    const std::string good = Bytes();
    // The place is 107: eight bytes of version and count, then 14 for the name, 80 for the long
    // name, 4 for the currency and 1 for the code.
    const size_t firstFlag = 8 + 14 + 80 + 4 + 1;
    std::vector<std::pair<const char*, std::string>> cases;
    {
        std::string b = good;
        PutWord(b, b.size() - 4, Word(b, b.size() - 4) + 1);
        cases.push_back({"wrong check word", b});
    }
    cases.push_back({"short by the check word", good.substr(0, good.size() - 4)});
    {
        // Cut inside the last record's filler (its length is FillerLength(4) = 6).
        ASSERT_GT(exchlist::FillerLength(4), 1);
        // The four bytes of the check word go first, and one more byte then comes off the filler.
        cases.push_back({"cut in the filler", good.substr(0, good.size() - 4 - 1)});
    }
    {
        std::string b = good;
        PutWord(b, firstFlag, 13u * 3u); // decodes to flag 3
        cases.push_back({"damaged flag word", b});
    }
    {
        std::string b = good;
        uint8_t plain[4] = {0x00, 0x80, 0x00, 0x00}; // 32768 once unscrambled
        uint8_t stored[4];
        exchlist::Scramble(plain, stored, 4);
        // Seven flags of four bytes lie before Value1, so it is at 107 + 28 = 135, which is the 8
        // + 127 of the table for version 105. The number put there is one above the highest 16-bit
        // value.
        std::memcpy(b.data() + firstFlag + 7 * 4, stored, 4);
        cases.push_back({"value out of range", b});
    }
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        SetBytes(bytes);
        EXPECT_EQ(Read(), std::vector<std::string>{kCorrupt});
        EXPECT_EQ(list.GetCount(), 0);
        // A refused list must not be offered to the code that asks for the loaded one.
        EXPECT_EQ(LoadedExchangeList(), nullptr);
    }
}

TEST_F(ExchangeList, LeftoverTemporaryFileIsDeleted) {
    for (bool good : {true, false}) {
        fs.suite.WriteFile("archives/ExchList.tmp", "x");
        // The temporary file has to go even when the list itself is refused.
        if (!good) SetBytes("junk");
        Read();
        EXPECT_FALSE(fs.suite.FileExists("archives/ExchList.tmp"));
    }
}

TEST_F(ExchangeList, ReadOnlyFileIsRead) {
    ::chmod(fs.suite.Root().c_str(), 0755);
    ::chmod(fs.Path("archives/ExchList.adm").c_str(), 0444);
    // Permission bits do not hold back the superuser, so the read is done as an ordinary user;
    // otherwise the test would prove nothing when run as root.
    EXPECT_TRUE(RunAsUnprivilegedUser([this] {
        list.ReadOrWrite(true);
        return list.GetCount() == 5 && fs.ui.boxes.empty();
    }));
}

TEST_F(ExchangeList, FindByName) {
    std::vector<ExchangeListElement> e = Elements(5);
    std::strcpy(e[1].Name, "NYSE");
    std::strcpy(e[3].Name, "NYSE");
    std::strcpy(e[4].Name, "ABCDEFGHIJKLMN");
    fs.exchanges = e;
    fs.WriteExchanges();
    ASSERT_TRUE(Read().empty());
    // Entries 1 and 3 share the name, and the later one is found, whatever the case of the
    // letters.
    EXPECT_EQ(list.FindByName("nyse"), 3);
    EXPECT_EQ(list.FindByName("ABCDEFGHIJKLMN"), 4);
    // One letter more or one fewer than the stored name finds nothing: a long name is not cut to
    // fit and a beginning is not enough.
    EXPECT_EQ(list.FindByName("ABCDEFGHIJKLMNO"), -1);
    EXPECT_EQ(list.FindByName("ABCDEFGHIJKLM"), -1);
    EXPECT_EQ(list.FindByName(""), -1);
    ExchangeListType empty;
    EXPECT_EQ(empty.FindByName("NYSE"), -1);
}

} // namespace
