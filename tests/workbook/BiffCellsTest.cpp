// The walk of a workbook stream's records for every cell, on streams built here from the record
// layouts of BiffCells.h, and the workbook stream of a compound document.
#include <gtest/gtest.h>

#include "BiffStreams.h"
#include "PatientReader.h"
#include "support/Raised.h"
#include "support/TempSuite.h"

#include <cmath>
#include <optional>
#include <variant>

#include "WorkbookStream.h"
#include "platform/Files.h"
#include "workbook/BiffCells.h"
#include "workbook/Workbook.h"

namespace biff = workbook::biff;
using Kind = biff::ResultCell::Kind;

using namespace biffstreams;

namespace {

using Reason = biff::Refusal::Reason;

// Whether the stream was read; a refusal fails the test.
bool Read(std::string_view stream) {
    return std::holds_alternative<biff::Book>(biff::ReadBook(stream));
}

// Why the stream was refused; nothing when it was read.
std::optional<biff::Refusal> Refused(std::string_view stream) {
    auto read = biff::ReadBook(stream);
    if (auto* refusal = std::get_if<biff::Refusal>(&read)) return *refusal;
    return std::nullopt;
}

std::vector<biff::ResultCell> OneSheet(const std::string& records, uint16_t version = biff::kBiff8,
                                       const std::string& globals = "") {
    auto read = biff::ReadBook(Stream({records}, version, globals));
    auto* book = std::get_if<biff::Book>(&read);
    if (!book || book->size() != 1) {
        ADD_FAILURE() << "the stream was not read";
        return {};
    }
    return (*book)[0].cells;
}

} // namespace

TEST(BiffCells, FormulaResultsBooleansAndErrorValues) {
    const std::string records = Formula(0, 0, NumberResult(-62.37)) + Formula(1, 2, MarkedResult(0)) +
                                String8(3, 0, "ab\xE9") + Formula(2, 255, MarkedResult(1, 1)) +
                                Formula(3, 0, MarkedResult(1, 0)) + Formula(4, 0, MarkedResult(2, 0x07)) +
                                Formula(5, 0, MarkedResult(3)) + BoolErr(65535, 1, 1, 0) +
                                BoolErr(6, 1, 0x2A, 1);
    const auto cells = OneSheet(records);
    ASSERT_EQ(cells.size(), 8u);
    EXPECT_EQ(cells[0].kind, Kind::Number);
    EXPECT_EQ(cells[0].number, -62.37);
    EXPECT_TRUE(cells[0].fromFormula);
    EXPECT_EQ(cells[1].kind, Kind::Text);
    EXPECT_EQ(cells[1].row, 1u);
    EXPECT_EQ(cells[1].column, 2u);
    EXPECT_EQ(cells[1].text, "ab\xC3\xA9"); // Latin-1 bytes become UTF-8
    EXPECT_EQ(cells[2].kind, Kind::Boolean);
    EXPECT_EQ(cells[2].column, 255u);
    EXPECT_TRUE(cells[2].boolean);
    EXPECT_EQ(cells[3].kind, Kind::Boolean);
    EXPECT_FALSE(cells[3].boolean);
    EXPECT_EQ(cells[4].kind, Kind::Error);
    EXPECT_EQ(cells[4].error, 0x07);
    EXPECT_EQ(cells[5].kind, Kind::Text);
    EXPECT_EQ(cells[5].text, "");
    EXPECT_EQ(cells[6].kind, Kind::Boolean);
    EXPECT_EQ(cells[6].row, 65535u);
    EXPECT_FALSE(cells[6].fromFormula);
    EXPECT_EQ(cells[7].kind, Kind::Error);
    EXPECT_EQ(cells[7].error, 0x2A);
    EXPECT_EQ(biff::ErrorCodeText(0x2A), "#N/A");
    EXPECT_FALSE(biff::ErrorCodeText(0x08));
    // Gnumeric saves a result beyond a double's range (1E+308*10) as an infinity: Excel's #NUM!.
    for (const double infinity : {HUGE_VAL, -HUGE_VAL}) {
        const auto beyond = OneSheet(Formula(0, 0, NumberResult(infinity)));
        ASSERT_EQ(beyond.size(), 1u);
        EXPECT_EQ(beyond[0].kind, Kind::Error);
        EXPECT_EQ(beyond[0].error, 0x24);
    }
}

TEST(BiffCells, TextsInEveryFormTheWritersUse) {
    const std::string u16Euro = U16(0x20AC), euro = "\xE2\x82\xAC";
    const std::string u16Clef = U16(0xD834) + U16(0xDD1E); // U+1D11E as a surrogate pair
    struct Case {
        const char* what;
        uint16_t version;
        std::string globals;
        std::string records; // after a FORMULA with a text result
        std::string text;
    } cases[] = {
        {"16-bit characters", biff::kBiff8, "", String8(2, 1, u16Euro + U16('x')), euro + "x"},
        {"a surrogate pair", biff::kBiff8, "", String8(2, 1, u16Clef), "\xF0\x9D\x84\x9E"},
        {"a lone surrogate", biff::kBiff8, "", String8(1, 1, U16(0xDC00)), "\xEF\xBF\xBD"},
        {"a CONTINUE with its options byte (Excel, LibreOffice)", biff::kBiff8, "",
         String8(5, 0, "abc") + Continue(std::string("\x01", 1) + u16Euro + U16('d')), "abc" + euro + "d"},
        {"CONTINUE records without options byte (Gnumeric)", biff::kBiff8, "",
         String8(5, 0, "abc") + Continue("d") + Continue("e"), "abcde"},
        {"16-bit characters cut inside one, without options byte", biff::kBiff8, "",
         String8(2, 1, u16Euro + "x") + Continue(std::string(1, '\0')), euro + "x"},
        {"a SHRFMLA record before the STRING", biff::kBiff8, "",
         Record(biff::kSharedFormula, std::string(10, '\0')) + String8(1, 0, "z"), "z"},
        {"ARRAY and TABLE records before the STRING", biff::kBiff8, "",
         Record(biff::kArray, std::string(14, '\0')) + Record(biff::kTable, std::string(16, '\0')) +
             String8(1, 0, "z"),
         "z"},
        {"BIFF5 in Windows-1252", biff::kBiff5, Record(biff::kCodePage, U16(1252)),
         String5(4, "\x80 a") + Continue("b"), euro + " ab"},
        {"BIFF5 without a code page", biff::kBiff5, "", String5(1, "\xE9"), "\xC3\xA9"},
        {"BIFF5 ASCII in another code page", biff::kBiff5, Record(biff::kCodePage, U16(437)),
         String5(2, "ok"), "ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto cells = OneSheet(Formula(0, 0, MarkedResult(0)) + c.records, c.version, c.globals);
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells[0].kind, Kind::Text);
        EXPECT_EQ(cells[0].text, c.text);
    }
}

TEST(BiffCells, SheetsInTheirOrderAndEmbeddedChartsSkipped) {
    // A chart inside the first sheet holds records of its own between its BOF and EOF.
    const std::string chart = Bof(biff::kBiff8, 0x0020) + Formula(9, 9, NumberResult(9)) + kEofRecord;
    auto read =
        biff::ReadBook(Stream({Formula(0, 0, NumberResult(1)) + chart + Formula(1, 0, NumberResult(2)), "",
                               BoolErr(0, 0, 1, 0) + Record(0x0293, std::string(14, '\0'))}));
    ASSERT_TRUE(std::holds_alternative<biff::Book>(read));
    const biff::Book& sheets = std::get<biff::Book>(read);
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[1].name, "Sheet2");
    ASSERT_EQ(sheets[0].cells.size(), 2u);
    EXPECT_EQ(sheets[0].cells[0].number, 1);
    EXPECT_EQ(sheets[0].cells[1].number, 2);
    EXPECT_TRUE(sheets[1].cells.empty());
    ASSERT_EQ(sheets[2].cells.size(), 1u);
    EXPECT_TRUE(sheets[2].cells[0].boolean);
}

TEST(BiffCells, StreamsNotReadWholeAndRightAreRefused) {
    const std::string text = Formula(0, 0, MarkedResult(0));
    std::string noSheetBof = Stream({""});
    noSheetBof.replace(noSheetBof.size() - kEofRecord.size() - 20, 2, U16(0x0203)); // the sheet's BOF
    const std::string goodSheet = Stream({Formula(0, 0, NumberResult(1))});
    ASSERT_TRUE(Read(goodSheet));
    ASSERT_TRUE(Read(Stream({""})));
    struct Case {
        const char* what;
        std::string stream;
    } cases[] = {
        {"empty", ""},
        {"no BOF first", Record(0x0203, std::string(14, '\0')) + Stream({""})},
        {"a sheet's BOF first", Bof(biff::kBiff8, 0x0010) + kEofRecord},

        {"a BOF inside the globals", Stream({""}, biff::kBiff8, Bof(biff::kBiff8, 0x0010))},
        {"globals without EOF", Bof(biff::kBiff8, biff::kGlobals)},
        {"a sheet without EOF", Stream({""}).substr(0, Stream({""}).size() - kEofRecord.size())},
        {"a sheet that is not at its BOF", noSheetBof},
        {"a sheet beyond the stream", Bof(biff::kBiff8, biff::kGlobals) +
                                          Record(biff::kBoundSheet, U32(5000) + std::string(4, '\0')) +
                                          kEofRecord},
        {"a BOUNDSHEET too short for its position",
         Bof(biff::kBiff8, biff::kGlobals) + Record(biff::kBoundSheet, "abc") + kEofRecord},
        {"a CODEPAGE too short", Stream({""}, biff::kBiff8, Record(biff::kCodePage, "a"))},
        {"a FORMULA too short for its fields", Stream({Formula(0, 0, NumberResult(1), 0, 1)})},
        {"a FORMULA shorter than its expression", Stream({Formula(0, 0, NumberResult(1), 4, 1)})},
        {"a column beyond the grid", Stream({Formula(0, 256, NumberResult(1))})},
        {"not a number", Stream({Formula(0, 0, NumberResult(std::nan("")))})},
        // An RK's high 30 bits of a double with the exponent of an infinity or a NaN.
        {"an infinite RK", Stream({Rk(0, 0, 0x7FF00000u, 0)})},
        {"an RK that is not a number", Stream({Rk(0, 0, 0x7FF80000u, 0)})},
        {"an infinite RK of a MULRK", Stream({MulRk(0, 0, {4u, 0xFFF00000u})})},
        {"a result kind the format does not define", Stream({Formula(0, 0, MarkedResult(4))})},
        {"a boolean of 2", Stream({Formula(0, 0, MarkedResult(1, 2))})},
        {"an unknown error code", Stream({Formula(0, 0, MarkedResult(2, 0x08))})},
        {"a text result without its STRING", Stream({text + Formula(1, 0, NumberResult(1))})},
        {"a text result at the sheet's end", Stream({text})},
        {"a text result before an embedded chart",
         Stream({text + Bof(biff::kBiff8, 0x0020) + kEofRecord + String8(1, 0, "a")})},
        {"a text result before another record", Stream({text + Record(0x0203, std::string(14, '\0'))})},
        {"a STRING without a formula", Stream({String8(1, 0, "a")})},
        {"a STRING too short for its length", Stream({text + Record(biff::kString, "\x01")})},
        {"a text longer than its records", Stream({text + String8(4, 0, "abc")})},
        {"a text shorter than its records", Stream({text + String8(2, 0, "abc")})},
        {"a text shorter than its CONTINUE",
         Stream({text + String8(3, 0, "ab") + Continue(std::string("\0cd", 3))})},
        {"a rich text's options", Stream({text + String8(1, 0x08, "a")})},
        {"16-bit characters of an odd length", Stream({text + String8(1, 1, "abc")})},

        {"a BOOLERR too short", Stream({Record(biff::kBoolErr, std::string(7, '\0'))})},
        {"a BOOLERR neither boolean nor error", Stream({BoolErr(0, 0, 1, 2)})},
        {"a BOOLERR error code the format does not define", Stream({BoolErr(0, 0, 0x30, 1)})},
        {"a cell given twice", Stream({Formula(3, 4, NumberResult(1)) + BoolErr(3, 4, 1, 0)})},
    };
    for (const auto& c : cases) {
        const std::optional<biff::Refusal> refusal = Refused(c.stream);
        ASSERT_TRUE(refusal) << c.what;
        EXPECT_EQ(refusal->reason, Reason::Damaged) << c.what;
    }
}

TEST(BiffCells, EveryCutOfAGoodStreamIsRefused) {
    const std::string good =
        Stream({Formula(0, 0, MarkedResult(0)) + String8(3, 0, "abc") + BoolErr(1, 1, 1, 0),
                Formula(2, 2, NumberResult(5))});
    ASSERT_TRUE(Read(good));
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(Read(std::string_view(good).substr(0, n))) << "cut at " << n;
}

// ---------------------------------------------------------------------------------------------
// Every cell record the import can meet.

namespace {

// The one cell of a sheet of `records`; a failure when there is none or more.
biff::ResultCell OnlyCell(const std::string& records, uint16_t version = biff::kBiff8,
                          const std::string& globals = "") {
    const auto cells = OneSheet(records, version, globals);
    if (cells.size() != 1) {
        ADD_FAILURE() << cells.size() << " cells";
        return {};
    }
    return cells[0];
}

std::string Utf16(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text)
        bytes += U16(unit);
    return bytes;
}

} // namespace

TEST(BiffCells, NumbersOfEveryRecord) {
    struct Case {
        const char* what;
        std::string records;
        double value;
    } cases[] = {
        {"NUMBER", Number(3, 4, -62.37), -62.37},
        {"RK integer", Rk(3, 4, (uint32_t(-205) << 2) | 0x02), -205},
        {"RK integer divided by 100", Rk(3, 4, (uint32_t(-205) << 2) | 0x03), -2.05},
        {"RK double's high bits", Rk(3, 4, 0x3FF80000), 1.5}, // 1.5 is 3FF8 0000 0000 0000
        {"RK double divided by 100", Rk(3, 4, 0x40590000 | 0x01), 1.0},
        {"RK largest integer", Rk(3, 4, (uint32_t(0x1FFFFFFF) << 2) | 0x02), 536870911},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const biff::ResultCell cell = OnlyCell(c.records);
        EXPECT_EQ(cell.kind, Kind::Number);
        EXPECT_EQ(cell.row, 3u);
        EXPECT_EQ(cell.column, 4u);
        EXPECT_EQ(cell.number, c.value);
        EXPECT_FALSE(cell.fromFormula);
    }
    // A MULRK's columns, and the blanks of BLANK and MULBLANK, which give no value.
    const auto cells = OneSheet(Blank(0, 0) + MulBlank(1, 0, 3) +
                                MulRk(2, 253, {(7u << 2) | 2, 0x3FF80000, (150u << 2) | 3}));
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].column, 253u);
    EXPECT_EQ(cells[0].number, 7);
    EXPECT_EQ(cells[1].column, 254u);
    EXPECT_EQ(cells[1].number, 1.5);
    EXPECT_EQ(cells[2].column, 255u);
    EXPECT_EQ(cells[2].number, 1.5);
    EXPECT_EQ(cells[2].row, 2u);
}

TEST(BiffCells, TextsOfEveryRecord) {
    const std::string euro = "\xE2\x82\xAC", eAcute = "\xC3\xA9";
    const std::string sst =
        Sst(4, {Text8(3, 0, "abc") + Text8(2, 1, Utf16(u"\u20ACx")) +
                    // A rich text (two runs) with phonetic data (5 bytes) whose characters are split:
                    // the CONTINUE opens with the options byte of their new width.
                    U16(4) + std::string("\x0C", 1) + U16(2) + U32(5) + "de",
                std::string("\x01", 1) + Utf16(u"\u20ACf") + std::string(8, 'r') + "phone" +
                    // An empty string, its header at the record's start.
                    Text8(0, 0, "")});
    struct Case {
        const char* what;
        uint16_t version;
        std::string globals;
        std::string records;
        std::string text;
    } cases[] = {
        {"LABEL, 8-bit characters", biff::kBiff8, "", Label(1, 2, Text8(3, 0, "-2\xE9")), "-2" + eAcute},
        {"LABEL, 16-bit characters", biff::kBiff8, "", Label(1, 2, Text8(2, 1, Utf16(u"\u20AC2"))),
         euro + "2"},
        {"LABEL in BIFF5", biff::kBiff5, "", Label(1, 2, U16(2) + "\x80z"), euro + "z"},
        {"LABELSST", biff::kBiff8, sst, LabelSst(1, 2, 0), "abc"},
        {"LABELSST, 16-bit", biff::kBiff8, sst, LabelSst(1, 2, 1), euro + "x"},
        {"LABELSST, split rich text", biff::kBiff8, sst, LabelSst(1, 2, 2), "de" + euro + "f"},
        {"LABELSST, empty", biff::kBiff8, sst, LabelSst(1, 2, 3), ""},
        {"RSTRING in BIFF8 (Gnumeric)", biff::kBiff8, "",
         Record(biff::kRString,
                U16(1) + U16(2) + U16(15) + Text8(4, 0, "Cost") + U16(2) + std::string(8, '\0')),
         "Cost"},
        {"RSTRING in BIFF5 (Gnumeric)", biff::kBiff5, "",
         Record(biff::kRString, U16(1) + U16(2) + U16(15) + U16(3) + "465" + "\x02" + std::string(4, '\0')),
         "465"},
        {"BIFF5 in code page 1251", biff::kBiff5, Record(biff::kCodePage, U16(1251)),
         Label(1, 2, U16(2) + "\xC4\xE0"), "\xD0\x94\xD0\xB0"},
        {"BIFF5 in code page 1200 (Gnumeric's 8-bit texts)", biff::kBiff5, Record(biff::kCodePage, U16(1200)),
         Label(1, 2, U16(2) + "\xE9z"), eAcute + "z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const biff::ResultCell cell = OnlyCell(c.records, c.version, c.globals);
        EXPECT_EQ(cell.kind, Kind::Text);
        EXPECT_EQ(cell.row, 1u);
        EXPECT_EQ(cell.column, 2u);
        EXPECT_EQ(cell.text, c.text);
    }
}

TEST(BiffCells, RecordsThatClaimMoreThanTheyHoldAreRefused) {
    const std::string sst = Sst(1, {Text8(3, 0, "abc")});
    struct Case {
        const char* what;
        uint16_t version;
        std::string globals;
        std::string records;
    } cases[] = {
        // FreeXL took the missing characters from the cell read before: "-2" became -205.
        {"a LABEL of more characters than it holds", biff::kBiff8, "", Label(0, 0, Text8(3, 0, "-2"))},
        {"a LABEL of fewer characters than it holds", biff::kBiff8, "", Label(0, 0, Text8(1, 0, "-2"))},
        {"a BIFF5 LABEL of more bytes than it holds", biff::kBiff5, "", Label(0, 0, U16(3) + "-2")},
        {"a LABEL cut inside a 16-bit character", biff::kBiff8, "", Label(0, 0, Text8(1, 1, "a"))},
        {"an SST string longer than its records", biff::kBiff8, Sst(1, {Text8(4, 0, "abc")}),
         LabelSst(0, 0, 0)},
        {"an SST of more strings than it holds", biff::kBiff8, Sst(2, {Text8(3, 0, "abc")}),
         LabelSst(0, 0, 0)},
        {"an SST with bytes after its strings", biff::kBiff8, Sst(1, {Text8(2, 0, "abc")}),
         LabelSst(0, 0, 0)},
        {"an SST whose runs reach past it", biff::kBiff8,
         Sst(1, {U16(1) + std::string("\x08", 1) + U16(3) + "a" + std::string(8, 'r')}), ""},
        {"a CONTINUE's options byte of another kind", biff::kBiff8,
         Sst(1, {Text8(2, 0, "a"), std::string("\x02", 1) + "b"}), LabelSst(0, 0, 0)},
        {"a LABELSST beyond the SST", biff::kBiff8, sst, LabelSst(0, 0, 1)},
        {"a LABELSST without an SST", biff::kBiff8, "", LabelSst(0, 0, 0)},
        {"an RSTRING whose runs are cut", biff::kBiff8, "",
         Record(biff::kRString,
                U16(0) + U16(0) + U16(15) + Text8(1, 0, "a") + U16(2) + std::string(7, '\0'))},
        {"a BIFF5 RSTRING without its runs' count", biff::kBiff5, "",
         Record(biff::kRString, U16(0) + U16(0) + U16(15) + U16(1) + "a")},
        {"a NUMBER cut short", biff::kBiff8, "", Record(biff::kNumber, std::string(13, '\0'))},
        {"a NUMBER too long", biff::kBiff8, "", Record(biff::kNumber, std::string(15, '\0'))},
        {"a NUMBER not finite", biff::kBiff8, "", Number(0, 0, HUGE_VAL)},
        {"an RK cut short", biff::kBiff8, "", Record(biff::kRk, std::string(9, '\0'))},
        {"a MULRK whose last column does not match", biff::kBiff8, "",
         Record(biff::kMulRk, U16(0) + U16(1) + U16(15) + U32(2) + U16(3))},
        {"a MULRK beyond the grid", biff::kBiff8, "", MulRk(0, 255, {2, 2})},
        {"a MULBLANK cut inside a column", biff::kBiff8, "",
         Record(biff::kMulBlank, U16(0) + U16(1) + "\x0F")},
        {"a BLANK too long", biff::kBiff8, "", Record(biff::kBlank, std::string(7, '\0'))},
        {"a number and a text in one cell", biff::kBiff8, "",
         Number(1, 1, 1) + Label(1, 1, Text8(1, 0, "a"))},
        {"a MULRK over a NUMBER's cell", biff::kBiff8, "", Number(1, 2, 1) + MulRk(1, 1, {2, 2})},
        {"a FORMAT code longer than its record", biff::kBiff8,
         Record(biff::kFormat, U16(164) + Text8(9, 0, "0.00")), ""},
        {"an XF cut short", biff::kBiff8, Record(biff::kXf, "\x01\x00\x02"), ""},
        {"a sheet name longer than its record", biff::kBiff8, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string stream = Stream({c.records}, c.version, c.globals);
        if (std::string(c.what) == "a sheet name longer than its record")
            stream[stream.find("Sheet1") - 2] = 7; // the name's length
        const std::optional<biff::Refusal> refusal = Refused(stream);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->reason, Reason::Damaged);
    }
}

TEST(BiffCells, NumbersInDateFormatsAreTheirDatesText) {
    // Cell formats (XF) 0-4: General, the built-in date 14, time 18 and date and time 22, and a
    // FORMAT code of the workbook's own.
    const std::string globals = Format(164, "dd/mm/yyyy") + Format(165, "[h]:mm") + Format(166, "0.00\"d\"") +
                                Xf(0) + Xf(14) + Xf(18) + Xf(22) + Xf(164) + Xf(165) + Xf(166) + Xf(47);
    struct Case {
        uint16_t xf;
        double value;
        const char* text; // nothing: the number
    } cases[] = {
        {0, 38000.75, nullptr},
        {1, 38000.75, "2004-01-14"},
        {2, 38000.75, "18:00:00"},
        {3, 38000.75, "2004-01-14 18:00:00"},
        {4, 38000, "2004-01-14"},
        {5, 0.5, "12:00:00"},
        {6, 38000, nullptr},
        {7, 0.25, "06:00:00"},
        // The days spreadsheets count: 1900-02-29, the first day for days 0 and 1.
        {1, 59, "1900-02-28"},
        {1, 60, "1900-02-29"},
        {1, 61, "1900-03-01"},
        {1, 0, "1900-01-01"},
        {1, 1, "1900-01-01"},
        {1, 73110, "2100-03-01"},
        {1, 2958465.5, "9999-12-31"},
        // Seconds rounded to the nearest, the whole day's end as 24:00:00.
        {2, 12345.678901, "16:17:37"},
        {2, 5.7870e-6, "00:00:00"},
        {2, 5.78704e-6, "00:00:01"},
        {3, 0.999995, "1900-01-01 24:00:00"},
        // No date shows a number before day 0 or after 9999-12-31.
        {1, -1, nullptr},
        {2, -0.25, nullptr},
        {1, 2958466, nullptr},
        {3, 1e300, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.xf) + " " + std::to_string(c.value));
        for (const std::string& record : {Number(0, 0, c.value, c.xf)}) {
            const biff::ResultCell cell = OnlyCell(record, biff::kBiff8, globals);
            if (c.text) {
                EXPECT_EQ(cell.kind, Kind::Text);
                EXPECT_EQ(cell.text, c.text);
            } else {
                EXPECT_EQ(cell.kind, Kind::Number);
                EXPECT_EQ(cell.number, c.value);
            }
        }
    }
    // RK and MULRK numbers too, in BIFF5 as well, and the 1904 date system.
    EXPECT_EQ(OnlyCell(Rk(0, 0, 38000u << 2 | 2, 1), biff::kBiff8, globals).text, "2004-01-14");
    const std::string globals5 =
        Format(164, "yyyy-mm-dd", biff::kBiff5) + Xf(0, biff::kBiff5) + Xf(164, biff::kBiff5);
    EXPECT_EQ(OnlyCell(Rk(0, 0, 38000u << 2 | 2, 1), biff::kBiff5, globals5).text, "2004-01-14");
    const std::string mulrk = Record(biff::kMulRk, U16(0) + U16(0) + U16(1) + U32(38000u << 2 | 2) + U16(0));
    EXPECT_EQ(OnlyCell(mulrk, biff::kBiff8, globals).text, "2004-01-14");
    EXPECT_EQ(OnlyCell(Number(0, 0, 38000, 1), biff::kBiff8, Record(biff::kDateMode, U16(1)) + globals).text,
              "2008-01-15");
    EXPECT_EQ(OnlyCell(Number(0, 0, 1, 1), biff::kBiff8, Record(biff::kDateMode, U16(1)) + globals).text,
              "1904-01-02");
    // A FORMAT record after the XF that names it.
    EXPECT_EQ(OnlyCell(Number(0, 0, 38000, 0), biff::kBiff8, Xf(167) + Format(167, "yyyy-mm-dd")).text,
              "2004-01-14");
    // A formula's result is its number whatever its format.
    EXPECT_EQ(OnlyCell(Formula(0, 0, NumberResult(38000)), biff::kBiff8, globals).number, 38000);
}

TEST(BiffCells, TheDateFieldsOfFormatCodes) {
    using biff::DateForm;
    struct Case {
        const char* code;
        DateForm form;
    } cases[] = {
        {"General", DateForm::None},
        {"0.00", DateForm::None},
        {"#,##0.00 \"days\"", DateForm::None},
        {"\\d0", DateForm::None},
        {"[Red]0;[Blue]-0", DateForm::None},
        {"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)", DateForm::None},
        {"[$$-409]#,##0.00", DateForm::None},
        {"0.00E+00", DateForm::None},
        {"@", DateForm::None},
        {"yyyy-mm-dd", DateForm::Date},
        {"m/d/yy", DateForm::Date},
        {"MM/DD/YYYY", DateForm::Date},
        {"d-mmm", DateForm::Date},
        {"mmm-yy", DateForm::Date},
        {"[$-409]mmmm d, yyyy", DateForm::Date},
        {"mm/dd/yyyy;@", DateForm::Date},
        {"h:mm AM/PM", DateForm::Time},
        {"[h]:mm:ss", DateForm::Time},
        {"mm:ss", DateForm::Time},
        {"hh:mm", DateForm::Time},
        {"dd/mm/yyyy hh:mm", DateForm::DateTime},
        {"yyyy-mm-dd hh:mm:ss", DateForm::DateTime},
    };
    for (const auto& c : cases)
        EXPECT_EQ(biff::CodeDateForm(c.code), c.form) << c.code;
    for (uint16_t index = 0; index < 200; ++index) {
        const DateForm expected = index >= 14 && index <= 17 ? DateForm::Date
                                  : index == 22              ? DateForm::DateTime
                                  : (index >= 18 && index <= 21) || (index >= 45 && index <= 47)
                                      ? DateForm::Time
                                      : DateForm::None;
        EXPECT_EQ(biff::BuiltInDateForm(index), expected) << index;
    }
}

TEST(BiffCells, VersionsAndEncryption) {
    struct Case {
        const char* what;
        std::string stream;
        Reason reason;
        const char* version;
    } cases[] = {
        {"Excel 2.1", Record(biff::kBofBiff2, U16(2) + U16(0x10)) + kEofRecord, Reason::OtherVersion,
         "Excel 2.1"},
        {"Excel 3.0", Record(biff::kBofBiff3, U16(0) + U16(0x10)) + kEofRecord, Reason::OtherVersion,
         "Excel 3.0"},
        {"Excel 4.0", Record(biff::kBofBiff4, U16(0) + U16(0x10)) + kEofRecord, Reason::OtherVersion,
         "Excel 4.0"},
        {"a BOF of a version the format does not define", Bof(0x0400, biff::kGlobals) + kEofRecord,
         Reason::OtherVersion, ""},
        {"encrypted (FILEPASS), the rest unreadable",
         Stream({Number(0, 0, 1)}, biff::kBiff8, Record(biff::kFilePass, std::string(54, '\x5A'))),
         Reason::PasswordProtected, ""},
        {"encrypted BIFF5", Stream({""}, biff::kBiff5, Record(biff::kFilePass, std::string(4, '\x5A'))),
         Reason::PasswordProtected, ""},
        {"a BIFF5 text in a code page the program does not know",
         Stream({Label(0, 0, U16(1) + "\x82")}, biff::kBiff5, Record(biff::kCodePage, U16(3))),
         Reason::CodePage, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<biff::Refusal> refusal = Refused(c.stream);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->reason, c.reason);
        EXPECT_EQ(refusal->version, c.version);
    }
    // BIFF5 and BIFF8 are read.
    EXPECT_EQ(OnlyCell(Number(0, 0, 2), biff::kBiff5).number, 2);
    EXPECT_EQ(OnlyCell(Number(0, 0, 2), biff::kBiff8).number, 2);
}

TEST(BiffCells, FormulasSavedWithoutTheirResultsAreComputedFromTheWorkbooksCells) {
    // Each writer's marks (WriterMarksTest.cpp holds the whole table): WriteExcel's BOF without
    // WRITEACCESS, POI's BOF, xlwt's BOF with the bare bytes of its WRITEACCESS. The formulas these
    // builders write are =7710 (three bytes 0x1E: a tInt); a formula of another sheet is computed
    // too.
    const uint16_t notGiven = biff::kAlwaysCalculate | biff::kCalculateOnLoad;
    const auto writeExcel = [](std::string stream) { return WithBuild(std::move(stream), 3515, 1996); };
    const auto poi = [](std::string stream) { return WithBuild(std::move(stream), 4307, 1996); };
    const std::string xlwtAccess = WriteAccess("None", true);
    struct Case {
        const char* what;
        std::string stream;
        std::vector<double> numbers; // of the formula cells, sheet after sheet
    } cases[] = {
        {"WriteExcel: a formula written without a value (flags 0x0003), one with",
         writeExcel(
             Stream({Formula(4, 1, NumberResult(5)) + Formula(6, 7, NumberResult(0), 3, 0, notGiven)})),
         {5, 7710}},
        {"POI forced: calculation engine 0",
         poi(Stream({"", Formula(2, 3, NumberResult(465)) + Formula(3, 3, NumberResult(12))}, biff::kBiff8,
                    RecalcId(0))),
         {7710, 7710}},
        {"POI unevaluated: every result 0",
         poi(Stream({Number(0, 0, 3) + Formula(1, 5, NumberResult(0)) + Formula(2, 5, NumberResult(0))})),
         {7710, 7710}},
        {"xlwt: every result an empty text",
         WithBuild(Stream({Formula(9, 0, MarkedResult(biff::kResultEmptyText)) +
                           Formula(10, 0, MarkedResult(0)) + String8(0, 0, "")},
                          biff::kBiff8, xlwtAccess),
                   3515, 1996),
         {7710, 7710}},
        // Computed results read as stored: POI's 0 among other results, WriteExcel's formulas with a
        // value, and the results of a workbook of no writer's marks whatever they are (always
        // calculate with a 0, every result 0, engine 0).
        {"POI evaluated",
         poi(Stream({Formula(1, 5, NumberResult(0)) + Formula(2, 5, NumberResult(465))})),
         {0, 465}},
        {"WriteExcel with values",
         writeExcel(Stream({Formula(1, 5, NumberResult(465)) + Formula(2, 5, NumberResult(0))})),
         {465, 0}},
        {"Excel's engine", Stream({Formula(1, 5, NumberResult(465))}, biff::kBiff8, RecalcId(191029)), {465}},
        {"always calculate", Stream({Formula(1, 5, NumberResult(0), 3, 0, biff::kAlwaysCalculate)}), {0}},
        {"engine 0", Stream({Formula(1, 5, NumberResult(0))}, biff::kBiff8, RecalcId(0)), {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::variant<biff::Book, biff::Refusal> read = biff::ReadBook(c.stream);
        ASSERT_TRUE(std::holds_alternative<biff::Book>(read));
        std::vector<double> numbers;
        for (const biff::Sheet& sheet : std::get<biff::Book>(read))
            for (const biff::ResultCell& cell : sheet.cells)
                if (cell.fromFormula) {
                    EXPECT_EQ(cell.kind, Kind::Number);
                    numbers.push_back(cell.number);
                }
        EXPECT_EQ(numbers, c.numbers);
    }
    // POI's 0 result beside a text is evaluated, and engine 0 without formulas is read.
    EXPECT_TRUE(Read(poi(Stream({Number(0, 0, 0)}, biff::kBiff8, RecalcId(0)))));
    const auto poiCells = std::get<biff::Book>(biff::ReadBook(poi(
        Stream({Formula(1, 5, NumberResult(0)) + Formula(2, 5, MarkedResult(0)) + String8(2, 0, "--")}))));
    ASSERT_EQ(poiCells.at(0).cells.size(), 2u);
    EXPECT_EQ(poiCells[0].cells[0].number, 0);
    EXPECT_EQ(poiCells[0].cells[1].text, "--");
}

// ---------------------------------------------------------------------------------------------
// The workbook stream of a compound document.

TEST(WorkbookStream, TheWorkbookStreamElseTheBookStream) {
    // The stream's bytes, or nothing.
    const auto streamOf = [](const std::string& file) -> std::optional<std::string> {
        const std::optional<workbook::StreamBytes> bytes = workbook::WorkbookStream(file);
        if (!bytes) return std::nullopt;
        return std::string(bytes->View());
    };
    // Small enough for the document's mini stream, and large enough for its big sectors.
    for (size_t size : {300u, 5000u}) {
        SCOPED_TRACE(size);
        const std::string biff8(size, '8'), biff5(size, '5');
        // Both streams in one file (a dual-stream save, Gnumeric writes "Book" first): the newer.
        EXPECT_EQ(streamOf(CompoundDocument({{"Book", biff5}, {"Workbook", biff8}})), biff8);
        EXPECT_EQ(streamOf(CompoundDocument({{"Book", biff5}})), biff5);
        EXPECT_EQ(streamOf(CompoundDocument({{"Workbook", biff8}})), biff8);
        // The names compare without regard to case, as LibreOffice, Gnumeric and xlrd read them.
        EXPECT_EQ(streamOf(CompoundDocument({{"BOOK", biff5}, {"WORKBOOK", biff8}})), biff8);
        EXPECT_EQ(streamOf(CompoundDocument({{"book", biff5}})), biff5);
        EXPECT_EQ(streamOf(CompoundDocument({{"WorkBook", biff8}})), biff8);
        EXPECT_FALSE(streamOf(CompoundDocument({{"WordDocument", biff8}})));
        EXPECT_FALSE(streamOf(CompoundDocument({{"Workbooks", biff8}})));
        const std::string file = CompoundDocument({{"Workbook", biff8}});
        EXPECT_FALSE(streamOf(file.substr(0, file.size() / 2)));
    }
    EXPECT_FALSE(streamOf(""));
    EXPECT_FALSE(streamOf("PK\x03\x04 a zip archive"));
}

// ---------------------------------------------------------------------------------------------
// The reader program on workbooks built here.

TEST(WorkbookReaderCells, WhatTheRecordsHoldIsWhatTheWorkbookGives) {
    // A rich text (RSTRING, as Gnumeric writes a text with formatting runs), a shared string and a
    // date: FreeXL gave the first as an empty cell.
    const std::string globals = Sst(1, {Text8(7, 0, "Channel")}) + Xf(0) + Xf(14);
    const std::string records =
        Record(biff::kRString,
               U16(4) + U16(5) + U16(0) + Text8(3, 0, "465") + U16(1) + std::string(4, '\0')) +
        LabelSst(2, 1, 0) + Number(1, 2, 38000, 1) + MulRk(3, 0, {(7u << 2) | 2, (-205u << 2) | 3});
    TempSuite temp;
    const std::string path = temp.WriteFile(
        "built.xls", CompoundDocument({{"Workbook", Stream({records}, biff::kBiff8, globals)}}));
    const auto book = workbook::Workbook::Open(path, workbooktests::PatientReader());
    const workbook::Worksheet& sheet = book->Item(1);
    EXPECT_EQ(sheet.Cell("F5").AsDouble(), 465);
    EXPECT_EQ(sheet.Cell("B3").AsText(), "Channel");
    EXPECT_EQ(sheet.Cell("C2").AsText(), "2004-01-14");
    EXPECT_EQ(sheet.Cell("A4").AsDouble(), 7);
    EXPECT_EQ(sheet.Cell("B4").AsDouble(), -2.05);
}

TEST(WorkbookReaderCells, RefusalsSayTheirReason) {
    struct Case {
        const char* what;
        std::string stream;
        const char* streamName; // null: the file is the stream's records alone
        std::string message;    // after "unable to open the workbook PATH: ", or empty for ReaderFailure
    } cases[] = {
        // FreeXL took the missing characters from the cell read before: "-2" became -205.
        {"a LABEL of more characters than it holds",
         Stream({Number(0, 0, 205) + Label(1, 0, Text8(4, 0, "-2"))}), "Workbook", ""},
        {"an encrypted workbook",
         Stream({Number(0, 0, 1)}, biff::kBiff8, Record(biff::kFilePass, std::string(54, '\x5A'))),
         "Workbook", "the workbook is protected by a password"},
        {"an Excel 5.0/95 workbook in a code page the program does not know",
         Stream({Label(0, 0, U16(1) + "\x82")}, biff::kBiff5, Record(biff::kCodePage, U16(3))), "Book",
         "it is an Excel 5.0/95 workbook that KOVA cannot read; save it as an Excel 97-2003 workbook (.xls)"},
        {"formulas saved without their results, one said so only after the cells were handed out",
         WithBuild(
             Stream({Number(0, 0, 1) + Formula(2, 7, NumberResult(0)) + Record(biff::kUncalced, U16(0))},
                    biff::kBiff8, WriteAccess("trader") + RecalcId(191029)),
             6402, 1997),
         "Workbook",
         "its formulas were saved before they were recalculated, so their results may be out of date (cell "
         "H3 of the worksheet \"Sheet1\"); " +
             workbook::NoResultRemedy()},
        {"a workbook stream of another version", Stream({Number(0, 0, 1)}, 0x0400), "Workbook",
         "it is a workbook of an Excel version other than 97-2003 and 5.0/95; save it as an Excel 97-2003 "
         "workbook (.xls)"},
        // An Excel 2.1, 3.0 or 4.0 worksheet: its records alone, no compound document.
        {"an Excel 2.1 worksheet", Record(biff::kBofBiff2, U16(2) + U16(0x10)) + kEofRecord, nullptr,
         "it is an Excel 2.1 workbook; save it as an Excel 97-2003 workbook (.xls)"},
        {"an Excel 3.0 worksheet", Record(biff::kBofBiff3, U16(0) + U16(0x10)) + kEofRecord, nullptr,
         "it is an Excel 3.0 workbook; save it as an Excel 97-2003 workbook (.xls)"},
        {"an Excel 4.0 worksheet", Record(biff::kBofBiff4, U16(0) + U16(0x10)) + kEofRecord, nullptr,
         "it is an Excel 4.0 workbook; save it as an Excel 97-2003 workbook (.xls)"},
        {"a file that begins as an Excel 2.1 worksheet and is none", std::string("\x09\x00\xFF\xFF", 4),
         nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempSuite temp;
        const std::string path = temp.WriteFile(
            "built.xls", c.streamName ? CompoundDocument({{c.streamName, c.stream}}) : c.stream);
        EXPECT_EQ(RaisedMessage([&] { workbook::Workbook::Open(path, workbooktests::PatientReader()); }),
                  c.message.empty() ? workbook::Workbook::ReaderFailure(path)
                                    : "unable to open the workbook " + path + ": " + c.message);
    }
}

TEST(WorkbookReaderCells, WorkbooksOfOtherProducers) {
    // tests/data/producers (their scripts beside them): what each file holds and how it is read.
    using R = std::optional<Reason>;
    struct Case {
        const char* file;
        R reason;              // nothing: read
        const char* cell = ""; // NoResults: the sheet and cell named
    } cases[] = {
        {"damaged_label_biff5.xls", Reason::Damaged},
        {"damaged_label_biff8.xls", Reason::Damaged},
        {"poi_encrypted.xls", Reason::PasswordProtected},
        {"sheetjs2_layout3.xls", Reason::OtherVersion},
        {"poi_layout1_not_evaluated.xls", std::nullopt},
        {"wxl_layout3_formulas_no_values.xls", std::nullopt},
        {"xlwt_layout2_formulas.xls", std::nullopt},
        {"poi_layout1_evaluated.xls", std::nullopt},
        {"wxl_layout3_formula_values.xls", std::nullopt},
        {"gnm_layout1_runs.xls", std::nullopt},
        {"gnm95_layout1_runs.xls", std::nullopt},
        {"sheetjs_layout1.xls", std::nullopt},
        {"sheetjs95_layout2.xls", std::nullopt},
        {"sheetjs_rina4_half_lot.xls", std::nullopt},
        {"sheetjs95_rina5_quarter_lot.xls", std::nullopt},
        {"xlwt_layout1_runs.xls", std::nullopt},
        {"gnmde_layout2_formulas.xls", std::nullopt},
        // Gnumeric's report with an UNCALCED record after the Trades sheet's first cell
        // (make_late_uncalced.py): the results handed out were saved before a recalculation.
        {"gnm_layout2_late_uncalced.xls", Reason::NoResults, "Trades F3"},
    };
    struct Discard : biff::CellSink {
        void Sheet(std::string_view) override {}
        void Cell(const biff::ResultCell&) override {}
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string file;
        ASSERT_EQ(
            platform::ReadWholeFile(std::string(KOVA_SOURCE_DIR) + "/tests/data/producers/" + c.file, file),
            0);
        Discard discard;
        const std::optional<biff::Refusal> refusal = workbook::ReadWorkbookFile(file, discard);
        ASSERT_EQ(refusal.has_value(), c.reason.has_value());
        if (!refusal) continue;
        EXPECT_EQ(refusal->reason, *c.reason);
        if (refusal->reason == Reason::NoResults)
            EXPECT_EQ(refusal->sheet + " " + workbook::CellName(refusal->row + 1, refusal->column + 1),
                      c.cell);
        if (refusal->reason == Reason::OtherVersion) EXPECT_EQ(refusal->version, "Excel 2.1");
    }
    // Gnumeric's texts with formatting runs (RSTRING), which FreeXL gave as empty cells.
    const auto book =
        workbook::Workbook::Open(std::string(KOVA_SOURCE_DIR) + "/tests/data/producers/gnm_layout1_runs.xls",
                                 workbooktests::PatientReader());
    EXPECT_EQ(book->FindByName("Trades")->Cell("F2").AsText(), "Long Entry");
}

TEST(BiffCells, DimensionsOfAnySizeAreSkipped) {
    // DIMENSIONS is not relied on: xlrd skips an empty one, and producers in the wild write 16 bytes.
    for (const uint16_t version : {biff::kBiff8, biff::kBiff5})
        for (const size_t size : {0u, 10u, 14u, 16u}) {
            SCOPED_TRACE(std::to_string(version) + " " + std::to_string(size));
            const auto cells =
                OneSheet(Record(biff::kDimensions, std::string(size, '\x7F')) + Number(0, 0, 2), version);
            ASSERT_EQ(cells.size(), 1u);
            EXPECT_EQ(cells[0].number, 2);
        }
}

TEST(BiffCells, SheetsListedAtOnePlaceAreRefusedBeforeAnySheetIsRead) {
    // 200,000 BOUNDSHEETs that point at one sheet: refused as damaged with no sheet handed out (the
    // walk read that sheet once for every one of them).
    struct Counting : biff::CellSink {
        size_t sheets = 0;
        void Sheet(std::string_view) override { ++sheets; }
        void Cell(const biff::ResultCell&) override {}
    };
    for (const size_t count : {2u, 200000u}) {
        SCOPED_TRACE(count);
        const std::string boundSheet = Record(biff::kBoundSheet, U32(0) + std::string(2, '\0') +
                                                                     std::string("\x01\x00"
                                                                                 "A",
                                                                                 3));
        const size_t sheetAt =
            Bof(biff::kBiff8, biff::kGlobals).size() + count * boundSheet.size() + kEofRecord.size();
        std::string stream = Bof(biff::kBiff8, biff::kGlobals);
        for (size_t i = 0; i < count; ++i)
            stream += Record(biff::kBoundSheet, U32(static_cast<uint32_t>(sheetAt)) + std::string(2, '\0') +
                                                    std::string("\x01\x00"
                                                                "A",
                                                                3));
        stream += kEofRecord + Bof(biff::kBiff8, 0x0010) + Number(0, 0, 1) + kEofRecord;
        Counting sink;
        const std::optional<biff::Refusal> refusal = biff::ReadCells(stream, sink);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->reason, Reason::Damaged);
        EXPECT_EQ(sink.sheets, 0u);
    }
    // Two sheets at two places read.
    EXPECT_TRUE(Read(Stream({Number(0, 0, 1), Number(0, 0, 2)})));
}
