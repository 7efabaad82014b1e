// Reading and writing profit-and-loss text files.
#include "PLTextFile.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "TradeRange.h"
#include "Util/Decimal.h"
#include "Util/Errors.h"
#include "Util/FileUtil.h"
#include "Util/Text.h"
#include "platform/Files.h"

namespace {

const char kDelimiters[] = ", \t:;";
const char kAllowed[] = "0123456789-+.";

struct StreamCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};

// The thousands separators spreadsheets write: comma, point, blank, no-break space (Windows-1252,
// UTF-8), narrow no-break space (UTF-8), apostrophe, right single quotation mark (Windows-1252,
// UTF-8).
const std::string_view kThousandsSeparators[] = {
    ",", ".", " ", "\xA0", "\xC2\xA0", "\xE2\x80\xAF", "'", "\x92", "\xE2\x80\x99"};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetterOrDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The end of the run of digits from text[i].
size_t DigitsEnd(std::string_view text, size_t i) {
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    return i;
}

// The length of a number at the start of text written with a decimal comma or with thousands
// separators (the shapes of PLTextFile.h); 0 when it is not written so.
size_t SeparatedNumberLength(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::string_view separator;
    size_t whole = 0;
    for (const std::string_view s : kThousandsSeparators)
        if ((whole = GroupedWholeLength(text.substr(i), s)) != 0) {
            separator = s;
            break;
        }
    // A point or comma with its fraction after the thousands, each where it is not the separator.
    const auto fractionAfter = [&](size_t at, char mark) {
        return separator != std::string_view(&mark, 1) && at + 1 < text.size() && text[at] == mark &&
               IsDigit(text[at + 1]);
    };
    if (whole != 0) {
        const size_t end = i + whole;
        if (fractionAfter(end, '.') || fractionAfter(end, ',')) return DigitsEnd(text, end + 1);
        // "1.312" alone is 1.312 with a point as the decimal separator, or 1312 with a point
        // between thousands (a whole number exported in a German locale): refused, not guessed.
        // A point after the groups makes no number either way ("1.312.50"): the decimal
        // conversion refuses it.
        return separator == "." && end < text.size() && text[end] == '.' ? 0 : end;
    }
    // Digits, a comma and digits; unless a '-', '/' or '.' after them begins a date or a number of
    // the next field: "-30,2004-01-05", "-30,12/01/2004", "-30,1.5".
    const size_t comma = DigitsEnd(text, i);
    if (comma == i || !(comma + 1 < text.size() && text[comma] == ',' && IsDigit(text[comma + 1]))) return 0;
    const size_t end = DigitsEnd(text, comma + 1);
    if (end + 1 < text.size() && (text[end] == '-' || text[end] == '/' || text[end] == '.') &&
        IsLetterOrDigit(text[end + 1]))
        return 0;
    return end;
}

// Reads one line of any length without its line break; false at the end of the file.
bool ReadLine(FILE* file, std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getc(file)) != EOF) {
        any = true;
        if (c == '\n') return true;
        line += static_cast<char>(c);
    }
    return any;
}

// Whether a number with separators is only digits and points after its sign ("1.312", "-2.500"):
// the one shape that also reads as a number with a point as the decimal separator.
bool IsPointGroupedOnly(std::string_view number) {
    return number.find_first_not_of("+-0123456789.") == std::string_view::npos;
}

// The value of a line and a percent sign after it ("25 %", as French and other locales write a
// percentage), or empty when no percent sign follows the value after blanks.
std::string_view PercentValue(std::string_view line) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    const size_t end = line.find_first_of(kDelimiters, start);
    if (end == std::string_view::npos || (line[end] != ' ' && line[end] != '\t')) return {};
    const size_t next = line.find_first_not_of(" \t", end);
    if (next == std::string_view::npos || line[next] != '%') return {};
    return line.substr(start, next + 1 - start);
}

} // namespace

CString PLTextFirstToken(const CString& line) {
    CString trimmed = line;
    TrimTrailingWhiteSpace(trimmed);
    const std::string& text = trimmed.str();
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return CString();
    size_t end = text.find_first_of(kDelimiters, start);
    return CString(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

bool PLTextTokenIsValid(const CString& token) {
    for (char c : token.str())
        if (c == '\0' ||
            (std::strchr(kAllowed, c) == nullptr && !std::isspace(static_cast<unsigned char>(c))))
            return false;
    return true;
}

double PLTextTokenValue(const CString& token) {
    const CString shown(EscapeControlBytes(token.str()));
    if (!PLTextTokenIsValid(token)) RaiseAssertion(__FILE__, __LINE__, "unknown digit character in " + shown);
    // The whole value is the number: never one read from its start ("1-2", "2004-01-05", "-"),
    // never one beyond a double, nor beyond the single precision of the capital analysis.
    double value = 0;
    const DecimalStatus status = ParseDecimal(token.str(), value, DecimalForm::Plain);
    if (status == DecimalStatus::NotANumber)
        RaiseAssertion(__FILE__, __LINE__, "badly formed number in " + shown);
    if (status == DecimalStatus::OutOfRange || !IsTradeInRange(value))
        RaiseAssertion(__FILE__, __LINE__, "number out of range in " + shown);
    return value;
}

CString PLTextSeparatedNumber(const CString& line) {
    CString trimmed = line;
    TrimTrailingWhiteSpace(trimmed);
    std::string_view text = trimmed.str();
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return CString();
    text.remove_prefix(start);
    // A CSV file quotes a field that holds its separator: "1,312.50",ES.
    if (text.front() == '"') {
        const size_t close = text.find('"', 1);
        if (close == std::string_view::npos) return CString();
        const std::string_view inside = text.substr(1, close - 1);
        const size_t length = SeparatedNumberLength(inside);
        return length != 0 && length == inside.size() ? CString(inside) : CString();
    }
    return CString(text.substr(0, SeparatedNumberLength(text)));
}

void ReadPLTextFile(const CString& fileName, ScalingList<double>& list) {
    std::unique_ptr<FILE, StreamCloser> file(platform::OpenStream(fileName.str(), "r"));
    if (!file)
        RaiseAssertion(__FILE__, __LINE__, "unable to open profit/loss file " + fileName + " for reading.");

    ScalingList<double> values;
    std::string line;
    int lineNumber = 0;
    // The line and the file are named, so that the user can find the value in a long file.
    const auto where = [&] { return " on line " + LongToCString(lineNumber) + " of " + fileName; };
    while (ReadLine(file.get(), line)) {
        ++lineNumber;
        // A file saved as UTF-8 by an editor may begin with a byte-order mark: not part of the value.
        if (lineNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        // One saved as UTF-16 ("Unicode text") begins with its byte-order mark and holds a NUL byte
        // beside every ASCII character: said so, rather than refused as damaged at its first NUL.
        if (lineNumber == 1 && (line.compare(0, 2, "\xFF\xFE") == 0 || line.compare(0, 2, "\xFE\xFF") == 0))
            RaiseAssertion(__FILE__, __LINE__,
                           fileName + " is a UTF-16 (Unicode) text file: KOVA reads profit/loss files saved "
                                      "as ANSI (Windows-1252) or UTF-8 text");
        // A line holding a NUL byte is damaged (a crash can leave a zero-filled block): it may have
        // held a trade, so it is refused rather than trimmed to an empty line and skipped, or read
        // as the part of a value before the NULs.
        if (line.find('\0') != std::string::npos)
            RaiseAssertion(__FILE__, __LINE__, NulLineText(fileName, lineNumber));
        const CString token = PLTextFirstToken(CString(line));
        if (token.IsEmpty()) continue;
        const CString separated = PLTextSeparatedNumber(CString(line));
        if (!separated.IsEmpty() && IsPointGroupedOnly(separated.str()))
            RaiseAssertion(__FILE__, __LINE__,
                           "KOVA reads numbers with a point as the decimal separator and no thousands "
                           "separators, and \"" +
                               separated +
                               "\" may be written with a point between thousands: write it "
                               "without the points, or with more or fewer than three decimals" +
                               where());
        if (!separated.IsEmpty())
            RaiseAssertion(__FILE__, __LINE__,
                           "KOVA reads numbers with a point as the decimal separator and no thousands "
                           "separators: \"" +
                               CString(EscapeControlBytes(separated.str())) + "\"" + where());
        // "25 %" is a quarter, not 25: a percentage is refused rather than read as its number.
        if (const std::string_view percent = PercentValue(line); !percent.empty())
            RaiseAssertion(__FILE__, __LINE__,
                           "KOVA reads a profit or loss as a number, not a percentage: \"" +
                               CString(EscapeControlBytes(percent)) + "\"" + where());
        try {
            values.Add(PLTextTokenValue(token));
        } catch (const EErrort& e) {
            RaiseAssertion(__FILE__, __LINE__, e.text1 + where());
        }
    }
    if (std::ferror(file.get()))
        RaiseAssertion(__FILE__, __LINE__,
                       "unable to read profit/loss file " + fileName + ": " + CString(std::strerror(errno)));
    list.SwapStorage(values);
}

void WritePLTextFile(const CString& fileName, const ScalingList<double>& list) {
    std::string content;
    char buffer[512];
    for (int i = 0; i < list.GetCount(); ++i) {
        // "inf" or "nan" would make a file that no reader takes back.
        if (!std::isfinite(list[i]))
            RaiseAssertion(__FILE__, __LINE__,
                           "Unable to create file " + fileName + ": trade " + LongToCString(i + 1) +
                               " is not a finite number");
        std::snprintf(buffer, sizeof buffer, "%lf\n", list[i]);
        content += buffer;
    }
    ReplaceWholeFile(fileName, content, "Unable to create file " + fileName);
}
