// Profit-and-loss text files: the token rules, reading whole files and writing them back.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DamagedFiles.h"
#include "KOVA/model/PLTextFile.h"
#include "Util/Errors.h"
#include "Util/Text.h"
#include "platform/Files.h"

namespace {

// The message of an error without the line feed and blank that an assertion adds.
std::string ErrorText(const EErrort& e) {
    std::string m = e.Message().str();
    if (m.size() >= 2 && m.compare(m.size() - 2, 2, "\n ") == 0) m.resize(m.size() - 2);
    return m;
}

std::string TempPath(const std::string& name) {
    const std::string dir = std::string(KOVA_BINARY_DIR) + "/test-tmp/pltext";
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}

std::string WriteFile(const std::string& name, const std::string& content) {
    const std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The message of the EErrort that f raises, without the line feed and blank of an assertion.
template <typename F> std::string ErrorOf(F f) {
    try {
        f();
    } catch (const EErrort& e) {
        return ErrorText(e);
    }
    return "(no error)";
}

std::vector<double> Values(const ScalingList<double>& list) {
    return {list.begin(), list.end()};
}

ScalingList<double> ListOf(std::initializer_list<double> values) {
    ScalingList<double> list;
    for (double v : values)
        list.Add(v);
    return list;
}

// Reads the file at path into a list of 7: it must give values when error is empty, else raise
// error followed by " of " and the path, leaving the list as it was.
void ExpectReadOrRefused(const std::string& path, const std::vector<double>& values,
                         const std::string& error) {
    ScalingList<double> list = ListOf({7});
    if (error.empty()) {
        ReadPLTextFile(path, list);
        EXPECT_EQ(Values(list), values);
    } else {
        EXPECT_EQ(ErrorOf([&] { ReadPLTextFile(path, list); }), error + " of " + path);
        EXPECT_EQ(Values(list), (std::vector<double>{7}));
    }
}

// The start of the error for a number written with a decimal comma or thousands separators.
const std::string separators =
    "KOVA reads numbers with a point as the decimal separator and no thousands separators: ";
// The error for a number of digits and points alone, on the given line (without the file).
std::string pointThousands(const std::string& number, int line = 1) {
    return "KOVA reads numbers with a point as the decimal separator and no thousands separators, "
           "and \"" +
           number +
           "\" may be written with a point between thousands: write it without the points, or with "
           "more or fewer than three decimals on line " +
           std::to_string(line);
}
// The error for digits grouped by commas that the file did not decide ("-30,100": -30100, or -30
// and a field), on the given line (without the file).
std::string groupedDigits(const std::string& number, const std::string& digits, const std::string& first,
                          int line = 1) {
    return "KOVA reads numbers with a point as the decimal separator and no thousands separators, "
           "and \"" +
           number + "\" may be " + digits + " with its digits grouped by commas, or " + first +
           " followed by another field: write the value with a decimal point (" + first +
           ".0) or without the commas on line " + std::to_string(line);
}
// The error for a decimal comma followed by fields that the file did not decide ("-30,2,ES": -30.2,
// or -30 and a field), on the given line (without the file).
std::string commaAndFields(const std::string& number, int line = 1) {
    const std::string value = number.substr(0, number.find(','));
    const std::string decimal = value + "." + number.substr(value.size() + 1);
    return "KOVA reads numbers with a point as the decimal separator and no thousands separators, "
           "and \"" +
           number + "\" may be " + decimal + " with a decimal comma, or " + value +
           " followed by another field: write the value with a decimal point (" + decimal + " or " + value +
           ".0) on line " + std::to_string(line);
}
// A file a test writes: what it reads, or the error it raises (without " of " and its path).
struct FileCase {
    const char* name;
    std::string content;
    std::vector<double> values; // when the file reads
    std::string error;          // else the error, without the file
};
// Writes each file and holds it to what it reads or raises, the list given kept on a refusal.
void ExpectFilesReadOrRefused(const std::vector<FileCase>& cases) {
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectReadOrRefused(WriteFile(c.name, c.content), c.values, c.error);
    }
}

std::string Repeat(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// The start of the error for a percentage, a sign after the number, a time.
const std::string percentage = "KOVA reads a profit or loss as a number, not a percentage: ";
const std::string signAfter = "KOVA reads a profit or loss with its sign before the number: ";
const std::string aTime = "KOVA reads a profit or loss as a number, not a time: ";

// U+2212 MINUS SIGN in UTF-8, as Gnumeric writes negative numbers.
const std::string minus = "\xE2\x88\x92";

// Thousands separators spreadsheets write besides the comma, point, blank and apostrophe.
const std::string nbsp = "\xA0", utf8Nbsp = "\xC2\xA0";           // a no-break space: Windows-1252, UTF-8
const std::string narrowNbsp = "\xE2\x80\xAF";                    // a narrow no-break space in UTF-8
const std::string quote1252 = "\x92", utf8Quote = "\xE2\x80\x99"; // a right single quotation mark

// How an error (Windows-1252 text) shows characters it names, or that have no Windows-1252 byte.
const std::string shownNbsp = "<no-break space>", shownNarrowNbsp = "<narrow no-break space>";
const std::string shownMinus = "<minus sign>";

} // namespace

TEST(PLTextFile, TokenRules) {
    struct Case {
        const char* line;
        const char* token; // the first token; "" means the line is skipped
        double value;
        const char* error; // what PLTextTokenValue raises, followed by the token; nullptr for a value
    } cases[] = {
        {"12.5", "12.5", 12.5, nullptr},
        {"-30,12/01/2004,ES", "-30", -30, nullptr},
        {"7;closed at the bell", "7", 7, nullptr},
        {"8:30", "8", 8, nullptr},
        {"9\tx", "9", 9, nullptr},
        {"10 dollars", "10", 10, nullptr},
        {"+3", "+3", 3, nullptr},
        {".5", ".5", 0.5, nullptr},
        {"7.", "7.", 7, nullptr},
        {"  25", "25", 25, nullptr}, // leading blanks are skipped, not the line
        {"\t-4", "-4", -4, nullptr},
        {"25 \r", "25", 25, nullptr}, // a CRLF line
        {"1.5\x1a", "1.5", 1.5, nullptr},
        {"", "", 0, nullptr},
        {"   ", "", 0, nullptr},
        {",25", "", 0, nullptr},
        {";note", "", 0, nullptr},
        {":", "", 0, nullptr},
        {"$100", "$100", 0, "unknown digit character in "},
        {"1e3", "1e3", 0, "unknown digit character in "},
        {"1E3", "1E3", 0, "unknown digit character in "},
        {"12abc", "12abc", 0, "unknown digit character in "},
        {"(50)", "(50)", 0, "unknown digit character in "},
        // Only the characters of a number, but not one number: never read as far as one reaches.
        {"1-2", "1-2", 0, "badly formed number in "},
        {"-", "-", 0, "badly formed number in "},
        {"+", "+", 0, "badly formed number in "},
        {".", ".", 0, "badly formed number in "},
        {"2004-01-05,250.00", "2004-01-05", 0, "badly formed number in "},
        {"1.2.3", "1.2.3", 0, "badly formed number in "},
        {"--5", "--5", 0, "badly formed number in "},
        {"250.00-", "250.00-", 0, "badly formed number in "}, // a trailing minus
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const CString token = PLTextFirstToken(c.line);
        EXPECT_EQ(token.str(), c.token);
        if (token.IsEmpty()) continue;
        if (c.error)
            EXPECT_EQ(ErrorOf([&] { PLTextTokenValue(token); }), std::string(c.error) + c.token);
        else
            EXPECT_EQ(PLTextTokenValue(token), c.value);
    }
}

// A number written with a decimal comma or thousands separators is refused, never read from its
// first part; so is a line that may be read either way. Lines that can be read only one way give
// the value the format has always given.
TEST(PLTextFile, ReadsAValueWholeOrRefusesTheLine) {
    struct Case {
        std::string line;
        double value;      // when the line reads
        std::string error; // else the error, line 1 of the file
    } cases[] = {
        // A value and other fields.
        {"12.5", 12.5, ""},
        {"-30,LE,2004-01-05", -30, ""},
        {"-30,12/01/2004,ES", -30, ""},
        {"-30,2004-01-05", -30, ""},
        {"-30,5-Jan-2004", -30, ""},
        {"-30,1.5", -30, ""},
        {"-30.00,2,ES", -30, ""}, // two decimals: no thousands, so the comma ends the value
        // A second comma: the comma separates fields (python's csv module writes such lines), or it
        // is a decimal comma between commas (printf's "%.2f,%s" in de_DE): one line does not decide.
        {"-30,1,2", 0, commaAndFields("-30,1")},
        {"250,2,ES", 0, commaAndFields("250,2")},
        {"-30,50,", 0, commaAndFields("-30,50")},
        {"1312,50,ES", 0, commaAndFields("1312,50")},
        {"12.5,3", 12.5, ""},
        {"-30, 50", -30, ""},
        {"7;closed", 7, ""},
        {"12.5:30", 12.5, ""},
        {"250.00 2004-01-05", 250, ""},
        {"250 2004-01-05", 250, ""},
        {"25 1000", 25, ""},
        {"1312.50;ES", 1312.5, ""},
        {"0.125", 0.125, ""}, // a point is the decimal separator
        {"1.3120", 1.312, ""},
        {"1.3125;ES", 1.3125, ""},
        {"1312.500", 1312.5, ""},
        {"0.250,5", 0.25, ""},
        // A decimal comma.
        {"250,00", 0, separators + "\"250,00\" on line 1"},
        {"-125,50", 0, separators + "\"-125,50\" on line 1"},
        {"+0,5", 0, separators + "\"+0,5\" on line 1"},
        {"1234,567", 0, separators + "\"1234,567\" on line 1"},
        {"-30,50;LE", 0, separators + "\"-30,50\" on line 1"},
        {"250,00 EUR", 0, separators + "\"250,00\" on line 1"},
        {"250,00EUR", 0, separators + "\"250,00\" on line 1"},
        {"250,00-", 0, separators + "\"250,00\" on line 1"}, // a trailing minus
        // -30 and a field 2, or -30.2: ambiguous in a file that does not show its separator.
        {"-30,2;ES", 0, separators + "\"-30,2\" on line 1"},
        {"250,5", 0, separators + "\"250,5\" on line 1"},
        {"-30,2 ES", 0, separators + "\"-30,2\" on line 1"},
        {"-30,2:00", 0, separators + "\"-30,2\" on line 1"},
        // Thousands separators.
        {"1.312,50", 0, separators + "\"1.312,50\" on line 1"},
        {"-1.234.567,89;ES", 0, separators + "\"-1.234.567,89\" on line 1"},
        {"1,312.50", 0, separators + "\"1,312.50\" on line 1"},
        {"1,312.50-5", 0, separators + "\"1,312.50\" on line 1"},
        {"12,345,678", 0, groupedDigits("12,345,678", "12345678", "12")},
        {"1,312", 0, separators + "\"1,312\" on line 1"},
        {"1 312,50", 0, separators + "\"1 312,50\" on line 1"},
        {"1 312.50", 0, separators + "\"1 312.50\" on line 1"},
        {"25 100", 0, separators + "\"25 100\" on line 1"}, // 25 and 100, or 25100: ambiguous
        {"1" + nbsp + "312,50", 0, separators + "\"1" + shownNbsp + "312,50\" on line 1"},
        {"1" + utf8Nbsp + "312,50", 0, separators + "\"1" + shownNbsp + "312,50\" on line 1"},
        {"1" + narrowNbsp + "312,50", 0, separators + "\"1" + shownNarrowNbsp + "312,50\" on line 1"},
        {"1'312.50", 0, separators + "\"1'312.50\" on line 1"},
        {"-1'234'567", 0, separators + "\"-1'234'567\" on line 1"},
        {"1" + quote1252 + "312.50", 0, separators + "\"1" + quote1252 + "312.50\" on line 1"},
        {"1" + utf8Quote + "312.50", 0, separators + "\"1" + quote1252 + "312.50\" on line 1"},
        // Digits grouped by commas in the Indian way (en_IN): with their decimals a grouped number,
        // never the first group; without, the first group and fields as well, which one line does
        // not decide.
        {"1,23,456.50", 0, separators + "\"1,23,456.50\" on line 1"},
        {"-1,00,000.00", 0, separators + "\"-1,00,000.00\" on line 1"},
        {"12,34,567.25;ES", 0, separators + "\"12,34,567.25\" on line 1"},
        {"1,23,456.50\tES", 0, separators + "\"1,23,456.50\" on line 1"},
        {"1,23,45,678.5,ES", 0, separators + "\"1,23,45,678.5\" on line 1"},
        {"\"1,23,456.50\",ES", 0, separators + "\"1,23,456.50\" on line 1"},
        {"\"1,23,456\",ES", 0, separators + "\"1,23,456\" on line 1"},
        {"-30,100.5", 0, separators + "\"-30,100.5\" on line 1"},
        {"1,23,456", 0, groupedDigits("1,23,456", "123456", "1")},
        {"1,23,456,ES", 0, groupedDigits("1,23,456", "123456", "1")},
        {"-30,100,ES", 0, groupedDigits("-30,100", "-30100", "-30")},
        {"1,234,5,ES", 0, groupedDigits("1,234", "1234", "1")},        // 1234 and 5, or 1, 234 and 5
        {"1,23,456,789", 0, groupedDigits("1,23,456", "123456", "1")}, // Indian, then a group
        // No grouped number begins these runs: a decimal comma and fields, or fields.
        {"1,23,45", 0, commaAndFields("1,23")},
        {"0,250,ES", 0, commaAndFields("0,250")},
        // Digits and points alone: three decimals, or a whole number with a point between
        // thousands (as a German locale exports 1312 and -2500).
        {"1.312", 0, pointThousands("1.312")},
        {"-2.500;ES;2004-01-05", 0, pointThousands("-2.500")},
        {"12.345\tES", 0, pointThousands("12.345")},
        {"1.000.000", 0, pointThousands("1.000.000")},
        // A percentage is no number of its own.
        {"25 %", 0, percentage + "\"25 %\" on line 1"},
        {"-1.5\t%;ES", 0, percentage + "\"-1.5\\x09%\" on line 1"},
        {"0.25 % ES", 0, percentage + "\"0.25 %\" on line 1"},
        // A sign written after the number.
        {"   125.50 -", 0, signAfter + "\"125.50 -\" on line 1"},
        {"125.50 DR", 0, signAfter + "\"125.50 DR\" on line 1"},
        {"125.50  cr;ES", 0, signAfter + "\"125.50  cr\" on line 1"},
        {"125.50\t+\t2004-01-05", 0, signAfter + "\"125.50\\x09+\" on line 1"},
        {"125.50 " + minus, 0, signAfter + "\"125.50 " + shownMinus + "\" on line 1"},
        {"125.50 Dr,ES", 0, signAfter + "\"125.50 Dr\" on line 1"},
        {"125.50 CRUDE", 125.5, ""}, // a word, no sign
        {"125.50 -5", 125.5, ""},
        {"125.50 DRY", 125.5, ""},
        // A time: an intraday list begins with the time of the trade.
        {"09:30:00,250.00", 0, aTime + "\"09:30:00\" on line 1"},
        {"9:30 AM,250.00", 0, aTime + "\"9:30\" on line 1"},
        {"8:30", 0, aTime + "\"8:30\" on line 1"},
        {"-0:45;250", 0, aTime + "\"-0:45\" on line 1"},
        {"14:05:59.250\t-30", 0, aTime + "\"14:05:59.250\" on line 1"},
        {"8:3", 8, ""}, // one digit after the colon: no time
        // U+2212 for a minus (the file is UTF-8).
        {minus + "125.50", -125.5, ""},
        {"  " + minus + "30,LE,2004-01-05", -30, ""},
        {minus + "30.00,2,ES", -30, ""},
        {"\"" + minus + "125,50\",ES", 0, separators + "\"" + shownMinus + "125,50\" on line 1"},
        {minus + "125,50;ES", 0, separators + "\"" + shownMinus + "125,50\" on line 1"},
        {minus + "1.312,50", 0, separators + "\"" + shownMinus + "1.312,50\" on line 1"},
        {minus + "2.500", 0, pointThousands(shownMinus + "2.500")},
        {minus + "25 %", 0, percentage + "\"" + shownMinus + "25 %\" on line 1"},
        {minus + "9:30", 0, aTime + "\"" + shownMinus + "9:30\" on line 1"},
        {minus + "$5", 0, "unknown digit character in " + shownMinus + "$5 on line 1"},
        {minus + minus + "5", 0, "unknown digit character in " + shownMinus + shownMinus + "5 on line 1"},
        {"5" + minus, 0, "unknown digit character in 5" + shownMinus + " on line 1"},
        {minus, 0, "badly formed number in " + shownMinus + " on line 1"},
        // In double quotes, as a CSV file quotes a field that holds its separator.
        {"\"1,312.50\",ES", 0, separators + "\"1,312.50\" on line 1"},
        {"\"-125,50\",ES", 0, separators + "\"-125,50\" on line 1"},
        // Other text stays refused as before.
        {"\"250.00\",ES", 0, "unknown digit character in \"250.00\" on line 1"},
        {"$1,250", 0, "unknown digit character in $1 on line 1"},
        {"1'3125", 0, "unknown digit character in 1'3125 on line 1"},
        {"2004-01-05,250.00", 0, "badly formed number in 2004-01-05 on line 1"},
        {"1.312.50", 0, "badly formed number in 1.312.50 on line 1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(EscapeControlBytes(c.line));
        ExpectReadOrRefused(WriteFile("line" + std::to_string(n++) + ".txt", c.line + "\r\n"), {c.value},
                            c.error);
    }
}

// Trade lists saved as text by LibreOffice Calc under several locales, by Gnumeric and by python's
// csv module (tests/data/pltext/README.md says how): those with a point as the decimal separator
// read, the others are refused at their first number written with a decimal comma or thousands
// separators.
TEST(PLTextFile, SpreadsheetExportsOfOtherLocales) {
    struct Case {
        const char* name;
        std::string error; // empty: the file reads as 250, -30, 1312.5, -125.5
    } cases[] = {
        {"en_US-comma-utf8-general.csv", ""},
        {"en_US-comma-utf8-formatted.csv", separators + "\"1,312.50\" on line 3"},
        {"en_US-semicolon-1252-formatted.csv", separators + "\"1,312.50\" on line 3"},
        {"de_DE-semicolon-1252-formatted.csv", separators + "\"1.312,50\" on line 3"},
        {"de_DE-comma-utf8-formatted.csv", separators + "\"1.312,50\" on line 3"},
        {"de_DE-tab-1252-general.csv", separators + "\"1312,5\" on line 3"},
        {"fr_FR-semicolon-1252-formatted.csv", separators + "\"1" + shownNbsp + "312,50\" on line 3"},
        {"fr_FR-tab-utf8-formatted.csv", separators + "\"1" + shownNbsp + "312,50\" on line 3"},
        {"de_CH-comma-utf8-formatted.csv", separators + "\"1'312.50\" on line 3"},
        // Whole numbers with thousands ("#,##0": 250, 1312, -2500) and a percentage ("0 %": 0.25).
        {"de_DE-semicolon-1252-thousands.csv", pointThousands("1.312", 2)},
        {"de_DE-tab-utf8-thousands.csv", pointThousands("1.312", 2)},
        {"en_US-semicolon-1252-thousands.csv", separators + "\"1,312\" on line 2"},
        {"fr_FR-semicolon-1252-percent.csv", percentage + "\"25 %\" on line 2"},
        // Gnumeric saving as shown (U+2212 for a minus; lines ended by a line feed, or by a carriage
        // return alone), and python's csv module (a quantity after each value).
        {"gnumeric-C-comma-shown.txt", ""},
        {"gnumeric-C-comma-shown-cr.txt", ""},
        {"gnumeric-de_DE-semicolon-shown-unquoted.txt", separators + "\"1312,50\" on line 3"},
        {"python-csv-quantity.csv", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string(KOVA_SOURCE_DIR) + "/tests/data/pltext/" + c.name;
        ASSERT_TRUE(std::filesystem::exists(path));
        ExpectReadOrRefused(path, {250, -30, 1312.5, -125.5}, c.error);
    }
}

// A line whose comma may be a decimal comma or separate fields ("250,5"), or group digits
// ("-30,100,ES"), reads as its value before the comma when other lines of the file show which it
// is, before or after it; otherwise the file is refused at its first such line.
TEST(PLTextFile, TheFileShowsWhatItsCommaIs) {
    ExpectFilesReadOrRefused({
        {"point-before.txt", "12.5\n250,5\n-30,2;ES\n", {12.5, 250, -30}, ""},
        {"point-after.txt", "250,5\n-30,2;ES\n12.5\n", {250, -30, 12.5}, ""},
        {"fields-before.txt", "250,ES\n-30,2\n", {250, -30}, ""},
        // A second comma is decided by a decimal point alone: printf's "%g,%s" in de_DE writes
        // "250,ES" beside "1312,5,ES".
        {"point-and-second-commas.txt", "250,2,ES\n-30,1,2\n12.5,1,ES\n1,23,45\n", {250, -30, 12.5, 1}, ""},
        {"second-comma-after.txt", "-30,2\n250,1,ES\n", {}, separators + "\"-30,2\" on line 1"},
        {"fields-then-second-comma.txt", "250,ES\n1312,5,ES\n", {}, commaAndFields("1312,5", 2)},
        {"comma-blank.txt", "-30, 50\n250,5\n", {-30, 250}, ""},
        {"date-field.txt", "250,5\n-30,2004-01-05\n", {250, -30}, ""},
        // Nothing shows the comma: refused at the first line that may hold a decimal comma.
        {"semicolons.txt", "250;ES\n-30,2;ES\n1312,5;ES\n", {}, separators + "\"-30,2\" on line 2"},
        {"one-column.txt", "250\n-30\n250,5\n", {}, separators + "\"250,5\" on line 3"},
        {"whole-numbers.txt", "250 2004-01-05\n250,5\n", {}, separators + "\"250,5\" on line 2"},
        // Read in one pass: an error on a later line comes first.
        {"later-error.txt", "250,5\n$5\n", {}, "unknown digit character in $5 on line 2"},
        // Thousands and decimal commas that other shapes show stay refused whatever the file shows.
        {"thousands.txt", "12.5\n1.312\n", {}, pointThousands("1.312", 2)},
        {"german.txt", "12.5\n1.312,50;ES\n", {}, separators + "\"1.312,50\" on line 2"},
        {"suffix.txt", "250,ES\n250,00EUR\n", {}, separators + "\"250,00\" on line 2"},
        {"quoted.txt", "250,ES\n\"-125,50\",ES\n", {}, separators + "\"-125,50\" on line 2"},
        // A line whose digits may be grouped by commas ("-30,100,ES": -30100, or -30, 100 and ES)
        // reads as its value before the comma only when the file shows both that its commas separate
        // fields and that its writer does not group digits.
        {"both-after.txt", "-30,100,ES\n250,ES\n1312.5\n", {-30, 250, 1312.5}, ""},
        {"no-grouped-start.txt", "12.5\n1234,567,ES\n-30,1000,ES\n12,3,456\n", {12.5, 1234, -30, 12}, ""},
        {"both-before.txt", "1312.5,3,ES\n1,23,456,ES\n", {1312.5, 1}, ""},
        // "-30,100" is also -30.1 with a decimal comma: the point decides that.
        {"decimal-and-grouped.txt", "1312.5,3\n-30,100\n", {1312.5, -30}, ""},
        {"decimal-by-fields.txt", "250,5\n-30,100\n1312,ES\n", {250, -30, 1312}, ""},
        // Without a decimal point "-30,100,ES" may be -30.100 too.
        {"no-point.txt", "250,5\n-30,100,ES\n1312,ES\n", {}, commaAndFields("-30,100", 2)},
        // Fields alone: printf's "%'d,%s" writes 250 and 1312 so.
        {"fields-only.txt",
         "12.5,ES\n-30,2,ES\n-30,100,ES\n",
         {},
         groupedDigits("-30,100", "-30100", "-30", 3)},
        // As many comma fields as "12.5,ES" shows: -30 and 100 (EveryLineWithAsManyCommaFields).
        {"fields-and-point.txt", "12.5,ES\n-30,100\n", {12.5, -30}, ""},
        // Ungrouped thousands alone: a spreadsheet groups some cells and not others (here the tab
        // after the number shows it too).
        {"ungrouped-only.txt", "1312.5\t5\n1,23,456\tES\n", {}, separators + "\"1,23,456\" on line 2"},
        // A value of four digits led by 0 is not one a writer would have grouped.
        {"zero-led.txt", "0250,ES\n-30,100,ES\n", {}, groupedDigits("-30,100", "-30100", "-30", 2)},
        // Neither: the first line the file did not decide.
        {"decimal-first.txt", "250,5\n-30,100,ES\n", {}, separators + "\"250,5\" on line 1"},
        {"grouped-first.txt", "-30,100,ES\n250,5\n", {}, groupedDigits("-30,100", "-30100", "-30", 1)},
        {"one-line-both.txt", "1,312\n", {}, separators + "\"1,312\" on line 1"},
        // With their decimals grouped digits stay refused whatever the file shows.
        {"decimals.txt", "250,ES\n1312,ES\n1,23,456.50,ES\n", {}, separators + "\"1,23,456.50\" on line 3"},
        // Read in one pass: an error on a later line comes first.
        {"later-error.txt", "-30,100,ES\n$5\n", {}, "unknown digit character in $5 on line 2"},
    });
}

// A line may show on itself that its commas group digits: a group led by 0 ("5,048,197"), which no
// writer writes as a field of its own, or a tab or semicolon after a run that is one grouped number
// ("-4,947,169<tab>2004-01-05"). Such a line is refused as a number with thousands separators,
// whatever the other lines show of the file's commas.
TEST(PLTextFile, ALineShowsThatItsCommasGroupDigits) {
    ExpectFilesReadOrRefused({
        // "4000,ES" shows field commas and a writer that does not group digits.
        {"tab-after.txt", "4000,ES\n-4,947,169\t2004-01-05\n", {}, separators + "\"-4,947,169\" on line 2"},
        {"blanks-tab-after.txt", "4000,ES\n1,234 \tES\n", {}, separators + "\"1,234\" on line 2"},
        {"semicolon-after.txt", "4000,ES\n1,234;ES\n", {}, separators + "\"1,234\" on line 2"},
        {"zero-group.txt", "4000,ES\n5,048,197\n", {}, separators + "\"5,048,197\" on line 2"},
        {"zero-group-fields.txt", "4000,ES\n-2,000,ES\n", {}, separators + "\"-2,000\" on line 2"},
        {"zero-group-indian.txt", "1312.5,ES\n-1,00,000,ES\n", {}, separators + "\"-1,00,000\" on line 2"},
        {"zero-group-first.txt", "-2,000,ES\n4000,ES\n", {}, separators + "\"-2,000\" on line 1"},
        // -30100 or -30.100: either way no -30 and fields.
        {"semicolon-two-groups.txt",
         "12.5,ES\n1312.5\n-30,100;ES\n",
         {},
         separators + "\"-30,100\" on line 3"},
        // Nothing on the line: the file decides, as before.
        {"fields-after.txt", "4000.5,ES\n-4,947,169,2004-01-05\n", {4000.5, -4}, ""},
        {"blank-after.txt", "4000.5,ES\n-4,947 2004-01-05\n", {4000.5, -4}, ""},
        // A tab after a run that is no grouped number ("1,234,5"), or a group led by 0 in a run that
        // begins none ("-30,05"): the file decides.
        {"tab-after-no-number.txt", "4000.5,ES\n1,234,5\tES\n", {4000.5, 1}, ""},
        {"zero-field.txt", "12.5\n-30,05,ES\n", {12.5, -30}, ""},
    });
}

// A line whose second comma may separate fields, or whose first comma may group digits or be a
// decimal comma ("-30,100,ES"), reads as its value before the comma when every line of the file
// splits into as many comma fields (commas outside double quotes) as a line that can only be read
// as fields ("-125.5,100,NQ"): read as one number, its value would leave it a field short.
TEST(PLTextFile, EveryLineWithAsManyCommaFields) {
    ExpectFilesReadOrRefused({
        {"three-fields.txt",
         "-30,100,ES\n250,200,ES\n-125.5,100,NQ\n75,300,ES\n",
         {-30, 250, -125.5, 75},
         ""},
        {"decimal-comma-and-fields.txt", "-30,5,ES\n250,ES,2\n", {-30, 250}, ""},
        {"two-fields.txt", "-30,100\n250,ES\n", {-30, 250}, ""},
        {"empty-last-field.txt", "-30,100,\n-125.5,1,\n", {-30, -125.5}, ""},
        {"quoted-comma.txt", "-30,100,\"Crude, light\"\n-125.5,1,Gold\n", {-30, -125.5}, ""},
        // A line without a value is no line of the list.
        {"header.txt", ",Qty,Symbol\n-30,100,ES\n\n-125.5,1,NQ\n", {-30, -125.5}, ""},
        // A line a field short or over, or no line that only fields make: the file does not decide.
        {"one-short.txt",
         "-30,100,ES\n-125.5,100,NQ\n250\n",
         {},
         groupedDigits("-30,100", "-30100", "-30", 1)},
        {"one-over.txt",
         "-30,100,ES\n-125.5,100,NQ\n250,2,ES,X\n",
         {},
         groupedDigits("-30,100", "-30100", "-30", 1)},
        {"quoted-count.txt",
         "-30,100,ES\n-125.5,\"1,5\"\n",
         {},
         groupedDigits("-30,100", "-30100", "-30", 1)},
        {"no-field-line.txt", "-30,100,ES\n250,2,ES\n", {}, groupedDigits("-30,100", "-30100", "-30", 1)},
        {"decimal-comma-short.txt", "-30,5,ES\n250,ES\n", {}, commaAndFields("-30,5", 1)},
        // printf's "%'d,%s" and, in de_DE, "%g,%s" break the count.
        {"printf-grouped.txt", "250,ES\n1,312,ES\n", {}, groupedDigits("1,312", "1312", "1", 2)},
        {"printf-de.txt", "250,ES\n1312,5,ES\n", {}, commaAndFields("1312,5", 2)},
    });
    // python's csv module (tests/data/pltext/make-index-and-fields.sh).
    const std::string data = std::string(KOVA_SOURCE_DIR) + "/tests/data/pltext/";
    ExpectReadOrRefused(data + "python-csv-quantity-hundreds.csv", {-30, 250, -125.5, 75}, "");
    ExpectReadOrRefused(data + "python-csv-quantity-note.csv", {-30, 250, -125.5}, "");
    ExpectReadOrRefused(data + "python-csv-quantity-hundreds-whole.csv", {},
                        groupedDigits("-30,100", "-30100", "-30", 1));
}

// The error for a file whose first fields number its lines (pandas' row index), from first on
// line firstLine to last on line lastLine of path.
std::string numberedLines(const std::string& first, int firstLine, const std::string& last, int lastLine,
                          const std::string& path, bool decimalComma = false) {
    return "KOVA reads a profit or loss as the first field of a line, and the first fields number the lines "
           "(\"" +
           first + "\" on line " + std::to_string(firstLine) + " to \"" + last + "\" on line " +
           std::to_string(lastLine) + " of " + path +
           "), as pandas writes its row index before the values: write the list again without the index and "
           "the header" +
           (decimalComma ? ", with a decimal point (pandas: to_csv(index=False, header=False, decimal='.'))"
                         : " (pandas: to_csv(index=False, header=False))");
}

// A file whose first fields number its lines from 0 or 1, each beside a further number, is what
// pandas' to_csv() writes by default (its row index, then the values): refused, naming the remedy,
// rather than read as the trades 0, 1, 2, ... A line that would be refused alone ("1,250.0", a
// grouped number with its decimals) waits for the file to show whether every line is numbered.
TEST(PLTextFile, AFileWhoseFirstFieldsNumberItsLinesIsRefused) {
    // The numbers of the first and the last line numbered and their lines, when the file is
    // refused so, and whether the remedy is the one for decimal commas.
    struct Numbering {
        const char *first, *last;
        int firstLine, lastLine;
        bool decimalComma = false;
    };
    struct Case {
        const char* name;
        std::string content;
        Numbering numbering;        // first is nullptr when the file is not refused so
        std::vector<double> values; // else what the file reads
        std::string error = "";     // or the error, without the file
    } cases[] = {
        {"from-0.txt", "0,250.0\n1,-125.5\n2,1312.5\n", {"0", "2", 1, 3}, {}},
        {"numbered-header.txt", ",PL\n0,250.0\n1,-125.5\n", {"0", "1", 2, 3}, {}},
        {"from-1-waits.txt", "1,250.0,ES\n2,-30,ES\n", {"1", "2", 1, 2}, {}},
        {"tab.txt", "0\t250.0\n\n1\t-30\n", {"0", "1", 1, 3}, {}},
        {"blank.txt", "0 250\n1 -30\n", {"0", "1", 1, 2}, {}},
        {"exponents.txt", "0,1e-05\n1,2.5E+3\n", {"0", "1", 1, 2}, {}},
        {"semicolon-decimal-comma.txt", "0;250,5;ES\n1;-30,25;ES\n", {"0", "1", 1, 2, true}, {}},
        {"quoted-decimal-comma.txt", "0,\"250,5\"\n1,\"-30,25\"\n", {"0", "1", 1, 2, true}, {}},
        // Not every line numbered, or nothing beside the numbers: read as before.
        {"gap.txt", "0,250.0\n2,-30\n", {}, {0, 2}},
        {"last-breaks.txt", "0,250.0\n1,-125.5\n2,1312.5\n4,5\n", {}, {0, 1, 2, 4}},
        {"one-line.txt", "1,-2\n", {}, {1}},
        {"no-number-beside.txt", "0,ES\n1,ES\n", {}, {0, 1}},
        {"colon.txt", "0:30\n1:45\n", {}, {}, aTime + "\"0:30\" on line 1"},
        // Grouped numbers whose thousands count the lines (printf's "%'.2f", "%'d,%s"): no line
        // begins with a number that no separators make.
        {"grouped-thousands.txt", "1,078.35\n2,709.09\n", {}, {}, separators + "\"1,078.35\" on line 1"},
        {"grouped-thousands-fields.txt",
         "1,312,ES\n2,709,ES\n",
         {},
         {},
         groupedDigits("1,312", "1312", "1", 1)},
        // A German list whose values only begin 0, 1: the decimal comma stays refused.
        {"numbered-german.txt", "0,25\n1,5\n", {}, {}, separators + "\"0,25\" on line 1"},
        // The refusal that waits comes when the numbering breaks, before a later line's.
        {"waits-then-breaks.txt", "1,250.0\n3,-30\n$5\n", {}, {}, separators + "\"1,250.0\" on line 1"},
        {"waits-then-nul.txt",
         std::string("1,250.0\n2,-30\n\0\n", 17),
         {},
         {},
         separators + "\"1,250.0\" on line 1"},
        {"breaks-later.txt", "0,250.0\n1,-125.5\n$5\n", {}, {}, "unknown digit character in $5 on line 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFile(c.name, c.content);
        const Numbering& n = c.numbering;
        if (!n.first) {
            ExpectReadOrRefused(path, c.values, c.error);
            continue;
        }
        ScalingList<double> list = ListOf({7});
        EXPECT_EQ(ErrorOf([&] { ReadPLTextFile(path, list); }),
                  numberedLines(n.first, n.firstLine, n.last, n.lastLine, path, n.decimalComma));
        EXPECT_EQ(Values(list), (std::vector<double>{7}));
    }
}

// pandas' own files (tests/data/pltext/make-index-and-fields.sh): ten trades summing to 12,963.18,
// written with the index by default, from 1, as whole numbers, and in German (semicolons, decimal
// commas), refused; each written again as the refusal says reads the trades.
TEST(PLTextFile, PandasFilesWithTheirIndexAndWrittenAgainAsTheRefusalSays) {
    const std::string data = std::string(KOVA_SOURCE_DIR) + "/tests/data/pltext/";
    const std::vector<double> trades = {250,     -125.5, 1312.5,  4810.25, -980,
                                        3275.68, 2100,   -450.75, 1271,    1500};
    struct Case {
        const char* name;
        std::string first, last; // the numbers of its first and last line
        int firstLine, lastLine;
        bool decimalComma;
        std::vector<double> remedied; // what its remedy reads
    } cases[] = {
        {"pandas-index", "0", "9", 2, 11, false, trades},
        {"pandas-index-from-1-symbol", "1", "10", 1, 10, false, trades},
        {"pandas-index-whole",
         "0",
         "9",
         2,
         11,
         false,
         {250, -126, 1312, 4810, -980, 3276, 2100, -451, 1271, 1500}},
        {"pandas-index-semicolon-decimal-comma", "0", "9", 2, 11, true, trades},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = data + c.name + ".csv";
        ScalingList<double> list = ListOf({7});
        EXPECT_EQ(ErrorOf([&] { ReadPLTextFile(path, list); }),
                  numberedLines(c.first, c.firstLine, c.last, c.lastLine, path, c.decimalComma));
        EXPECT_EQ(Values(list), (std::vector<double>{7}));
        ExpectReadOrRefused(data + c.name + "-remedy.csv", c.remedied, "");
    }
    // index=False alone leaves the header, "PL".
    ExpectReadOrRefused(data + "pandas-index-false.csv", {}, "unknown digit character in PL on line 1");
}

// Trade lists whose numbers have their digits grouped, from GNU printf ("%'.2f", "%'d") and
// LibreOffice Calc in en_IN (lakhs: 1,23,456.50) and en_US, GNU printf's decimal commas between
// commas in de_DE, and python's csv module with a quantity of 100 after a value
// (tests/data/pltext/make-grouped-and-unicode.sh). None reads a number as its first group.
TEST(PLTextFile, GroupedDigitsFromPrintfLibreOfficeAndPython) {
    const std::string lakh = separators + "\"1,23,456.50\" on line 3";
    struct Case {
        const char* name;
        std::vector<double> values;
        std::string error;
    } cases[] = {
        {"printf-en_IN-2f.txt", {}, lakh},
        {"printf-en_IN-2f-tab.txt", {}, lakh},
        // "%'d,ES": 250,ES shows fields, but every number of four digits is grouped; "-1,00,000"
        // shows it on its own line (a group led by 0), refused as it is read.
        {"printf-en_IN-d-comma.txt", {}, separators + "\"-1,00,000\" on line 4"},
        {"printf-en_US-d-comma.txt", {}, groupedDigits("1,312", "1312", "1", 3)},
        {"libreoffice-en_IN-comma-indian.csv", {}, lakh},
        {"libreoffice-en_IN-tab-indian.csv", {}, lakh},
        {"libreoffice-en_IN-semicolon-indian.csv", {}, lakh},
        // 1312.5 in General beside 1,23,456 as "#,##0": quoted in a comma-separated file.
        {"libreoffice-en_IN-comma-indian-whole.csv", {}, separators + "\"1,23,456\" on line 3"},
        // A tab or semicolon after the grouped number shows that its commas group.
        {"libreoffice-en_IN-tab-indian-whole.csv", {}, separators + "\"1,23,456\" on line 3"},
        {"libreoffice-en_IN-semicolon-indian-whole.csv", {}, separators + "\"1,23,456\" on line 3"},
        // Decimal commas between commas (de_DE): "1312,50,ES" is 1312.5 and ES, never 1312.
        {"printf-de_DE-2f-comma.txt", {}, commaAndFields("250,00", 1)},
        {"printf-de_DE-g-comma.txt", {}, commaAndFields("1312,5", 3)},
        {"python-csv-quantity-100.csv", {250, -30, 1312.5, -125.5}, ""},
        // "-125.5,1,ES" shows three comma fields, which every line has.
        {"python-csv-quantity-100-small.csv", {250, -30, -125.5}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string(KOVA_SOURCE_DIR) + "/tests/data/pltext/" + c.name;
        ASSERT_TRUE(std::filesystem::exists(path));
        ExpectReadOrRefused(path, c.values, c.error);
    }
}

// A carriage return alone ends a line, as older Mac programs end them, like a line feed and a
// carriage return before one.
TEST(PLTextFile, ACarriageReturnAloneEndsALine) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<double> values;
        std::string error;
    } cases[] = {
        {"cr.txt", "12.5\r-30,LE\r\r7;closed\r", {12.5, -30, 7}, ""},
        {"cr-last.txt", "12.5\r-30", {12.5, -30}, ""},
        {"mixed.txt", "1\r\n2\r3\n\r\n4", {1, 2, 3, 4}, ""},
        {"cr-cr-lf.txt", "1\r\r\n2\r\n", {1, 2}, ""},
        {"cr-error.txt", "10\r20\r$5\r40\r", {}, "unknown digit character in $5 on line 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectReadOrRefused(WriteFile(c.name, c.content), c.values, c.error);
    }
    const std::string nul = WriteFile("cr-nul.txt", std::string("10\r\0\r", 5));
    ScalingList<double> list;
    EXPECT_EQ(ErrorOf([&] { ReadPLTextFile(nul, list); }), nul + ": line 2 holds a NUL byte");
}

// U+2212 is a minus in a file of UTF-8 text; in one of Windows-1252 text its bytes are "âˆ’", and
// the value is refused as before.
TEST(PLTextFile, TheUnicodeMinusReadsInAUtf8File) {
    ScalingList<double> list = ListOf({7});
    ReadPLTextFile(WriteFile("minus-utf8.txt", minus + "12.5;Caf\xC3\xA9\n30\n" + minus + "0.25\n"), list);
    EXPECT_EQ(Values(list), (std::vector<double>{-12.5, 30, -0.25}));

    // A Windows-1252 "é" after the value, on a later line: the file is no UTF-8.
    for (const std::string& content : {minus + "12.5;Caf\xE9\n", "30\n" + minus + "12.5\n30;\xE9t\xE9\n"}) {
        const std::string path = WriteFile("minus-1252.txt", content);
        const int line = content[0] == '3' ? 2 : 1;
        list = ListOf({7});
        EXPECT_EQ(ErrorOf([&] { ReadPLTextFile(path, list); }), "unknown digit character in " + minus +
                                                                    "12.5 on line " + std::to_string(line) +
                                                                    " of " + path);
        EXPECT_EQ(Values(list), (std::vector<double>{7}));
    }
}

// An error quotes at most some 40 characters of what it refuses, so that its box stays on screen
// also for a line of a megabyte.
TEST(PLTextFile, ErrorsQuoteAShortPiece) {
    const std::string x40(40, 'x');
    struct Case {
        const char* name;
        std::string line;
        std::string error;
    } cases[] = {
        {"long-token.txt", "1" + std::string(100000, 'x'),
         "unknown digit character in 1" + x40.substr(1) + "..."},
        {"forty.txt", x40, "unknown digit character in " + x40},
        {"long-number.txt", "1-" + std::string(100000, '2'),
         "badly formed number in 1-" + std::string(38, '2') + "..."},
        {"long-comma.txt", "1," + std::string(100000, '5'),
         separators + "\"1," + std::string(38, '5') + "...\""},
        {"long-thousands.txt", "1.312," + std::string(100000, '5'),
         separators + "\"1.312," + std::string(34, '5') + "...\""},
        {"long-time.txt", "9:30" + std::string(100000, '0'),
         aTime + "\"9:30" + std::string(36, '0') + "...\""},
        {"long-percent.txt", "25" + std::string(100000, ' ') + "%",
         percentage + "\"25" + std::string(38, ' ') + "...\""},
        {"long-sign.txt", "25" + std::string(100000, '\t') + "DR",
         signAfter + "\"25" + Repeat("\\x09", 9) + "...\""},
        // A character of several bytes in a UTF-8 line is one character (shown in Windows-1252);
        // a control byte and a name are not cut either.
        {"utf8.txt", std::string(39, 'x') + "\xC3\xA9" + "xx",
         "unknown digit character in " + std::string(39, 'x') + "\xE9..."},
        {"named.txt", std::string(30, 'x') + utf8Nbsp + "x",
         "unknown digit character in " + std::string(30, 'x') + "..."},
        {"control.txt", "x" + std::string(10, '\x01'),
         "unknown digit character in x" + Repeat("\\x01", 9) + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFile(c.name, c.line + "\n");
        ScalingList<double> list;
        EXPECT_EQ(ErrorOf([&] { ReadPLTextFile(path, list); }), c.error + " on line 1 of " + path);
    }
}

TEST(PLTextFile, ReadsOneValuePerLineSkippingLinesWithoutValue) {
    const std::string path =
        WriteFile("trades.txt", "12.5\r\n-30,2004-01-05,ES\r\n\r\n7;text\r\n  25\r\n,skip\r\n-1.25");
    ScalingList<double> list = ListOf({99});
    ReadPLTextFile(path, list);
    EXPECT_EQ(Values(list), (std::vector<double>{12.5, -30, 7, 25, -1.25}));
}

TEST(PLTextFile, SkipsAByteOrderMark) {
    ScalingList<double> list;
    ReadPLTextFile(WriteFile("bom.txt", "\xEF\xBB\xBF-12.5\r\n30\r\n"), list);
    EXPECT_EQ(Values(list), (std::vector<double>{-12.5, 30}));
}

// An error shows the characters of a line as the file holds them, in the Windows-1252 text of
// messages: a UTF-8 line's characters as their Windows-1252 bytes (never a no-break space, C2 A0,
// as "Â" and a blank), characters that look like a blank or like nothing by their names, and
// those without a byte as "<U+XXXX>".
TEST(PLTextFile, ErrorsShowTheCharactersTheFileHolds) {
    struct Case {
        const char* name;
        std::string content;
        std::string error; // on line 1
    } cases[] = {
        {"nbsp-utf8.txt", utf8Nbsp + "250.00\n", "unknown digit character in " + shownNbsp + "250.00"},
        {"nbsp-1252.txt", nbsp + "250.00\n", "unknown digit character in " + shownNbsp + "250.00"},
        {"narrow-nbsp.txt", narrowNbsp + "250.00\n",
         "unknown digit character in " + shownNarrowNbsp + "250.00"},
        {"bom-later.txt",
         "\xEF\xBB\xBF"
         "250\n",
         ""}, // the first line's mark is skipped
        {"euro-utf8.txt", "250\xE2\x82\xAC\n", "unknown digit character in 250\x80"},
        {"euro-1252.txt", "250\x80\n", "unknown digit character in 250\x80"},
        {"e-acute.txt", "caf\xC3\xA9\n", "unknown digit character in caf\xE9"},
        {"rupee.txt",
         "\xE2\x82\xB9"
         "250\n",
         "unknown digit character in <U+20B9>250"},
        {"pound-1252.txt",
         "\xA3"
         "250\n",
         "unknown digit character in \xA3"
         "250"},
        // A Windows-1252 line whose bytes are no UTF-8: each byte is its character.
        {"mixed-1252.txt", "\xC3\xA9\xE9\n", "unknown digit character in \xC3\xA9\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFile(c.name, c.content);
        ScalingList<double> list;
        if (c.error.empty()) {
            ReadPLTextFile(path, list);
            EXPECT_EQ(Values(list), (std::vector<double>{250}));
        } else {
            EXPECT_EQ(ErrorOf([&] { ReadPLTextFile(path, list); }), c.error + " on line 1 of " + path);
        }
    }
    // A byte-order mark at the start of a later line (two files joined) is named.
    const std::string joined = WriteFile("joined.txt", "250\n\xEF\xBB\xBF-30\n");
    ScalingList<double> list;
    EXPECT_EQ(ErrorOf([&] { ReadPLTextFile(joined, list); }),
              "unknown digit character in <byte-order mark>-30 on line 2 of " + joined);
}

TEST(PLTextFile, AUtf16OrUtf32FileIsRefusedAsSuch) {
    // general.fods saved by LibreOffice as UTF-16 text (tests/data/pltext/README.md), the same lines
    // big-endian; UTF-32 written by python's "utf-32" codec and by iconv (little-endian with a
    // byte-order mark), and by iconv big-endian with the mark written first.
    const std::string data = std::string(KOVA_SOURCE_DIR) + "/tests/data/pltext/";
    const std::string bigEndian = WriteFile("utf16be.txt", std::string("\xFE\xFF\0"
                                                                       "2\0"
                                                                       "5\0"
                                                                       "0\0\n",
                                                                       10));
    const std::pair<std::string, const char*> cases[] = {
        {data + "en_US-semicolon-utf16-general.csv", "UTF-16"},
        {bigEndian, "UTF-16"},
        {data + "python-utf32.txt", "UTF-32"},
        {data + "iconv-utf32.txt", "UTF-32"},
        {data + "iconv-utf32be.txt", "UTF-32"}};
    for (const auto& c : cases) {
        const std::string& path = c.first;
        const char* encoding = c.second;
        SCOPED_TRACE(path);
        ScalingList<double> list = ListOf({7});
        EXPECT_EQ(ErrorOf([&] { ReadPLTextFile(path, list); }),
                  path + " is a " + encoding +
                      " (Unicode) text file: KOVA reads profit/loss files saved as ANSI (Windows-1252) or "
                      "UTF-8 text");
        EXPECT_EQ(Values(list), (std::vector<double>{7}));
    }
}

TEST(PLTextFile, ReadsLongLines) {
    const std::string path = WriteFile("long.txt", "42," + std::string(100000, 'x') + "\n-1\n");
    ScalingList<double> list;
    ReadPLTextFile(path, list);
    EXPECT_EQ(Values(list), (std::vector<double>{42, -1}));
}

TEST(PLTextFile, AFailedReadLeavesTheListAsItWas) {
    ScalingList<double> list = ListOf({1, 2, 3});

    const std::string bad = WriteFile("bad.txt", "10\n20\n$100\n40\n");
    EXPECT_EQ(ErrorOf([&] { ReadPLTextFile(bad, list); }),
              "unknown digit character in $100 on line 3 of " + bad);
    EXPECT_EQ(Values(list), (std::vector<double>{1, 2, 3}));

    const std::string missing = TempPath("no-such-file.txt");
    EXPECT_EQ(ErrorOf([&] { ReadPLTextFile(missing, list); }),
              "unable to open profit/loss file " + missing + " for reading.");
    EXPECT_EQ(Values(list), (std::vector<double>{1, 2, 3}));
}

TEST(PLTextFile, AnEmptyFileGivesAnEmptyList) {
    ScalingList<double> list = ListOf({5});
    ReadPLTextFile(WriteFile("empty.txt", "\n\n"), list);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(PLTextFile, WritesSixDecimalsAndReadsBack) {
    const std::string path = TempPath("saved.txt");
    WritePLTextFile(path, ListOf({12.5, -30, 0.1234567}));
    EXPECT_EQ(ReadFile(path), "12.500000\n-30.000000\n0.123457\n");
    ScalingList<double> back;
    ReadPLTextFile(path, back);
    EXPECT_EQ(Values(back), (std::vector<double>{12.5, -30, 0.123457}));

    // An existing file is replaced whole.
    WritePLTextFile(path, ListOf({1}));
    EXPECT_EQ(ReadFile(path), "1.000000\n");
}

TEST(PLTextFile, AFileThatCannotBeCreatedRaisesWithTheReason) {
    const std::string path = TempPath("no-such-folder/saved.txt");
    EXPECT_EQ(ErrorOf([&] { WritePLTextFile(path, ListOf({1})); }),
              "Unable to create file " + path + ": " + platform::ErrorText(ENOENT));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(PLTextFile, AFailedSaveLeavesTheEarlierFileWhole) {
    const std::string path = TempPath("kept.txt");
    WritePLTextFile(path, ListOf({1, 2}));
    platform::SetReplaceFault({platform::ReplaceStage::Write, ENOSPC, 5});
    const std::string error = ErrorOf([&] { WritePLTextFile(path, ListOf({3, 4, 5})); });
    platform::SetReplaceFault({});
    EXPECT_EQ(error, "Unable to create file " + path + ": " + platform::ErrorText(ENOSPC));
    EXPECT_EQ(ReadFile(path), "1.000000\n2.000000\n");
    // A value no reader would take back is refused before anything is written.
    EXPECT_EQ(ErrorOf([&] {
                  WritePLTextFile(path, ListOf({1, HUGE_VAL}));
              }),
              "Unable to create file " + path + ": trade 2 is not a finite number");
    EXPECT_EQ(ErrorOf([&] { WritePLTextFile(path, ListOf({std::nan("")})); }),
              "Unable to create file " + path + ": trade 1 is not a finite number");
    EXPECT_EQ(ReadFile(path), "1.000000\n2.000000\n");
}

TEST(PLTextFile, BadFilesNameTheLineAndShowTheirBytesEscaped) {
    struct Case {
        const char* name;
        std::string content;
        std::string error;
    } cases[] = {
        // 400 digits overflow a double: refused, not read as +inf and then saved as "inf".
        {"infinity.txt", "5\n" + std::string(400, '1') + "\n",
         "number out of range in " + std::string(40, '1') + "... on line 2"},
        {"minus-infinity.txt", "-" + std::string(400, '9') + "\n",
         "number out of range in -" + std::string(39, '9') + "... on line 1"},
        // A binary file: its control bytes are shown escaped.
        {"binary.txt", "1\n\x01\x7f\x02z\n", "unknown digit character in \\x01\\x7f\\x02z on line 2"},
        {"letters.txt", "inf\n", "unknown digit character in inf on line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScalingList<double> list = ListOf({7});
        const std::string path = WriteFile(c.name, c.content);
        EXPECT_EQ(ErrorOf([&] { ReadPLTextFile(path, list); }), std::string(c.error) + " of " + path);
        EXPECT_EQ(Values(list), (std::vector<double>{7}));
    }
}

// A line holding a NUL byte (a crash can leave a zero-filled block) may have held a trade: the file
// is refused naming the line, never read with the line trimmed to an empty one and skipped, nor
// with the part of a value before the NULs. Also for a binary file, whose bytes the refusal does not
// repeat.
TEST(PLTextFile, AFileWithANulByteIsRefusedAtThatLine) {
    const std::vector<std::string> lines = {"12.5", "-30,LE,2004-01-05", "7;closed", "250.00 2004-01-05"};
    const std::string path = TempPath("damaged.txt");
    for (const std::string eol : {"\r\n", "\n"}) {
        for (const DamagedFile& d : DamagedCopies(lines, eol)) {
            SCOPED_TRACE(d.what);
            WriteFile("damaged.txt", d.content);
            ScalingList<double> list = ListOf({7});
            EXPECT_EQ(ErrorOf([&] { ReadPLTextFile(path, list); }),
                      path + ": line " + std::to_string(d.line) + " holds a NUL byte");
            EXPECT_EQ(Values(list), (std::vector<double>{7}));
        }
    }
    ScalingList<double> list;
    const std::string binary = WriteFile("binary-nul.txt", std::string("1\n\x01\x7f\0\x02z\n", 8));
    EXPECT_EQ(ErrorOf([&] { ReadPLTextFile(binary, list); }), binary + ": line 2 holds a NUL byte");
}
