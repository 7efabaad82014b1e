// Reading system reports: each layout from its .xls fixture (written by xlwt, and by LibreOffice and
// Gnumeric with formulas in the cells that are read), the symbol rules and the errors, which name
// the file and, where one is to blame, the cell.
#include <gtest/gtest.h>

#include "KOVA/model/ReportImport.h"
#include "Util/Errors.h"
#include "workbook/PatientReader.h"
#include "workbook/ReaderAnswer.h"
#include "workbook/Workbook.h"

namespace {

// The message of an error without the line feed and blank that an assertion adds.
std::string ReportErrorText(const EErrort& e) {
    std::string m = e.Message().str();
    if (m.size() >= 2 && m.compare(m.size() - 2, 2, "\n ") == 0) m.resize(m.size() - 2);
    return m;
}

std::string Fixture(const std::string& name) {
    return std::string(KOVA_SOURCE_DIR) + "/tests/data/" + name;
}

struct Outcome {
    std::string symbol;
    std::vector<double> trades;
    std::string error; // empty on success
};

Outcome Import(const std::string& file, bool isRina) {
    Outcome out;
    CString symbol = "KEEP";
    ScalingList<double> trades;
    trades.Add(-1);
    try {
        auto book = workbook::Workbook::Open(Fixture(file), workbooktests::PatientReader());
        ReadSystemReport(*book, isRina, symbol, trades);
    } catch (const EErrort& e) {
        out.error = ReportErrorText(e);
        // A failed read changes neither output.
        EXPECT_EQ(symbol, "KEEP");
        EXPECT_EQ(trades.GetCount(), 1);
    }
    out.symbol = symbol.str();
    out.trades.assign(trades.begin(), trades.end());
    return out;
}

// The report reads without an error and gives the symbol and the trades.
void ExpectRead(const std::string& file, bool isRina, const std::string& symbol,
                const std::vector<double>& trades) {
    SCOPED_TRACE(file);
    const Outcome out = Import(file, isRina);
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.symbol, symbol);
    EXPECT_EQ(out.trades, trades);
}

// A report and what it reads as.
struct ReportCase {
    const char* file;
    bool isRina;
    const char* symbol;
    std::vector<double> trades;
};

} // namespace

TEST(ReportImport, EachLayoutGivesItsTradesAndSymbol) {
    const ReportCase cases[] = {
        // "Cnts": the result per contract (300 / 3), the last trade in the last two rows kept.
        {"ts_layout1.xls", false, "ESM", {100, -125.5, 25}},
        // "--" ends the list; the symbol from B3 when E10 is empty.
        {"ts_layout1_open.xls", false, "CL", {100, -25}},
        // "Signal", the list away from A1 and the sheet's name in another case; a symbol cell
        // that begins with a digit gives that digit.
        {"ts_layout2.xls", false, "9", {125, -62.5, 250.25, -10}},
        // "Contracts" over "Profit" in one cell.
        {"ts_layout3.xls", false, "JY", {-40, 80, 15.5}},
        // RINA: no symbol; "n/a" ends the list; a number of shares in row 4 starts at row 5.
        {"rina_layout4.xls", true, "", {500, -250}},
        // Text in row 4: the trades start one row later.
        {"rina_layout4_text.xls", true, "", {75, -25}},
        // The costs of both rows of a trade are deducted.
        {"rina_layout5.xls", true, "", {970, -205}},
        // A Trades sheet of one value.
        {"ts_single_cell.xls", false, "ES", {42.5}},
        // RINA reports need no Settings sheet.
        {"err_no_settings.xls", true, "", {1}},
    };
    for (const auto& c : cases)
        ExpectRead(c.file, c.isRina, c.symbol, c.trades);
}

TEST(ReportImport, ErrorsSayWhatIsMissingAndNameTheFile) {
    struct Case {
        const char* file;
        bool isRina;
        const char* error; // followed by " in " and the file
    } cases[] = {
        {"err_no_settings.xls", false, "unable to find the \"Settings\" worksheet"},
        {"err_no_symbol.xls", false, "unable to find symbol in report"},
        {"err_no_trades_sheet.xls", false, "unable to find the Trades page"},
        {"err_unknown_format.xls", false, "Format not recognized"},
        {"err_no_trades.xls", false, "no trades found!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Import(c.file, c.isRina).error, std::string(c.error) + " in " + Fixture(c.file));
    }
}

TEST(ReportImport, CellsThatCannotBeReadAreNamed) {
    struct Case {
        const char* file;
        bool isRina;
        const char* cell;  // the cell's part of the message, before " in " and the file
        const char* error; // after the file
    } cases[] = {
        {"ts_layout1_nocontracts.xls", false,
         "Number of contracts must be positive! in cell E4 of the worksheet "
         "\"Trades\"",
         ""},
        {"err_bad_number.xls", false, "cell F5 of the worksheet \"Trades\"",
         " holds \"twelve\", which is not a number"},
        // Constant error values and booleans (BOOLERR records), which FreeXL, the reader before,
        // read as 1.
        {"boolerr_constants.xls", false, "cell F5 of the worksheet \"Trades\"",
         " holds the error value #N/A, which is not a number"},
        // Formula results: an error value, a boolean, an error value in the symbol's cell.
        {"ts2_error_cell.xls", false, "cell F5 of the worksheet \"Trades\"",
         " holds the error value #DIV/0!, which is not a number"},
        {"lo_err_div0.xls", false, "cell G7 of the worksheet \"trades\"",
         " holds the error value #DIV/0!, which is not a number"},
        {"gnm95_err_boolean.xls", true, "cell F7 of the worksheet \"Trades List\"",
         " holds \"TRUE\", which is not a number"},
        {"gnm_err_na_symbol.xls", false, "cell E10 of the worksheet \"Settings\"",
         " holds the error value #N/A, which is not a text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Import(c.file, c.isRina).error, std::string(c.cell) + " in " + Fixture(c.file) + c.error);
    }
}

TEST(ReportImport, AnEmptyCellWhereATradesNumberBelongsIsRefused) {
    // Before, an empty cell read as 0: a trade of 0, and every later trade a row out of step
    // (read from an entry row's contracts or shares), or "Number of contracts must be positive!".
    struct Case {
        const char* file;
        bool isRina;
        const char* rows;
        const char* what;
        const char* cell;
    } cases[] = {
        {"empty_layout1_row.xls", false, "2 and 3", "result", "H3 of the worksheet \"Trades\""},
        {"empty_layout1_contracts.xls", false, "4 and 5", "number of contracts",
         "E4 of the worksheet \"Trades\""},
        {"empty_layout2_row.xls", false, "6 and 7", "result", "F7 of the worksheet \"Trades\""},
        {"empty_layout3_row.xls", false, "6 and 7", "number of contracts", "E6 of the worksheet \"Trades\""},
        {"empty_layout4_row.xls", true, "6 and 7", "number of shares", "F6 of the worksheet \"Trades List\""},
        {"empty_layout5_result.xls", true, "6 and 7", "result", "F7 of the worksheet \"Trades List\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Import(c.file, c.isRina).error, std::string("the trade in rows ") + c.rows + " has no " +
                                                      c.what + ": cell " + c.cell + " in " + Fixture(c.file) +
                                                      " is empty");
    }
    // Empty cost cells are no cost.
    ExpectRead("rina_layout5_no_costs.xls", true, "", {970, -202.5, 40});
}

TEST(ReportImport, FormulaCellsGiveTheirResults) {
    // Reports whose result, contract, cost, symbol and header cells are formulas, as saved by
    // spreadsheet engines: the shared fixtures and the reports of make_engine_reports.py, saved by
    // LibreOffice (Excel 97-2003), Gnumeric (Excel 97-2003) and Gnumeric (Excel 5.0/95).
    struct Case {
        std::string file;
        bool isRina;
        const char* symbol;
        std::vector<double> trades;
    };
    std::vector<Case> cases = {
        {"ts1_formula_results.xls", false, "ESM", {250, -62.75, 1312.5, -20.79, 0, 43.75, -250, 33.33}},
        {"rina4_formula_results.xls", true, "", {500, -250, 1000.25, -75.5}},
    };
    for (const char* engine : {"lo_", "gnm_", "gnm95_"}) {
        const std::string e = engine;
        // The symbol is a text of 8,306 characters (its end in a CONTINUE record).
        cases.push_back({e + "layout1.xls", false, "ESM", {250, -137.5, 87.5, -12.5, 250, -0.25}});
        cases.push_back({e + "layout2.xls", false, "CL", {125, -62.5, 250.25, 0, -10}});
        cases.push_back({e + "layout3.xls", false, "JY", {-40, 80, 15.5, -0.75}});
        cases.push_back({e + "layout4.xls", true, "", {500, -250, 1000.25, -75.5}});
        cases.push_back({e + "layout5.xls", true, "", {985, -205, 50.25, -2.5}});
    }
    // Gnumeric's save of both versions in one file, whose Excel 5.0/95 stream FreeXL (the reader
    // before) read.
    cases.push_back({"gnmdsf_layout5.xls", true, "", {985, -205, 50.25, -2.5}});
    for (const auto& c : cases)
        ExpectRead(c.file, c.isRina, c.symbol, c.trades);
}

TEST(ReportImport, NumberFormatsAndTextNumbersAsEnginesSaveThem) {
    // Reports of make_resaved_reports.py saved by LibreOffice (under the en_US and the de_DE
    // locale) and Gnumeric: results in currency, [Red], percent, fraction and unit formats are
    // their numbers (FreeXL, the reader before, took no such format for a date), texts automation
    // reads as numbers give those numbers, and a text with a decimal comma is refused, naming its
    // cell.
    const std::vector<double> formatted = {1250,         -62.5,        250.25, -10,   0.125, 1312.5,
                                           -20.79,       123456789.12, 33.33,  -0.25, 1e-9,  2147483648.0,
                                           -1234567.891, 0.1,          7,      -3.5,  99.99, -45};
    ExpectRead("lo_fmt_numbers.xls", false, "CL", formatted);
    ExpectRead("lode_fmt_numbers.xls", false, "CL", formatted);
    ExpectRead("gnm_text_numbers.xls", false, "CL",
               {1250, -62.5, 10, -125.5, 1312.5, 1000, 12345678.5, -0.75});
    EXPECT_EQ(Import("gnm_text_bad00.xls", false).error, "cell G8 of the worksheet \"Trades\" in " +
                                                             Fixture("gnm_text_bad00.xls") +
                                                             " holds \"250,00\", which is not a number");
}

TEST(ReportImport, ReportsFromOtherProducers) {
    // tests/data/producers: reports written by Apache POI, SheetJS, Spreadsheet::WriteExcel and
    // xlwt, and saved again by Gnumeric (under the German locale too): small files in the compound
    // document's mini stream, Excel 5.0/95, texts with formatting runs, dates, formulas with their
    // computed results.
    const ReportCase cases[] = {
        {"sheetjs_layout1.xls", false, "ESM", {100, -125.5, 25}},
        {"sheetjs95_layout2.xls", false, "9", {125, -62.5, 250.25, -10}},
        {"xlwt_layout1_runs.xls", false, "ES", {100, -50}},
        {"gnm_layout1_runs.xls", false, "ES", {100, -50}},
        {"gnm95_layout1_runs.xls", false, "ES", {100, -50}},
        // (1105.5 - 1100.25) * 100 * 3 for 3 contracts; a "--" made by a formula ends the list.
        {"poi_layout1_evaluated.xls", false, "ESM", {525, -500}},
        {"wxl_layout3_formula_values.xls", false, "JY", {-40, 80, 15.5}},
        // xlwt's formulas, computed by Gnumeric when it read them.
        {"gnmde_layout2_formulas.xls", false, "NQH", {125, -62.5, 865}},
        {"wxl_rina5.xls", true, "", {970, -205}},
        {"gnm_rina5.xls", true, "", {970, -205}},
        {"poi_rina4_formulas_evaluated.xls", true, "", {37.5, -37.5}},
    };
    for (const auto& c : cases)
        ExpectRead(std::string("producers/") + c.file, c.isRina, c.symbol, c.trades);
}

TEST(ReportImport, ReportsOtherProducersSavedUnreadablySayWhy) {
    // An Excel 2.1 worksheet (SheetJS) and an encrypted workbook: each refused with what happened,
    // naming the file.
    struct Case {
        const char* file;
        std::string message; // after "unable to open the workbook PATH: "
    } cases[] = {
        {"sheetjs2_layout3.xls", "it is an Excel 2.1 workbook; save it as an Excel 97-2003 workbook (.xls)"},
        {"poi_encrypted.xls", "the workbook is protected by a password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = std::string("producers/") + c.file;
        EXPECT_EQ(Import(file, false).error,
                  "unable to open the workbook " + Fixture(file) + ": " + c.message);
    }
}

TEST(ReportImport, FormulasSavedWithoutTheirResultsAreComputed) {
    // Apache POI without evaluateAll, WriteExcel's write_formula without a value, xlwt and
    // JExcelApi, which compute nothing: their formulas computed from the workbook's cells read as
    // the sheet shows them (the first three were refused before, naming their first formula).
    const ReportCase cases[] = {
        {"poi_layout1_not_evaluated.xls", false, "ESM", {525, -500}},
        {"wxl_layout3_formulas_no_values.xls", false, "JY", {-40, 80, 15.5}},
        {"xlwt_layout2_formulas.xls", false, "NQH", {125, -62.5, 865}},
        {"jxl_layout2_formulas.xls", false, "ESH", {1306.04, -261.5, 0, 9.67}},
        {"jxl_layout2_template_copy.xls", false, "ESH", {1125, -1062.5, 1865}},
        {"jxl_rina5_zero_costs.xls", true, "", {1000, -200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome out = Import(std::string("producers/") + c.file, c.isRina);
        EXPECT_EQ(out.error, "");
        EXPECT_EQ(out.symbol, c.symbol);
        ASSERT_EQ(out.trades.size(), c.trades.size());
        for (size_t i = 0; i < c.trades.size(); ++i)
            EXPECT_NEAR(out.trades[i], c.trades[i], 1e-9); // G - H: 1312.5 - 6.46 is 1306.04 to a cent
    }
}

TEST(ReportImport, LayoutOneDividesByTheNumberOfContractsAsItStands) {
    // Fractional counts divide the result as they stand: rounded to whole numbers, 1.5 and 2.5
    // gave 250 / 2 and -125 / 2 and 0.5 refused the report; the count "1.5" is a text cell.
    ExpectRead("ts_layout1_fractional.xls", false, "ESM",
               {250 / 1.5, -125 / 2.5, 350 / 3.5, 30 / 0.75, -10 / 0.5, 75 / 1.5});
    // A count that is not positive keeps the report's message; one that is no number says so.
    struct Case {
        const char* file;
        std::string error; // after the file's name
    } cases[] = {
        {"ts_layout1_nocontracts.xls", ""},
        {"ts_layout1_negative_contracts.xls", ""},
        {"ts_layout1_text_contracts.xls", " holds \"two\", which is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string cell = "cell E4 of the worksheet \"Trades\" in " + Fixture(c.file);
        EXPECT_EQ(Import(c.file, false).error,
                  c.error.empty() ? "Number of contracts must be positive! in " + cell : cell + c.error);
    }
}

TEST(ReportImport, RinaTradesOfFractionalLotsStartInRowFour) {
    // The first trade's number of shares or lots, in (4, 6), below 1: still a number, so the
    // trades are read from rows 5, 7 and so on (not from rows 6, 8, which hold the lot sizes).
    struct Case {
        const char* file;
        std::vector<double> trades;
    } cases[] = {
        {"poi_rina4_half_lot.xls", {37.5, -75}},
        {"sheetjs_rina4_half_lot.xls", {500, -250}},
        {"gnmde95_rina4_half_lot.xls", {37.5, -75}},
        {"sheetjs95_rina5_quarter_lot.xls", {970, -205}},
    };
    for (const auto& c : cases)
        ExpectRead(std::string("producers/") + c.file, true, "", c.trades);
}

TEST(ReportImport, RinaTradesStartInRowFiveOnlyBelowAHeaderOfNoNumberOrZero) {
    // Layout 4 with (4, 6) holding each value: trades from row 5 give 100 and -50; from row 6,
    // the entry rows' 2 (and row 8 is beyond the list).
    using workbook::CellValue;
    struct Case {
        const char* what;
        CellValue cell;
        std::vector<double> trades;
    } cases[] = {
        {"0.5", CellValue::Number(0.5), {100, -50}},
        {"-0.25", CellValue::Number(-0.25), {100, -50}},
        {"3", CellValue::Number(3), {100, -50}},
        {"the text 0.5", CellValue::Text("0.5"), {100, -50}},
        {"the text 1,250.00", CellValue::Text("1,250.00"), {100, -50}},
        {"0", CellValue::Number(0), {2}},
        {"the text 0", CellValue::Text("0"), {2}},
        {"a sub-header", CellValue::Text("(per trade)"), {2}},
        {"the text 1 lot", CellValue::Text("1 lot"), {2}},
        {"nothing", CellValue(), {2}},
        {"an error value", CellValue::Error("#N/A"), {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes;
        namespace answer = workbook::answer;
        answer::AppendStart(bytes);
        answer::AppendSheet(bytes, "Trades List");
        answer::AppendText(bytes, 1, 1, "Trades List");
        answer::AppendText(bytes, 3, 6, "Shares/Cntrcts - Profit/Loss");
        if (c.cell.IsNumber()) answer::AppendNumber(bytes, 4, 6, c.cell.NumberValue());
        if (c.cell.IsText()) answer::AppendText(bytes, 4, 6, c.cell.TextValue());
        if (c.cell.IsError()) answer::AppendError(bytes, 4, 6, 0x2A);
        answer::AppendNumber(bytes, 5, 6, 100);
        answer::AppendNumber(bytes, 6, 6, 2);
        answer::AppendNumber(bytes, 7, 6, -50);
        answer::AppendEnd(bytes);
        const auto book = workbook::Workbook::FromAnswer("/home/x/sysrep.xls", bytes);
        CString symbol;
        ScalingList<double> trades;
        ReadSystemReport(*book, true, symbol, trades);
        EXPECT_EQ(std::vector<double>(trades.begin(), trades.end()), c.trades);
    }
}

TEST(ReportImport, SymbolRules) {
    struct Case {
        const char* text;
        const char* symbol;
    } cases[] = {{"@ESM04", "ESM"},  {"ESM04", "ESM"}, {"SP", "SP"}, {"9ZZ", "9"}, {"@9", "9"},
                 {"CL-Crude", "CL"}, {"-X", "-"},      {"@", ""},    {"", ""},     {"\xC9T", "\xC9"}};
    for (const auto& c : cases)
        EXPECT_EQ(ReportSymbolFromText(c.text).str(), c.symbol) << c.text;
}

TEST(ReportImport, LibreOfficesSaveOfAReportItOpenedReadsAsTheSheetShowsIt) {
    // LibreOffice writes the text result of a formula of an .xls workbook it opened as 0: an end
    // marker, the symbol (a reference, IF, &, CHOOSE), the empty texts of a template's result column
    // (a shared formula), computed from the workbook's cells; true zeros under IF and OFFSET kept.
    // Each beside its xlwt source, which computes nothing (tests/data/producers/make_lo_opened.py,
    // README-lo-opened.md).
    const std::string emptyTrade = " holds \"\", which is not a number";
    struct Case {
        const char* name; // lo_<name>.xls and sources/xlwt_<name>.xls
        bool isRina;
        const char* symbol;
        std::vector<double> trades;
        const char* refusedCell = nullptr; // the sheet itself refused: an empty text where a trade is
    } cases[] = {
        {"rina4_open_na", true, "", {500, -250, 1000.25, -75.5}},
        {"layout1_open_marker", false, "ESM", {250, -62.5, 87.5, 250, -12.5, 25, -25, 0.25}},
        {"settings_ref_symbol", false, "CLZ", {125, -62.5, 865}},
        {"settings_if_symbol", false, "CLZ", {125, -62.5, 865}},
        {"concat_symbol", false, "CL", {125, -62.5, 865}},
        {"if_true_symbol", false, "CL", {125, -62.5, 865}},
        {"breakeven_if_offset", false, "ESH", {125, 0, 0, 865}},
        {"layout2_template", false, "", {}, "F9"},
    };
    for (const auto& c : cases)
        for (const char* writer : {"producers/lo_", "producers/sources/xlwt_"}) {
            const std::string file = std::string(writer) + c.name + ".xls";
            SCOPED_TRACE(file);
            const Outcome out = Import(file, c.isRina);
            if (c.refusedCell) {
                EXPECT_EQ(out.error, workbook::DescribeCell(Fixture(file), "Trades", 9, 6) + emptyTrade);
                continue;
            }
            EXPECT_EQ(out.error, "");
            EXPECT_EQ(out.symbol, c.symbol);
            EXPECT_EQ(out.trades, c.trades);
        }
    // CHOOSE: LibreOffice's first save of its own sheet keeps the text; its save of that, opened,
    // holds 0, computed.
    for (const char* file : {"producers/lo1_choose_symbol.xls", "producers/lo_choose_symbol.xls"})
        ExpectRead(file, false, "CL", {125, -62.5, 865});
    // LibreOffice's save of a JExcelApi report (the symbol =CONCATENATE("ES","H05")), and its
    // second save of a report it computed and saved before (the symbol in B3, "CL-Crude" the first
    // time): both refused before, naming the symbol's cell.
    ExpectRead("lo_layout2.xls", false, "CL", {125, -62.5, 250.25, 0, -10});
    ExpectRead("producers/lo_resaved_lo_layout2.xls", false, "CL", {125, -62.5, 250.25, 0, -10});
    const Outcome jexcelapi = Import("producers/lo_jxl_layout2_formulas.xls", false);
    EXPECT_EQ(jexcelapi.error, "");
    EXPECT_EQ(jexcelapi.symbol, "ESH");
    const Outcome gnumeric = Import("producers/gnm_jxl_layout2_formulas.xls", false);
    EXPECT_EQ(gnumeric.error, "");
    EXPECT_EQ(gnumeric.symbol, "ESH");
    const std::vector<double> shown = {1306.04, -261.5, 0, 9.67}; // G - H, as the sheet shows them
    for (const Outcome* out : {&jexcelapi, &gnumeric}) {
        ASSERT_EQ(out->trades.size(), shown.size());
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_NEAR(out->trades[i], shown[i], 1e-9);
    }
}

namespace {

// What every refusal of a formula without its result ends with: the remedies carried out on the
// refused reports (tests/data/producers/README-remedies.md, make_refused.py, make_late_uncalced.py).
const std::string kNoResultRemedy =
    "open the report in Gnumeric, choose Edit > Recalculate, and save it as MS Excel 97/2000/XP (File > "
    "Save As), or open it in LibreOffice Calc, choose Data > Calculate > Recalculate Hard, then on each "
    "sheet select all cells (Ctrl+A) and choose Data > Calculate > Formula to Value, and save it as Excel "
    "97-2003 (File > Save As, Keep Current Format); then import it again";

// The trades read match the sheet's to a cent's billionth (G - H as the engines compute it).
void ExpectTrades(const Outcome& out, const std::vector<double>& trades) {
    ASSERT_EQ(out.trades.size(), trades.size());
    for (size_t i = 0; i < trades.size(); ++i)
        EXPECT_NEAR(out.trades[i], trades[i], 1e-9);
}

} // namespace

TEST(ReportImport, AFormulaWithoutAResultIsRefusedNamingItAndEachRemedyReadsAsTheSheetShowsIt) {
    // tests/data/producers/make_refused.py: the symbol (Settings E10) or the costs that the trades
    // are computed from (=G3-H3, H3 =VLOOKUP(...)) a formula outside what KOVA computes, in each
    // writer's file: xlwt saves no result, JExcelApi computes none, LibreOffice loses a text
    // (="@CLZ"&TEXT(5,"00") stored as 0) or stores a number that may be one (=VLOOKUP(...) as 0).
    // Each is refused where the import reads the cell. make_late_uncalced.py: Gnumeric's report
    // with an UNCALCED record after the Trades sheet's first cell, where the walk has handed out
    // the stored results before it meets it, and F3's stored 125 stale (G3 changed since): the
    // workbook is refused as it is opened, naming its first formula. Each remedy's output reads as
    // the sheet shows it: CLZ; 125, -62.5, 865 (the late UNCALCED's 135, -62.5, 865).
    const std::string savedWithout = " is a formula that was saved without its result";
    const std::vector<double> shown = {125, -62.5, 865};
    struct Case {
        const char* report;
        const char* sheet;
        int row, column;  // 0: the workbook refused as it is opened, `what` naming the cell
        std::string what; // after the cell's description, or after "unable to open the workbook PATH: "
        std::vector<double> remedied;
    } cases[] = {
        {"xlwt_settings_vlookup_symbol", "Settings", 10, 5, savedWithout, shown},
        {"xlwt_settings_text_symbol", "Settings", 10, 5, savedWithout, shown},
        {"xlwt_layout2_vlookup_costs", "Trades", 3, 6, savedWithout, shown},
        {"jxl_layout2_vlookup_costs", "Trades", 3, 6,
         " is a formula that the program which wrote the workbook did not compute", shown},
        {"lo_settings_text_symbol", "Settings", 10, 5,
         " is a formula whose text the workbook does not hold (LibreOffice saves the text that a formula of "
         "an "
         ".xls workbook it opened gives as the number 0)",
         shown},
        {"lo_settings_vlookup_symbol", "Settings", 10, 5,
         " is a formula whose result the workbook may not hold (LibreOffice saves the result of a formula of "
         "an .xls workbook it opened in the kind of its cell's format: a text as the number 0 or as FALSE, a "
         "number as TRUE or FALSE, TRUE or FALSE as a number)",
         shown},
        {"gnm_layout2_late_uncalced",
         "Trades",
         0,
         0,
         "its formulas were saved before they were recalculated, so their results may be out of date (cell "
         "F3 of the worksheet \"Trades\"); ",
         {135, -62.5, 865}},
    };
    for (const auto& c : cases) {
        const std::string file = std::string("producers/") + c.report + ".xls";
        SCOPED_TRACE(file);
        EXPECT_EQ(Import(file, false).error,
                  c.row == 0
                      ? "unable to open the workbook " + Fixture(file) + ": " + c.what + kNoResultRemedy
                      : workbook::DescribeCell(Fixture(file), c.sheet, c.row, c.column) + c.what +
                            ", and KOVA cannot compute it from the workbook (it is, or it needs the result "
                            "of, a formula of a kind KOVA does not compute): " +
                            kNoResultRemedy);
        for (const char* remedy : {"gnmrecalc", "hardvalues"})
            ExpectRead(std::string("producers/remedies/remedy_") + remedy + "_" + c.report + ".xls", false,
                       "CLZ", c.remedied);
    }
    // The same report with plain trades and a summary sheet whose =MAX(Trades!F3:F7) KOVA does not
    // compute: the import does not read that cell (JExcelApi's file was refused whole before).
    for (const char* writer : {"xlwt", "lo", "jxl"})
        ExpectRead(std::string("producers/") + writer + "_layout2_summary_max.xls", false, "CLZ",
                   {125, -62.5, 865});
}

TEST(ReportImport, TheRemediesCarriedOutOnReportsRefusedBeforeReadAsTheSheetShowsThem) {
    // tests/data/producers/remedies (README-remedies.md): Gnumeric's recalculated save and
    // LibreOffice's Recalculate Hard with Formula to Value of every report refused before this
    // reading computed formulas, and Gnumeric's plain save of JExcelApi's; each reads as the report
    // itself now reads, and as the sheet shows it (the template's empty text where a trade is,
    // refused naming F9 as in the sheet).
    struct Case {
        const char* report;
        bool isRina;
        const char* symbol;
        std::vector<double> trades;
        bool refusedAtF9 = false;
    } cases[] = {
        {"jxl_layout2_formulas", false, "ESH", {1306.04, -261.5, 0, 9.67}},
        {"jxl_rina5_zero_costs", true, "", {1000, -200}},
        {"jxl_layout2_template_copy", false, "ESH", {1125, -1062.5, 1865}},
        {"lo_jxl_layout2_formulas", false, "ESH", {1306.04, -261.5, 0, 9.67}},
        {"lo_jxl_rina5_zero_costs", true, "", {1000, -200}},
        {"lo_jxl_layout2_template_copy", false, "ESH", {1125, -1062.5, 1865}},
        {"lo_resaved_lo_layout2", false, "CL", {125, -62.5, 250.25, 0, -10}},
        {"lo_rina4_open_na", true, "", {500, -250, 1000.25, -75.5}},
        {"lo_layout1_open_marker", false, "ESM", {250, -62.5, 87.5, 250, -12.5, 25, -25, 0.25}},
        {"lo_settings_ref_symbol", false, "CLZ", {125, -62.5, 865}},
        {"lo_settings_if_symbol", false, "CLZ", {125, -62.5, 865}},
        {"lo_concat_symbol", false, "CL", {125, -62.5, 865}},
        {"lo_if_true_symbol", false, "CL", {125, -62.5, 865}},
        {"lo_choose_symbol", false, "CL", {125, -62.5, 865}},
        {"lo_breakeven_if_offset", false, "ESH", {125, 0, 0, 865}},
        {"lo_layout2_template", false, "", {}, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> files = {std::string("producers/") + c.report + ".xls"};
        for (const char* remedy : {"gnmrecalc", "hardvalues", "gnm"})
            if (std::string(remedy) != "gnm" || std::string(c.report).rfind("jxl_", 0) == 0)
                files.push_back(std::string("producers/remedies/remedy_") + remedy + "_" + c.report + ".xls");
        for (const std::string& file : files) {
            SCOPED_TRACE(file);
            const Outcome out = Import(file, c.isRina);
            if (c.refusedAtF9) {
                EXPECT_EQ(out.error, workbook::DescribeCell(Fixture(file), "Trades", 9, 6) +
                                         " holds \"\", which is not a number");
                continue;
            }
            EXPECT_EQ(out.error, "");
            EXPECT_EQ(out.symbol, c.symbol);
            ExpectTrades(out, c.trades);
        }
    }
}

TEST(ReportImport, ChartAndMacroSheetsAreNoWorksheetsOfTheReport) {
    // Gnumeric's saves of reports with an equity chart sheet (Excel 97-2003 and 5.0/95) and with an
    // Excel 4.0 macro sheet; in one the chart sheet is named Trades, which the import looks for
    // before "Trades List".
    const struct {
        const char* file;
        bool isRina;
        const char* symbol;
        std::vector<double> trades;
        std::vector<std::string> sheets;
    } cases[] = {
        {"gnm_chart_layout1.xls", false, "ESM", {250, -137.5, 87.5, -12.5, 125}, {"Settings", "Trades"}},
        {"gnm95_chart_layout1.xls", false, "ESM", {250, -137.5, 87.5, -12.5, 125}, {"Settings", "Trades"}},
        {"gnm_chart_named_trades_rina4.xls", true, "", {500, -250, 1000.25, -75.5}, {"Trades List"}},
        {"gnm_macro_layout1.xls", false, "ESM", {250, -137.5, 87.5, -12.5, 125}, {"Settings", "Trades"}},
    };
    for (const auto& c : cases) {
        const std::string file = std::string("producers/") + c.file;
        ExpectRead(file, c.isRina, c.symbol, c.trades);
        auto book = workbook::Workbook::Open(Fixture(file), workbooktests::PatientReader());
        std::vector<std::string> names;
        for (int i = 1; i <= book->Count(); ++i)
            names.push_back(book->Item(i).Name());
        EXPECT_EQ(names, c.sheets) << c.file;
    }
}
