// The Windows-1252 table and the UTF-8 conversions built on it.
#include "Windows1252.h"

#include <cstdint>

namespace {

// 0x80..0x9F; the undefined bytes keep their own number.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char32_t Windows1252ToUnicode(unsigned char byte) {
    // Only the bytes 0x80..0x9F need the table: 0x80 gives 0x20AC, while 0xE9 is its own code
    // point.
    if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
    return byte;
}

int UnicodeToWindows1252(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
    // Code points 0x80..0x9F are searched for too: 0x81 sits at index 1 and gives 0x81, but 0x80
    // stands nowhere in the table and gives -1.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == codePoint) return 0x80 + i;
    return -1;
}

size_t Utf8SequenceAt(std::string_view utf8, size_t i, char32_t& codePoint) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    char32_t cp = 0;
    size_t extra = 0;
    char32_t least = 0; // the smallest code point of the sequence's length (shorter is malformed)
    if (b < 0x80) {
        cp = b;
    } else if ((b & 0xE0) == 0xC0) {
        cp = b & 0x1F, extra = 1, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        cp = b & 0x0F, extra = 2, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        cp = b & 0x07, extra = 3, least = 0x10000;
    } else {
        return 0;
    }
    // i + extra is the index of the last byte needed, so the loop below cannot read past the end.
    // The caller must pass an i inside the text.
    if (i + extra >= utf8.size()) return 0;
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (next & 0x3F);
    }
    // Comparing with least catches overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte
    // sequence must reach. On each failure codePoint keeps its old value.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    codePoint = cp;
    return extra + 1;
}

bool IsUtf8(std::string_view text) {
    char32_t ignored;
    // The condition sets length and the step uses it; a success is at least 1, so the loop moves
    // forward.
    for (size_t i = 0, length; i < text.size(); i += length)
        if ((length = Utf8SequenceAt(text, i, ignored)) == 0) return false;
    return true;
}

std::string Utf8ToWindows1252(std::string_view utf8) {
    std::string out;
    // This is enough room, since each sequence of 1 to 4 bytes yields one byte.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        const size_t length = Utf8SequenceAt(utf8, i, cp);
        if (length == 0) {
            out += '?';
            // Stepping over a single byte lets decoding resume at the next one, so a good
            // character right after a bad byte is kept.
            ++i;
            continue;
        }
        i += length;
        const int byte = UnicodeToWindows1252(cp);
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC takes this branch and becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
        AppendUtf8(out, Windows1252ToUnicode(static_cast<unsigned char>(ch)));
    return out;
}

bool DropUtf8ByteOrderMark(std::string& firstLine) {
    // A line shorter than three bytes, even an empty one, just compares unequal.
    if (firstLine.compare(0, 3, "\xEF\xBB\xBF") != 0) return false;
    firstLine.erase(0, 3);
    return true;
}
