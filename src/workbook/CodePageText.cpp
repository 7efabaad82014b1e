// Texts in code pages and UTF-16, as UTF-8 (CodePageText.h).
#include "CodePageText.h"

#include <iconv.h>

#include <memory>
#include <utility>

#include "Util/Windows1252.h"

namespace workbook::biff {

void AppendUtf16(std::string& out, const std::u16string& units) {
    for (size_t i = 0; i < units.size(); ++i) {
        const char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
}

std::optional<std::string> CodePageText(std::string_view bytes, uint16_t codePage) {
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return std::string(bytes);
    if (codePage == 1252 || codePage == 32769) return Windows1252ToUtf8(bytes);
    std::string out;
    if (codePage == kUtf16CodePage) {
        for (char c : bytes)
            AppendUtf8(out, static_cast<unsigned char>(c));
        return out;
    }
    const std::string name =
        codePage == 10000 || codePage == 32768 ? "MACINTOSH" : "CP" + std::to_string(codePage);
    const iconv_t converter = iconv_open("UTF-8", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::unique_ptr<void, int (*)(iconv_t)> closer(converter, iconv_close);
    std::string in(bytes);
    out.resize(bytes.size() * 4 + 4);
    char* from = in.data();
    size_t fromLeft = in.size();
    char* to = out.data();
    size_t toLeft = out.size();
    if (iconv(converter, &from, &fromLeft, &to, &toLeft) == static_cast<size_t>(-1) || fromLeft != 0)
        return std::nullopt;
    // The final call with no input flushes what the converter holds back: glibc's CP1255 and
    // CP1258 keep the last base character in case a combining mark follows.
    if (iconv(converter, nullptr, nullptr, &to, &toLeft) == static_cast<size_t>(-1)) return std::nullopt;
    out.resize(out.size() - toLeft);
    if (name == "MACINTOSH") {
        // glibc's table gives 0xC6 as U+0394 (Greek Delta) and 0xF0 as U+E01E; Apple's, which
        // Windows and xlrd follow, U+2206 (increment) and U+F8FF (the Apple logo).
        for (const auto& [glibc, apple] :
             {std::pair<std::string_view, std::string_view>{"\xCE\x94", "\xE2\x88\x86"},
              {"\xEE\x80\x9E", "\xEF\xA3\xBF"}})
            for (size_t at = out.find(glibc); at != std::string::npos;
                 at = out.find(glibc, at + apple.size()))
                out.replace(at, glibc.size(), apple);
    }
    return out;
}

} // namespace workbook::biff
