// Windows-1252 <-> Unicode through the program's one table (Util/Windows1252.h).
#include "ui/CodePage.h"

#include <QString>

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Util/Windows1252.h"
#include "platform/Memory.h"

namespace ui {

char32_t ByteToUnicode(unsigned char byte) {
    return Windows1252ToUnicode(byte);
}

int UnicodeToByte(char32_t ch) {
    return UnicodeToWindows1252(ch);
}

namespace {

// Windows-1252 gives every byte outside 0x80..0x9F the code point of the same number (ASCII and
// the Latin-1 letters); only those 32 bytes need the table.
bool SameAsLatin1(unsigned char c) {
    return c < 0x80 || c >= 0xA0;
}

} // namespace

QString ToQ(const std::string& text) {
    return ToQBy(platform::kFastestVectorForm, text);
}

QString ToQBy(platform::VectorForm form, const std::string& text) {
    const size_t n = text.size();
    // Exactly the size needed (resize would round a large text's storage up to a power of two),
    // the characters left uninitialised: every one is written below.
    QString out(static_cast<qsizetype>(n), Qt::Uninitialized);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text.data());
    char16_t* p = reinterpret_cast<char16_t*>(out.data());
    // A table's text is many megabytes of fresh memory: its pages are made ready in one request.
    platform::PrefaultForWriting(p, n * sizeof(char16_t));
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: a block without a byte of 0x80..0x9F (as signed bytes, those below
    // -96) is widened to sixteen code points at once; any other block goes byte by byte.
    const __m128i zero = _mm_setzero_si128();
    const __m128i tableBytes = _mm_set1_epi8(static_cast<char>(0xA0));
    for (; platform::RunsSse2(form) && i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(_mm_cmplt_epi8(bytes, tableBytes)) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 8), _mm_unpackhi_epi8(bytes, zero));
        } else {
            for (size_t k = i; k < i + 16; ++k)
                p[k] = SameAsLatin1(in[k]) ? in[k] : static_cast<char16_t>(ByteToUnicode(in[k]));
        }
    }
#else
    (void)form; // only the plain form
#endif
    // The plain form, and the SSE2 form's last bytes.
    for (; i < n; ++i)
        p[i] = SameAsLatin1(in[i]) ? in[i] : static_cast<char16_t>(ByteToUnicode(in[i]));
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
