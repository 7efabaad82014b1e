// Reading and writing profit-and-loss text files.
#include "PLTextFile.h"

#include <algorithm>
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
#include "Util/Windows1252.h"
#include "platform/Files.h"

namespace {

const char kDelimiters[] = ", \t:;";
const char kAllowed[] = "0123456789-+.";
// U+2212 MINUS SIGN in UTF-8, as Gnumeric writes every negative number it exports as shown.
const std::string_view kUnicodeMinus = "\xE2\x88\x92";
// The most characters of outside text an error quotes: a message box stays readable, also for a
// file whose one line is a megabyte long.
constexpr size_t kQuotedLength = 40;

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

// Outside text as an error quotes it: at most kQuotedLength characters, control bytes escaped
// (EscapeControlBytes); a longer text is cut where a character begins and "..." marks the cut.
std::string Quoted(std::string_view text) {
    size_t cut = 0, width = 0;
    while (cut < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[cut]);
        const size_t w = c < 32 || c == 127 ? 4 : 1; // "\xNN"
        if (width + w > kQuotedLength) break;
        width += w;
        ++cut;
    }
    if (cut == text.size()) return EscapeControlBytes(text);
    // Not within a UTF-8 sequence (a byte 0x80..0xBF continues one).
    for (int k = 0; k < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++k)
        --cut;
    return EscapeControlBytes(text.substr(0, cut)) + "...";
}

// A number at the start of text written with a decimal comma or with thousands separators (the
// shapes of PLTextFile.h): its length, 0 when it is not written so; and whether it may as well be
// a whole number and a field after a comma ("-30,2;ES").
struct SeparatedNumber {
    size_t length = 0;
    bool ambiguous = false;
};

SeparatedNumber SeparatedNumberAt(std::string_view text) {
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
        if (fractionAfter(end, '.') || fractionAfter(end, ',')) return {DigitsEnd(text, end + 1)};
        // "1.312" alone is 1.312 with a point as the decimal separator, or 1312 with a point
        // between thousands (a whole number exported in a German locale): refused, not guessed.
        // A point after the groups makes no number either way ("1.312.50"): the decimal
        // conversion refuses it.
        return {separator == "." && end < text.size() && text[end] == '.' ? 0 : end};
    }
    // Digits, a comma and digits.
    const size_t comma = DigitsEnd(text, i);
    if (comma == i || !(comma + 1 < text.size() && text[comma] == ',' && IsDigit(text[comma + 1]))) return {};
    const size_t end = DigitsEnd(text, comma + 1);
    if (end == text.size()) return {end, true};
    const char next = text[end];
    // A second comma, or a '-', '/' or '.' beginning a date or a number: the comma separates
    // fields ("-30,1,2", "-30,2004-01-05", "-30,12/01/2004", "-30,1.5").
    if (next == ',') return {};
    if ((next == '-' || next == '/' || next == '.') && end + 1 < text.size() &&
        IsLetterOrDigit(text[end + 1]))
        return {};
    // A field delimiter: a fraction, or a field of digits ("250,5", "-30,2;ES").
    if (next == ' ' || next == '\t' || next == ';' || next == ':') return {end, true};
    // Anything else goes with a decimal comma ("250,00EUR", "250,00-").
    return {end};
}

// The separated number at the start of a line's value (text begins at the value); a CSV file quotes
// a field that holds its separator ("\"1,312.50\",ES"): such a number is never ambiguous.
// The number's text is a piece of text.
std::string_view SeparatedNumberOf(std::string_view text, bool& ambiguous) {
    ambiguous = false;
    if (!text.empty() && text.front() == '"') {
        const size_t close = text.find('"', 1);
        if (close == std::string_view::npos) return {};
        const std::string_view inside = text.substr(1, close - 1);
        const size_t length = SeparatedNumberAt(inside).length;
        return length != 0 && length == inside.size() ? inside : std::string_view();
    }
    const SeparatedNumber number = SeparatedNumberAt(text);
    ambiguous = number.ambiguous;
    return text.substr(0, number.length);
}

// Reads one line of any length without its line end: a line feed, a carriage return and line feed,
// or a carriage return alone (as older Mac programs end lines); false at the end of the file.
bool ReadLine(FILE* file, std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getc(file)) != EOF) {
        any = true;
        if (c == '\n') return true;
        if (c == '\r') {
            if ((c = std::getc(file)) != '\n' && c != EOF) std::ungetc(c, file);
            return true;
        }
        line += static_cast<char>(c);
    }
    return any;
}

// Whether a number with separators is only digits and points after its sign ("1.312", "-2.500"):
// the one shape that also reads as a number with a point as the decimal separator.
bool IsPointGroupedOnly(std::string_view number) {
    return number.find_first_not_of("+-0123456789.") == std::string_view::npos;
}

// A time at the start of a line's value (text begins at the value): a sign, digits, a colon and two
// digits, up to the next field delimiter other than a colon ("09:30:00", "9:30 AM"); empty when the
// value is no time.
std::string_view TimeOf(std::string_view text) {
    size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const size_t colon = DigitsEnd(text, i);
    if (colon == i || colon + 2 >= text.size() || text[colon] != ':' || !IsDigit(text[colon + 1]) ||
        !IsDigit(text[colon + 2]))
        return {};
    return text.substr(0, text.find_first_of(", \t;", colon));
}

// What may follow a value after blanks and make it another number than it reads.
enum class Mark {
    None,
    Percent, // "25 %", as French and other locales write a percentage
    Sign,    // "125.50 -", "125.50 DR": a sign written after the number
};

// The value of a line and the mark after it, after blanks (text begins at the value): a percent
// sign, or a lone '+', '-', U+2212, "DR" or "CR" (in any case) up to a field delimiter; empty when no
// mark follows.
std::string_view MarkedValue(std::string_view text, Mark& mark) {
    mark = Mark::None;
    const size_t end = text.find_first_of(kDelimiters);
    if (end == std::string_view::npos || (text[end] != ' ' && text[end] != '\t')) return {};
    const size_t next = text.find_first_not_of(" \t", end);
    if (next == std::string_view::npos) return {};
    if (text[next] == '%') {
        mark = Mark::Percent;
        return text.substr(0, next + 1);
    }
    const size_t wordEnd = std::min(text.find_first_of(kDelimiters, next), text.size());
    const std::string_view word = text.substr(next, wordEnd - next);
    if (word == "-" || word == "+" || word == kUnicodeMinus || EqualsNoCase(word, "DR") ||
        EqualsNoCase(word, "CR")) {
        mark = Mark::Sign;
        return text.substr(0, wordEnd);
    }
    return {};
}

// The start of the error for a value that is not a number within the range of a trade, or nullptr
// when it is one, which value then receives.
const char* TokenProblem(const CString& token, double& value) {
    if (!PLTextTokenIsValid(token)) return "unknown digit character in ";
    // The whole value is the number: never one read from its start ("1-2", "2004-01-05", "-"),
    // never one beyond a double, nor beyond the single precision of the capital analysis.
    const DecimalStatus status = ParseDecimal(token.str(), value, DecimalForm::Plain);
    if (status == DecimalStatus::NotANumber) return "badly formed number in ";
    if (status == DecimalStatus::OutOfRange || !IsTradeInRange(value)) return "number out of range in ";
    return nullptr;
}

const char kSeparatorsText[] =
    "KOVA reads numbers with a point as the decimal separator and no thousands separators";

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
    double value = 0;
    if (const char* problem = TokenProblem(token, value))
        RaiseAssertion(__FILE__, __LINE__, problem + CString(Quoted(token.str())));
    return value;
}

CString PLTextSeparatedNumber(const CString& line, bool* ambiguous) {
    CString trimmed = line;
    TrimTrailingWhiteSpace(trimmed);
    std::string_view text = trimmed.str();
    const size_t start = text.find_first_not_of(" \t");
    bool isAmbiguous = false;
    const std::string_view number = start == std::string_view::npos
                                        ? std::string_view()
                                        : SeparatedNumberOf(text.substr(start), isAmbiguous);
    if (ambiguous) *ambiguous = isAmbiguous;
    return CString(number);
}

size_t PLTextReadUnicodeMinus(std::string& line) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return std::string::npos;
    const size_t signAt = start + (line[start] == '"' ? 1 : 0);
    if (line.compare(signAt, kUnicodeMinus.size(), kUnicodeMinus) != 0) return std::string::npos;
    line.replace(signAt, kUnicodeMinus.size(), "-");
    return signAt;
}

void ReadPLTextFile(const CString& fileName, ScalingList<double>& list) {
    std::unique_ptr<FILE, StreamCloser> file(platform::OpenStream(fileName.str(), "r"));
    if (!file)
        RaiseAssertion(__FILE__, __LINE__, "unable to open profit/loss file " + fileName + " for reading.");

    ScalingList<double> values;
    std::string line;
    int lineNumber = 0;
    // The line and the file are named, so that the user can find the value in a long file.
    const auto where = [&](int number) { return " on line " + LongToCString(number) + " of " + fileName; };
    // What the file shows of its comma: a number with a decimal point, or a value ended by a comma
    // where the comma can only separate fields, tells that its comma is no decimal separator.
    bool commaSeparatesFields = false;
    // The first line whose comma may be a decimal comma or separate fields ("250,5", "-30,2;ES"),
    // read as its value before the comma; refused at the end unless the file showed its comma.
    int ambiguousLine = 0;
    std::string ambiguousNumber;
    // Whether every line is well-formed UTF-8, and the first value read with U+2212 as its minus:
    // in a file of Windows-1252 text those bytes are "âˆ’", no minus, and the value is refused.
    bool utf8 = true;
    int minusLine = 0;
    std::string minusValue;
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
        if (utf8 && !IsUtf8(line)) utf8 = false;

        CString trimmed(line);
        TrimTrailingWhiteSpace(trimmed);
        std::string text = trimmed.str();
        const size_t start = text.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        // A value written with U+2212 is read with '-' in its place; errors quote it as written.
        const size_t signAt = PLTextReadUnicodeMinus(text);
        const bool unicodeMinus = signAt != std::string::npos;
        const auto quoted = [&](std::string_view piece) {
            std::string written(piece);
            const size_t at = static_cast<size_t>(piece.data() - text.data());
            if (unicodeMinus && at <= signAt && signAt < at + piece.size())
                written.replace(signAt - at, 1, kUnicodeMinus);
            return CString(Quoted(written));
        };
        const std::string_view value = std::string_view(text).substr(start);
        const std::string_view token = value.substr(0, value.find_first_of(kDelimiters));
        if (token.empty()) continue;

        // "09:30:00,250.00" would read as 9: a time is refused as a leading date is.
        if (const std::string_view time = TimeOf(value); !time.empty())
            RaiseAssertion(__FILE__, __LINE__,
                           "KOVA reads a profit or loss as a number, not a time: \"" + quoted(time) + "\"" +
                               where(lineNumber));
        bool ambiguous = false;
        if (const std::string_view separated = SeparatedNumberOf(value, ambiguous); !separated.empty()) {
            if (ambiguous) {
                if (ambiguousLine == 0) {
                    ambiguousLine = lineNumber;
                    ambiguousNumber = quoted(separated).str();
                }
            } else if (IsPointGroupedOnly(separated)) {
                RaiseAssertion(__FILE__, __LINE__,
                               kSeparatorsText + CString(", and \"") + quoted(separated) +
                                   "\" may be written with a point between thousands: write it "
                                   "without the points, or with more or fewer than three decimals" +
                                   where(lineNumber));
            } else {
                RaiseAssertion(__FILE__, __LINE__,
                               kSeparatorsText + CString(": \"") + quoted(separated) + "\"" +
                                   where(lineNumber));
            }
        }
        Mark mark;
        if (const std::string_view marked = MarkedValue(value, mark); mark == Mark::Percent)
            // "25 %" is a quarter, not 25: a percentage is refused rather than read as its number.
            RaiseAssertion(__FILE__, __LINE__,
                           "KOVA reads a profit or loss as a number, not a percentage: \"" + quoted(marked) +
                               "\"" + where(lineNumber));
        else if (mark == Mark::Sign)
            // "125.50 DR" is a debit: a sign after the number is refused rather than dropped.
            RaiseAssertion(__FILE__, __LINE__,
                           "KOVA reads a profit or loss with its sign before the number: \"" +
                               quoted(marked) + "\"" + where(lineNumber));
        double number = 0;
        if (const char* problem = TokenProblem(CString(token), number))
            RaiseAssertion(__FILE__, __LINE__, problem + quoted(token) + where(lineNumber));
        values.Add(number);
        if (token.find('.') != std::string_view::npos ||
            (!ambiguous && token.size() < value.size() && value[token.size()] == ','))
            commaSeparatesFields = true;
        if (unicodeMinus && minusLine == 0) {
            minusLine = lineNumber;
            minusValue = quoted(token).str();
        }
    }
    if (std::ferror(file.get()))
        RaiseAssertion(__FILE__, __LINE__,
                       "unable to read profit/loss file " + fileName + ": " + CString(std::strerror(errno)));
    if (ambiguousLine != 0 && !commaSeparatesFields)
        RaiseAssertion(__FILE__, __LINE__,
                       kSeparatorsText + CString(": \"") + CString(ambiguousNumber) + "\"" +
                           where(ambiguousLine));
    if (minusLine != 0 && !utf8)
        RaiseAssertion(__FILE__, __LINE__,
                       "unknown digit character in " + CString(minusValue) + where(minusLine));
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
