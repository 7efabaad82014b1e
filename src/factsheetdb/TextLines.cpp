// Reading and splitting the suite's comma-separated text tables.
#include "TextLines.h"

#include <cctype>
#include <cstring>

#include "Util/Decimal.h"
#include "Util/FileUtil.h"
#include "Util/Text.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace factsheet_text {

namespace {
// What the suite's text tables end their lines with: blanks, NULs and Ctrl-Z.
bool IsTrailingJunk(unsigned char c) {
    return c == 0 || c == 26 || IsBlank(static_cast<char>(c));
}
} // namespace

TableRead ReadTrimmedLines(const std::string& path, std::vector<CString>& lines, CString& damage) {
    std::string content;
    if (platform::ReadWholeFile(path, content) != 0) return TableRead::Missing;
    lines.clear();
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        // A NUL anywhere in the line, also among the trailing bytes the trim would remove.
        if (std::memchr(content.data() + start, 0, end - start) != nullptr) {
            damage = NulLineText(CString(platform::ResolvePath(path)), static_cast<int>(lines.size()) + 1);
            return TableRead::Damaged;
        }
        size_t stop = end;
        while (stop > start && IsTrailingJunk(static_cast<unsigned char>(content[stop - 1])))
            --stop;
        lines.emplace_back(std::string_view(content.data() + start, stop - start));
        start = end + 1;
    }
    return TableRead::Read;
}

std::vector<CString> SplitAtCommas(const CString& line) {
    std::vector<CString> pieces;
    const std::string& s = line.str();
    size_t start = 0;
    for (;;) {
        size_t comma = s.find(',', start);
        if (comma == std::string::npos) {
            pieces.emplace_back(std::string_view(s).substr(start));
            break;
        }
        pieces.emplace_back(std::string_view(s).substr(start, comma - start));
        start = comma + 1;
    }
    return pieces;
}

std::vector<CString> SplitCommaSeparated(const CString& line) {
    std::string s = line.str();
    while (!s.empty() && IsTrailingJunk(static_cast<unsigned char>(s.back())))
        s.pop_back();
    std::vector<CString> fields;
    if (s.empty()) return fields;
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < s.size() && s[i + 1] == '"') {
                    field.push_back('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back(field);
            field.clear();
        } else {
            field.push_back(c);
        }
    }
    if (!field.empty()) fields.emplace_back(field);
    return fields;
}

int32_t LeadingNumber(const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (IsBlank(static_cast<char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX) return negative ? INT32_MIN : INT32_MAX;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

double LeadingDecimal(const CString& text) {
    double value = 0.0;
    return ParseLeadingDecimal(text.str(), value) == DecimalStatus::Ok ? value : 0.0;
}

} // namespace factsheet_text
