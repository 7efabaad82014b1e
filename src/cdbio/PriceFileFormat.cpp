/*
 * Turns the price file's 420-byte header into a Header and back, and answers questions about its
 * descriptors. Field positions are looked up in kHeaderFields at compile time, so decoding and
 * encoding share the same offsets. StandardHeader gives the layout that EncodeHeader stores for a
 * new file; on a decoded header, OversizedWidthAt looks for widths above 32 bits, and GroupLeaders
 * supplies what MinContractBits adds up. The last two functions turn a market id into its file
 * path and into readable text. No file is opened here, and the only shared data are constant
 * tables.
 */
#include "PriceFileFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "Util/Endian.h"
#include "Util/NumberText.h"

namespace pricefile {

namespace {

struct StandardDescriptor {
    char letter;
    uint8_t sizeBits;
    char refLetter;
    uint8_t refMode;
    uint8_t isSigned;
    uint8_t group;
    // Indexed by size class. A row with 2 size bits lists four widths, since its code can name
    // classes 0 to 3 only, and the language fills the other four with 0.
    std::array<uint8_t, 8> widths;
};

// The suite's standard descriptors (letter, size bits, reference, mode, signed, group, widths).
constexpr StandardDescriptor kStandard[] = {
    {'D', 2, 'D', 3, 0, 0, {1, 2, 5, 32}},
    {'M', 2, ' ', 0, 0, 1, {3, 4, 5, 32}},
    {'N', 3, 'N', 1, 1, 0, {1, 2, 3, 4, 5, 6, 8, 32}},
    {'T', 3, 'T', 1, 1, 1, {1, 2, 3, 4, 5, 6, 8, 32}},
    {'C', 3, 'C', 2, 1, 2, {1, 4, 6, 7, 8, 10, 15, 32}},
    {'O', 3, 'C', 1, 1, 3, {1, 4, 5, 6, 8, 10, 16, 32}},
    {'H', 3, 'C', 1, 1, 3, {1, 3, 5, 6, 8, 10, 15, 32}},
    {'L', 3, 'C', 1, 1, 3, {1, 3, 5, 6, 8, 10, 15, 32}},
    {'B', 3, 'C', 1, 1, 3, {1, 3, 5, 6, 8, 10, 15, 32}},
    {'A', 3, 'C', 1, 1, 3, {1, 3, 5, 6, 8, 10, 15, 32}},
    {'v', 3, 'v', 2, 1, 4, {1, 4, 7, 9, 11, 13, 17, 32}},
    {'i', 3, 'i', 2, 1, 4, {1, 4, 6, 8, 10, 12, 15, 32}},
};

FieldDescriptor Standard(char letter) {
    for (const StandardDescriptor& s : kStandard) {
        if (s.letter != letter) continue;
        FieldDescriptor d;
        d.letter = s.letter;
        d.sizeBits = s.sizeBits;
        d.refLetter = s.refLetter;
        d.refMode = s.refMode;
        d.isSigned = s.isSigned;
        d.group = s.group;
        d.widths = s.widths;
        return d;
    }
    return FieldDescriptor{};
}

void DecodeDescriptor(const uint8_t* p, FieldDescriptor& d) {
    d.letter = static_cast<char>(p[0]);
    d.sizeBits = p[1];
    d.refLetter = static_cast<char>(p[2]);
    d.refMode = p[3];
    d.isSigned = p[4];
    d.group = p[5];
    std::memcpy(d.widths.data(), p + 8, 8);
}

void EncodeDescriptor(const FieldDescriptor& d, uint8_t* p) {
    // Clears the reserved bytes 6 and 7 too, which no later line sets, so equal descriptors give
    // equal bytes.
    std::memset(p, 0, kDescriptorSize);
    p[0] = static_cast<uint8_t>(d.letter);
    p[1] = d.sizeBits;
    p[2] = static_cast<uint8_t>(d.refLetter);
    p[3] = d.refMode;
    p[4] = d.isSigned;
    p[5] = d.group;
    std::memcpy(p + 8, d.widths.data(), 8);
}

// The offsets of the header's fields, found in the layout table when this is compiled.
constexpr int FieldOffset(std::string_view name) {
    for (const HeaderField& f : kHeaderFields)
        if (name == f.name) return f.offset;
    return -1;
}
constexpr int kVersionAt = FieldOffset("Version");
constexpr int kTailRecordOffsetAt = FieldOffset("TailRecordOffset");
constexpr int kLastAbsoluteOffsetAt = FieldOffset("LastAbsoluteOffset");
constexpr int kManifestOffsetAt = FieldOffset("ManifestOffset");
constexpr int kIncompleteAt = FieldOffset("Incomplete");
constexpr int kDayDescriptorsAt = FieldOffset("DayDescriptors");
constexpr int kContractDescriptorsAt = FieldOffset("ContractDescriptors");
// FieldOffset answers -1 for a name the table lacks. Checking here turns a renamed or misspelt
// field into a failed build; otherwise the offset would point one byte before the header.
static_assert(kVersionAt >= 0 && kTailRecordOffsetAt >= 0 && kLastAbsoluteOffsetAt >= 0 &&
              kManifestOffsetAt >= 0 && kIncompleteAt >= 0 && kDayDescriptorsAt >= 0 &&
              kContractDescriptorsAt >= 0);
// Both areas are walked by slot number and must lie end to end: the contracts start at 24 + 8 x 16
// = 152, and all 24 slots take 384 bytes, ending at 408.
static_assert(kDescriptorsAt == kDayDescriptorsAt &&
              kContractDescriptorsAt == kDayDescriptorsAt + kDaySlots * kDescriptorSize &&
              kDescriptorsBytes == (kDaySlots + kContractSlots) * kDescriptorSize);

const HeaderField& Field(const char* name) {
    for (const HeaderField& f : kHeaderFields)
        if (std::strcmp(f.name, name) == 0) return f;
    return kHeaderFields[0];
}

} // namespace

int32_t GetInt32(const uint8_t* p) {
    return endian::LoadLittle<int32_t>(p);
}

void PutInt32(uint8_t* p, int32_t v) {
    endian::StoreLittle<int32_t>(p, v);
}

Header StandardHeader(bool optionFile) {
    Header h;
    h.day[0] = Standard('D');
    h.day[1] = Standard('M');
    // The order of the letters sets the slots and so the group leaders, since the first slot of a
    // group leads it: N, T, C, O and v in an option file, at slots 0, 1, 2, 3 and 8. Other files
    // have no T, so group 1 has no leader there.
    const char* letters = optionFile ? "NTCOHLBAvi" : "NCOHLvi";
    for (int slot = 0; letters[slot]; ++slot)
        h.contract[slot] = Standard(letters[slot]);
    return h;
}

void DecodeHeaderNumbers(const uint8_t* bytes, Header& h) {
    h.Version = GetInt32(bytes + kVersionAt);
    h.TailRecordOffset = GetInt32(bytes + kTailRecordOffsetAt);
    h.LastAbsoluteOffset = GetInt32(bytes + kLastAbsoluteOffsetAt);
    h.ManifestOffset = GetInt32(bytes + kManifestOffsetAt);
    h.Incomplete = bytes[kIncompleteAt];
}

void DecodeHeader(const uint8_t* bytes, Header& h) {
    DecodeHeaderNumbers(bytes, h);
    const uint8_t* day = bytes + kDayDescriptorsAt;
    for (int i = 0; i < kDaySlots; ++i)
        DecodeDescriptor(day + i * kDescriptorSize, h.day[i]);
    const uint8_t* contract = bytes + kContractDescriptorsAt;
    for (int i = 0; i < kContractSlots; ++i)
        DecodeDescriptor(contract + i * kDescriptorSize, h.contract[i]);
}

void EncodeHeader(const Header& h, uint8_t* bytes) {
    // No later line writes the reserved areas, 17 to 23 and 408 to 419, so this leaves them 0. The
    // buffer must hold all 420 bytes.
    std::memset(bytes, 0, kHeaderSize);
    PutInt32(bytes + kVersionAt, h.Version);
    PutInt32(bytes + kTailRecordOffsetAt, h.TailRecordOffset);
    PutInt32(bytes + kLastAbsoluteOffsetAt, h.LastAbsoluteOffset);
    PutInt32(bytes + kManifestOffsetAt, h.ManifestOffset);
    bytes[kIncompleteAt] = h.Incomplete;
    uint8_t* day = bytes + kDayDescriptorsAt;
    for (int i = 0; i < kDaySlots; ++i)
        EncodeDescriptor(h.day[i], day + i * kDescriptorSize);
    uint8_t* contract = bytes + kContractDescriptorsAt;
    for (int i = 0; i < kContractSlots; ++i)
        EncodeDescriptor(h.contract[i], contract + i * kDescriptorSize);
}

int HeaderFieldAt(const char* name) {
    return Field(name).offset;
}

int DayDescriptorAt(int slot) {
    return kDayDescriptorsAt + slot * kDescriptorSize;
}

int ContractDescriptorAt(int slot) {
    return kContractDescriptorsAt + slot * kDescriptorSize;
}

int OversizedWidthAt(const Header& h) {
    // The eight widths at once: a byte above 32 has its top bit set, or gets it when 95 is added to
    // its low seven bits (which carries into no other byte).
    auto oversized = [](const FieldDescriptor& d) {
        if (d.Blank()) return false;
        uint64_t widths = 0;
        static_assert(sizeof d.widths == sizeof widths);
        std::memcpy(&widths, d.widths.data(), sizeof widths);
        // Width 32 gives 0x20 + 0x5F = 0x7F, top bit clear; 33 gives 0x80 and is found. Width 128
        // has low bits of 0 and gives only 0x5F, so it takes the OR with the widths themselves to
        // find it.
        return ((((widths & 0x7F7F7F7F7F7F7F7Fu) + 0x5F5F5F5F5F5F5F5Fu) | widths) & 0x8080808080808080u) != 0;
    };
    for (int slot = 0; slot < kDaySlots; ++slot)
        if (oversized(h.day[slot])) return DayDescriptorAt(slot);
    for (int slot = 0; slot < kContractSlots; ++slot)
        if (oversized(h.contract[slot])) return ContractDescriptorAt(slot);
    return -1;
}

std::array<int, kGroups> GroupLeaders(const Header& h) {
    std::array<int, kGroups> leaders;
    leaders.fill(-1);
    for (int slot = 0; slot < kContractSlots; ++slot) {
        const FieldDescriptor& d = h.contract[slot];
        // The group is a raw byte of the file and can reach 255, so it is tested before it indexes
        // the 16 leaders; a slot with a higher group counts for none.
        if (d.Blank() || d.group >= kGroups) continue;
        if (leaders[d.group] < 0) leaders[d.group] = slot;
    }
    return leaders;
}

int64_t MinContractBits(const Header& h) {
    return MinContractBits(h, GroupLeaders(h));
}

int64_t MinContractBits(const Header& h, const std::array<int, kGroups>& leaders) {
    // The slots of each group, counted in one pass over the slots.
    std::array<int, kGroups> slotsOf{};
    for (const FieldDescriptor& d : h.contract)
        if (!d.Blank() && d.group < kGroups) ++slotsOf[d.group];
    int64_t bits = 0;
    for (int g = 0; g < kGroups; ++g) {
        if (leaders[g] < 0) continue;
        const FieldDescriptor& leader = h.contract[leaders[g]];
        const int slots = slotsOf[g];
        // Only eight widths exist, so a code of 3 bits or more counts as 8 classes; the cap also
        // keeps a large sizeBits out of the shift. With 0 size bits there is still one class, so
        // cheapest always gets a real value.
        const int classes = leader.sizeBits >= 3 ? 8 : 1 << leader.sizeBits;
        int64_t cheapest = INT64_MAX;
        for (int c = 0; c < classes; ++c)
            cheapest = std::min<int64_t>(cheapest, static_cast<int64_t>(slots) * leader.widths[c]);
        // The standard option header takes 3 + 1 bits in each of groups 0, 1 and 2, 3 + 5 x 1 in
        // group 3 (O, H, L, B, A) and 3 + 2 x 1 in group 4: 25 in all.
        bits += leader.sizeBits + cheapest;
    }
    return bits;
}

CString PriceFilePath(const CString& suiteFolder, const MarketIdType& id, bool sqlVariant) {
    std::string path;
    path.reserve(suiteFolder.str().size() + 40); // the folders and name behind it take 33 at most
    path = suiteFolder.str();
    if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
    path += "archives\\";
    if (sqlVariant) path += "SQL\\";
    path += id.IsStock == 1 ? "S" : "C";
    path += '\\';
    path += id.IsOption == 1 ? "O" : id.IsOption == 2 ? "PC" : "N";
    path += '\\';
    int32_t number = id.number;
    if (id.IsStock == 1 && id.IsOption == 0) number = StockBlockBase(number);
    // "%08ld.db" without the formatter (a scan makes one path a market).
    if (number >= 0) {
        char digits[24];
        const size_t length = static_cast<size_t>(WriteInteger(digits, number) - digits);
        // The width in "%08ld" is a minimum, so longer numbers keep all their digits. Futures 17
        // ends up as archives\C\N\00000017.db.
        if (length < 8) path.append(8 - length, '0');
        path.append(digits, length);
        path += ".db";
    } else {
        char name[30];
        // The formatter counts the minus sign among the eight characters and puts it before the
        // zeros: -17 becomes -0000017.db.
        std::snprintf(name, sizeof name, "%08ld.db", static_cast<long>(number));
        path += name;
    }
    return CString(std::move(path));
}

// Reads the id as PriceFilePath does: an IsStock other than 1 counts as futures, an IsOption other
// than 1 or 2 as deliverable.
CString DescribeMarketId(const MarketIdType& id) {
    std::string text = "qrxnum=" + std::to_string(id.number);
    text += " IsStock=";
    text += id.IsStock == 1 ? "Stock" : "Futures";
    text += " IsOption=";
    text += id.IsOption == 1 ? "Option" : id.IsOption == 2 ? "PutCall" : "Deliverable";
    return CString(text);
}

} // namespace pricefile
