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

// What a formula cell of a walk gives: its stored result, its computed value, or no result and why.
struct Given {
    enum class Kind { Stored, Computed, None } kind;
    std::variant<double, const char*> value; // Stored, Computed: a number or a text
    workbook::NoResultWhy why = workbook::NoResultWhy::SavedWithout;
};
Given Stored(std::variant<double, const char*> value) {
    return {Given::Kind::Stored, value};
}
Given Computed(std::variant<double, const char*> value) {
    return {Given::Kind::Computed, value};
}
Given NoResult(workbook::NoResultWhy why) {
    return {Given::Kind::None, 0.0, why};
}

// The four formulas of each case, in F3, F5, F7 and F9 of Sheet1: one that gives a number, one that
// gives a text, a text function outside what is computed, and a defined name (outside too).
const std::string kNumberFormula = TInt(125);                            // =125
const std::string kTextFormula = TStr("CL") + TStr("-Crude") + kTConcat; // ="CL"&"-Crude"
const std::string kRomanFormula = TInt(5) + TFuncVar(1, 354);            // =ROMAN(5)
const std::string kNameFormula = TName(1);                               // =Symbol
// The four formulas with the results given, and a number in A1.
std::string FourFormulas(const std::string& a, const std::string& b, const std::string& c,
                         const std::string& d, uint16_t flags = 0, const std::string& first = "") {
    return first + Number(0, 0, 85.5) + FormulaOf(2, 5, a, kNumberFormula, flags) +
           FormulaOf(4, 5, b, kTextFormula, flags) + FormulaOf(6, 5, c, kRomanFormula, flags) +
           FormulaOf(8, 5, d, kNameFormula, flags);
}

void ExpectGiven(const biff::ResultCell& cell, const Given& given) {
    switch (given.kind) {
    case Given::Kind::None:
        ASSERT_EQ(cell.kind, biff::ResultCell::Kind::NoResult);
        EXPECT_EQ(cell.noResult, given.why);
        return;
    case Given::Kind::Stored:
    case Given::Kind::Computed:
        break;
    }
    if (std::holds_alternative<double>(given.value)) {
        ASSERT_EQ(cell.kind, biff::ResultCell::Kind::Number);
        EXPECT_EQ(cell.number, std::get<double>(given.value));
    } else {
        ASSERT_EQ(cell.kind, biff::ResultCell::Kind::Text);
        EXPECT_EQ(cell.text, std::get<const char*>(given.value));
    }
}

TEST(WriterMarks, EachWritersMarksTellWhichResultsAreToBeBelievedAndTheOthersAreComputed) {
    using Why = workbook::NoResultWhy;
    const uint16_t always = biff::kAlwaysCalculate, onLoad = biff::kCalculateOnLoad;
    const std::string zero = NumberResult(0), hundred = NumberResult(100), five = NumberResult(5);
    const std::string empty = MarkedResult(biff::kResultEmptyText);
    const std::string uncalced = Record(biff::kUncalced, std::string(2, '\0'));
    struct Case {
        const char* what;
        std::string stream;
        Given f3, f5, f7, f9;
    } cases[] = {
        // An engine computed them: read as stored, whatever the values and flags; but a formula that
        // can give only a text holds no result of its own where it holds a number.
        {"Excel: engine 191029",
         WithBuild(Stream({FourFormulas(hundred, zero, zero, five, always)}, biff::kBiff8,
                          WriteAccess("trader") + RecalcId(191029)),
                   6402, 1997),
         Stored(100.0), NoResult(Why::TextLost), NoResult(Why::TextLost), Stored(5.0)},
        {"Gnumeric", Gnumeric({FourFormulas(hundred, zero, zero, five, always)}), Stored(100.0),
         NoResult(Why::TextLost), NoResult(Why::TextLost), Stored(5.0)},
        // Excel 97 writes xlwt's and WriteExcel's build, with a text in WRITEACCESS and no RECALCID.
        {"Excel 97",
         WithBuild(
             Stream({FourFormulas(hundred, zero, zero, five, always)}, biff::kBiff8, WriteAccess("trader")),
             3515, 1996),
         Stored(100.0), NoResult(Why::TextLost), NoResult(Why::TextLost), Stored(5.0)},
        {"no writer's marks", Stream({FourFormulas(hundred, zero, zero, five, always | onLoad)}),
         Stored(100.0), NoResult(Why::TextLost), NoResult(Why::TextLost), Stored(5.0)},
        {"no writer's marks, engine 0",
         Stream({FourFormulas(hundred, zero, zero, five)}, biff::kBiff8, RecalcId(0)), Stored(100.0),
         NoResult(Why::TextLost), NoResult(Why::TextLost), Stored(5.0)},
        // LibreOffice writes the text of a formula of an .xls file it opened as 0: a formula that can
        // give a text and holds a number is computed; one that cannot keeps its number.
        {"LibreOffice", LibreOffice({FourFormulas(hundred, zero, zero, five)}), Stored(100.0),
         Computed("CL-Crude"), NoResult(Why::TextLost), NoResult(Why::NotComputable)},
        {"LibreOffice, texts stored",
         LibreOffice({Number(0, 0, 85.5) + FormulaOf(2, 5, hundred, kNumberFormula) +
                      FormulaOf(4, 5, MarkedResult(biff::kResultText), kTextFormula) +
                      String8(8, 0, "CL-Crude") +
                      FormulaOf(6, 5, MarkedResult(biff::kResultText), kRomanFormula) + String8(1, 0, "V") +
                      FormulaOf(8, 5, MarkedResult(biff::kResultText), kNameFormula) + String8(2, 0, "CL")}),
         Stored(100.0), Stored("CL-Crude"), Stored("V"), Stored("CL")},
        // Apache POI: results where the program evaluated them (one that is not 0), else computed.
        {"POI evaluated", Poi({FourFormulas(hundred, zero, zero, five, onLoad)}), Stored(100.0),
         NoResult(Why::TextLost), NoResult(Why::TextLost), Stored(5.0)},
        {"POI not evaluated: every result 0", Poi({FourFormulas(zero, zero, zero, zero, onLoad)}),
         Computed(125.0), Computed("CL-Crude"), NoResult(Why::SavedWithout), NoResult(Why::SavedWithout)},
        {"POI with a forced recalculation",
         Poi({FourFormulas(hundred, zero, zero, five, onLoad)}, RecalcId(0)), Computed(125.0),
         Computed("CL-Crude"), NoResult(Why::SavedWithout), NoResult(Why::SavedWithout)},
        // PhpSpreadsheet flags every formula 0x0003; its results are 0 unless it calculated them
        // before saving, else computed.
        {"PhpSpreadsheet pre-calculated",
         PhpSpreadsheet({FourFormulas(hundred, zero, zero, five, always | onLoad)}), Stored(100.0),
         NoResult(Why::TextLost), NoResult(Why::TextLost), Stored(5.0)},
        {"PhpSpreadsheet without pre-calculation: every result 0",
         PhpSpreadsheet({FourFormulas(zero, zero, zero, zero, always | onLoad)}), Computed(125.0),
         Computed("CL-Crude"), NoResult(Why::SavedWithout), NoResult(Why::SavedWithout)},
        {"Excel with Excel 2007's engine, a WRITEACCESS and a build of its own: every result 0",
         WithBuild(Stream({FourFormulas(zero, zero, zero, zero, always)}, biff::kBiff8,
                          WriteAccess("trader") + RecalcId(124519)),
                   12902, 1997),
         Stored(0.0), NoResult(Why::TextLost), NoResult(Why::TextLost), Stored(0.0)},
        // WriteExcel: 0x0003 on a formula written without a value, which is computed.
        {"WriteExcel with values", WriteExcel({FourFormulas(hundred, zero, zero, five)}), Stored(100.0),
         NoResult(Why::TextLost), NoResult(Why::TextLost), Stored(5.0)},
        {"WriteExcel without values", WriteExcel({FourFormulas(zero, zero, zero, zero, always | onLoad)}),
         Computed(125.0), Computed("CL-Crude"), NoResult(Why::SavedWithout), NoResult(Why::SavedWithout)},
        // xlwt computes nothing and saves an empty text for every result.
        {"xlwt", Xlwt({FourFormulas(empty, empty, empty, empty)}), Computed(125.0), Computed("CL-Crude"),
         NoResult(Why::SavedWithout), NoResult(Why::SavedWithout)},
        // JExcelApi computes nothing: 4.0 in every FORMULA, a template's old results in 0x0406.
        {"JExcelApi",
         JExcelApi(
             {FourFormulas(NumberResult(4), NumberResult(4), NumberResult(4), NumberResult(4), onLoad)}),
         Computed(125.0), Computed("CL-Crude"), NoResult(Why::WriterComputesNone),
         NoResult(Why::WriterComputesNone)},
        // Saved before the results were brought up to date, as the worksheet says right after its BOF:
        // computed, also in a sheet after the first (the first's cells held for it).
        {"UNCALCED in a workbook of Excel's marks",
         WithBuild(Stream({FourFormulas(hundred, zero, zero, five, 0, uncalced)}, biff::kBiff8,
                          WriteAccess("trader") + RecalcId(191029)),
                   6402, 1997),
         Computed(125.0), Computed("CL-Crude"), NoResult(Why::SavedWithout), NoResult(Why::SavedWithout)},
        {"UNCALCED in the second sheet",
         WithBuild(Stream({FourFormulas(hundred, zero, zero, five), uncalced + Number(0, 0, 1)}, biff::kBiff8,
                          WriteAccess("trader") + RecalcId(191029)),
                   6402, 1997),
         Computed(125.0), Computed("CL-Crude"), NoResult(Why::SavedWithout), NoResult(Why::SavedWithout)},
        {"UNCALCED in a sheet of LibreOffice's marks",
         LibreOffice({FourFormulas(hundred, zero, zero, five, 0, uncalced)}), Computed(125.0),
         Computed("CL-Crude"), NoResult(Why::SavedWithout), NoResult(Why::SavedWithout)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::variant<biff::Book, biff::Refusal> read = biff::ReadBook(c.stream);
        ASSERT_TRUE(std::holds_alternative<biff::Book>(read))
            << "refused: " << static_cast<int>(std::get<biff::Refusal>(read).reason);
        const std::vector<biff::ResultCell>& cells = std::get<biff::Book>(read).at(0).cells;
        ASSERT_EQ(cells.size(), 5u);
        EXPECT_EQ(cells[0].number, 85.5);
        const Given* givens[] = {&c.f3, &c.f5, &c.f7, &c.f9};
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE("F" + std::to_string(3 + 2 * i));
            EXPECT_TRUE(cells[i + 1].fromFormula);
            ExpectGiven(cells[i + 1], *givens[i]);
        }
    }
    // Gnumeric's Excel 5.0/95 save, every result 0: read as stored.
    const std::variant<biff::Book, biff::Refusal> read = biff::ReadBook(WithBuild(
        Stream({Number(0, 0, 1) + Formula(2, 5, zero) + Formula(4, 5, zero)}, biff::kBiff5), 2412, 1993));
    ASSERT_TRUE(std::holds_alternative<biff::Book>(read));
    for (const biff::ResultCell& cell : std::get<biff::Book>(read).at(0).cells)
        ExpectGiven(cell, Stored(cell.fromFormula ? 0.0 : 1.0));
}

TEST(WriterMarks, AnUncalcedAfterTheCellsOfAWorkbookReadAsStoredRefusesIt) {
    // The format puts UNCALCED right after the worksheet's BOF, where the walk looks for it before
    // it hands out any cell; one after the cells comes when they are handed out as stored: the
    // workbook is refused at its first formula, as formulas saved without their results.
    const std::string excel = WriteAccess("trader") + RecalcId(191029);
    const std::string uncalced = Record(biff::kUncalced, std::string(2, '\0'));
    const std::variant<biff::Book, biff::Refusal> read = biff::ReadBook(
        WithBuild(Stream({Number(0, 0, 1), Formula(3, 2, NumberResult(7)) + uncalced}, biff::kBiff8, excel),
                  6402, 1997));
    const biff::Refusal* refusal = std::get_if<biff::Refusal>(&read);
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->reason, MarksReason::NoResults);
    EXPECT_EQ(refusal->sheet, "Sheet2");
    EXPECT_EQ(refusal->row, 3u);
    EXPECT_EQ(refusal->column, 2u);
    // Without a formula there is nothing it could make stale.
    EXPECT_TRUE(std::holds_alternative<biff::Book>(biff::ReadBook(
        WithBuild(Stream({Number(0, 0, 1), Number(3, 2, 7) + uncalced}, biff::kBiff8, excel), 6402, 1997))));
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
    // JExcelApi copies a template's formulas in such records with their old results: each is
    // computed (its parsed formula 0x1E 0x1E 0x1E is =7710).
    const std::variant<biff::Book, biff::Refusal> copied =
        biff::ReadBook(JExcelApi({OldFormula(4, 5, NumberResult(-62.5), biff::kCalculateOnLoad)}));
    ASSERT_TRUE(std::holds_alternative<biff::Book>(copied));
    ExpectGiven(std::get<biff::Book>(copied).at(0).cells.at(0), Computed(7710.0));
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
    // JExcelApi's reports: their formulas computed (KOVA's values), or LibreOffice's and Gnumeric's.
    const std::vector<ShownCell> jexcelapi = {{"Trades", "F3", 1306.04},
                                              {"Trades", "F5", -261.5},
                                              {"Trades", "F7", 0.0},
                                              {"Trades", "F9", 9.67},
                                              {"Settings", "E10", "ESH05"}};
    const std::vector<ShownCell> templateCopy = {
        {"Trades", "F3", 1125.0}, {"Trades", "F5", -1062.5}, {"Trades", "F7", 1865.0}};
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
        // LibreOffice saves the empty texts of IF(F3<0,"loss","") as results of 0: computed.
        {"lo_layout2_empty_notes.xls",
         {{"Trades", "F3", 125.0}, {"Trades", "F5", 62.5}, {"Trades", "F7", 865.0}, {"Trades", "I3", ""}},
         ""},
        {"gnm_layout2_empty_notes.xls",
         {{"Trades", "F3", 125.0}, {"Trades", "F5", 62.5}, {"Trades", "F7", 865.0}, {"Trades", "I7", ""}},
         ""},
        // JExcelApi's reports, computed; LibreOffice's saves of them (the symbol's text computed) and
        // Gnumeric's, read.
        {"jxl_layout2_formulas.xls", jexcelapi, ""},
        {"jxl_rina5_zero_costs.xls", zeroCosts, ""},
        {"jxl_layout2_template_copy.xls", templateCopy, ""},
        {"lo_jxl_layout2_formulas.xls", jexcelapi, ""},
        {"gnm_jxl_layout2_formulas.xls", jexcelapi, ""},
        {"lo_jxl_rina5_zero_costs.xls", zeroCosts, ""},
        {"gnm_jxl_rina5_zero_costs.xls", zeroCosts, ""},
        {"lo_jxl_layout2_template_copy.xls", templateCopy, ""},
        {"gnm_jxl_layout2_template_copy.xls", templateCopy, ""},
        // ruby-spreadsheet: a new report of numbers; a LibreOffice report it changed, damaged.
        {"rs_layout2.xls", {{"Trades", "F3", 125.0}, {"Trades", "F5", -62.5}, {"Trades", "F7", 865.0}}, ""},
        {"rs_modified_lo_layout2.xls", {}, kDamaged},
        // The earlier producers' files, as they read before.
        {"poi_layout1_evaluated.xls",
         {{"Trades", "H3", 1575.0}, {"Trades", "H5", -500.0}, {"Trades", "H7", "--"}},
         ""},
        {"wxl_layout3_formula_values.xls", {{"Trades", "E3", -40.0}, {"Trades", "E5", 80.0}}, ""},
        {"gnmde_layout2_formulas.xls", {{"Trades", "F3", 125.0}, {"Trades", "F7", 865.0}}, ""},
        // Saved without their results: computed.
        {"poi_layout1_not_evaluated.xls",
         {{"Trades", "H3", 1575.0}, {"Trades", "H5", -500.0}, {"Trades", "H7", "--"}},
         ""},
        {"wxl_layout3_formulas_no_values.xls",
         {{"Trades", "E3", -40.0}, {"Trades", "E5", 80.0}, {"Trades", "E7", 15.5}},
         ""},
        {"xlwt_layout2_formulas.xls",
         {{"Trades", "F3", 125.0}, {"Trades", "F5", -62.5}, {"Trades", "F7", 865.0}},
         ""},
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
