// Reading system reports: each layout from its .xls fixture, the symbol rules and the errors.
#include <gtest/gtest.h>

#include "KOVA/model/ReportImport.h"
#include "Util/Errors.h"
#include "workbook/Workbook.h"

namespace {

// The message of an error without the line feed and blank that an assertion adds.
std::string ErrorText(const EErrort& e) {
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
        auto book = workbook::Workbook::Open(Fixture(file));
        ReadSystemReport(*book, isRina, symbol, trades);
    } catch (const EErrort& e) {
        out.error = ErrorText(e);
        // A failed read changes neither output.
        EXPECT_EQ(symbol, "KEEP");
        EXPECT_EQ(trades.GetCount(), 1);
    }
    out.symbol = symbol.str();
    out.trades.assign(trades.begin(), trades.end());
    return out;
}

} // namespace

TEST(ReportImport, EachLayoutGivesItsTradesAndSymbol) {
    struct Case {
        const char* file;
        bool isRina;
        const char* symbol;
        std::vector<double> trades;
    } cases[] = {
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome out = Import(c.file, c.isRina);
        EXPECT_EQ(out.error, "");
        EXPECT_EQ(out.symbol, c.symbol);
        EXPECT_EQ(out.trades, c.trades);
    }
}

TEST(ReportImport, ErrorsSayWhatIsMissing) {
    struct Case {
        const char* file;
        bool isRina;
        const char* error;
    } cases[] = {
        {"err_no_settings.xls", false, "unable to find the \"Settings\" worksheet"},
        {"err_no_symbol.xls", false, "unable to find symbol in report"},
        {"err_no_trades_sheet.xls", false, "unable to find the Trades page"},
        {"err_unknown_format.xls", false, "Format not recognized"},
        {"err_no_trades.xls", false, "no trades found!"},
        {"ts_layout1_nocontracts.xls", false, "Number of contracts must be positive!"},
        {"err_bad_number.xls", false,
         "cell F5 of the worksheet \"Trades\" holds \"twelve\", which is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Import(c.file, c.isRina).error, c.error);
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
