#pragma once
// The stored form of "archives\ExchList.adm". All scrambling rules of the file live here, in one
// place, together with the writer that the fixtures and the demo suite use.
//
// File layout (integers 32-bit little-endian):
//   version      4 bytes   101..105
//   count        4 bytes   5..1000
//   records      count times, each (kRecordFields below):
//     Name       14  scrambled text
//     LongName   80  scrambled text
//     Currency    4  scrambled text              (version >= 103)
//     Code        1  scrambled text
//     Flag1       4  flag word
//     Flag2       4  flag word
//     Flag3       4  flag word                   (version >= 104)
//     Flag4       4  flag word
//     Flag5       4  flag word
//     Flag6       4  flag word                   (version >= 104)
//     Flag7       4  flag word
//     Value1      4  scrambled int32
//     Value2      4  scrambled int32             (version >= 102)
//     Value3      4  scrambled int32             (version >= 105)
//     filler      FillerLength(position) bytes
//   check word   4 bytes   CheckWord(count)
//
// Scrambling of a field of width w: stored[w - 1 - i] = plain[i] ^ kScrambleKey (the bytes are
// reversed and each is combined with the key). A flag word w carries the flag (w / 13) % 5; only
// 0 and 1 are valid, other results mean a damaged file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ExchangeList.h"

namespace exchlist {

constexpr uint8_t kScrambleKey = 0xA5;
constexpr int kOldestVersion = 101;
constexpr int kNewestVersion = 105;
constexpr int kMinCount = 5;
constexpr int kMaxCount = 1000;

void Scramble(const uint8_t* plain, uint8_t* stored, int width);
void Unscramble(const uint8_t* stored, uint8_t* plain, int width);

// The flag carried by a flag word; anything but 0 or 1 marks a damaged word.
int DecodeFlag(uint32_t word);
// A flag word for flag (0 or 1), derived from a random seed so the words look random.
uint32_t EncodeFlag(int flag, uint32_t seed);

// The fields of a record in the order they are stored: the one description of a record, which
// the reader and the writer both walk. A field is stored from version `since` on; a file of an
// older version leaves a text empty, a flag 0 and a value `absent`.
enum class RecordForm : uint8_t {
    Text,  // scrambled, `width` characters, NUL-padded; the element's text has width + 1 chars
    Flag,  // a flag word of 4 bytes
    Value, // a scrambled little-endian int32 of 4 bytes that must fit the element's int16
};

struct RecordField {
    RecordForm form;
    int width;
    int since;
    char* (*text)(ExchangeListElement&) = nullptr;
    int32_t ExchangeListElement::*flag = nullptr;
    int16_t ExchangeListElement::*value = nullptr;
    int16_t absent = 0;
};

namespace detail {

template <auto member> char* TextOf(ExchangeListElement& e) {
    return e.*member;
}

template <auto member> constexpr RecordField TextField(int width, int since) {
    constexpr size_t room = sizeof(std::declval<ExchangeListElement&>().*member);
    if (static_cast<size_t>(width) + 1 != room) throw "a text field's element holds its width and a NUL";
    return {RecordForm::Text, width, since, &TextOf<member>};
}

constexpr RecordField FlagField(int32_t ExchangeListElement::*flag, int since) {
    return {RecordForm::Flag, 4, since, nullptr, flag};
}

constexpr RecordField ValueField(int16_t ExchangeListElement::*value, int since, int16_t absent) {
    return {RecordForm::Value, 4, since, nullptr, nullptr, value, absent};
}

} // namespace detail

inline constexpr RecordField kRecordFields[] = {
    detail::TextField<&ExchangeListElement::Name>(14, 101),
    detail::TextField<&ExchangeListElement::LongName>(80, 101),
    detail::TextField<&ExchangeListElement::Currency>(4, 103),
    detail::TextField<&ExchangeListElement::Code>(1, 101),
    detail::FlagField(&ExchangeListElement::Flag1, 101),
    detail::FlagField(&ExchangeListElement::Flag2, 101),
    detail::FlagField(&ExchangeListElement::Flag3, 104),
    detail::FlagField(&ExchangeListElement::Flag4, 101),
    detail::FlagField(&ExchangeListElement::Flag5, 101),
    detail::FlagField(&ExchangeListElement::Flag6, 104),
    detail::FlagField(&ExchangeListElement::Flag7, 101),
    detail::ValueField(&ExchangeListElement::Value1, 101, 0),
    detail::ValueField(&ExchangeListElement::Value2, 102, -2400),
    detail::ValueField(&ExchangeListElement::Value3, 105, -1),
};

// The bytes of a record of the version, without its filler.
constexpr int RecordSize(int version) {
    int size = 0;
    for (const RecordField& f : kRecordFields)
        if (version >= f.since) size += f.width;
    return size;
}

// Number of filler bytes after the record at position (0 for the first record).
int FillerLength(int position);
// The check word that must follow the records of a file of count records.
uint32_t CheckWord(int32_t count);

} // namespace exchlist

// Writes elements as an exchange list file of the given version to path (through a temporary
// file renamed over it). Returns false and fills *error when the file could not be written.
bool WriteExchangeListFile(const std::string& path, const std::vector<ExchangeListElement>& elements,
                           int version = exchlist::kNewestVersion, std::string* error = nullptr);
