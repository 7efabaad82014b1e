// Splitting, joining, case-blind searching, replacing and fixed-width fields.
#include "TextFields.h"

#include <cctype>
#include <cstring>

#include "Errors.h"
#include "Text.h"

namespace {

int Upper(char c) {
    return static_cast<unsigned char>(UpperChar(c));
}

[[noreturn]] void RaiseZeroCompare() {
    RaiseAssertion(__FILE__, __LINE__, "Comparing strings for zero characters");
}

// The common walk of the splits: hands each piece to add, in order.
template <typename IsSeparator, typename Add>
void SplitBy(std::string_view s, IsSeparator isSeparator, bool mergeRepeats, Add add) {
    const size_t length = s.size();
    size_t start = 0;
    while (start < length) {
        size_t stop = start;
        while (stop < length && !isSeparator(s[stop]))
            ++stop;
        add(s.substr(start, stop - start));
        start = stop + 1;
        if (mergeRepeats) {
            while (start < length && isSeparator(s[start]))
                ++start;
        }
    }
    if (length > 0 && isSeparator(s[length - 1])) add(std::string_view());
}

} // namespace

void SplitInPlace(char* text, char sep, ScalingList<char*>& parts, bool skipEmpty) {
    parts.Reserve(0);
    parts.SetBitwiseCopy(1);
    if (!text || !*text) return;
    const size_t length = std::strlen(text);
    if (!(skipEmpty && text[0] == sep)) parts.Add(text);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != sep) continue;
        text[i] = '\0';
        if (!(skipEmpty && text[i + 1] == sep)) parts.Add(text + i + 1);
    }
}

CString JoinWithSeparator(char sep, const ScalingList<char*>& parts) {
    std::string joined;
    for (int i = 0; i < parts.GetCount(); ++i) {
        if (i > 0) joined.push_back(sep);
        if (parts[i]) joined += parts[i];
    }
    return CString(std::move(joined));
}

void SplitByChar(const CString& text, char sep, ScalingList<CString>& out, bool mergeRepeats) {
    out.Reserve(0);
    SplitBy(
        text.str(), [sep](char c) { return c == sep; }, mergeRepeats,
        [&out](std::string_view piece) { out.Add(CString(piece)); });
}

void SplitViewsByChar(std::string_view text, char sep, std::vector<std::string_view>& out,
                      bool mergeRepeats) {
    out.clear();
    SplitBy(
        text, [sep](char c) { return c == sep; }, mergeRepeats,
        [&out](std::string_view piece) { out.push_back(piece); });
}

void SplitByDelimiters(const CString& text, const char* delimiters, ScalingList<CString>& out,
                       bool mergeRepeats) {
    if (!delimiters || !*delimiters) RaiseAssertion(__FILE__, __LINE__, "parsing by no delimiters!");
    const std::string set(delimiters);
    out.Reserve(0);
    SplitBy(
        text.str(), [&set](char c) { return c != '\0' && set.find(c) != std::string::npos; }, mergeRepeats,
        [&out](std::string_view piece) { out.Add(CString(piece)); });
}

void SplitCommaSeparated(const CString& line, ScalingList<CString>& out) {
    out.Reserve(0);
    CString trimmed = line;
    TrimTrailingWhiteSpace(trimmed);
    std::string s = trimmed.str();
    bool inQuotes = false;
    size_t fieldStart = 0;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"') {
            if (!inQuotes) {
                inQuotes = true;
                s.erase(i, 1);
            } else if (i + 1 < s.size() && s[i + 1] == '"') {
                // A doubled quote inside quotes stands for one: keep the first, drop the second.
                s.erase(i + 1, 1);
                ++i;
            } else {
                inQuotes = false;
                s.erase(i, 1);
            }
            continue;
        }
        if (c == ',' && !inQuotes) {
            out.Add(CString(s.substr(fieldStart, i - fieldStart)));
            fieldStart = i + 1;
        }
        ++i;
    }
    if (fieldStart < s.size()) out.Add(CString(s.substr(fieldStart)));
}

int FindNoCase(const char* text, const char* sub) {
    if (!sub || !*sub) return 0;
    if (!text) return -1;
    const long long textLength = static_cast<long long>(std::strlen(text));
    const long long subLength = static_cast<long long>(std::strlen(sub));
    for (long long i = 0; i <= textLength - subLength; ++i) {
        long long k = subLength - 1;
        while (k >= 0 && Upper(text[i + k]) == Upper(sub[k]))
            --k;
        if (k < 0) return static_cast<int>(i);
    }
    return -1;
}

int CompareN(const char* a, const char* b, int n) {
    if (n == 0) RaiseZeroCompare();
    for (int i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
    return 0;
}

int CompareNoCaseN(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i) {
        const int ca = Upper(a[i]), cb = Upper(b[i]);
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0; // both texts ended: read nothing beyond the terminator
    }
    return 0;
}

bool StartsWith(const char* text, const char* prefix) {
    const size_t prefixLength = prefix ? std::strlen(prefix) : 0;
    if (prefixLength == 0) RaiseZeroCompare();
    if (!text || std::strlen(text) < prefixLength) return false;
    return CompareN(text, prefix, static_cast<int>(prefixLength)) == 0;
}

bool StartsWithNoCase(const char* text, const char* prefix) {
    const size_t prefixLength = prefix ? std::strlen(prefix) : 0;
    if (prefixLength == 0) return true;
    if (!text || std::strlen(text) < prefixLength) return false;
    return CompareNoCaseN(text, prefix, static_cast<int>(prefixLength)) == 0;
}

void ReplaceAll(CString& text, const char* find, const char* replace) {
    const std::string pattern(find ? find : "");
    const std::string replacement(replace ? replace : "");
    if (pattern.empty()) {
        if (!text.IsEmpty()) RaiseZeroCompare();
        return;
    }
    std::string s = text.str();
    std::string result;
    size_t i = 0;
    while (i < s.size()) {
        if (s.compare(i, pattern.size(), pattern) == 0) {
            result += replacement;
            i += pattern.size();
        } else {
            result.push_back(s[i++]);
        }
    }
    text = CString(std::move(result));
}

CString CutAtLastDelimiter(const char* text, const char* delimiters) {
    CString whole(text);
    CString reversed = whole;
    reversed.MakeReverse();
    const int tail = reversed.SpanExcluding(delimiters).GetLength();
    const int d = whole.GetLength() - tail;
    return d > 1 ? whole.Left(d - 1) : whole;
}

int CompareBarFirst(const char* a, const char* b) {
    int p = 1;
    while (*a || *b) {
        if (*a == *b) {
            ++a, ++b, ++p;
            continue;
        }
        if (!*a) return -p;
        if (!*b) return p;
        if (*a == '|') return -p;
        if (*b == '|') return p;
        return static_cast<signed char>(*a) < static_cast<signed char>(*b) ? -p : p;
    }
    return 0;
}

void GetFixedField(char* dst, short dstSize, const char* field, short fieldWidth, bool trim) {
    if (dstSize < 1) return;
    int n = dstSize - 1;
    if (fieldWidth < n) n = fieldWidth < 0 ? 0 : fieldWidth;
    std::memcpy(dst, field, static_cast<size_t>(n));
    dst[n] = '\0';
    if (trim) {
        for (int i = n - 1; i >= 0 && dst[i] == ' '; --i)
            dst[i] = '\0';
    }
}

short SetFixedField(char* field, short width, const char* text, char fill) {
    if (width <= 0) return 0;
    std::memset(field, fill, static_cast<size_t>(width));
    short copied = 0;
    while (text && copied < width && text[copied] != '\0') {
        field[copied] = text[copied];
        ++copied;
    }
    return copied;
}

short SetFixedField(char* field, short width, const CString& text, char fill) {
    return SetFixedField(field, width, text.c_str(), fill);
}

void TransferFixedField(CString& value, char* field, short width, bool store) {
    if (width <= 0) {
        if (!store) value.Empty();
        return;
    }
    if (store) {
        for (int i = 0; i < width; ++i)
            field[i] = i < value.GetLength() ? value[i] : ' ';
        return;
    }
    // The width characters and a terminator. White space is removed backwards from the last of the
    // width characters; a NUL stops the removal (so blanks before trailing NULs stay).
    std::string buffer(field, static_cast<size_t>(width));
    if (buffer[0] != '\0') {
        size_t n = buffer.size();
        while (n > 0 && buffer[n - 1] != '\0' && std::isspace(static_cast<unsigned char>(buffer[n - 1])))
            --n;
        buffer.resize(n);
    }
    buffer.resize(std::strlen(buffer.c_str()));
    value = CString(std::move(buffer));
}
