// Fuzzes the profit-and-loss text files (one value per line, the first token of each line). A file
// reads exactly when it holds no NUL byte and each of its lines is skipped (no token) or reads whole:
// a UTF-16 or UTF-32 file, or a line holding a NUL byte, refuses the file with an error naming it; its
// value is no time, its token (a leading U+2212 read as '-') is a plain decimal number
// (Util/Decimal.h) within the range of a trade, the line does not write its number with a decimal
// comma or thousands separators unambiguously, and no percent sign nor sign follows the number
// after blanks. A line that may hold a decimal comma reads only when another line shows the file's
// comma is no decimal separator, one with a second comma after them only when another line shows a
// decimal point; one whose digits may be grouped by commas only when other lines
// show both that the file's commas separate fields and that its writer does not group digits (a
// whole part of four digits or more); the last two also when every line read has as many comma
// fields (commas outside double quotes) as a line whose value a comma that only fields make ends;
// a value led by U+2212 only in a file of UTF-8 text. A file
// that reads gives, line by line, the plain conversion of each whole token; a value of digits that
// a comma and digits up to the end of the line or a field delimiter other than a comma follow is
// taken only as such an ambiguous line, as is one where a second comma follows those digits, one
// that begins a whole number grouped by commas (Western
// 1,234,567 or Indian 12,34,567) only as a line whose digits may be grouped, and never one whose
// grouped digits have their decimals after them, have a group led by 0, or take the whole run with a
// tab or semicolon after it. A file whose lines with a value (two or more) are numbered from 0 or 1,
// in digits, each number followed by a comma, semicolon, tab or blank and a further number, one of
// them at least beginning with no number that separators may make, is
// refused as pandas' row index and values, with a remedy for decimal commas when a further number
// has one, unless a decimal comma may follow the numbers. Every refusal is a short message,
// whatever the length of the line. A file that reads must also write and read again to as many values.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "KOVA/model/PLTextFile.h"
#include "KOVA/model/TradeRange.h"
#include "Util/Decimal.h"
#include "Util/Errors.h"
#include "Util/Text.h"
#include "Util/Windows1252.h"

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& line) {
    std::fprintf(stderr, "%s: \"%s\"\n", what.c_str(), EscapeControlBytes(line).c_str());
    std::abort();
}

const std::string kMinus = "\xE2\x88\x92"; // U+2212

// The lines of a file as the reader takes them: ended by a line feed, a carriage return and line
// feed, or a carriage return alone, a last line without one counted, a UTF-8 byte-order mark before
// the first removed.
std::vector<std::string> Lines(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const size_t end = bytes.find_first_of("\r\n");
        lines.emplace_back(bytes.substr(0, end));
        if (end == std::string_view::npos) break;
        const bool crLf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        bytes.remove_prefix(end + (crLf ? 2 : 1));
    }
    return lines;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether a token of digits (and a sign) at the start of a value is followed by a comma and digits
// that run to the end of the line or to a field delimiter other than a comma: "250,00", "-30,50;LE".
bool DecimalCommaFollows(std::string_view value, const std::string& token) {
    const size_t digits = token[0] == '+' || token[0] == '-' ? 1 : 0;
    if (digits == token.size() || token.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    const size_t at = token.size();
    if (at >= value.size() || value[at] != ',') return false;
    size_t i = at + 1;
    while (i < value.size() && IsDigit(value[i]))
        ++i;
    return i > at + 1 &&
           (i == value.size() || std::string_view(" \t:;").find(value[i]) != std::string_view::npos);
}

// Whether a token of digits (and a sign) is followed by a comma, digits and a second comma: "250,5,ES"
// is 250.5 with a decimal comma between commas, or 250 and fields.
bool DecimalCommaBeforeFields(std::string_view value, const std::string& token) {
    const size_t digits = token[0] == '+' || token[0] == '-' ? 1 : 0;
    if (digits == token.size() || token.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    size_t i = token.size() + 1;
    if (i > value.size() || value[i - 1] != ',') return false;
    const size_t first = i;
    while (i < value.size() && IsDigit(value[i]))
        ++i;
    return i > first && i < value.size() && value[i] == ',';
}

// What the commas after a token of digits (and a sign) begin: nothing of note, a whole number with
// its digits grouped by commas in the Western (1,234,567) or Indian (12,34,567) way, the first
// digit not 0, or such a number taking the whole run of comma-joined digits with decimals after it
// ("1,23,456.50"), or one that its line shows to be grouped: the longest such number has a group
// led by 0 ("5,048,197"), or it takes the whole run and a tab or semicolon follows it after blanks
// ("-4,947,169\t2004-01-05").
enum class Grouping { None, Grouped, GroupedWithDecimals, GroupedByLine };

bool IsWesternGrouped(const std::vector<std::string_view>& groups, size_t count) {
    if (groups[0].size() > 3 || groups[0][0] == '0') return false;
    for (size_t g = 1; g < count; ++g)
        if (groups[g].size() != 3) return false;
    return true;
}

bool IsIndianGrouped(const std::vector<std::string_view>& groups, size_t count) {
    if (groups[0].size() > 2 || groups[0][0] == '0' || groups[count - 1].size() != 3) return false;
    for (size_t g = 1; g + 1 < count; ++g)
        if (groups[g].size() != 2) return false;
    return true;
}

Grouping GroupingAfter(std::string_view value, const std::string& token) {
    const size_t digits = token[0] == '+' || token[0] == '-' ? 1 : 0;
    if (digits == token.size() || token.find_first_not_of("0123456789", digits) != std::string::npos)
        return Grouping::None;
    std::vector<std::string_view> groups = {std::string_view(token).substr(digits)};
    size_t at = token.size();
    while (at + 1 < value.size() && value[at] == ',' && IsDigit(value[at + 1])) {
        size_t end = at + 1;
        while (end < value.size() && IsDigit(value[end]))
            ++end;
        groups.push_back(value.substr(at + 1, end - at - 1));
        at = end;
    }
    const auto grouped = [&](size_t count) {
        return IsWesternGrouped(groups, count) || IsIndianGrouped(groups, count);
    };
    if (groups.size() < 2) return Grouping::None;
    if (grouped(groups.size()) && at + 1 < value.size() && value[at] == '.' && IsDigit(value[at + 1]))
        return Grouping::GroupedWithDecimals;
    size_t longest = 0;
    for (size_t count = 2; count <= groups.size(); ++count)
        if (grouped(count)) longest = count;
    if (longest == 0) return Grouping::None;
    for (size_t g = 1; g < longest; ++g)
        if (groups[g][0] == '0') return Grouping::GroupedByLine;
    size_t after = at;
    while (after < value.size() && value[after] == ' ')
        ++after;
    if (longest == groups.size() && after < value.size() && (value[after] == '\t' || value[after] == ';'))
        return Grouping::GroupedByLine;
    return Grouping::Grouped;
}

// Whether a token's whole part has four digits or more, the first not 0: a number a writer that
// groups digits would have grouped.
bool IsUngroupedThousands(const std::string& token) {
    size_t i = token[0] == '+' || token[0] == '-' ? 1 : 0;
    const size_t first = i;
    while (i < token.size() && IsDigit(token[i]))
        ++i;
    return i - first >= 4 && token[first] != '0';
}

// Whether a line's value is the number n, in digits alone, followed by a comma, semicolon, tab or
// blank and a further number: up to the next such separator, or in double quotes; with a point,
// or with a comma for one ("0,250.0", "1;-125,5", "2,\"1312,5\""), as pandas writes its row index
// and the values. decimalComma is set for a further number with a comma.
bool IsNumberedLine(std::string_view value, long long n, bool& decimalComma) {
    const std::string digits = std::to_string(n);
    if (value.substr(0, digits.size()) != digits || value.size() <= digits.size()) return false;
    const char separator = value[digits.size()];
    if (separator != ',' && separator != ';' && separator != '\t' && separator != ' ') return false;
    std::string further(value.substr(digits.size() + 1));
    if (!further.empty() && further[0] == '"') {
        const size_t close = further.find('"', 1);
        if (close == std::string::npos) return false;
        further = further.substr(1, close - 1);
    } else if (const size_t next = further.find(separator); next != std::string::npos) {
        further.resize(next);
    }
    double number = 0;
    if (ParseDecimal(further, number) == DecimalStatus::Ok) return true;
    const size_t comma = further.find(',');
    if (comma == std::string::npos || further.rfind(',') != comma) return false;
    further[comma] = '.';
    if (ParseDecimal(further, number) != DecimalStatus::Ok) return false;
    decimalComma = true;
    return true;
}

// How many fields a line's commas outside double quotes separate.
size_t CommaFields(std::string_view value) {
    size_t fields = 1;
    bool inQuotes = false;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '"') inQuotes = !inQuotes;
        if (value[i] == ',' && !inQuotes) ++fields;
    }
    return fields;
}

// What follows the token after blanks and tabs up to a field delimiter, when blanks follow it.
std::string_view AfterBlanks(std::string_view value, const std::string& token) {
    size_t at = token.size();
    if (at >= value.size() || (value[at] != ' ' && value[at] != '\t')) return {};
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t'))
        ++at;
    const std::string_view rest = value.substr(at);
    return rest.substr(0, rest.find_first_of(", \t:;"));
}

// Whether a percent sign, or a sign of its own, follows the token after blanks: "25 %" is a
// quarter, "125.50 DR" a debit.
bool MarkFollows(std::string_view value, const std::string& token) {
    const std::string_view word = AfterBlanks(value, token);
    return (!word.empty() && word[0] == '%') || word == "-" || word == "+" || word == kMinus ||
           EqualsNoCase(word, "dr") || EqualsNoCase(word, "cr");
}

// Whether a value is a time: a sign, digits, a colon and two digits ("09:30:00").
bool IsTime(std::string_view value) {
    size_t i = !value.empty() && (value[0] == '-' || value[0] == '+') ? 1 : 0;
    const size_t digits = i;
    while (i < value.size() && IsDigit(value[i]))
        ++i;
    return i > digits && i + 2 < value.size() && value[i] == ':' && IsDigit(value[i + 1]) &&
           IsDigit(value[i + 2]);
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    const std::string path = fuzz::Suite::Get().Scratch() + "written.txt";
    ScalingList<double> values;
    for (double v : {125.5, -40.25, 0.0, 1e9, -0.001, 3.0})
        values.Add(v);
    WritePLTextFile(CString(path), values);
    sink.AddFile("written", path);
    sink.Add("tokens", "\xEF\xBB\xBF"
                       "12.5 PL\r\n-3,000.25 trade 2\n\n  +7\tlast\n(250)\n$1,250\n");
    // Lines as spreadsheets of several locales export them, and values with fields after them.
    sink.Add("fields",
             "12.5\n-30,LE,2004-01-05\n-30,12/01/2004,ES\n7;closed\n250.00 2004-01-05\n-30.00,2,ES\n");
    sink.Add("en_US", "250,ES,05/01/2004\n\"1,312.50\",ES,20/01/2004\n-125.50,ES,02/02/2004\n");
    sink.Add("de_DE", "250;ES;05/01/2004\r\n1.312,50;ES;20/01/2004\r\n-125,50;ES;02/02/2004\r\n");
    sink.Add("fr_FR", "1\xA0"
                      "312,50;ES\n1\xC2\xA0"
                      "312,50\tES\n1 312,50\n");
    sink.Add("de_CH", "1'312.50,ES\n-1\xE2\x80\x99"
                      "234.5\n");
    sink.Add("partial", "1-2\n-\n2004-01-05,250.00\n");
    // A comma the file decides, times, signs after the number, lines ended by a carriage return,
    // Gnumeric's minus in UTF-8 and in Windows-1252 text.
    sink.Add("python-csv", "250,2,ES\r\n-30,1,ES\r\n250,5\r\n-30,2;ES\r\n");
    // Digits grouped by commas: GNU printf and LibreOffice in en_IN, python's csv module with a
    // quantity after the value, printf's "%'d,%s".
    sink.Add("en_IN", "250.00\n-30.00\n1,23,456.50\n-1,00,000.00\n12,34,567.25\n");
    sink.Add("en_IN-tab", "250\tES\n1,23,456.50\tES\n\"1,23,456\",ES\n");
    sink.Add("python-100", "250,2,ES\r\n-30,100,ES\r\n1312.5,3,ES\r\n");
    sink.Add("printf-d", "250,ES\n-30,ES\n1,23,456,ES\n1,312,ES\n");
    sink.Add("printf-de", "250,00,ES\n1312,5,ES\n250,ES\n");
    // Lines that show on themselves that their commas group: a group led by 0, a tab or semicolon
    // after the grouped number.
    sink.Add("grouped-by-line", "4000,ES\n-4,947,169\t2004-01-05\n5,048,197\n1,234;ES\n-1,00,000,ES\n");
    sink.Add("one-column-de", "250\n250,5\n-30,2;ES\n");
    sink.Add("times", "09:30:00,250.00\n9:30 AM;-30\n");
    sink.Add("signs", "   125.50 -\n125.50 DR\n125.50 cr;ES\n");
    sink.Add("cr-only", "12.5\r-30,LE\r\r7;closed\r250,5\r");
    sink.Add("gnumeric", "250,ES\n" + kMinus + "30,ES\n1312.50,ES\n" + kMinus + "125.50,ES\n");
    sink.Add("minus-1252", kMinus + "30;Caf\xE9\n");
    // A whole number with points between thousands, a percentage, a UTF-16 file.
    sink.Add("de_DE-whole", "250;ES\n1.312;ES\n-2.500;ES\n");
    sink.Add("percent", "250;ES\n25 %;ES\n");
    sink.Add("utf32", std::string("\xFF\xFE\0\0"
                                  "2\0\0\0\n\0\0\0",
                                  12));
    sink.Add("utf16", std::string("\xFF\xFE"
                                  "2\0"
                                  "5\0"
                                  "0\0\n\0",
                                  10));
    // Damaged: a NUL-led line, a zero-filled block after the first line, NULs after a value.
    sink.Add("nul-led", "12.5\r\n" + std::string(1, '\0') + "-30\r\n7\r\n");
    sink.Add("zero-block", "12.5\r\n" + std::string(700, '\0'));
    sink.Add("nul-after-value", "12.5\r\n3" + std::string(5, '\0') + "\r\n7\r\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Suite& suite = fuzz::Suite::Get();
    const std::string path = suite.Scratch() + "fuzzed.txt";
    fuzz::WriteFile(path, fuzz::Bytes(data, size));

    // What the file must give: every line with a token read whole, or a refusal.
    std::vector<double> expected;
    bool refused = false;
    std::string refusal;         // the error expected, when known
    bool utf8 = true;            // every line so far is well-formed UTF-8
    bool minusTaken = false;     // a value led by U+2212 was taken
    bool decimalComma = false;   // a line that may hold a decimal comma was taken
    bool commaAndFields = false; // a line that may hold a decimal comma and fields after it was taken
    bool grouped = false;        // a line whose digits may be grouped by commas was taken
    bool pointShown = false;     // a value with a decimal point was read
    bool fieldShown = false;     // a value ended by a comma that can only separate fields was read
    bool ungroupedShown = false; // a value of four whole digits or more was read
    long long numbered = 0, numberedFrom = 0; // the lines with a value, the first one's number
    bool numberedAll = true;                  // each of them numbered so
    bool numberedDecimalComma = false;        // with a decimal comma in a further number
    bool numberedPlain = false;               // one of them begins with no separated number
    size_t commaFields = 0;                   // the comma fields of the first line read
    bool commaFieldsVary = false;             // a line read had more or fewer
    int lineNumber = 0;
    for (const std::string& line : Lines(fuzz::Bytes(data, size))) {
        ++lineNumber;
        const auto startsWith = [&](std::string_view mark) {
            return line.compare(0, mark.size(), mark) == 0;
        };
        const char* unicode =
            startsWith(std::string_view("\xFF\xFE\0\0", 4)) || startsWith(std::string_view("\0\0\xFE\xFF", 4))
                ? "UTF-32"
            : startsWith("\xFF\xFE") || startsWith("\xFE\xFF") ? "UTF-16"
                                                               : nullptr;
        if (lineNumber == 1 && unicode) {
            refused = true;
            refusal = path + " is a " + unicode +
                      " (Unicode) text file: KOVA reads profit/loss files saved as ANSI (Windows-1252) or "
                      "UTF-8 text";
            break;
        }
        if (line.find('\0') != std::string::npos) {
            refused = true;
            refusal = path + ": line " + std::to_string(lineNumber) + " holds a NUL byte";
            break;
        }
        utf8 = utf8 && IsUtf8(line);
        std::string text = line;
        const bool minus = PLTextReadUnicodeMinus(text) != std::string::npos;
        const CString token = PLTextFirstToken(CString(text));
        if (token.IsEmpty()) continue;
        // The value: from the token to the end of the line without its trailing white space.
        CString trimmed(text);
        TrimTrailingWhiteSpace(trimmed);
        text = trimmed.str();
        const std::string_view value = std::string_view(text).substr(text.find(token.str()));
        // The values of the lines number them from 0 or from 1 (pandas' row index).
        if (numbered == 0 && !IsNumberedLine(value, 0, numberedDecimalComma)) numberedFrom = 1;
        numberedAll = numberedAll && IsNumberedLine(value, numberedFrom + numbered, numberedDecimalComma);
        numberedPlain = numberedPlain || PLTextSeparatedNumber(CString(text)).number.IsEmpty();
        ++numbered;
        double number = 0;
        const PLTextSeparated separated = PLTextSeparatedNumber(CString(text));
        const bool ambiguous =
            separated.mayBeDecimalComma || separated.mayBeDecimalCommaAndFields || separated.mayBeGrouped;
        if (IsTime(value) || !PLTextTokenIsValid(token) ||
            ParseDecimal(token.str(), number) != DecimalStatus::Ok || !IsTradeInRange(number) ||
            (!separated.number.IsEmpty() && !ambiguous) || MarkFollows(value, token.str())) {
            refused = true;
            break;
        }
        if (DecimalCommaFollows(value, token.str())) {
            if (separated.number.IsEmpty() || !separated.mayBeDecimalComma)
                Fail("a value before a decimal comma is taken as a value of its own", line);
            decimalComma = true;
        }
        if (DecimalCommaBeforeFields(value, token.str())) {
            if (separated.number.IsEmpty() || !separated.mayBeDecimalCommaAndFields)
                Fail("a value before a decimal comma and fields is taken as a value of its own", line);
            commaAndFields = true;
        }
        switch (GroupingAfter(value, token.str())) {
        case Grouping::GroupedWithDecimals:
            Fail("a grouped number with its decimals is taken as its first group", line);
        case Grouping::GroupedByLine:
            Fail("a number whose line shows that its commas group is taken as its first group", line);
        case Grouping::Grouped:
            if (separated.number.IsEmpty() || !separated.mayBeGrouped)
                Fail("a number grouped by commas is taken as its first group", line);
            grouped = true;
            break;
        case Grouping::None:
            break;
        }
        pointShown = pointShown || token.str().find('.') != std::string::npos;
        fieldShown = fieldShown ||
                     (!ambiguous && token.str().size() < value.size() && value[token.str().size()] == ',');
        ungroupedShown = ungroupedShown || IsUngroupedThousands(token.str());
        if (commaFields == 0) commaFields = CommaFields(value);
        commaFieldsVary = commaFieldsVary || CommaFields(value) != commaFields;
        minusTaken = minusTaken || minus;
        expected.push_back(number);
    }
    // Every line read with as many comma fields as a line that only fields make decides a second
    // comma, and digits that may be grouped, as fields.
    const bool fieldsCounted = fieldShown && !commaFieldsVary;
    // Lines numbered from 0 or 1, each with a further number, are pandas' index and values, unless
    // a decimal comma may follow the numbers, which the file leaves open; a line refused alone waits
    // for the numbering.
    const bool decimalCommaOpen =
        (decimalComma && !(pointShown || fieldShown)) || (commaAndFields && !(pointShown || fieldsCounted));
    const std::string numberedText =
        "KOVA reads a profit or loss as the first field of a line, and the first fields number the lines";
    bool numberedRefusal = false;
    if (!refused && numberedAll && numbered >= 2 && numberedPlain && !decimalCommaOpen) {
        numberedRefusal = true;
        refused = true;
    }
    if (!refused &&
        ((decimalComma && !(pointShown || fieldShown)) ||
         (commaAndFields && !(pointShown || fieldsCounted)) ||
         (grouped && !((fieldShown && ungroupedShown) || fieldsCounted)) || (minusTaken && !utf8)))
        refused = true;

    ScalingList<double> values;
    try {
        ReadPLTextFile(CString(path), values);
    } catch (const EErrort& e) {
        if (!refused) Fail(std::string("a file of whole values is refused: ") + e.what(), "");
        // The refusal quotes short pieces of the line (at most four of some 40 characters), never a
        // line of a megabyte.
        if (e.text1.str().size() > path.size() + 480) Fail("a refusal quotes a long text", e.text1.str());
        if (!refusal.empty() && e.text1.str() != refusal)
            Fail("a UTF-16 file or a line holding a NUL byte is refused otherwise", e.text1.str());
        if (numberedRefusal && e.text1.str().compare(0, numberedText.size(), numberedText) != 0)
            Fail("a file whose first fields number its lines is refused otherwise", e.text1.str());
        if (numberedRefusal &&
            (e.text1.str().find("decimal='.'") != std::string::npos) != numberedDecimalComma)
            Fail("a numbered file's remedy does not say what its decimal separator shows", e.text1.str());
        return 0;
    } catch (const std::exception& e) {
        if (!refused) Fail(std::string("a file of whole values is refused: ") + e.what(), "");
        return 0;
    }
    if (refused) Fail("a file with a line that does not read whole is taken", "");
    if (std::vector<double>(values.begin(), values.end()) != expected)
        Fail("the values read differ from the whole tokens' numbers", "");
    for (double v : values)
        if (!IsTradeInRange(v)) {
            std::fprintf(stderr, "a value beyond the range of a trade was read: %g\n", v);
            std::abort();
        }
    const std::string again = suite.Scratch() + "again.txt";
    try {
        WritePLTextFile(CString(again), values);
    } catch (const std::exception&) {
        return 0; // refused with an error
    }
    ScalingList<double> reread;
    try {
        ReadPLTextFile(CString(again), reread);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "a written profit-and-loss file does not read: %s\n", e.what());
        std::abort();
    }
    if (reread.GetCount() != values.GetCount()) {
        std::fprintf(stderr, "%d values written, %d read back\n", values.GetCount(), reread.GetCount());
        std::abort();
    }
    return 0;
}
