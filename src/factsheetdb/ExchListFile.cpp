// The scrambled stored form of the exchange list and its writer.
#include "ExchListFile.h"

#include <cstdio>
#include <cstring>
#include <random>

#include "Util/Endian.h"
#include "platform/Files.h"

namespace exchlist {

// Builds the stored exchange list in memory and holds the scrambling rules that the reader in
// ExchangeList.cpp applies in reverse. WriteExchangeListFile walks kRecordFields for each element
// and hands each field to PutText, PutInt or its flag lambda, which append to one string. That
// string goes to disk only in the last step, so a rule changed here changes both what is written
// and what can be read back.
void Scramble(const uint8_t* plain, uint8_t* stored, int width) {
    for (int i = 0; i < width; ++i)
        stored[width - 1 - i] = plain[i] ^ kScrambleKey;
}

void Unscramble(const uint8_t* stored, uint8_t* plain, int width) {
    for (int i = 0; i < width; ++i)
        plain[i] = stored[width - 1 - i] ^ kScrambleKey;
}

int DecodeFlag(uint32_t word) {
    return static_cast<int>((word / 13u) % 5u);
}

uint32_t EncodeFlag(int flag, uint32_t seed) {
    // Any word whose quotient by 13 leaves the flag modulo 5; the seed picks which one.
    uint32_t quotient = (seed % 66076419u) * 5u + static_cast<uint32_t>(flag); // stays below 2^32 / 13
    // Flag 1 with seed 20 gives quotient 101 and word 101 * 13 + 7 = 1320; DecodeFlag then finds
    // 1320 / 13 = 101 and 101 % 5 = 1.
    return quotient * 13u + seed % 13u;
}

// Positions 0 to 6 give 1, 4, 0, 3, 6, 2, 5 and then repeat; ReadRecord's filler buffer relies on
// this small maximum.
int FillerLength(int position) {
    return (position * 3 + 1) % 7;
}

uint32_t CheckWord(int32_t count) {
    return static_cast<uint32_t>(count) * 2654435761u ^ 0x4B4F5641u;
}

} // namespace exchlist

namespace {

// A plain word: 32 bits, little-endian.
void PutU32(std::string& out, uint32_t v) {
    char bytes[4];
    endian::StoreLittle<uint32_t>(bytes, v);
    out.append(bytes, 4);
}

void PutScrambled(std::string& out, const uint8_t* plain, int width) {
    uint8_t stored[128];
    exchlist::Scramble(plain, stored, width);
    out.append(reinterpret_cast<const char*>(stored), width);
}

void PutText(std::string& out, const char* text, int width) {
    uint8_t plain[128] = {};
    // A text that fills the width is stored without a NUL; a shorter one keeps the zero bytes
    // after it.
    size_t n = strnlen(text, width);
    std::memcpy(plain, text, n);
    PutScrambled(out, plain, width);
}

void PutInt(std::string& out, int32_t value) {
    uint8_t plain[4];
    endian::StoreLittle<int32_t>(plain, value);
    PutScrambled(out, plain, 4);
}

} // namespace

bool WriteExchangeListFile(const std::string& path, const std::vector<ExchangeListElement>& elements,
                           int version, std::string* error) {
    // The seed depends only on count and version, so equal input gives an identical file. Flags
    // and filler share this generator, so reordering the draws changes the bytes.
    std::mt19937 random(static_cast<uint32_t>(elements.size()) * 7919u + static_cast<uint32_t>(version));
    auto flag = [&](std::string& out, int32_t f) {
        PutU32(out, exchlist::EncodeFlag(f != 0 ? 1 : 0, random()));
    };
    std::string out;
    PutU32(out, static_cast<uint32_t>(version));
    PutU32(out, static_cast<uint32_t>(elements.size()));
    int position = 0;
    for (const ExchangeListElement& element : elements) {
        ExchangeListElement e = element; // the table reaches the texts of an element it may change
        for (const exchlist::RecordField& f : exchlist::kRecordFields) {
            if (version < f.since) continue;
            switch (f.form) {
            case exchlist::RecordForm::Text:
                PutText(out, f.text(e), f.width);
                break;
            case exchlist::RecordForm::Flag:
                flag(out, e.*f.flag);
                break;
            case exchlist::RecordForm::Value:
                PutInt(out, e.*f.value);
                break;
            }
        }
        int filler = exchlist::FillerLength(position++);
        for (int i = 0; i < filler; ++i)
            out.push_back(static_cast<char>(random() & 0xFF));
    }
    PutU32(out, exchlist::CheckWord(static_cast<int32_t>(elements.size())));
    int rc = platform::ReplaceFileContent(path, out);
    if (rc != 0 && error) *error = "Can't write file " + path + ": " + platform::ErrorText(rc);
    return rc == 0;
}
