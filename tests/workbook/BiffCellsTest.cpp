// The walk of a workbook stream's records for the cells FreeXL does not read (formula results,
// booleans, error values), on streams built here from the record layouts of BiffCells.h, and the
// workbook stream of a compound document.
#include <gtest/gtest.h>

#include "BiffStreams.h"

#include <cmath>

#include "WorkbookStream.h"
#include "workbook/BiffCells.h"

namespace biff = workbook::biff;
using Kind = biff::ResultCell::Kind;

using namespace biffstreams;

namespace {

std::vector<biff::ResultCell> OneSheet(const std::string& records, uint16_t version = biff::kBiff8,
                                       const std::string& globals = "") {
    const auto read = biff::ReadResultCells(Stream({records}, version, globals));
    if (!read || read->sheets.size() != 1) {
        ADD_FAILURE() << "the stream was not read";
        return {};
    }
    EXPECT_EQ(read->version, version);
    return read->sheets[0];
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
    const auto read =
        biff::ReadResultCells(Stream({Formula(0, 0, NumberResult(1)) + chart + Formula(1, 0, NumberResult(2)),
                                      "", BoolErr(0, 0, 1, 0) + Record(0x0203, std::string(14, '\0'))}));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->sheets.size(), 3u);
    ASSERT_EQ(read->sheets[0].size(), 2u);
    EXPECT_EQ(read->sheets[0][0].number, 1);
    EXPECT_EQ(read->sheets[0][1].number, 2);
    EXPECT_TRUE(read->sheets[1].empty());
    ASSERT_EQ(read->sheets[2].size(), 1u);
    EXPECT_TRUE(read->sheets[2][0].boolean);
}

TEST(BiffCells, StreamsNotReadWholeAndRightAreRefused) {
    const std::string text = Formula(0, 0, MarkedResult(0));
    std::string noSheetBof = Stream({""});
    noSheetBof.replace(noSheetBof.size() - kEofRecord.size() - 20, 2, U16(0x0203)); // the sheet's BOF
    const std::string goodSheet = Stream({Formula(0, 0, NumberResult(1))});
    ASSERT_TRUE(biff::ReadResultCells(goodSheet));
    ASSERT_TRUE(biff::ReadResultCells(Stream({""})));
    std::string biff5Sheet = goodSheet;
    biff5Sheet.replace(goodSheet.find(Bof(biff::kBiff8, 0x0010)) + biff::kHeaderBytes, 2, U16(biff::kBiff5));
    struct Case {
        const char* what;
        std::string stream;
    } cases[] = {
        {"empty", ""},
        {"no BOF first", Record(0x0203, std::string(14, '\0')) + Stream({""})},
        {"a sheet's BOF first", Bof(biff::kBiff8, 0x0010) + kEofRecord},
        {"BIFF4", Bof(0x0400, biff::kGlobals) + kEofRecord},
        {"a BOF inside the globals", Stream({""}, biff::kBiff8, Bof(biff::kBiff8, 0x0010))},
        {"globals without EOF", Bof(biff::kBiff8, biff::kGlobals)},
        {"a sheet without EOF", Stream({""}).substr(0, Stream({""}).size() - kEofRecord.size())},
        {"a sheet of another version", biff5Sheet},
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
        {"an infinite number", Stream({Formula(0, 0, NumberResult(HUGE_VAL))})},
        {"not a number", Stream({Formula(0, 0, NumberResult(std::nan("")))})},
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
        {"a BIFF5 text beyond ASCII in code page 437",
         Stream({text + String5(1, "\x82")}, biff::kBiff5, Record(biff::kCodePage, U16(437)))},
        {"a BOOLERR too short", Stream({Record(biff::kBoolErr, std::string(7, '\0'))})},
        {"a BOOLERR neither boolean nor error", Stream({BoolErr(0, 0, 1, 2)})},
        {"a BOOLERR error code the format does not define", Stream({BoolErr(0, 0, 0x30, 1)})},
        {"a cell given twice", Stream({Formula(3, 4, NumberResult(1)) + BoolErr(3, 4, 1, 0)})},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(biff::ReadResultCells(c.stream)) << c.what;
}

TEST(BiffCells, EveryCutOfAGoodStreamIsRefused) {
    const std::string good =
        Stream({Formula(0, 0, MarkedResult(0)) + String8(3, 0, "abc") + BoolErr(1, 1, 1, 0),
                Formula(2, 2, NumberResult(5))});
    ASSERT_TRUE(biff::ReadResultCells(good));
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(biff::ReadResultCells(std::string_view(good).substr(0, n))) << "cut at " << n;
}

// ---------------------------------------------------------------------------------------------
// The workbook stream of a compound document.

TEST(WorkbookStream, TheStreamOfTheVersionFreeXLRead) {
    using workbook::StreamName;
    // Small enough for the document's mini stream, and large enough for its big sectors.
    for (size_t size : {300u, 5000u}) {
        SCOPED_TRACE(size);
        const std::string biff8(size, '8'), biff5(size, '5');
        // Both streams in one file (a dual-stream save): the one of the version FreeXL read.
        const std::string both = CompoundDocument({{"Book", biff5}, {"Workbook", biff8}});
        EXPECT_EQ(workbook::WorkbookStream(both, StreamName::Workbook), biff8);
        EXPECT_EQ(workbook::WorkbookStream(both, StreamName::Book), biff5);
        // One of them: that one, whichever is asked for first.
        EXPECT_EQ(workbook::WorkbookStream(CompoundDocument({{"Book", biff5}}), StreamName::Workbook), biff5);
        EXPECT_EQ(workbook::WorkbookStream(CompoundDocument({{"Workbook", biff8}}), StreamName::Book), biff8);
        EXPECT_FALSE(
            workbook::WorkbookStream(CompoundDocument({{"WordDocument", biff8}}), StreamName::Workbook));
        const std::string file = CompoundDocument({{"Workbook", biff8}});
        EXPECT_FALSE(workbook::WorkbookStream(file.substr(0, file.size() / 2), StreamName::Workbook));
    }
    EXPECT_FALSE(workbook::WorkbookStream("", StreamName::Workbook));
    EXPECT_FALSE(workbook::WorkbookStream("PK\x03\x04 a zip archive", StreamName::Workbook));
}
