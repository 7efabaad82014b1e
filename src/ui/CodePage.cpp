// Windows-1252 <-> Unicode through the program's one table (Util/Windows1252.h).
#include "ui/CodePage.h"

#include <QString>

#include "Util/Windows1252.h"

namespace ui {

char32_t ByteToUnicode(unsigned char byte) {
    return Windows1252ToUnicode(byte);
}

int UnicodeToByte(char32_t ch) {
    return UnicodeToWindows1252(ch);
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
