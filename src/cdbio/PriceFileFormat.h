#pragma once
// The compressed price file's layout: where a market's file lies, its 420-byte header with the
// field descriptors that describe its own day records, and the conversions of the delivery key.
// Reader (TCompressedDBFile) and writer (PriceFileWriter) share every table here.
//
// Header, little-endian:
//   offset width  field
//        0     4  Version             1 is the only version read
//        4     4  TailRecordOffset    the tail record (the day before the last ones, again)
//        8     4  LastAbsoluteOffset  the last absolute record, start of the back chain
//       12     4  ManifestOffset      the manifest, which also ends the day records
//       16     1  Incomplete          non-zero: the writer did not finish the file
//       17     7  reserved
//       24   128  day descriptors, 8 x 16 bytes
//      152   256  contract descriptors, 16 x 16 bytes
//      408    12  reserved
// Field descriptor, 16 bytes:
//        0     1  letter (blank: unused slot)
//        1     1  size bits (width of the size-class code)
//        2     1  reference letter
//        3     1  reference mode (0 none, 1 same contract, 2 same contract of the other day,
//                 3 the other day)
//        4     1  signed
//        5     1  group (contract level: the size-class group, 0..15)
//        6     2  reserved
//        8     8  value width in bits for size classes 0..7
// Manifest at ManifestOffset: int32 count, then count records of five int32 (delivery key, strike
// key, first date, last date, a value the writer chooses).
#include <array>
#include <cstdint>
#include <string>

#include "Util/CString.h"
#include "factsheetdb/MarketId.h"

namespace pricefile {

constexpr int kHeaderSize = 420;
constexpr int kDescriptorSize = 16;
constexpr int kDaySlots = 8;
constexpr int kContractSlots = 16;
constexpr int kGroups = 16;
// The day and the contract descriptors, one after the other in the header (kHeaderFields below).
constexpr int kDescriptorsAt = 24;
constexpr int kDescriptorsBytes = (kDaySlots + kContractSlots) * kDescriptorSize;
constexpr int kManifestRecordSize = 20;
constexpr int32_t kValueLimit = 0x10000000; // |stored value| must stay below 2^28
constexpr const char* kSuiteVersionText = "2.10.8";

struct HeaderField {
    const char* name;
    int offset;
    int width;
};
// The header's integer fields and the descriptor areas, as laid out above.
inline constexpr HeaderField kHeaderFields[] = {
    {"Version", 0, 4},
    {"TailRecordOffset", 4, 4},
    {"LastAbsoluteOffset", 8, 4},
    {"ManifestOffset", 12, 4},
    {"Incomplete", 16, 1},
    {"DayDescriptors", kDescriptorsAt, kDaySlots* kDescriptorSize},
    {"ContractDescriptors", kDescriptorsAt + kDaySlots * kDescriptorSize, kContractSlots* kDescriptorSize},
};

struct FieldDescriptor {
    char letter = ' ';
    uint8_t sizeBits = 0;
    char refLetter = ' ';
    uint8_t refMode = 0;
    uint8_t isSigned = 0;
    uint8_t group = 0;
    std::array<uint8_t, 8> widths{};

    bool Blank() const { return letter == ' '; }
};

struct Header {
    int32_t Version = 1;
    int32_t TailRecordOffset = kHeaderSize;
    int32_t LastAbsoluteOffset = kHeaderSize;
    int32_t ManifestOffset = 0;
    uint8_t Incomplete = 0;
    std::array<FieldDescriptor, kDaySlots> day{};
    std::array<FieldDescriptor, kContractSlots> contract{};
};

// The suite's standard layout of a new file (IsOption 1: with strike, bid and ask).
Header StandardHeader(bool optionFile);
void DecodeHeader(const uint8_t* bytes, Header& header);
// The header's numbers alone (version, offsets, the unfinished flag); the descriptors are left as
// they are.
void DecodeHeaderNumbers(const uint8_t* bytes, Header& header);
void EncodeHeader(const Header& header, uint8_t* bytes);
// The header offset of the first used descriptor with a width above 32 bits; -1 when none has.
int OversizedWidthAt(const Header& header);
// The header offset of a field of kHeaderFields by its name.
int HeaderFieldAt(const char* name);
// The header offset of the descriptor of a day slot or a contract slot.
int DayDescriptorAt(int slot);
int ContractDescriptorAt(int slot);

// The leading contract descriptor of each size-class group (-1: the group has none).
std::array<int, kGroups> GroupLeaders(const Header& header);
// The fewest bits a contract record can take: per group its size-class code and the values of the
// group's slots at the cheapest class a code can name (0 to 7). 0 means contracts take no bits at
// all; they then all decode to the same keys, so a day, which holds each contract once, holds at
// most one of them.
int64_t MinContractBits(const Header& header);
// The same for leaders that GroupLeaders gave for the header.
int64_t MinContractBits(const Header& header, const std::array<int, kGroups>& leaders);

// Delivery keys that name no delivery month. Every dated key is a yyyymm number, so both sort before
// every dated contract of a day.
// A contract five or more months before the day; also the key of the one series of a put/call
// market and of a stock read on its own.
constexpr int32_t kFiveMonthsBackKey = 54;
// The other series without a delivery month (61 mod 100 is no month).
constexpr int32_t kUndatedSeriesKey = 61;
// The undated contracts: kept or dropped together by the month filter, adjusted as special
// contracts, and left out when the smallest dated key of a day is wanted.
constexpr bool IsUndatedDeliveryKey(int32_t key) {
    return key == kFiveMonthsBackKey || key == kUndatedSeriesKey;
}

// year x 12 + month - 1 of a yyyymmdd date.
inline int32_t MonthCount(int32_t yyyymmdd) {
    return (yyyymmdd / 10000) * 12 + (yyyymmdd / 100) % 100 - 1;
}
// A month count as the yyyymm delivery key, or kFiveMonthsBackKey when it lies five or more months
// before the day.
inline int32_t DeliveryKeyFromMonths(int32_t months, int32_t dayMonths) {
    if (static_cast<int64_t>(months) - dayMonths <= -5) return kFiveMonthsBackKey;
    // A damaged file's count can be any number: the key wraps as a 32-bit number.
    return static_cast<int32_t>(
        static_cast<uint32_t>(static_cast<int64_t>(months / 12) * 100 + months % 12 + 1));
}
// The month count a delivery key is stored as (kFiveMonthsBackKey becomes five months before the day).
inline int32_t MonthsFromDeliveryKey(int32_t key, int32_t dayMonths) {
    if (key == kFiveMonthsBackKey) return dayMonths - 5;
    return (key / 100) * 12 + key % 100 - 1;
}

// "archives\{C|S}\{N|O|PC}\%08ld.db" under the suite folder (with "SQL\" after "archives\" for the
// SQL variant); a plain stock's number is rounded down to its block of 50.
CString PriceFilePath(const CString& suiteFolder, const MarketIdType& id, bool sqlVariant);
// "qrxnum=17 IsStock=Futures IsOption=Deliverable".
CString DescribeMarketId(const MarketIdType& id);

int32_t GetInt32(const uint8_t* p);
void PutInt32(uint8_t* p, int32_t v);

} // namespace pricefile
