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

// The thousands separators spreadsheets write besides the comma (whose runs CommaRunAt reads):
// point, blank, no-break space (Windows-1252, UTF-8), narrow no-break space (UTF-8), apostrophe,
// right single quotation mark (Windows-1252, UTF-8).
const std::string_view kThousandsSeparators[] = {".", " ",    "\xA0",        "\xC2\xA0", "\xE2\x80\xAF",
                                                 "'", "\x92", "\xE2\x80\x99"};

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

// Characters an error names rather than shows: those that look like a blank or like nothing, and
// the minus sign, which Windows-1252 (the text of messages) has no byte for.
struct NamedCharacter {
    char32_t code;
    const char* name;
};
const NamedCharacter kNamedCharacters[] = {{0x00A0, "<no-break space>"},
                                           {0x202F, "<narrow no-break space>"},
                                           {0xFEFF, "<byte-order mark>"},
                                           {0x2212, "<minus sign>"}};

// One character of outside text as an error shows it: a control byte as "\xNN" (EscapeControlBytes),
// a named character by its name, another by its Windows-1252 byte, or as "<U+XXXX>" when it has none.
std::string Shown(char32_t code) {
    if (code < 32 || code == 127) return EscapeControlBytes(std::string(1, static_cast<char>(code)));
    for (const NamedCharacter& named : kNamedCharacters)
        if (named.code == code) return named.name;
    if (const int byte = UnicodeToWindows1252(code); byte >= 0)
        return std::string(1, static_cast<char>(byte));
    char name[16];
    std::snprintf(name, sizeof name, "<U+%04X>", static_cast<unsigned>(code));
    return name;
}

// Outside text as an error quotes it, read as the file holds it (UTF-8 when utf8, else Windows-1252;
// messages are Windows-1252 text, so UTF-8 bytes are never shown as they are: a no-break space,
// C2 A0, would show as "Â" and a blank): at most kQuotedLength characters as shown, a longer text cut between
// two characters and "..." marking the cut.
std::string Quoted(std::string_view text, bool utf8) {
    std::string quoted;
    for (size_t i = 0; i < text.size();) {
        char32_t code = Windows1252ToUnicode(static_cast<unsigned char>(text[i]));
        size_t length = 1;
        if (utf8 && static_cast<unsigned char>(text[i]) >= 0x80)
            if (const size_t n = Utf8SequenceAt(text, i, code); n != 0) length = n;
        const std::string shown = Shown(code);
        if (quoted.size() + shown.size() > kQuotedLength) return quoted + "...";
        quoted += shown;
        i += length;
    }
    return quoted;
}

// A number at the start of text written with a decimal comma or with thousands separators (the
// shapes of PLTextFile.h), pieces of text; and what else the line may be, which the other lines of
// its file decide.
struct SeparatedNumber {
    // The number as written (empty when the line writes none so): with a decimal comma its first two
    // groups of digits ("250,5" of "250,5,ES"), else the grouped number that begins the line.
    std::string_view number;
    // When mayBeGrouped, the whole number grouped by commas that begins the line ("1,234,567").
    std::string_view grouped;
    // A whole number and a field after its comma: "250,5" is 250.5 or 250 and 5.
    bool mayBeDecimalComma = false;
    // A whole number and fields after its commas: "250,5,ES" is 250.5 and ES or 250, 5 and ES.
    bool mayBeDecimalCommaAndFields = false;
    // A value and fields after its commas: "-30,100,ES" is -30100 with its digits grouped, or -30,
    // 100 and ES.
    bool mayBeGrouped = false;
    bool Ambiguous() const { return mayBeDecimalComma || mayBeDecimalCommaAndFields || mayBeGrouped; }
};

// A number that a line writes with a decimal comma or thousands separators and nothing else.
SeparatedNumber Unambiguous(std::string_view number) {
    SeparatedNumber separated;
    separated.number = number;
    return separated;
}

// A run of groups of digits joined by single commas at text[i] ("1,23,456"; a run without a comma
// is one group).
struct CommaRun {
    size_t end = 0;
    int groups = 0;
    size_t secondEnd = 0; // where its second group ends
    // The end of the run's longest start of two groups or more that is a whole number with its
    // digits grouped, 0 when none: Western (one to three digits, then groups of three: "12,345,678")
    // or Indian (one or two digits, groups of two, then a group of three: "12,34,567", as en_IN
    // writes it), the first digit not 0.
    size_t groupedEnd = 0;
};

CommaRun CommaRunAt(std::string_view text, size_t i) {
    CommaRun run;
    run.end = DigitsEnd(text, i);
    if (run.end == i) return run;
    run.groups = 1;
    const size_t lead = run.end - i;
    bool western = text[i] != '0' && lead <= 3, indian = text[i] != '0' && lead <= 2;
    while (run.end + 1 < text.size() && text[run.end] == ',' && IsDigit(text[run.end + 1])) {
        const size_t groupEnd = DigitsEnd(text, run.end + 1);
        const size_t width = groupEnd - run.end - 1;
        if (++run.groups == 2) run.secondEnd = groupEnd;
        run.end = groupEnd;
        western = western && width == 3;
        if (western) run.groupedEnd = groupEnd;
        // An Indian number ends at its first group of three; a Western one may go on from there.
        if (indian && width == 3) run.groupedEnd = std::max(run.groupedEnd, groupEnd);
        indian = indian && width == 2;
    }
    return run;
}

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
    SeparatedNumber number;
    if (whole != 0) {
        // A point or comma with its fraction after the thousands, each where it is not the separator.
        const auto fractionAfter = [&](size_t at, char mark) {
            return separator != std::string_view(&mark, 1) && at + 1 < text.size() && text[at] == mark &&
                   IsDigit(text[at + 1]);
        };
        const size_t end = i + whole;
        if (fractionAfter(end, '.') || fractionAfter(end, ','))
            number.number = text.substr(0, DigitsEnd(text, end + 1));
        // "1.312" alone is 1.312 with a point as the decimal separator, or 1312 with a point
        // between thousands (a whole number exported in a German locale): refused, not guessed.
        // A point after the groups makes no number either way ("1.312.50"): the decimal
        // conversion refuses it.
        else if (!(separator == "." && end < text.size() && text[end] == '.'))
            number.number = text.substr(0, end);
        return number;
    }
    const CommaRun run = CommaRunAt(text, i);
    if (run.groups < 2) return number;
    const size_t end = run.end;
    // A grouped number with its decimals is never a value and fields: "1,23,456.50", "1,312.50".
    if (run.groupedEnd == end && end + 1 < text.size() && text[end] == '.' && IsDigit(text[end + 1])) {
        number.number = text.substr(0, DigitsEnd(text, end + 1));
        return number;
    }
    // The line itself may show that its commas group digits: a group led by 0 ("5,048,197",
    // "-1,00,000"), which no writer writes as a number field of its own, or a tab or semicolon after
    // a run that is one grouped number ("-4,947,169<tab>2004-01-05"), where the line's fields are
    // separated by that tab or semicolon. Then it is a number with its digits grouped whatever the
    // file shows.
    if (run.groupedEnd != 0) {
        const std::string_view grouped = text.substr(0, run.groupedEnd);
        const size_t after = text.find_first_not_of(' ', end);
        if (grouped.find(",0") != std::string_view::npos ||
            (run.groupedEnd == end && after != std::string_view::npos &&
             (text[after] == '\t' || text[after] == ';')))
            return Unambiguous(grouped);
    }
    number.mayBeGrouped = run.groupedEnd != 0;
    number.grouped = text.substr(0, run.groupedEnd);
    number.number = text.substr(0, run.secondEnd);
    if (run.groups == 2 &&
        (end == text.size() || std::string_view(" \t;:").find(text[end]) != std::string_view::npos)) {
        // Digits, a comma and digits, then the end or a field delimiter: a fraction, or a field of
        // digits ("250,5", "-30,2;ES").
        number.mayBeDecimalComma = true;
    } else if (run.groups > 2 || text[end] == ',') {
        // A second comma: a fraction and fields, or fields ("250,5,ES", "-30,1,2"), as a writer
        // that puts a decimal comma between commas unquoted (printf's "%.2f,%s" in de_DE) writes
        // them too.
        number.mayBeDecimalCommaAndFields = true;
    } else if (!((text[end] == '-' || text[end] == '/' || text[end] == '.') && end + 1 < text.size() &&
                 IsLetterOrDigit(text[end + 1]))) {
        // Anything else goes with a decimal comma ("250,00EUR", "250,00-"); a '-', '/' or '.'
        // beginning a date or a number shows that the comma separates fields ("-30,2004-01-05",
        // "-30,12/01/2004", "-30,1.5").
        return Unambiguous(text.substr(0, end));
    } else if (!number.mayBeGrouped) {
        return {};
    }
    if (!number.mayBeDecimalComma && !number.mayBeDecimalCommaAndFields) number.number = number.grouped;
    return number;
}

// The separated number at the start of a line's value (text begins at the value); a CSV file quotes
// a field that holds its separator ("\"1,312.50\",ES"): such a number is never ambiguous.
SeparatedNumber SeparatedNumberOf(std::string_view text) {
    if (text.empty() || text.front() != '"') return SeparatedNumberAt(text);
    const size_t close = text.find('"', 1);
    if (close == std::string_view::npos) return {};
    const std::string_view inside = text.substr(1, close - 1);
    const SeparatedNumber number = SeparatedNumberAt(inside);
    const std::string_view whole =
        number.mayBeGrouped && number.grouped.size() == inside.size() ? number.grouped : number.number;
    return whole.size() == inside.size() && !whole.empty() ? Unambiguous(inside) : SeparatedNumber();
}

// Whether a value's whole part has four digits or more, the first not 0 ("1312.5", "-2500"): a
// writer that groups digits would have grouped them.
bool IsUngroupedThousands(std::string_view token) {
    const size_t i = !token.empty() && (token[0] == '+' || token[0] == '-') ? 1 : 0;
    return DigitsEnd(token, i) >= i + 4 && token[i] != '0';
}

// The number of comma-separated fields of a line: one more than its commas outside double quotes
// (a CSV writer quotes a field that holds a comma: "\"Crude, light\"").
size_t CommaFieldCount(std::string_view text) {
    size_t fields = 1;
    bool quoted = false;
    for (const char c : text)
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            ++fields;
    return fields;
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
        RaiseAssertion(__FILE__, __LINE__, problem + CString(Quoted(token.str(), false)));
    return value;
}

PLTextSeparated PLTextSeparatedNumber(const CString& line) {
    CString trimmed = line;
    TrimTrailingWhiteSpace(trimmed);
    std::string_view text = trimmed.str();
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    const SeparatedNumber number = SeparatedNumberOf(text.substr(start));
    return {CString(number.number), number.mayBeDecimalComma, number.mayBeDecimalCommaAndFields,
            number.mayBeGrouped};
}

size_t PLTextReadUnicodeMinus(std::string& line) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return std::string::npos;
    const size_t signAt = start + (line[start] == '"' ? 1 : 0);
    if (line.compare(signAt, kUnicodeMinus.size(), kUnicodeMinus) != 0) return std::string::npos;
    line.replace(signAt, kUnicodeMinus.size(), "-");
    return signAt;
}

namespace {

// A line as the reader takes its value: without its trailing white space, a U+2212 that begins the
// value read as '-'. Errors quote its pieces as the file holds them (Written).
class ValueLine {
public:
    explicit ValueLine(const std::string& line) {
        CString trimmed(line);
        TrimTrailingWhiteSpace(trimmed);
        text_ = trimmed.str();
        const size_t start = text_.find_first_not_of(" \t");
        if (start == std::string::npos) return;
        signAt_ = PLTextReadUnicodeMinus(text_);
        value_ = std::string_view(text_).substr(start);
        token_ = value_.substr(0, value_.find_first_of(kDelimiters));
    }
    ValueLine(const ValueLine&) = delete;
    ValueLine& operator=(const ValueLine&) = delete;

    // The line from its first character that is no blank or tab; empty for a blank line.
    std::string_view Value() const { return value_; }
    // The value's text before the first field delimiter; empty when the line holds no value.
    std::string_view Token() const { return token_; }
    bool UnicodeMinus() const { return signAt_ != std::string::npos; }
    // A piece of the line as the file holds it: with U+2212 where the '-' now stands.
    std::string Written(std::string_view piece) const {
        std::string bytes(piece);
        const size_t at = static_cast<size_t>(piece.data() - text_.data());
        if (UnicodeMinus() && at <= signAt_ && signAt_ < at + piece.size())
            bytes.replace(signAt_ - at, 1, kUnicodeMinus);
        return bytes;
    }

private:
    std::string text_;
    size_t signAt_ = std::string::npos; // where U+2212 stood
    std::string_view value_, token_;
};

// The first line of a kind that the file may decide: read as its value before the comma, and
// refused at the end unless the file showed which it is.
struct Undecided {
    int line = 0;
    std::string number; // as the line writes it
};

// What a file shows of its commas. A number with a decimal point tells that its comma is no
// decimal separator. So does a value ended by a comma that can only separate fields ("250,ES"),
// for a line that is a number or a number and one field ("250,5"); not for one followed by more
// fields ("250,5,ES"), which a writer that puts decimal commas between commas unquoted writes
// beside "250,ES" (printf's "%g,%s" in de_DE). That value and a whole part of four digits or more
// written without separators tell together that its commas separate fields and that its writer
// does not group digits; neither alone does: a spreadsheet exports some cells with their digits
// grouped and others without ("1,23,456" beside "1312.5" in one column), and printf's "%'d," groups
// every number and ends it with a comma. Every line split into as many comma fields as those
// values' lines tells that a second comma separates fields too: in "-30,100,ES" beside
// "-125.5,100,NQ", a grouped reading of "-30,100", or one with a decimal comma, would leave the
// line a field short.
struct CommaEvidence {
    bool pointShown = false, fieldCommaShown = false, ungroupedShown = false;
    // The comma fields of the first line read, and whether another line read had more or fewer.
    size_t commaFields = 0;
    bool commaFieldsVary = false;
    Undecided decimalComma, decimalCommaAndFields, grouped;

    // Notes a line whose separated number may be read more than one way.
    void NoteAmbiguous(int line, const SeparatedNumber& separated, const ValueLine& text) {
        const auto note = [&](bool may, Undecided& undecided, std::string_view piece) {
            if (may && undecided.line == 0) undecided = {line, text.Written(piece)};
        };
        note(separated.mayBeDecimalComma, decimalComma, separated.number);
        note(separated.mayBeDecimalCommaAndFields, decimalCommaAndFields, separated.number);
        note(separated.mayBeGrouped, grouped, separated.grouped);
    }
    // Notes what a value read shows.
    void NoteValue(std::string_view token, std::string_view value, const SeparatedNumber& separated) {
        pointShown = pointShown || token.find('.') != std::string_view::npos;
        fieldCommaShown = fieldCommaShown || (!separated.Ambiguous() && token.size() < value.size() &&
                                              value[token.size()] == ',');
        ungroupedShown = ungroupedShown || IsUngroupedThousands(token);
        const size_t fields = CommaFieldCount(value);
        if (commaFields == 0) commaFields = fields;
        commaFieldsVary = commaFieldsVary || fields != commaFields;
    }
    // Whether the file left open the decimal comma that a line may hold before a field or fields
    // ("250,5", "250,5,ES").
    bool DecimalCommaOpen() const { return DecimalCommaOpenBeforeAField() || DecimalCommaOpenBeforeFields(); }
    // The first line the file did not decide; nullptr when it decided every one. Of one line,
    // what may be its grouped digits is named before a decimal comma followed by fields.
    const Undecided* FirstUndecided() const {
        const bool groupedOpen =
            grouped.line != 0 && !((fieldCommaShown && ungroupedShown) || FieldsCounted());
        const Undecided* first = nullptr;
        for (const auto& [open, undecided] :
             {std::pair(DecimalCommaOpenBeforeAField(), &decimalComma), std::pair(groupedOpen, &grouped),
              std::pair(DecimalCommaOpenBeforeFields(), &decimalCommaAndFields)})
            if (open && (!first || undecided->line < first->line)) first = undecided;
        return first;
    }

private:
    bool FieldsCounted() const { return fieldCommaShown && !commaFieldsVary; }
    bool DecimalCommaOpenBeforeAField() const {
        return decimalComma.line != 0 && !(pointShown || fieldCommaShown);
    }
    bool DecimalCommaOpenBeforeFields() const {
        return decimalCommaAndFields.line != 0 && !(pointShown || FieldsCounted());
    }
};

// Whether the first fields of a file number its lines, as pandas writes its row index before the
// values ("0,250.0", "1,-125.5", ...; from 1 where the index was set so): the value of each line
// with one is the count of such lines before it, from 0 or from 1, in digits alone, and after it a
// comma, semicolon, tab or blank begins a further number (the value pandas wrote; in double quotes
// when it holds the separator; with a point or a decimal comma). A colon is no separator pandas
// writes: "0:30" begins a time. One line at least must begin with no number that separators may
// make ("0,250.0", "2,-125.5", not "1,250.0"): grouped numbers whose thousands happen to count the
// lines ("1,078.35" / "2,709.09", as printf's "%'.2f" writes them) are no index.
class LineNumbering {
public:
    // Notes the value of the next line that holds one (value begins at it).
    void Note(int line, std::string_view value) {
        if (!holds_) return;
        holds_ = NumbersTheLine(value);
        if (!holds_) return;
        if (counted_++ == 0) firstLine_ = line;
        lastLine_ = line;
    }
    // Whether every line so far is numbered, and whether the file's are (two lines or more).
    bool MayHold() const { return holds_; }
    bool Holds() const { return holds_ && counted_ >= 2 && plain_; }
    // The first and the last number and their lines; whether a further number has a decimal comma.
    std::string First() const { return std::to_string(from_); }
    std::string Last() const { return std::to_string(from_ + counted_ - 1); }
    int FirstLine() const { return firstLine_; }
    int LastLine() const { return lastLine_; }
    bool DecimalComma() const { return decimalComma_; }

private:
    bool NumbersTheLine(std::string_view value) {
        const size_t end = DigitsEnd(value, 0);
        const std::string_view number = value.substr(0, end);
        if (counted_ == 0 && number != "0" && number != "1") return false;
        if (counted_ == 0) from_ = number == "1" ? 1 : 0;
        if (number != std::to_string(from_ + counted_) || end == value.size() ||
            std::string_view(",; \t").find(value[end]) == std::string_view::npos)
            return false;
        std::string_view further = value.substr(end + 1);
        if (!further.empty() && further[0] == '"') {
            const size_t close = further.find('"', 1);
            if (close == std::string_view::npos) return false;
            further = further.substr(1, close - 1);
        } else {
            further = further.substr(0, further.find(value[end]));
        }
        plain_ = plain_ || SeparatedNumberOf(value).number.empty();
        if (IsDecimal(further)) return true;
        // pandas' decimal=",": "0;250,0", "0,\"250,0\"".
        std::string point(further);
        const size_t comma = point.find(',');
        if (comma == std::string::npos || point.find(',', comma + 1) != std::string::npos) return false;
        point[comma] = '.';
        if (!IsDecimal(point)) return false;
        decimalComma_ = true;
        return true;
    }

    bool holds_ = true, decimalComma_ = false;
    bool plain_ = false; // a line numbered begins with no number that separators may make
    long long counted_ = 0, from_ = 0;
    int firstLine_ = 0, lastLine_ = 0;
};

// Reads a profit-and-loss text file line by line, refusing it at the first line that does not read
// whole, and at its end for the lines whose commas it did not decide. While every line so far is
// numbered (LineNumbering), a line's refusal waits: the file may be an index and values, whose
// lines read whole only as that (pandas' "1,250.0" is no 1,250.0 with thousands), and it is refused
// as such at its end.
class PLTextReader {
public:
    PLTextReader(const CString& fileName, FILE* file) : fileName_(fileName), file_(file) {}

    void Read(ScalingList<double>& values) {
        std::string line;
        while (ReadLine(file_, line)) {
            ++lineNumber_;
            CheckWholeLine(line);
            double number = 0;
            if (ReadValue(line, number)) values.Add(number);
        }
        if (std::ferror(file_)) {
            RaiseWaiting();
            RaiseAssertion(__FILE__, __LINE__,
                           "unable to read profit/loss file " + fileName_ + ": " +
                               CString(std::strerror(errno)));
        }
        RefuseWhatTheFileLeftOpen();
    }

private:
    // The line and the file are named, so that the user can find the value in a long file.
    CString Where(int line) const { return " on line " + LongToCString(line) + " of " + fileName_; }
    // Outside text as an error quotes it, read as UTF-8 while the file is so far.
    CString Quote(std::string_view text) const { return CString(Quoted(text, utf8_)); }

    // Raises the refusal of an earlier line that waits, if one does.
    void RaiseWaiting() const {
        if (!waiting_.IsEmpty()) RaiseAssertion(__FILE__, __LINE__, waiting_);
    }

    // Refuses a line that is no text of a profit-and-loss file, whatever its value (an earlier
    // line's refusal first).
    void CheckWholeLine(std::string& line) {
        const char* const unicodeText =
            " (Unicode) text file: KOVA reads profit/loss files saved as ANSI (Windows-1252) or UTF-8 text";
        // A file saved as UTF-8 by an editor may begin with a byte-order mark: not part of the value.
        if (lineNumber_ == 1) DropUtf8ByteOrderMark(line);
        // One saved as UTF-16 or UTF-32 ("Unicode text") begins with its byte-order mark and holds NUL
        // bytes beside every ASCII character: said so, rather than refused as damaged at its first
        // NUL. FF FE 00 00 is UTF-32 (little-endian): no text begins with a NUL character.
        if (lineNumber_ == 1 && (line.compare(0, 4, std::string_view("\xFF\xFE\0\0", 4)) == 0 ||
                                 line.compare(0, 4, std::string_view("\0\0\xFE\xFF", 4)) == 0))
            RaiseAssertion(__FILE__, __LINE__, fileName_ + " is a UTF-32" + unicodeText);
        if (lineNumber_ == 1 && (line.compare(0, 2, "\xFF\xFE") == 0 || line.compare(0, 2, "\xFE\xFF") == 0))
            RaiseAssertion(__FILE__, __LINE__, fileName_ + " is a UTF-16" + unicodeText);
        // A line holding a NUL byte is damaged (a crash can leave a zero-filled block): it may have
        // held a trade, so it is refused rather than trimmed to an empty line and skipped, or read
        // as the part of a value before the NULs.
        if (line.find('\0') != std::string::npos) {
            RaiseWaiting();
            RaiseAssertion(__FILE__, __LINE__, NulLineText(fileName_, lineNumber_));
        }
        if (utf8_ && !IsUtf8(line)) utf8_ = false;
    }

    // The value of a line into number; false for a line without one, or one refused while the
    // lines are numbered (its refusal waits).
    bool ReadValue(const std::string& line, double& number) {
        const ValueLine text(line);
        if (text.Token().empty()) return false;
        numbering_.Note(lineNumber_, text.Value());
        if (!numbering_.MayHold()) RaiseWaiting();
        const CString refusal = ValueRefusal(text, number);
        if (refusal.IsEmpty()) return true;
        if (!numbering_.MayHold()) RaiseAssertion(__FILE__, __LINE__, refusal);
        if (waiting_.IsEmpty()) waiting_ = refusal;
        return false;
    }

    // Why the value of a line is not read whole, empty when it is: number receives it, and what it
    // shows of the file's commas is noted.
    CString ValueRefusal(const ValueLine& text, double& number) {
        const std::string_view value = text.Value(), token = text.Token();
        const auto quoted = [&](std::string_view piece) { return Quote(text.Written(piece)); };
        // "09:30:00,250.00" would read as 9: a time is refused as a leading date is.
        if (const std::string_view time = TimeOf(value); !time.empty())
            return "KOVA reads a profit or loss as a number, not a time: \"" + quoted(time) + "\"" +
                   Where(lineNumber_);
        const SeparatedNumber separated = SeparatedNumberOf(value);
        if (CString refusal = SeparatedNumberRefusal(text, separated); !refusal.IsEmpty()) return refusal;
        if (CString refusal = MarkRefusal(text); !refusal.IsEmpty()) return refusal;
        if (const char* problem = TokenProblem(CString(token), number))
            return problem + quoted(token) + Where(lineNumber_);
        evidence_.NoteValue(token, value, separated);
        if (text.UnicodeMinus() && minusLine_ == 0) {
            minusLine_ = lineNumber_;
            minusValue_ = text.Written(token);
        }
        return CString();
    }

    // A number the line writes with a decimal comma or thousands separators: noted when the file
    // may decide it, else refused.
    CString SeparatedNumberRefusal(const ValueLine& text, const SeparatedNumber& separated) {
        const std::string_view number = separated.number;
        if (number.empty()) return CString();
        if (separated.Ambiguous()) {
            evidence_.NoteAmbiguous(lineNumber_, separated, text);
            return CString();
        }
        if (IsPointGroupedOnly(number))
            return kSeparatorsText + CString(", and \"") + Quote(text.Written(number)) +
                   "\" may be written with a point between thousands: write it without the points, or with "
                   "more or fewer than three decimals" +
                   Where(lineNumber_);
        return kSeparatorsText + CString(": \"") + Quote(text.Written(number)) + "\"" + Where(lineNumber_);
    }

    // A value followed by a mark that makes it another number than it reads.
    CString MarkRefusal(const ValueLine& text) const {
        Mark mark;
        const std::string_view marked = MarkedValue(text.Value(), mark);
        if (mark == Mark::Percent)
            // "25 %" is a quarter, not 25: a percentage is refused rather than read as its number.
            return "KOVA reads a profit or loss as a number, not a percentage: \"" +
                   Quote(text.Written(marked)) + "\"" + Where(lineNumber_);
        if (mark == Mark::Sign)
            // "125.50 DR" is a debit: a sign after the number is refused rather than dropped.
            return "KOVA reads a profit or loss with its sign before the number: \"" +
                   Quote(text.Written(marked)) + "\"" + Where(lineNumber_);
        return CString();
    }

    // Refuses a file whose first fields number its lines, unless a line may hold a decimal comma
    // after its number (a German list "0,25" / "1,5"), which the file did not decide; then at the
    // first line that waits or whose commas the file did not decide, or for a value led by U+2212
    // in a file that is not UTF-8 text.
    void RefuseWhatTheFileLeftOpen() const {
        if (numbering_.Holds() && (!waiting_.IsEmpty() || !evidence_.DecimalCommaOpen())) RefuseNumbering();
        RaiseWaiting();
        const Undecided* first = evidence_.FirstUndecided();
        if (first == &evidence_.decimalComma)
            RaiseAssertion(__FILE__, __LINE__,
                           kSeparatorsText + CString(": \"") + Quote(first->number) + "\"" +
                               Where(first->line));
        if (first) RefuseAmbiguous(*first, first == &evidence_.grouped);
        // In a file of Windows-1252 text those bytes are "âˆ’", no minus, and the value is refused.
        if (minusLine_ != 0 && !utf8_)
            RaiseAssertion(__FILE__, __LINE__,
                           "unknown digit character in " + Quote(minusValue_) + Where(minusLine_));
    }

    // pandas' to_csv() writes the row index before the values by default: read as the trades they
    // would be 0, 1, ..., 9. Its arguments index=False and header=False write the values alone
    // (the header, ",PL" above the index, would be "PL"); decimal="." with a point.
    [[noreturn]] void RefuseNumbering() const {
        RaiseAssertion(
            __FILE__, __LINE__,
            "KOVA reads a profit or loss as the first field of a line, and the first fields number the lines "
            "(\"" +
                CString(numbering_.First()) + "\" on line " + LongToCString(numbering_.FirstLine()) +
                " to \"" + CString(numbering_.Last()) + "\"" + Where(numbering_.LastLine()) +
                "), as pandas writes its row index before the values: write the list again without the index "
                "and the header" +
                (numbering_.DecimalComma()
                     ? ", with a decimal point (pandas: to_csv(index=False, header=False, "
                       "decimal='.'))"
                     : " (pandas: to_csv(index=False, header=False))"));
    }

    // "-30,2,ES": -30.2 with a decimal comma, or -30 and fields; "-30,100,ES": -30100 with its
    // digits grouped, or -30 and fields.
    [[noreturn]] void RefuseAmbiguous(const Undecided& first, bool grouped) const {
        const std::string& number = first.number;
        const std::string value = number.substr(0, number.find(','));
        std::string other = number;
        if (grouped)
            other.erase(std::remove(other.begin(), other.end(), ','), other.end());
        else
            other[value.size()] = '.';
        const CString remedy = grouped ? Quote(value) + ".0) or without the commas"
                                       : Quote(other) + " or " + Quote(value) + ".0)";
        RaiseAssertion(__FILE__, __LINE__,
                       kSeparatorsText + CString(", and \"") + Quote(number) + "\" may be " + Quote(other) +
                           (grouped ? " with its digits grouped by commas" : " with a decimal comma") +
                           ", or " + Quote(value) +
                           " followed by another field: write the value with a decimal point (" + remedy +
                           Where(first.line));
    }

    const CString& fileName_;
    FILE* file_;
    int lineNumber_ = 0;
    CommaEvidence evidence_;
    LineNumbering numbering_;
    CString waiting_; // the refusal of the first line refused while the lines are numbered
    // Whether every line so far is well-formed UTF-8, and the first value read with U+2212 as its
    // minus.
    bool utf8_ = true;
    int minusLine_ = 0;
    std::string minusValue_;
};

} // namespace

void ReadPLTextFile(const CString& fileName, ScalingList<double>& list) {
    std::unique_ptr<FILE, StreamCloser> file(platform::OpenStream(fileName.str(), "r"));
    if (!file)
        RaiseAssertion(__FILE__, __LINE__, "unable to open profit/loss file " + fileName + " for reading.");
    ScalingList<double> values;
    PLTextReader(fileName, file.get()).Read(values);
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
