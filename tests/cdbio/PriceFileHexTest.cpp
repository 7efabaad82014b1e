// The compressed price-file reader on files written bit by bit here (not by the program's writer):
// every record below is the list of its bit fields (width, value) as the format lays them out.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TempSuite.h"
#include "Util/DebugStream.h"
#include "cdbio/DataStreams.h"
#include "cdbio/PriceFileFormat.h"
#include "platform/Paths.h"

namespace {

using Fields = std::vector<std::pair<int, int64_t>>;

// The bit fields packed most significant bit first, padded with zero bits to a whole byte.
std::string Pack(const Fields& fields) {
    // Bits gather in `byte` from the high end and go out when eight are in. The bit count runs
    // across field borders, so fields may start in the middle of a byte. For example {1, 1}, {2,
    // 3} gives the three bits 111, which are padded to the byte 0xE0.
    std::string out;
    uint32_t byte = 0;
    int used = 0;
    for (const auto& [width, value] : fields)
        for (int i = width; i-- > 0;) {
            // The cast to an unsigned 64-bit value keeps the two's complement bits of a negative
            // number, so the low `width` bits are what a signed field holds: {4, -5} is written as
            // 1011.
            byte = byte << 1 | ((static_cast<uint64_t>(value) >> i) & 1);
            if (++used == 8) {
                out += static_cast<char>(byte);
                byte = 0;
                used = 0;
            }
        }
    // A part-filled byte is shifted so that its bits sit at the top. With used == 3 it moves up by
    // 5. An empty field list, or one that ends on a byte border, adds nothing.
    if (used) out += static_cast<char>(byte << (8 - used));
    return out;
}

// Two digits make one byte and blanks between pairs are skipped, so descriptors joined without a
// blank ("... 20" + "54 ...") still split into the right pairs. The digits of a pair must stand
// together.
std::string Hex(const char* text) {
    std::string out;
    for (const char* p = text; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
        p += 2;
    }
    return out;
}

// The suite's descriptors, byte by byte.
const char* kD = "44 02 44 03 00 00 00 00 01 02 05 20 00 00 00 00";
// In a descriptor, byte 0 is the field's letter, byte 1 the number of bits of its size-class code,
// byte 4 is 1 for a signed value, byte 5 is the group, and the bytes from 8 on are the value's
// width for class 0, 1, 2 and so on. Here a two-bit code of 0 means a contract count of 3 bits,
// and a code of 3 means 32 bits.
const char* kM = "4D 02 20 00 00 01 00 00 03 04 05 20 00 00 00 00";
const char* kN = "4E 03 4E 01 01 00 00 00 01 02 03 04 05 06 08 20";
const char* kT = "54 03 54 01 01 01 00 00 01 02 03 04 05 06 08 20";
// Class 6 of this field is 0x0F, so the code {3, 6} in a record is followed by a close of 15 bits,
// such as {15, 1000}.
const char* kC = "43 03 43 02 01 02 00 00 01 04 06 07 08 0A 0F 20";
// O, H, L, B and A are all in group 3, so a contract carries one size-class code for them
// together. The records below write all of them with the widths of this descriptor, the first of
// the group: class 6 is 16 bits for H and L too, though their own tables say 15.
const char* kO = "4F 03 43 01 01 03 00 00 01 04 05 06 08 0A 10 20";
const char* kH = "48 03 43 01 01 03 00 00 01 03 05 06 08 0A 0F 20";
const char* kL = "4C 03 43 01 01 03 00 00 01 03 05 06 08 0A 0F 20";
const char* kB = "42 03 43 01 01 03 00 00 01 03 05 06 08 0A 0F 20";
const char* kA = "41 03 43 01 01 03 00 00 01 03 05 06 08 0A 0F 20";
// v and i share group 4 in the same way, and the widths of v hold for both: in class 3 the open
// interest 200 is written in 9 bits, not in the 8 of its own table.
const char* kv = "76 03 76 02 01 04 00 00 01 04 07 09 0B 0D 11 20";
const char* ki = "69 03 69 02 01 04 00 00 01 04 06 08 0A 0C 0F 20";

// A price file in parts that a test can change one by one. Offsets, header and manifest are worked
// out only in Bytes(), so a changed record moves the ones behind it without further edits.
struct HexFile {
    int32_t version = 1;
    uint8_t incomplete = 0;
    std::vector<std::string> day{kD, kM};
    // The slots in order are 0 = N, 1 = C, 2 = O, 3 = H, 4 = L, 5 = v, 6 = i, and WithContract()
    // replaces a descriptor by this index. Without B and A descriptors the reader is expected to
    // give the close as bid and ask.
    std::vector<std::string> contract{kN, kC, kO, kH, kL, kv, ki};
    std::vector<Fields> records;
    int tail = -1;        // record index of the tail (its offset), or tailOffset
    int lastAbsolute = 0; // record index
    int32_t tailOffset = 0;
    // Five 32-bit values for each contract. The first is the key, the third and fourth are its
    // first and last day. In FuturesFile() the fifth equals the number of days the contract
    // appears on.
    std::vector<std::array<int32_t, 5>> manifest;

    // Records start on whole bytes right behind the 420-byte header, so the padded sizes are added
    // up. The first record of FuturesFile() has 226 bits, which take 29 bytes, so Offset(1) is
    // 449.
    int32_t Offset(int record) const {
        int32_t at = 420;
        for (int i = 0; i < record; ++i)
            at += static_cast<int32_t>(Pack(records[static_cast<size_t>(i)]).size());
        return at;
    }
    std::string Bytes() const {
        std::string header(420, '\0');
        // Header numbers are little-endian, lowest byte first, unlike the bit fields of the
        // records, which run from the highest bit down.
        auto put = [&header](int at, int32_t v) {
            for (int i = 0; i < 4; ++i)
                header[static_cast<size_t>(at + i)] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
        };
        std::string body;
        for (const Fields& r : records)
            body += Pack(r);
        put(0, version);
        // With a negative `tail` the raw `tailOffset` goes into the header, which lets a test
        // store an offset that no record has, such as 100.
        put(4, tail >= 0 ? Offset(tail) : tailOffset);
        put(8, Offset(lastAbsolute));
        // The end of the records is also where the manifest begins.
        put(12, 420 + static_cast<int32_t>(body.size()));
        header[16] = static_cast<char>(incomplete);
        // Eight day slots from byte 24 and sixteen contract slots from byte 152, 16 bytes each. An
        // unused slot has the byte 0x20 followed by zeros. The slots end at 408; the rest up to
        // 420 stays zero.
        for (int s = 0; s < 8; ++s) {
            const std::string d =
                s < static_cast<int>(day.size()) ? Hex(day[static_cast<size_t>(s)].c_str()) : Hex("20");
            std::memcpy(&header[static_cast<size_t>(24 + 16 * s)], d.data(), d.size());
        }
        for (int s = 0; s < 16; ++s) {
            const std::string d = s < static_cast<int>(contract.size())
                                      ? Hex(contract[static_cast<size_t>(s)].c_str())
                                      : Hex("20");
            std::memcpy(&header[static_cast<size_t>(152 + 16 * s)], d.data(), d.size());
        }
        std::string out = header + body;
        // The manifest is a four-byte count and then 20 bytes for each record. With no records it
        // is still written, as four zero bytes.
        std::string m(4, '\0');
        for (int i = 0; i < 4; ++i)
            m[static_cast<size_t>(i)] = static_cast<char>(manifest.size() >> (8 * i));
        for (const auto& rec : manifest)
            for (int32_t v : rec)
                for (int i = 0; i < 4; ++i)
                    m += static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
        return out + m;
    }
};

// Three futures days: absolute, relative (with a contract new that day), the tail, absolute.
HexFile FuturesFile() {
    HexFile f;
    // A record starts with one bit (1 = absolute), then the date's class code and the date. An
    // absolute record adds a 32-bit back pointer to the absolute record before it, 0 for none.
    // Then come the class code and value of the contract count. Each contract follows with the
    // codes of its groups first and its values after them. An absolute record stores values whole;
    // a relative one stores differences, with open, high and low measured from the contract's own
    // close.
    f.records = {
        // 20240102: 202403 O990 H1010 L980 C1000 v50 i200
        {{1, 1},
         {2, 3},
         {32, 20240102},
         {32, 0},
         {2, 3},
         {32, 1},
         {3, 7},
         {3, 6},
         {3, 6},
         {3, 3},
         {32, 24290},
         {15, 1000},
         {16, 990},
         {16, 1010},
         {16, 980},
         {9, 50},
         {9, 200}},
        // 20240103, relative: 202403 closes 5 higher; 202406 is new, stored whole
        {{1, 0}, {2, 0}, {1, 1},  {2, 0},     {3, 2},  {3, 2},  {3, 1},   {3, 1},  {3, 2},
         {3, 2}, {4, 5}, {4, -5}, {4, 7},     {4, -7}, {7, 10}, {7, 5},   {3, 2},  {3, 6},
         {3, 2}, {3, 2}, {3, 3},  {15, 1200}, {5, -5}, {5, 10}, {5, -10}, {7, 20}, {7, 30}},
        // tail: 20240103 again, against the last day's contracts at the same positions
        {{1, 0}, {2, 3},  {32, 20240103}, {2, 0},   {3, 2},  {3, 0},   {3, 1},   {3, 1},  {3, 2},
         {1, 0}, {4, -5}, {4, -5},        {4, 7},   {4, -7}, {7, -10}, {7, -5},  {3, 0},  {3, 2},
         {3, 2}, {3, 1},  {1, 0},         {6, -10}, {5, -5}, {5, 10},  {5, -10}, {4, -5}, {4, -5}},
        // 20240104, absolute, back pointer to 420
        {{1, 1},      {2, 3},     {32, 20240104}, {32, 420},   {2, 3},     {32, 2},    {3, 7},
         {3, 6},      {3, 6},     {3, 3},         {32, 24290}, {15, 1010}, {16, 1006}, {16, 1015},
         {16, 1001},  {9, 70},    {9, 210},       {3, 7},      {3, 6},     {3, 6},     {3, 2},
         {32, 24293}, {15, 1210}, {16, 1205},     {16, 1220},  {16, 1200}, {7, 25},    {7, 35}},
    };
    // The tail precedes the last absolute record in the file, yet its differences count from that
    // later day: close 1010 - 5 = 1005 and volume 70 - 10 = 60 give back 20240103.
    f.tail = 2;
    f.lastAbsolute = 3;
    // 202406 first trades on the second day, so its entry starts at 20240103 and its fifth value
    // is 2.
    f.manifest = {{202403, 0, 20240102, 20240104, 3}, {202406, 0, 20240103, 20240104, 2}};
    return f;
}

// A futures file of one absolute day of `contracts` contracts whose fields take no bits: no
// size-class codes and width 0 in class 0.
HexFile WithoutBits(int32_t contracts) {
    HexFile f;
    // Cuts the descriptor text by position: the letter and its blank stay, byte 1 (the code width)
    // becomes 00, characters 5 to 22 keep bytes 2 to 7, and the eight class widths become 00. This
    // relies on the "XX XX" spacing of the constants above.
    for (std::string& d : f.contract)
        d = d.substr(0, 3) + "00" + d.substr(5, 18) + "00 00 00 00 00 00 00 00";
    // The record has day fields only: since a contract adds no bits, the count can claim any
    // number without making the file longer.
    f.records = {{{1, 1}, {2, 3}, {32, 20240102}, {32, 0}, {2, 3}, {32, contracts}}};
    f.tail = 0;
    return f;
}

// The expected values in the order of the tables below: bid is compared with `further1` and ask
// with `further2`.
struct Expect {
    int32_t key, strike, open, high, low, close, bid, ask, volume, oi;
};

// The ASSERTs leave only this function, not the test that calls it, so a caller goes on to its
// next check after a mismatch here.
void ExpectDay(const StoredDay& day, int32_t date, const std::vector<Expect>& contracts) {
    ASSERT_EQ(day.date, date);
    // The counts must agree before the loop, because `contracts` is indexed by the day's own
    // count.
    ASSERT_EQ(day.count, static_cast<int>(contracts.size())) << date;
    for (int j = 0; j < day.count; ++j) {
        const SingleContractDataDayCore& c = day.records[j];
        const Expect& e = contracts[static_cast<size_t>(j)];
        SCOPED_TRACE(std::to_string(date) + " contract " + std::to_string(j));
        EXPECT_EQ(c.date, date);
        EXPECT_EQ(c.firstKey, e.key);
        EXPECT_EQ(c.secondKey, e.strike);
        EXPECT_EQ(c.open, e.open);
        EXPECT_EQ(c.high, e.high);
        EXPECT_EQ(c.low, e.low);
        EXPECT_EQ(c.close, e.close);
        EXPECT_EQ(c.further1, e.bid);
        EXPECT_EQ(c.further2, e.ask);
        EXPECT_EQ(c.volume, e.volume);
        EXPECT_EQ(c.openInterest, e.oi);
        // The words are or-ed together, so one check shows that all five are zero; any bit set in
        // any of them fails it.
        EXPECT_EQ(c.word7 | c.word8 | c.totalVolume | c.totalOpenInterest | c.flags, 0);
    }
}

// Keys are stored as months, year * 12 + month - 1, and are expected back as year and month: 24290
// is 2024 * 12 + 2, thus 202403.
const Expect kDay1 = {202403, 0, 990, 1010, 980, 1000, 1000, 1000, 50, 200};
const Expect kDay2a = {202403, 0, 1000, 1012, 998, 1005, 1005, 1005, 60, 205};
const Expect kDay2b = {202406, 0, 1195, 1210, 1190, 1200, 1200, 1200, 20, 30};
const Expect kDay3a = {202403, 0, 1006, 1015, 1001, 1010, 1010, 1010, 70, 210};
const Expect kDay3b = {202406, 0, 1205, 1220, 1200, 1210, 1210, 1210, 25, 35};

class HexFixture : public testing::Test {
protected:
    void SetUp() override { suite_.StartSettings(); }

    // Writes the market's price file; returns its path as this system names it, as the messages do.
    std::string Write(const MarketIdType& id, const std::string& bytes) {
        // The path comes from the same function for all the tests that write a file, so a file
        // written for market 5100 is also found through 5110 if the reader maps both to one name.
        const CString path = pricefile::PriceFilePath(CString(suite_.SuiteDir()), id, false);
        // WriteFile() is given the path below the suite's directory, so the directory's own text
        // is cut off the front.
        std::string relative = path.str().substr(suite_.SuiteDir().size());
        suite_.WriteFile(relative, bytes);
        return platform::NormalizeSeparators(path.str());
    }
    // Reads from where the stream stands to its end. After SeekToDate() that is the record the
    // seek chose, not the start of the file.
    std::vector<StoredDay> ReadAll(TCompressedDBFile& file) {
        std::vector<StoredDay> days;
        while (file.FetchNextDay())
            days.push_back(file.CurrentDay());
        return days;
    }

    TempSuite suite_;
};

// The second day shows the differences at work. The key 2 counts from the day's month 24288 and
// gives 24290; the close is 1000 + 5 = 1005, the open 1005 - 5 = 1000. The second contract's key 3
// counts from the first contract's key: 24293, or 202406. Its close 1200 is whole, as there is no
// earlier one to differ from.
TEST_F(HexFixture, ThreeFuturesDaysDecodeFieldByField) {
    Write(MarketIdType(17, 0, 0), FuturesFile().Bytes());
    TCompressedDBFile file;
    file.SetMarketFile(MarketIdType(17, 0, 0), 0);
    ASSERT_TRUE(file.Exists());
    const std::vector<StoredDay> days = ReadAll(file);
    ASSERT_EQ(days.size(), 3u) << "the tail record is read past";
    ExpectDay(days[0], 20240102, {kDay1});
    ExpectDay(days[1], 20240103, {kDay2a, kDay2b});
    ExpectDay(days[2], 20240104, {kDay3a, kDay3b});
    EXPECT_FALSE(file.FetchNextDay()) << "an ended stream stays ended";
    EXPECT_EQ(file.State, 2);

    // The stream has ended by now, so the market is set again to start afresh before the manifest
    // is read.
    file.SetMarketFile(MarketIdType(17, 0, 0), 0);
    file.ReadManifest();
    ASSERT_EQ(file.Manifest.GetCount(), 2);
    EXPECT_EQ(file.Manifest[1].FirstKey, 202406);
    EXPECT_EQ(file.Manifest[1].FirstDay, 20240103);
    EXPECT_EQ(file.Manifest[1].LastDay, 20240104);
    EXPECT_EQ(file.Manifest[1].Fifth, 2);
}

// The last day comes from the last absolute record, the day before it from the tail. The second
// contract checks the tail's sums at another position: close 1210 - 10 = 1200, volume 25 - 5 = 20.
TEST_F(HexFixture, ScanResolvesEveryFieldOfTheTailsDay) {
    Write(MarketIdType(17, 0, 0), FuturesFile().Bytes());
    TCompressedDBFile file;
    file.SetMarketFile(MarketIdType(17, 0, 0), 0);
    int32_t first = 0, last = 0;
    StoredDay lastDay, prevDay;
    ASSERT_TRUE(file.ScanFirstAndLastDay(first, last, lastDay, prevDay));
    EXPECT_EQ(first, 20240102);
    EXPECT_EQ(last, 20240104);
    ExpectDay(lastDay, 20240104, {kDay3a, kDay3b});
    ExpectDay(prevDay, 20240103, {kDay2a, kDay2b});
}

// A relative record can't be decoded without the days before it, so a seek can only land on an
// absolute one. The days read afterwards may therefore begin earlier than the date asked for.
TEST_F(HexFixture, SeekStopsAtTheFirstAbsoluteRecordOnOrBeforeTheDate) {
    Write(MarketIdType(17, 0, 0), FuturesFile().Bytes());
    struct Case {
        int32_t date;
        std::vector<int32_t> dates;
    };
    // 20240103 lies in the month of the last absolute record but before it: the reader must not
    // start there and skip the day.
    const Case cases[] = {{20240104, {20240104}},
                          {20240103, {20240102, 20240103, 20240104}},
                          {20231201, {20240102, 20240103, 20240104}},
                          {20990101, {20240104}},
                          {0, {20240102, 20240103, 20240104}}};
    TCompressedDBFile file;
    for (const Case& c : cases) {
        file.SetMarketFile(MarketIdType(17, 0, 0), 0);
        file.SeekToDate(c.date);
        std::vector<int32_t> dates;
        for (const StoredDay& d : ReadAll(file))
            dates.push_back(d.date);
        EXPECT_EQ(dates, c.dates) << c.date;
    }
}

// The stored key 24283 is expected back as 54. In the relative record it is -5 from the day's
// month 24288. High 600 and low 700 come through as stored, since the reader doesn't put prices in
// order.
TEST_F(HexFixture, PutCallKeysBecome54AbsoluteAndRelative) {
    HexFile f;
    f.records = {
        {{1, 1},
         {2, 3},
         {32, 20240102},
         {32, 0},
         {2, 3},
         {32, 1},
         {3, 7},
         {3, 6},
         {3, 6},
         {3, 6},
         {32, 24283},
         {15, 500},
         {16, 400},
         {16, 600},
         {16, 700},
         {17, 0},
         {17, 0}},
        {{1, 0},
         {2, 0},
         {1, 1},
         {2, 0},
         {3, 1},
         {3, 3},
         {3, 2},
         {3, 5},
         {3, 0},
         {4, -5},
         {6, 10},
         {10, -100},
         {10, 100},
         {10, 200},
         {1, 0},
         {1, 0}},
    };
    f.tail = 1;
    Write(MarketIdType(17, 0, 2), f.Bytes());
    TCompressedDBFile file;
    file.SetMarketFile(MarketIdType(17, 0, 2), 0);
    const std::vector<StoredDay> days = ReadAll(file);
    ASSERT_EQ(days.size(), 2u);
    ExpectDay(days[0], 20240102, {{54, 0, 400, 600, 700, 500, 500, 500, 0, 0}});
    ExpectDay(days[1], 20240103, {{54, 0, 410, 610, 710, 510, 510, 510, 0, 0}});
}

// The strike is whole in the absolute record. In the relative one the first contract again gives
// 5000 in full, and the second gives 100 more than the strike before it, thus 5100. Bid and ask
// count from the close like the open: 125 - 2 = 123 and 125 + 2 = 127.
TEST_F(HexFixture, OptionFileCarriesStrikeBidAndAsk) {
    HexFile f;
    f.contract = {kN, kT, kC, kO, kH, kL, kB, kA, kv, ki};
    f.records = {
        {{1, 1},    {2, 3},    {32, 20240102}, {32, 0},     {2, 3},     {32, 2},   {3, 7},    {3, 7},
         {3, 6},    {3, 6},    {3, 6},         {32, 24290}, {32, 5000}, {15, 120}, {16, 110}, {16, 130},
         {16, 100}, {16, 118}, {16, 122},      {17, 5},     {17, 40},   {3, 7},    {3, 7},    {3, 6},
         {3, 6},    {3, 6},    {32, 24290},    {32, 5100},  {15, 80},   {16, 75},  {16, 85},  {16, 70},
         {16, 78},  {16, 82},  {17, 3},        {17, 20}},
        {{1, 0}, {2, 0},  {1, 1},     {2, 0},  {3, 2},   {3, 2},  {3, 7},   {3, 1},  {3, 3},
         {3, 1}, {3, 2},  {32, 5000}, {4, 5},  {6, -10}, {6, 10}, {6, -20}, {6, -2}, {6, 2},
         {4, 2}, {4, 2},  {3, 0},     {3, 6},  {3, 1},   {3, 1},  {3, 1},   {1, 0},  {8, 100},
         {4, 2}, {4, -4}, {4, 6},     {4, -6}, {4, -1},  {4, 1},  {4, 1},   {4, 1}},
    };
    f.tail = 1;
    Write(MarketIdType(17, 0, 1), f.Bytes());
    TCompressedDBFile file;
    file.SetMarketFile(MarketIdType(17, 0, 1), 0);
    const std::vector<StoredDay> days = ReadAll(file);
    ASSERT_EQ(days.size(), 2u);
    ExpectDay(
        days[0], 20240102,
        {{202403, 5000, 110, 130, 100, 120, 118, 122, 5, 40}, {202403, 5100, 75, 85, 70, 80, 78, 82, 3, 20}});
    ExpectDay(
        days[1], 20240103,
        {{202403, 5000, 115, 135, 105, 125, 123, 127, 7, 42}, {202403, 5100, 78, 88, 76, 82, 81, 83, 4, 21}});
}

// Keys here are small positions and not months, so the first key of the relative record is the
// plain value 10, with no month added. The second is one more than the first, 11.
TEST_F(HexFixture, BlockFileKeysAreStockPositions) {
    HexFile f;
    f.records = {
        {{1, 1},     {2, 3},     {32, 20240102}, {32, 0},    {2, 3},     {32, 2},    {3, 7},
         {3, 6},     {3, 6},     {3, 6},         {32, 10},   {15, 2500}, {16, 2490}, {16, 2510},
         {16, 2480}, {17, 1000}, {17, 0},        {3, 7},     {3, 6},     {3, 6},     {3, 6},
         {32, 11},   {15, 3000}, {16, 3000},     {16, 3010}, {16, 2990}, {17, 500},  {17, 0}},
        {{1, 0},  {2, 0}, {1, 1},  {2, 0},  {3, 2},   {3, 4},   {3, 1},  {3, 2},   {3, 3},
         {5, 10}, {4, 5}, {5, -5}, {5, 10}, {5, -10}, {9, 100}, {9, 0},  {3, 1},   {3, 1},
         {3, 1},  {3, 2}, {2, 1},  {4, -2}, {4, -3},  {4, 7},   {4, -8}, {7, -50}, {7, 0}},
    };
    f.tail = 1;
    // Stocks 5100 to 5149 share the file of 5100.
    Write(MarketIdType(5100, 1, 0), f.Bytes());
    TCompressedDBFile file;
    // The file was written for 5100 and is opened through 5110, which must lead to the same path.
    // The reader gives all stocks of the block, not just the one asked for.
    file.SetMarketFile(MarketIdType(5110, 1, 0), 0);
    EXPECT_TRUE(file.BlockFile);
    const std::vector<StoredDay> days = ReadAll(file);
    ASSERT_EQ(days.size(), 2u);
    ExpectDay(days[0], 20240102,
              {{10, 0, 2490, 2510, 2480, 2500, 2500, 2500, 1000, 0},
               {11, 0, 3000, 3010, 2990, 3000, 3000, 3000, 500, 0}});
    ExpectDay(days[1], 20240103,
              {{10, 0, 2500, 2515, 2495, 2505, 2505, 2505, 1100, 0},
               {11, 0, 2995, 3005, 2990, 2998, 2998, 2998, 450, 0}});
}

// The two descriptors differ only in byte 4, the sign flag. The same five bits 11111 are -1 with
// the flag at 1 and 31 with it at 0.
TEST_F(HexFixture, FiveBitValueSignedAndUnsigned) {
    for (const auto& [descriptor, close] :
         {std::pair{"43 03 43 02 01 02 00 00 05 00 00 00 00 00 00 20", -1},
          std::pair{"43 03 43 02 00 02 00 00 05 00 00 00 00 00 00 20", 31}}) {
        HexFile f;
        f.contract[1] = descriptor;
        f.records = {{{1, 1},
                      {2, 3},
                      {32, 20240102},
                      {32, 0},
                      {2, 3},
                      {32, 1},
                      {3, 7},
                      {3, 0},
                      {3, 7},
                      {3, 7},
                      {32, 24290},
                      {5, 0x1F},
                      {32, 7},
                      {32, 8},
                      {32, 6},
                      {32, 1},
                      {32, 2}}};
        f.tail = 0;
        Write(MarketIdType(17, 0, 0), f.Bytes());
        TCompressedDBFile file;
        file.SetMarketFile(MarketIdType(17, 0, 0), 0);
        ASSERT_TRUE(file.FetchNextDay());
        EXPECT_EQ(file.CurrentDay().records[0].close, close) << descriptor;
        EXPECT_FALSE(file.FetchNextDay()) << "a file of one record gives one day";
    }
}

// Tail and last absolute record are the same record here, so there is no day before the last one:
// `prevDay` must come back with count 0 and date -1.
TEST_F(HexFixture, SingleRecordFileScansAsFirstAndLastDay) {
    HexFile f = FuturesFile();
    f.records.resize(1);
    f.tail = 0;
    f.lastAbsolute = 0;
    Write(MarketIdType(17, 0, 0), f.Bytes());
    TCompressedDBFile file;
    file.SetMarketFile(MarketIdType(17, 0, 0), 0);
    int32_t first = 0, last = 0;
    StoredDay lastDay, prevDay;
    ASSERT_TRUE(file.ScanFirstAndLastDay(first, last, lastDay, prevDay));
    EXPECT_EQ(first, 20240102);
    EXPECT_EQ(last, 20240102);
    ExpectDay(lastDay, 20240102, {kDay1});
    EXPECT_EQ(prevDay.count, 0);
    EXPECT_EQ(prevDay.date, -1);
}

// Nothing is written for market 18. The operations must report no data through their results and
// must not throw, unlike those on a damaged file.
TEST_F(HexFixture, MissingFileIsNoData) {
    TCompressedDBFile file;
    file.SetMarketFile(MarketIdType(18, 0, 0), 0);
    EXPECT_FALSE(file.Exists());
    file.ReadManifest();
    EXPECT_EQ(file.Manifest.GetCount(), 0);
    int32_t first = 0, last = 0;
    StoredDay a, b;
    EXPECT_FALSE(file.ScanFirstAndLastDay(first, last, a, b));
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
    file.SeekToDate(20240103);
    EXPECT_FALSE(file.Positioned);
    EXPECT_FALSE(file.FetchNextDay());
    EXPECT_EQ(file.State, 2);
}

// One operation of the reader on a fresh stream of the market, to its end.
enum Op { Manifest, Scan, Seek, Fetch };
// The stream is local, so it is gone before a caller writes the next file under the same name.
void RunToItsEnd(Op op, const MarketIdType& id) {
    TCompressedDBFile file;
    file.SetMarketFile(id, 0);
    int32_t a = 0, b = 0;
    StoredDay x, y;
    switch (op) {
    case Manifest:
        file.ReadManifest();
        break;
    case Scan:
        file.ScanFirstAndLastDay(a, b, x, y);
        break;
    case Seek:
        // The date lies before all records of the suite, so the seek walks the whole chain of back
        // pointers and meets whatever is wrong in it.
        file.SeekToDate(20240101);
        break;
    case Fetch:
        while (file.FetchNextDay()) {
        }
        break;
    }
}

// The file is taken by value, so the change stays in the returned copy.
HexFile WithContract(HexFile f, int slot, const char* descriptor) {
    f.contract[static_cast<size_t>(slot)] = descriptor;
    return f;
}

// What an operation raised: "price-file: <text>" for the price-file error, "error: <text>" for
// the program's plain error, "<nothing raised>" otherwise.
std::string HexOutcome(const std::function<void()>& f) {
    // Exceptions of other types aren't caught here; they reach the test framework, which counts
    // them as a failure.
    try {
        f();
    } catch (const ScddDataStreamWithManifest::DBCorruptOrMissingError& e) {
        return "price-file: " + e.Message().str();
    } catch (const EErrort& e) {
        return "error: " + e.Message().str();
    }
    return "<nothing raised>";
}

TEST_F(HexFixture, ErrorsNameTheFileOrTheMarket) {
    // An empty file is enough here: the call is made for the path that the messages have to
    // contain.
    const std::string path = Write(MarketIdType(17, 0, 0), "");
    const std::string corrupt = "price-file: File corrupt: " + path;
    const std::string newer =
        "price-file: This file " + path + " is not compatible with this version of RQ (2.10.8).";
    const std::string market = "qrxnum=17 IsStock=Futures IsOption=Deliverable";

    HexFile bigValue = FuturesFile();
    // In the first record, index 7 is the class code of the close and index 11 its value. Code 7
    // selects 32 bits, which makes room for 0x10000000 = 268435456.
    bigValue.records[0][7] = {3, 7};
    bigValue.records[0][11] = {32, 0x10000000};
    HexFile emptyPlace = bigValue;
    emptyPlace.records[0][11] = {32, static_cast<int64_t>(0x80000000u)};
    // The code is widened to four bits so that the record can ask for class 8, one more than the
    // eight widths of a descriptor provide.
    HexFile classOver7 = WithContract(FuturesFile(), 1, "43 04 43 02 01 02 00 00 01 04 06 07 08 0A 0F 20");
    classOver7.records[0][7] = {4, 8};
    // Byte 5 is 0x10, group 16, one above the highest group allowed.
    HexFile groupOver15 = WithContract(FuturesFile(), 6, "69 03 69 02 01 10 00 00 01 04 06 08 0A 0C 0F 20");
    HexFile contractM = WithContract(FuturesFile(), 6, "4D 03 69 02 01 04 00 00 01 04 06 08 0A 0C 0F 20");
    // The last width is 0x21 = 33 bits. No close in this file uses class 7, and reading the
    // manifest fails as well, so the error comes from the check of the header and not from a
    // value.
    HexFile wide = WithContract(FuturesFile(), 1, "43 03 43 02 01 02 00 00 01 04 06 07 08 0A 0F 21");
    HexFile version0 = FuturesFile(), version2 = FuturesFile(), incomplete = FuturesFile(),
            lowTail = FuturesFile();
    version0.version = 0;
    version2.version = 2;
    incomplete.incomplete = 1;
    // -1 makes Bytes() write `tailOffset`. Offset 100 lies inside the header and is taken as a
    // file without days, not as a corrupt one.
    lowTail.tail = -1;
    lowTail.tailOffset = 100;
    HexFile forwardChain = FuturesFile();
    forwardChain.records[3][3] = {32, 10000}; // back pointer past the record
    // The header now names the second record as the last absolute one, but that record's first bit
    // is 0.
    HexFile relativeInChain = FuturesFile();
    relativeInChain.lastAbsolute = 1;
    HexFile badDate = FuturesFile();
    badDate.records[3][2] = {32, 16991231};
    // 440 bytes keep the header and 20 of the first record's 29 bytes, so its day can't be
    // completed. The manifest's offset in the header also points past the end.
    const std::string truncated = FuturesFile().Bytes().substr(0, 440);
    HexFile noBits = WithoutBits(463911), oneWithoutBits = WithoutBits(1);
    HexFile tooMany = FuturesFile();
    // The 19 bits are four codes of 3 bits and seven values of 1 bit. 400 such contracts need at
    // least 7600 bits, or 950 bytes, so the count can be refused before any contract is decoded.
    tooMany.records[0][5] = {32, 400}; // 400 contracts of at least 19 bits; some 150 bytes follow

    struct Case {
        const char* what;
        std::string bytes;
        Op op;
        std::string expected;
    };
    // One kind of damage runs through several operations because the outcome can differ: an
    // unfinished file has a message of its own in Scan, and a low tail raises nothing.
    const Case cases[] = {
        {"version 0", version0.Bytes(), Manifest, corrupt},
        {"version 0", version0.Bytes(), Scan, corrupt},
        {"version 0", version0.Bytes(), Seek, corrupt},
        {"version 0", version0.Bytes(), Fetch, corrupt},
        {"version 2", version2.Bytes(), Manifest, newer},
        {"version 2", version2.Bytes(), Scan, newer},
        {"version 2", version2.Bytes(), Seek, newer},
        {"version 2", version2.Bytes(), Fetch, newer},
        {"incomplete", incomplete.Bytes(), Manifest, corrupt},
        {"incomplete", incomplete.Bytes(), Scan, "price-file: File unsuccessfully recovered: " + path},
        {"incomplete", incomplete.Bytes(), Seek, corrupt},
        {"incomplete", incomplete.Bytes(), Fetch, corrupt},
        {"tail below 420", lowTail.Bytes(), Scan, "<nothing raised>"},
        {"tail below 420", lowTail.Bytes(), Fetch, "<nothing raised>"},
        {"truncated", truncated, Fetch, corrupt},
        {"truncated", truncated, Manifest, corrupt},
        {"value of 2^28", bigValue.Bytes(), Fetch,
         "price-file: Database cannot hold value: 268435456 in " + market},
        {"-2^31", emptyPlace.Bytes(), Fetch, "error: Database cannot hold an empty place: " + market},
        {"class above 7", classOver7.Bytes(), Fetch, "error: sizebits is out of range: " + market},
        {"group above 15", groupOver15.Bytes(), Fetch, "error: sizebits is out of range: " + market},
        {"M at contract level", contractM.Bytes(), Fetch, corrupt},
        {"width above 32", wide.Bytes(), Fetch, corrupt},
        {"width above 32", wide.Bytes(), Manifest, corrupt},
        {"back pointer forward", forwardChain.Bytes(), Seek, corrupt},
        {"relative record in the chain", relativeInChain.Bytes(), Seek, corrupt},
        {"absolute date out of range", badDate.Bytes(), Seek, corrupt},
        // Contracts that take no bits all decode to the same keys: a day holds at most one.
        {"463,911 contracts without bits", noBits.Bytes(), Fetch, corrupt},
        {"463,911 contracts without bits", noBits.Bytes(), Scan, corrupt},
        {"one contract without bits", oneWithoutBits.Bytes(), Fetch, "<nothing raised>"},
        {"one contract without bits", oneWithoutBits.Bytes(), Scan, "<nothing raised>"},
        {"more contracts than the file's bits", tooMany.Bytes(), Fetch, corrupt},
        {"more contracts than the file's bits", tooMany.Bytes(), Scan, corrupt},
    };
    for (const Case& c : cases) {
        Write(MarketIdType(17, 0, 0), c.bytes);
        EXPECT_EQ(HexOutcome([&] { RunToItsEnd(c.op, MarketIdType(17, 0, 0)); }), c.expected)
            << c.what << ", operation " << c.op;
    }
}

// The lines a debug stream receives while it lives (it replaces the program's stream).
class DebugLines {
public:
    DebugLines() { stream_.AttachLogFile(file_); }
    // The destructor's body runs before the members are destroyed, so DebugStream points back to
    // the old stream before `stream_` goes away.
    ~DebugLines() { DebugStream = saved_; }
    std::vector<std::string> Lines() const {
        // Flushing first brings buffered text into the file before it is read from the start.
        std::fflush(file_);
        std::rewind(file_);
        std::vector<std::string> lines;
        char line[4096];
        // A line longer than the buffer would come back in pieces as several entries; shorter ones
        // lose only their line break.
        while (std::fgets(line, sizeof line, file_)) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            lines.push_back(text);
        }
        return lines;
    }

private:
    // Members are set up in the order they stand here. `saved_` must come before `stream_`, or it
    // would keep the new stream and the old one could not be restored.
    TDebugStream* saved_ = DebugStream;
    std::FILE* file_ = std::tmpfile();
    TDebugStream stream_; // owns file_
};

// The expected offset tells where the failed check looked. A descriptor's is that of its slot:
// slot 1 is 152 + 16 = 168 and slot 6 is 152 + 96 = 248. For a cut file it is the length that is
// left, 440 or 300.
TEST_F(HexFixture, CorruptFilesNameTheFailedCheckAndItsOffsetOnTheDebugStream) {
    const MarketIdType id(17, 0, 0);
    const std::string path = Write(id, "");
    HexFile version0 = FuturesFile(), incomplete = FuturesFile();
    version0.version = 0;
    incomplete.incomplete = 1;
    HexFile wide = WithContract(FuturesFile(), 1, "43 03 43 02 01 02 00 00 01 04 06 07 08 0A 0F 21");
    HexFile contractM = WithContract(FuturesFile(), 6, "4D 03 69 02 01 04 00 00 01 04 06 08 0A 0C 0F 20");
    HexFile forwardChain = FuturesFile();
    forwardChain.records[3][3] = {32, 10000};
    HexFile relativeInChain = FuturesFile();
    relativeInChain.lastAbsolute = 1;
    HexFile badDate = FuturesFile();
    badDate.records[3][2] = {32, 16991231};
    HexFile tooMany = FuturesFile();
    tooMany.records[0][5] = {32, 400};
    HexFile bigManifest = FuturesFile();
    bigManifest.manifest.resize(1);
    std::string manifestCount = bigManifest.Bytes();
    // With one record the manifest is 4 + 20 = 24 bytes long, so its count starts 24 bytes before
    // the end. Setting its third byte to 0x10 turns 1 into 0x100001.
    const size_t manifestAt = manifestCount.size() - 24;
    manifestCount[manifestAt + 2] = 0x10; // a count of 1,048,577 records

    struct Case {
        const char* what;
        std::string bytes;
        Op op;
        int64_t offset;
        const char* check;
    };
    const Case cases[] = {
        {"version 0", version0.Bytes(), Manifest, 0, "version below 1"},
        {"incomplete", incomplete.Bytes(), Fetch, 16, "unfinished file (Incomplete byte set)"},
        {"incomplete", incomplete.Bytes(), Scan, 16, "unfinished file (Incomplete byte set)"},
        {"width above 32", wide.Bytes(), Fetch, 168, "a width above 32 bits"},
        {"truncated", FuturesFile().Bytes().substr(0, 440), Fetch, 440, "read past the end of the file"},
        {"truncated header", FuturesFile().Bytes().substr(0, 300), Scan, 300,
         "a header (420 bytes) that runs past the end of the file"},
        {"M at contract level", contractM.Bytes(), Fetch, 248, "a contract count among the contract fields"},
        {"back pointer forward", forwardChain.Bytes(), Seek, FuturesFile().Offset(3),
         "a back pointer that does not point back"},
        {"relative record in the chain", relativeInChain.Bytes(), Seek, FuturesFile().Offset(1),
         "a relative record in the chain of absolute records"},
        {"absolute date out of range", badDate.Bytes(), Seek, FuturesFile().Offset(3),
         "an absolute record dated outside 17000101 to 20901231"},
        {"contracts without bits", WithoutBits(463911).Bytes(), Fetch, 420,
         "more than one contract in a day whose contracts take no bits"},
        {"contracts without bits", WithoutBits(463911).Bytes(), Scan, 420,
         "more than one contract in a day whose contracts take no bits"},
        {"too many contracts", tooMany.Bytes(), Fetch, 420,
         "more contracts than the rest of the file can hold"},
        {"manifest count", manifestCount, Manifest, static_cast<int64_t>(manifestAt),
         "a manifest count beyond the end of the file"},
    };
    for (const Case& c : cases) {
        Write(id, c.bytes);
        // Created after the file is written and destroyed at the end of each round, so it holds
        // only the lines of this one operation.
        DebugLines log;
        const std::string outcome = HexOutcome([&] { RunToItsEnd(c.op, id); });
        // Only Scan on an unfinished file has the other wording. Making one side a std::string
        // compares the text and not the two pointers.
        const std::string message = std::string(c.op == Scan && c.what == std::string("incomplete")
                                                    ? "File unsuccessfully recovered: "
                                                    : "File corrupt: ") +
                                    path;
        EXPECT_EQ(outcome, "price-file: " + message) << c.what;
        // Two lines in this order: first the failed check with its offset, then the message that
        // the exception also carries.
        const std::vector<std::string> expected = {"Price file corrupt: " + path + ": " + c.check +
                                                       " (file offset " + std::to_string(c.offset) + ")",
                                                   message};
        EXPECT_EQ(log.Lines(), expected) << c.what << ", operation " << c.op;
    }
}

// Both ways of reading must agree that such a file has no day, and neither may throw.
TEST_F(HexFixture, TailBelowHeaderGivesNoDay) {
    HexFile f = FuturesFile();
    f.tail = -1;
    f.tailOffset = 100;
    Write(MarketIdType(17, 0, 0), f.Bytes());
    TCompressedDBFile file;
    file.SetMarketFile(MarketIdType(17, 0, 0), 0);
    EXPECT_FALSE(file.FetchNextDay());
    int32_t first = 0, last = 0;
    StoredDay a, b;
    EXPECT_FALSE(file.ScanFirstAndLastDay(first, last, a, b));
}

// The expected text is the constants joined end to end: ten contract descriptors of 16 bytes make
// the 160 compared from byte 152, and two day descriptors the 32 from byte 24. In a fresh header
// the tail and the last absolute record are both at 420, and the end of the records is 0.
TEST(PriceFileLayout, StandardHeaderIsTheSuitesLayout) {
    uint8_t bytes[420];
    pricefile::EncodeHeader(pricefile::StandardHeader(true), bytes);
    const std::string expected = std::string(kN) + kT + kC + kO + kH + kL + kB + kA + kv + ki;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes + 152), 160), Hex(expected.c_str()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes + 24), 32), Hex((std::string(kD) + kM).c_str()));
    EXPECT_EQ(pricefile::GetInt32(bytes), 1);
    EXPECT_EQ(pricefile::GetInt32(bytes + 4), 420);
    EXPECT_EQ(pricefile::GetInt32(bytes + 8), 420);
    EXPECT_EQ(pricefile::GetInt32(bytes + 12), 0);
}

TEST(PriceFileLayout, PathsOfMarkets) {
    struct Case {
        MarketIdType id;
        bool sql;
        const char* path;
    };
    // Deliverable stocks share a file in blocks of 50, named after the first number: 4899 goes to
    // 4850, while 4900 starts the next block. Options and put/call files of stocks keep their own
    // number, as 5110 shows.
    const Case cases[] = {
        {{123, 0, 1}, false, "S/archives\\C\\O\\00000123.db"},
        {{17, 0, 0}, false, "S/archives\\C\\N\\00000017.db"},
        {{9, 0, 2}, true, "S/archives\\SQL\\C\\PC\\00000009.db"},
        {{4850, 1, 0}, false, "S/archives\\S\\N\\00004850.db"},
        {{4899, 1, 0}, false, "S/archives\\S\\N\\00004850.db"},
        {{4900, 1, 0}, false, "S/archives\\S\\N\\00004900.db"},
        {{5110, 1, 1}, false, "S/archives\\S\\O\\00005110.db"},
        {{5110, 1, 2}, false, "S/archives\\S\\PC\\00005110.db"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pricefile::PriceFilePath(CString("S/"), c.id, c.sql).str(), c.path);
    // A directory without a separator at its end gets a backslash; "S/" above keeps its own and
    // gets no second one.
    EXPECT_EQ(pricefile::PriceFilePath(CString("S"), MarketIdType(1, 0, 0), false).str(),
              "S\\archives\\C\\N\\00000001.db");
    // The file's name is the formatter's "%08ld.db" for numbers of every length, and negative ones.
    for (int32_t number : {0, 7, 1234567, 12345678, 99999999, 100000000, 123456789, INT32_MAX, -1, -1234567,
                           -12345678, INT32_MIN}) {
        char name[32];
        // The width 8 is a minimum and includes the sign: -1 gives "-0000001.db", and 100000000
        // keeps all nine digits.
        std::snprintf(name, sizeof name, "%08ld.db", static_cast<long>(number));
        EXPECT_EQ(pricefile::PriceFilePath(CString("S/"), MarketIdType(number, 0, 0), false).str(),
                  std::string("S/archives\\C\\N\\") + name)
            << number;
    }
}

// These are the texts that the value errors carry in place of a path, so a change of wording here
// also changes the messages expected in the error tests above.
TEST(PriceFileLayout, MarketDescriptions) {
    EXPECT_EQ(pricefile::DescribeMarketId(MarketIdType(1234, 0, 0)).str(),
              "qrxnum=1234 IsStock=Futures IsOption=Deliverable");
    EXPECT_EQ(pricefile::DescribeMarketId(MarketIdType(5110, 1, 1)).str(),
              "qrxnum=5110 IsStock=Stock IsOption=Option");
    EXPECT_EQ(pricefile::DescribeMarketId(MarketIdType(5110, 1, 2)).str(),
              "qrxnum=5110 IsStock=Stock IsOption=PutCall");
}

} // namespace
