#pragma once
// Eight bytes of text taken as one 64-bit word, the first byte the lowest: the tests that fixed
// fields, text lines and names make eight bytes at a time.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace eight_bytes {

inline constexpr uint64_t kEachByte = 0x0101010101010101u;

// The eight bytes at p as a little-endian word (the first byte the lowest, on every processor):
// the masks below mark a byte's place in the text by its place in the word. The eight bytes must
// all be readable: a reader past the end of its text needs padding behind it.
inline uint64_t At(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// Non-zero in each byte of word that is no digit '0'..'9'; 0 when all eight are digits. A byte is
// a digit when its high half is 3 and stays 3 with 6 added. A byte of 0xFA or more carries into
// the byte after it, but is no digit itself, so the lowest marked byte is the first non-digit.
inline uint64_t NonDigits(uint64_t word) {
    constexpr uint64_t kHigh = 0xF0 * kEachByte, kThree = 0x30 * kEachByte;
    return ((word & kHigh) ^ kThree) | (((word + 0x06 * kEachByte) & kHigh) ^ kThree);
}

// The length of text[0, length) without its trailing blanks, looked at eight bytes at a time (the
// last of them the highest byte of the word); reads nothing outside text[0, length).
inline size_t LengthWithoutTrailingBlanks(const char* text, size_t length) {
    for (; length >= 8; length -= 8)
        if (const uint64_t notBlank = At(text + length - 8) ^ ' ' * kEachByte)
            return length - static_cast<size_t>(std::countl_zero(notBlank) / 8);
    while (length > 0 && text[length - 1] == ' ')
        --length;
    return length;
}

// Whether the text holds byte a or byte b, looked for eight bytes at a time: a word of eight bytes
// has a zero byte exactly when (w - 0x01..01) & ~w & 0x80..80 is not zero, whatever the byte order.
// The bytes after the last whole word are looked at one by one; reads nothing outside s.
inline bool HoldsEither(std::string_view s, char a, char b) {
    constexpr uint64_t kHighBits = 0x80 * kEachByte;
    const uint64_t as = kEachByte * static_cast<unsigned char>(a),
                   bs = kEachByte * static_cast<unsigned char>(b);
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        const uint64_t w = At(s.data() + i);
        const uint64_t x = w ^ as, y = w ^ bs;
        if ((((x - kEachByte) & ~x) | ((y - kEachByte) & ~y)) & kHighBits) return true;
    }
    for (; i < s.size(); ++i)
        if (s[i] == a || s[i] == b) return true;
    return false;
}

} // namespace eight_bytes
