// Whether a formula's stored result was computed, told by the marks of the program that wrote the
// workbook: the walk's table of writers on streams built with each writer's marks, and the files
// the producers wrote (tests/data/producers, their scripts beside them) as a user opens them.
#include <gtest/gtest.h>

#include "BiffStreams.h"
#include "PatientReader.h"
#include "support/Raised.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "workbook/BiffCells.h"
#include "workbook/Workbook.h"

namespace {

using namespace biffstreams;
using MarksReason = biff::Refusal::Reason;

// A formula of the older record id 0x0406, its fields as FORMULA's.
std::string OldFormula(uint32_t row, uint32_t column, const std::string& result, uint16_t flags = 0) {
    std::string record = Formula(row, column, result, 3, 0, flags);
    record.replace(0, 2, U16(biff::kFormulaOld));
    return record;
}

// Each writer's marks on a BIFF8 stream.
std::string LibreOffice(const std::vector<std::string>& sheets) {
    return WithBuild(Stream(sheets, biff::kBiff8, WriteAccess("Calc") + RecalcId(101716)), 3515, 1996);
}
std::string Gnumeric(const std::vector<std::string>& sheets) {
    return WithBuild(Stream(sheets, biff::kBiff8, WriteAccess("root")), 10101, 1997);
}
std::string Poi(const std::vector<std::string>& sheets, const std::string& globals = "") {
    return WithBuild(Stream(sheets, biff::kBiff8, WriteAccess("root") + globals), 4307, 1996);
}
std::string WriteExcel(const std::vector<std::string>& sheets) {
    return WithBuild(Stream(sheets), 3515, 1996);
}
std::string Xlwt(const std::vector<std::string>& sheets) {
    return WithBuild(Stream(sheets, biff::kBiff8, WriteAccess("None", true)), 3515, 1996);
}
// PhpSpreadsheet: Excel 97's build, Excel 2007's RECALCID, no WRITEACCESS.
std::string PhpSpreadsheet(const std::vector<std::string>& sheets) {
    return WithBuild(Stream(sheets, biff::kBiff8, RecalcId(124519)), 3515, 1996);
}
std::string JExcelApi(const std::vector<std::string>& sheets) {
    return WithBuild(Stream(sheets, biff::kBiff8, WriteAccess("Java Excel API v2.6.12", true)), 5618, 1996);
}

TEST(WriterMarks, EachWritersMarksTellWhetherItsResultsWereComputed) {
    const uint16_t always = biff::kAlwaysCalculate, onLoad = biff::kCalculateOnLoad;
    const std::string zero = NumberResult(0), empty = MarkedResult(biff::kResultEmptyText);
    struct Case {
        const char* what;
        std::string stream;
        std::optional<MarksReason> reason; // nothing: read
        uint32_t row = 0, column = 0;      // of the formula named, in Sheet1
    } cases[] = {
        // An engine computed them: read, whatever the values and flags.
        {"LibreOffice: a breakeven trade under OFFSET (always calculate, 0)",
         LibreOffice({Formula(2, 5, NumberResult(125), 3, 0, always) + Formula(4, 5, zero, 3, 0, always)}),
         std::nullopt},
        {"LibreOffice: costs of a rate of 0, every result 0",
         LibreOffice({Formula(3, 11, zero) + Formula(3, 12, zero) + Formula(4, 11, zero)}), std::nullopt},
        {"LibreOffice: a zero summary total, the only formula",
         LibreOffice({Number(2, 5, 100), Formula(0, 1, zero)}), std::nullopt},
        {"Gnumeric: a breakeven trade under OFFSET", Gnumeric({Formula(4, 5, zero, 3, 0, always)}),
         std::nullopt},
        {"Gnumeric: notes that are all empty texts", Gnumeric({Formula(2, 8, empty) + Formula(4, 8, empty)}),
         std::nullopt},
        {"Gnumeric, Excel 5.0/95: every result 0",
         WithBuild(Stream({Formula(2, 5, zero) + Formula(4, 5, zero)}, biff::kBiff5), 2412, 1993),
         std::nullopt},
        {"Excel: engine 191029 and every result 0",
         WithBuild(Stream({Formula(2, 5, zero)}, biff::kBiff8, WriteAccess("trader") + RecalcId(191029)),
                   6402, 1997),
         std::nullopt},
        // Excel 97 writes xlwt's and WriteExcel's build, with a text in WRITEACCESS and no RECALCID.
        {"Excel 97: every result 0",
         WithBuild(Stream({Formula(2, 5, zero, 3, 0, always)}, biff::kBiff8, WriteAccess("trader")), 3515,
                   1996),
         std::nullopt},
        {"no writer's marks: always calculate with 0, every result 0",
         Stream({Formula(2, 5, zero, 3, 0, always) + Formula(4, 5, zero, 3, 0, onLoad)}), std::nullopt},
        {"no writer's marks: engine 0", Stream({Formula(2, 5, zero)}, biff::kBiff8, RecalcId(0)),
         std::nullopt},
        // Apache POI: results where the program evaluated them, else 0.
        {"POI evaluated: a breakeven trade among others",
         Poi({Formula(2, 5, NumberResult(125), 3, 0, onLoad) + Formula(4, 5, zero, 3, 0, onLoad)}),
         std::nullopt},
        {"POI not evaluated: every result 0",
         Poi({Formula(2, 5, zero, 3, 0, onLoad) + Formula(4, 5, zero, 3, 0, onLoad)}), MarksReason::NoResults,
         2, 5},
        {"POI with a forced recalculation",
         Poi({Formula(2, 5, NumberResult(125), 3, 0, onLoad)}, RecalcId(0)), MarksReason::NoResults, 2, 5},
        // PhpSpreadsheet flags every formula 0x0003; its results are 0 unless it calculated them
        // before saving.
        {"PhpSpreadsheet pre-calculated",
         PhpSpreadsheet({Formula(2, 5, NumberResult(-40), 3, 0, always | onLoad) +
                         Formula(3, 5, NumberResult(80), 3, 0, always | onLoad) +
                         Formula(4, 5, NumberResult(15.5), 3, 0, always | onLoad)}),
         std::nullopt},
        {"PhpSpreadsheet without pre-calculation: every result 0",
         PhpSpreadsheet({Formula(2, 5, zero, 3, 0, always | onLoad) +
                         Formula(3, 5, zero, 3, 0, always | onLoad) +
                         Formula(4, 5, zero, 3, 0, always | onLoad)}),
         MarksReason::NoResults, 2, 5},
        {"Excel with Excel 2007's engine, a WRITEACCESS and a build of its own: every result 0",
         WithBuild(Stream({Formula(2, 5, zero, 3, 0, always)}, biff::kBiff8,
                          WriteAccess("trader") + RecalcId(124519)),
                   12902, 1997),
         std::nullopt},
        // WriteExcel: 0x0003 on a formula written without a value.
        {"WriteExcel with values, some 0",
         WriteExcel({Formula(2, 4, zero) + Formula(4, 4, NumberResult(80))}), std::nullopt},
        {"WriteExcel: a formula without a value",
         WriteExcel({Formula(2, 4, NumberResult(80)) + Formula(4, 4, zero, 3, 0, always | onLoad)}),
         MarksReason::NoResults, 4, 4},
        // xlwt computes nothing and saves an empty text for every result.
        {"xlwt: formulas", Xlwt({Number(1, 3, 85.5) + Formula(2, 5, empty)}), MarksReason::NoResults, 2, 5},
        {"xlwt: no formula", Xlwt({Number(1, 3, 85.5)}), std::nullopt},
        // JExcelApi computes nothing: 4.0 in every FORMULA, a template's old results in 0x0406.
        {"JExcelApi: formulas",
         JExcelApi({Number(1, 3, 85.5) + Formula(2, 5, NumberResult(4), 3, 0, onLoad)}),
         MarksReason::NotComputed, 2, 5},
        {"JExcelApi: a template's formulas copied",
         JExcelApi(
             {OldFormula(4, 5, NumberResult(-62.5), onLoad) + OldFormula(6, 5, NumberResult(865), onLoad)}),
         MarksReason::NotComputed, 4, 5},
        {"JExcelApi: no formula", JExcelApi({Number(1, 3, 85.5)}), std::nullopt},
        // Saved before the results were brought up to date.
        {"UNCALCED in a sheet of LibreOffice's marks",
         LibreOffice({Record(biff::kUncalced, std::string(2, '\0')) + Formula(2, 5, NumberResult(125))}),
         MarksReason::NoResults, 2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::variant<biff::Book, biff::Refusal> read = biff::ReadBook(c.stream);
        if (!c.reason) {
            EXPECT_TRUE(std::holds_alternative<biff::Book>(read))
                << "refused: " << static_cast<int>(std::get<biff::Refusal>(read).reason);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<biff::Refusal>(read));
        const biff::Refusal& refusal = std::get<biff::Refusal>(read);
        EXPECT_EQ(refusal.reason, *c.reason);
        EXPECT_EQ(refusal.sheet, "Sheet1");
        EXPECT_EQ(refusal.row, c.row);
        EXPECT_EQ(refusal.column, c.column);
    }
}

TEST(WriterMarks, TheOlderFormulaRecordIsAFormulaCell) {
    // xlrd, LibreOffice and Gnumeric read 0x0406 as FORMULA: its stored result is the cell's, and
    // its text result follows in a STRING record.
    const std::variant<biff::Book, biff::Refusal> read =
        biff::ReadBook(Stream({OldFormula(2, 5, NumberResult(125)) +
                               OldFormula(3, 5, MarkedResult(biff::kResultText)) + String8(2, 0, "--")}));
    ASSERT_TRUE(std::holds_alternative<biff::Book>(read));
    const std::vector<biff::ResultCell>& cells = std::get<biff::Book>(read).at(0).cells;
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_TRUE(cells[0].fromFormula);
    EXPECT_EQ(cells[0].number, 125);
    EXPECT_EQ(cells[1].kind, biff::ResultCell::Kind::Text);
    EXPECT_EQ(cells[1].text, "--");
}

// A cell of a producer's report and what the sheet shows there.
struct ShownCell {
    const char* sheet;
    const char* cell;
    std::variant<double, const char*> shown;
};

// The message of a workbook refused as damaged (Workbook::ReaderFailure).
const std::string kDamaged = "(damaged)";

TEST(WriterMarks, ProducersReportsReadAsTheSheetShowsThemOrAreRefusedWithTheTrueReason) {
    const std::vector<ShownCell> layout2Formulas = {
        {"Trades", "F3", 125.0}, {"Trades", "F5", -62.5}, {"Trades", "F7", 865.0}};
    const std::vector<ShownCell> breakeven = {
        {"Trades", "F3", 125.0}, {"Trades", "F5", 0.0}, {"Trades", "F7", 865.0}};
    const std::vector<ShownCell> zeroCosts = {{"Trades List", "F5", 1000.0}, {"Trades List", "F7", -200.0},
                                              {"Trades List", "L4", 0.0},    {"Trades List", "M5", 0.0},
                                              {"Trades List", "L6", 0.0},    {"Trades List", "M7", 0.0}};
    const std::vector<ShownCell> zeroSummary = {
        {"Trades", "F3", 100.0}, {"Trades", "F5", -100.0}, {"Trades", "F7", 0.0}, {"Summary", "B1", 0.0}};
    const std::vector<ShownCell> jexcelapiResaved = {
        {"Trades", "F3", 1306.04}, {"Trades", "F5", -261.5}, {"Trades", "F7", 0.0}, {"Trades", "F9", 9.67}};
    const std::vector<ShownCell> templateCopyResaved = {
        {"Trades", "F3", 1125.0}, {"Trades", "F5", -1062.5}, {"Trades", "F7", 1865.0}};
    const std::string notComputed = "the program that wrote it did not compute its formulas (cell ";
    const std::string remedy =
        "); open the report in LibreOffice Calc or Gnumeric, which compute them, and save it again";
    struct Case {
        const char* file;
        std::vector<ShownCell> cells; // read: what these cells show
        std::string message;          // refused: after "unable to open the workbook PATH: "
    } cases[] = {
        {"lo_layout2_formulas.xls", layout2Formulas, ""},
        {"gnm_layout2_formulas.xls", layout2Formulas, ""},
        {"lo_layout2_offset_breakeven.xls", breakeven, ""},
        {"gnm_layout2_offset_breakeven.xls", breakeven, ""},
        {"gnm95_layout2_offset_breakeven.xls", breakeven, ""},
        {"lo_rina5_zero_costs.xls", zeroCosts, ""},
        {"gnm_rina5_zero_costs.xls", zeroCosts, ""},
        {"lo_layout2_zero_summary.xls", zeroSummary, ""},
        {"gnm_layout2_zero_summary.xls", zeroSummary, ""},
        // LibreOffice saves the empty texts of IF(F3<0,"loss","") as results of 0.
        {"lo_layout2_empty_notes.xls",
         {{"Trades", "F3", 125.0}, {"Trades", "F5", 62.5}, {"Trades", "F7", 865.0}, {"Trades", "I3", 0.0}},
         ""},
        {"gnm_layout2_empty_notes.xls",
         {{"Trades", "F3", 125.0}, {"Trades", "F5", 62.5}, {"Trades", "F7", 865.0}, {"Trades", "I7", ""}},
         ""},
        // JExcelApi's reports, refused; LibreOffice's and Gnumeric's saves of them, read.
        {"jxl_layout2_formulas.xls", {}, notComputed + "E10 of the worksheet \"Settings\"" + remedy},
        {"jxl_rina5_zero_costs.xls", {}, notComputed + "L4 of the worksheet \"Trades List\"" + remedy},
        {"jxl_layout2_template_copy.xls", {}, notComputed + "F3 of the worksheet \"Trades\"" + remedy},
        {"lo_jxl_layout2_formulas.xls", jexcelapiResaved, ""},
        {"gnm_jxl_layout2_formulas.xls", jexcelapiResaved, ""},
        {"lo_jxl_rina5_zero_costs.xls", zeroCosts, ""},
        {"gnm_jxl_rina5_zero_costs.xls", zeroCosts, ""},
        {"lo_jxl_layout2_template_copy.xls", templateCopyResaved, ""},
        {"gnm_jxl_layout2_template_copy.xls", templateCopyResaved, ""},
        // ruby-spreadsheet: a new report of numbers; a LibreOffice report it changed, damaged.
        {"rs_layout2.xls", {{"Trades", "F3", 125.0}, {"Trades", "F5", -62.5}, {"Trades", "F7", 865.0}}, ""},
        {"rs_modified_lo_layout2.xls", {}, kDamaged},
        // The earlier producers' files, as they read before.
        {"poi_layout1_evaluated.xls",
         {{"Trades", "H3", 1575.0}, {"Trades", "H5", -500.0}, {"Trades", "H7", "--"}},
         ""},
        {"wxl_layout3_formula_values.xls", {{"Trades", "E3", -40.0}, {"Trades", "E5", 80.0}}, ""},
        {"gnmde_layout2_formulas.xls", {{"Trades", "F3", 125.0}, {"Trades", "F7", 865.0}}, ""},
        {"poi_layout1_not_evaluated.xls",
         {},
         "its formulas were saved without their results (cell H3 of the worksheet \"Trades\"); open the "
         "report in "
         "a spreadsheet program and save it again"},
        {"wxl_layout3_formulas_no_values.xls",
         {},
         "its formulas were saved without their results (cell E3 of the worksheet \"Trades\"); open the "
         "report in "
         "a spreadsheet program and save it again"},
        {"xlwt_layout2_formulas.xls",
         {},
         "its formulas were saved without their results (cell F3 of the worksheet \"Trades\"); open the "
         "report in "
         "a spreadsheet program and save it again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string(KOVA_SOURCE_DIR) + "/tests/data/producers/" + c.file;
        if (!c.message.empty()) {
            EXPECT_EQ(RaisedMessage([&] { workbook::Workbook::Open(path, workbooktests::PatientReader()); }),
                      c.message == kDamaged ? workbook::Workbook::ReaderFailure(path)
                                            : "unable to open the workbook " + path + ": " + c.message);
            continue;
        }
        std::unique_ptr<workbook::Workbook> book;
        ASSERT_EQ(
            RaisedMessage([&] { book = workbook::Workbook::Open(path, workbooktests::PatientReader()); }),
            "<nothing raised>");
        for (const ShownCell& shown : c.cells) {
            SCOPED_TRACE(std::string(shown.sheet) + "!" + shown.cell);
            const workbook::Worksheet* sheet = book->FindByName(shown.sheet);
            ASSERT_NE(sheet, nullptr);
            const workbook::CellValue value = sheet->Cell(shown.cell);
            if (std::holds_alternative<double>(shown.shown)) {
                ASSERT_TRUE(value.IsNumber());
                // As the sheet shows it to its cent: LibreOffice's 131.46 - 6.46 is 125.00000000000001.
                EXPECT_NEAR(value.NumberValue(), std::get<double>(shown.shown), 1e-9);
            } else {
                EXPECT_FALSE(value.IsNumber());
                EXPECT_EQ(value.AsText(), std::get<const char*>(shown.shown));
            }
        }
    }
}

} // namespace
