// Windows-1252 <-> Unicode with the layer's own table.
#include "ui/CodePage.h"

#include <QString>
#include <unordered_map>

namespace ui {

namespace {
// 0x80..0x9F; the undefined bytes keep their own number.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

const std::unordered_map<char32_t, unsigned char>& Reverse() {
    static const auto table = [] {
        std::unordered_map<char32_t, unsigned char> m;
        for (int i = 0; i < 32; ++i)
            m[kHigh[i]] = static_cast<unsigned char>(0x80 + i);
        return m;
    }();
    return table;
}
} // namespace

char32_t ByteToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
    return byte;
}

int UnicodeToByte(char32_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<int>(ch);
    auto it = Reverse().find(ch);
    return it == Reverse().end() ? -1 : it->second;
}

QString ToQ(const std::string& text) {
    QString out;
    out.resize(static_cast<qsizetype>(text.size()));
    QChar* p = out.data();
    for (unsigned char c : text)
        *p++ = QChar(static_cast<char16_t>(ByteToUnicode(c)));
    return out;
}

std::string FromQ(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t ch = text[i].unicode();
        if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        int b = UnicodeToByte(ch);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

} // namespace ui
