// Reading .xls workbooks: sheets by name, cells by A1 name, the used range and value conversion.
#include <gtest/gtest.h>

#include "PatientReader.h"
#include "support/Raised.h"

#include <fstream>

#include "Util/Errors.h"
#include "workbook/Workbook.h"

using workbook::CellValue;
using workbook::Workbook;
using workbooktests::PatientReader;

namespace {

// Checks what a caller of the workbook reader gets: each test opens a fixture, or a file it has
// just written, through Workbook::Open, goes on to a worksheet and its cells or used range, and
// compares values and exact error messages. Failures are tested through RaisedMessage, which
// yields the text of what a lambda raised. The later tests need no file and exercise CellValue's
// conversions and CellName directly. Most fixture opens pass PatientReader, whose long time-out
// keeps a slow machine from turning a good file into a refusal.
std::string FixturePath(const std::string& name) {
    return std::string(KOVA_SOURCE_DIR) + "/tests/data/" + name;
}

} // namespace

TEST(Workbook, ListsSheetsAndFindsThemByNameWithoutCase) {
    auto book = Workbook::Open(FixturePath("ts_layout2.xls"), PatientReader());
    ASSERT_EQ(book->Count(), 2);
    EXPECT_EQ(book->Item(1).Name(), "Settings");
    EXPECT_EQ(book->Item(2).Name(), "trades");
    // A lookup that fails gives null, so the pointer is asserted before the next line dereferences
    // it. Only case is ignored: "Trades List" does not match "trades" by its beginning.
    ASSERT_NE(book->FindByName("TRADES"), nullptr);
    EXPECT_EQ(book->FindByName("Trades")->Name(), "trades");
    EXPECT_EQ(book->FindByName("Trades List"), nullptr);
    // Worksheet numbers start at 1, so 3 is the first one past the end of two sheets. A wrong
    // number raises, while an unknown name only gives null.
    EXPECT_EQ(RaisedMessage([&] { book->Item(3); }),
              "the workbook " + FixturePath("ts_layout2.xls") + " has no worksheet number 3");
}

TEST(Workbook, ReadsCellsByName) {
    auto book = Workbook::Open(FixturePath("ts_layout1.xls"), PatientReader());
    const auto* settings = book->FindByName("Settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->Cell("E10").AsText(), "@ESM04");
    EXPECT_EQ(settings->Cell("e10").AsText(), "@ESM04");
    EXPECT_EQ(settings->Cell("$E$10").AsText(), "@ESM04");
    EXPECT_EQ(settings->Cell("B3").AsText(), "Other");
    // A well-formed name of a cell that holds nothing gives an empty value and raises nothing;
    // only a malformed name raises.
    EXPECT_TRUE(settings->Cell("Z99").IsEmpty());
    // Each text breaks the form in its own way: nothing at all, a row without a column, a column
    // without a row, row 0, the parts swapped, a letter after the row, and four column letters.
    for (const char* bad : {"", "10", "E", "E0", "1E", "E10X", "ABCD1"})
        EXPECT_EQ(RaisedMessage([&] { settings->Cell(bad); }),
                  "\"" + std::string(bad) + "\" is not the name of a cell")
            << bad;
}

TEST(Workbook, UsedRangeStartsAtTheFirstFilledRowAndColumn) {
    auto book = Workbook::Open(FixturePath("ts_layout2.xls"), PatientReader());
    const auto range = book->FindByName("trades")->UsedRange();
    ASSERT_TRUE(range.IsArray);
    // The list was written from B3 on: header row, 4 trades of two rows, an open trade of two.
    EXPECT_EQ(range.Array.FirstRow(), 3);
    // With 11 rows from row 3 and 6 columns from column B, the range covers B3 to G13.
    EXPECT_EQ(range.Array.FirstColumn(), 2);
    EXPECT_EQ(range.Array.Rows(), 11);
    EXPECT_EQ(range.Array.Columns(), 6);
    // Indexes into the array start at 1 and count from the range's corner, not from A1: (1, 5) is
    // row 3, column 2 + 5 - 1 = 6, the cell F3.
    EXPECT_EQ(range.Array.Text(1, 5), "Signal");
    EXPECT_EQ(range.Array.Double(3, 6), 125.0);
    EXPECT_EQ(range.Array.Text(11, 6), "--");
    // Row 0, row 12 of 11 and column 40 of 6 lie outside the array and read as empty cells instead
    // of raising.
    EXPECT_TRUE(range.Array.At(0, 1).IsEmpty());
    EXPECT_TRUE(range.Array.At(12, 1).IsEmpty());
    EXPECT_TRUE(range.Array.At(1, 40).IsEmpty());
    // Describe turns the array's indexes back into the sheet's: row 3 + 3 - 1 = 5 and column 2 + 6
    // - 1 = 7, thus G5.
    EXPECT_EQ(range.Array.Describe(3, 6),
              "cell G5 of the worksheet \"trades\" in " + FixturePath("ts_layout2.xls"));
}

TEST(Workbook, UsedRangeOfOneCellIsASingleValue) {
    auto book = Workbook::Open(FixturePath("ts_single_cell.xls"), PatientReader());
    const auto range = book->FindByName("Trades")->UsedRange();
    // With one filled cell there is no array to ask, so the value, its name and its description
    // come in fields of their own.
    EXPECT_FALSE(range.IsArray);
    EXPECT_EQ(range.Single.AsDouble(), 42.5);
    EXPECT_EQ(range.SingleName, "C4");
    EXPECT_EQ(range.SingleDescription,
              "cell C4 of the worksheet \"Trades\" in " + FixturePath("ts_single_cell.xls"));
}

TEST(Workbook, FormulaCellsGiveTheirLastResult) {
    // The same trade list saved by three engines: a number, a long text, a boolean, an error value
    // and an empty text, each a formula's result, and a formula copied down a column.
    for (const char* file : {"lo_layout1.xls", "gnm_layout1.xls", "gnm95_layout1.xls"}) {
        SCOPED_TRACE(file);
        auto book = Workbook::Open(FixturePath(file), PatientReader());
        const std::string symbol = book->FindByName("Settings")->Cell("E10").AsText();
        // The 8,300 spaces make a text of 8,306 characters, more than one BIFF record can hold, so
        // the reader has to join it from several records.
        EXPECT_EQ(symbol, "@ESM04" + std::string(8300, ' '));
        const auto* trades = book->FindByName("Trades");
        EXPECT_EQ(trades->Cell("E2").AsDouble(), 2.0);
        EXPECT_EQ(trades->Cell("H3").AsDouble(), 500.0);
        EXPECT_EQ(trades->Cell("H5").AsDouble(), -137.5);
        EXPECT_EQ(trades->Cell("I3").AsText(), "TRUE");
        EXPECT_EQ(trades->Cell("I5").AsText(), "FALSE");
        ASSERT_TRUE(trades->Cell("J3").IsError());
        EXPECT_EQ(trades->Cell("J3").TextValue(), "#DIV/0!");
        // A formula that gives "" is a text of length zero, not an empty cell; the two convert
        // differently, as an empty cell gives the number 0 and an empty text raises.
        EXPECT_TRUE(trades->Cell("K2").IsText());
        EXPECT_EQ(trades->Cell("K2").TextValue(), "");
        EXPECT_EQ(trades->Cell("H15").AsText(), "--");
    }
    // LibreOffice keeps the running total as one formula shared down the column.
    auto book = Workbook::Open(FixturePath("lo_layout1.xls"), PatientReader());
    EXPECT_EQ(book->FindByName("Trades")->Cell("L13").AsDouble(), 1862.0);
}

TEST(Workbook, ConstantBooleansAndErrorValues) {
    // FreeXL, the reader before, read a BOOLERR record as the number 1 or 0, error values too.
    auto book = Workbook::Open(FixturePath("boolerr_constants.xls"), PatientReader());
    const auto* values = book->FindByName("Values");
    EXPECT_EQ(values->Cell("A1").AsText(), "TRUE");
    EXPECT_EQ(values->Cell("B1").AsText(), "FALSE");
    // The order is that of the cells A2 to G2, so column c is compared with errors[c - 1]: B2,
    // column 2, with "#DIV/0!".
    const char* errors[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};
    for (int c = 1; c <= 7; ++c) {
        const CellValue cell = values->Cell(2, c);
        ASSERT_TRUE(cell.IsError()) << c;
        EXPECT_EQ(cell.TextValue(), errors[c - 1]);
    }
    // The description passed to AsDouble becomes the subject of the message. TextValue reads an
    // error's text without raising, but AsDouble and AsText refuse an error value.
    EXPECT_EQ(RaisedMessage([&] { values->Cell("B2").AsDouble(values->Describe("B2")); }),
              "cell B2 of the worksheet \"Values\" in " + FixturePath("boolerr_constants.xls") +
                  " holds the error value #DIV/0!, which is not a number");
    // The name is given in lower case with dollar signs, and the message still says G2.
    EXPECT_EQ(RaisedMessage([&] { values->Cell("$g$2").AsText(values->Describe("$g$2")); }),
              "cell G2 of the worksheet \"Values\" in " + FixturePath("boolerr_constants.xls") +
                  " holds the error value #N/A, which is not a text");
}

TEST(Workbook, DatesComeAsText) {
    auto book = Workbook::Open(FixturePath("ts_layout1.xls"), PatientReader());
    const auto range = book->FindByName("Trades")->UsedRange();
    EXPECT_EQ(range.Array.Text(2, 3), "2004-01-05");
}

TEST(Workbook, FilesThatCannotBeReadNameTheFile) {
    const std::string missing = std::string(KOVA_BINARY_DIR) + "/no-such-report.xls";
    EXPECT_EQ(RaisedMessage([&] { Workbook::Open(missing); }),
              "unable to open the workbook " + missing +
                  ": the file does not exist or cannot be read (No such file or directory)");

    const std::string text = std::string(KOVA_BINARY_DIR) + "/not-a-workbook.xls";
    // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
    // the file closed before Open reads it.
    std::ofstream(text) << "Date,Profit\n2004-01-05,100\n";
    EXPECT_EQ(RaisedMessage([&] { Workbook::Open(text); }),
              "unable to open the workbook " + text + ": it is not an Excel 97-2003 workbook (.xls)");

    const std::string xlsx = std::string(KOVA_BINARY_DIR) + "/newer-workbook.xls";
    // PK\x03\x04 is the signature that starts a zip archive, the container of .xlsx files. The
    // content decides the message here, since the file's name ends in .xls.
    std::ofstream(xlsx) << "PK\x03\x04 rest of a zip archive";
    EXPECT_EQ(RaisedMessage([&] { Workbook::Open(xlsx); }),
              "unable to open the workbook " + xlsx +
                  ": it is an Excel 2007 or later workbook; save it as an Excel 97-2003 workbook (.xls)");
}

// At most 15 significant digits are kept: 123456789012345 has 15 and is written out, 1e15 would
// need 16 and gets an exponent of at least two digits. Negative zero loses its sign.
TEST(CellValue, TextOfNumbersIsInGeneralForm) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{0.0, "0"},      {-0.0, "0"},
                 {300.0, "300"},  {-62.5, "-62.5"},
                 {0.1, "0.1"},    {1.0 / 3, "0.333333333333333"},
                 {1e15, "1E+15"}, {123456789012345.0, "123456789012345"},
                 {1e-5, "1E-05"}, {2.5e20, "2.5E+20"}};
    for (const auto& c : cases)
        EXPECT_EQ(CellValue::Number(c.value).AsText(), c.text) << c.value;
    EXPECT_EQ(CellValue().AsText(), "");
    EXPECT_EQ(CellValue::Text("--").AsText(), "--");
}

// Parentheses negate, so "($1,250.00)" is -1250, and surrounding white space is dropped.
TEST(CellValue, NumbersOfTextsAsAutomationTakesThem) {
    struct Case {
        const char* text;
        double value;
    } good[] = {{"12", 12},      {" -3.5 ", -3.5},       {"+4", 4},        {"1e3", 1000}, {".5", 0.5},
                {"7.", 7},       {"1,250.00", 1250},     {"$1,250", 1250}, {"-$5", -5},   {"$-5", -5},
                {"(250)", -250}, {"($1,250.00)", -1250}, {"\t12\r\n", 12}};
    for (const auto& c : good)
        EXPECT_EQ(CellValue::Text(c.text).AsDouble(), c.value) << c.text;
    EXPECT_EQ(CellValue().AsDouble(), 0.0);
    // C's strtod would take "0x10", "inf" and "nan", and the leading part of "12abc"; here the
    // whole text must be a plain decimal number. A comma at either end, a sign inside parentheses
    // and a value too large for a double, 1e400, are refused too.
    for (const char* bad : {"", "twelve", "12abc", "0x10", "inf", "nan", "1e", "-", ".", "12,75 PL", ",5",
                            "1,", "(-5)", "(5", "1e400"})
        EXPECT_EQ(RaisedMessage([&] { CellValue::Text(bad).AsDouble("cell F7"); }),
                  "cell F7 holds \"" + std::string(bad) + "\", which is not a number")
            << bad;
}

// Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. 2147483647 is the largest int32_t
// and must still pass.
TEST(CellValue, WholeNumbersRoundHalfToEven) {
    struct Case {
        double value;
        int32_t whole;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4, 2}, {2.6, 3}, {2147483647.0, 2147483647}};
    for (const auto& c : cases)
        EXPECT_EQ(CellValue::Number(c.value).AsLong(), c.whole) << c.value;
    EXPECT_EQ(CellValue::Text(" 3 ").AsLong(), 3);
    // Without a description the message speaks of "the value". 3e9 exceeds the int32_t range and
    // raises instead of wrapping round.
    EXPECT_EQ(RaisedMessage([] { CellValue::Number(3e9).AsLong(); }),
              "the value holds 3000000000, which is too large for a whole number");
}

// Column letters count in base 26 without a zero: 27 = 1 * 26 + 1 is AA, and 256 = 9 * 26 + 22 is
// IV, the last column of an .xls sheet. The row comes first in the arguments, though last in the
// name.
TEST(CellName, ColumnsBeyondZ) {
    EXPECT_EQ(workbook::CellName(10, 5), "E10");
    EXPECT_EQ(workbook::CellName(1, 26), "Z1");
    EXPECT_EQ(workbook::CellName(1, 27), "AA1");
    EXPECT_EQ(workbook::CellName(7, 256), "IV7");
}
