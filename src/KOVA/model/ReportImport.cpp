// The trade lists of TradeStation and RINA system reports.
#include "ReportImport.h"

#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "TradeRange.h"
#include "Util/Errors.h"
#include "workbook/Workbook.h"

namespace {

[[noreturn]] void Fail(const char* text) {
    RaiseAssertion(__FILE__, __LINE__, text);
}

bool SameNoCase(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// A trade of the report taken from a cell's value, refused with an error naming the cell when it
// is beyond the range of a trade; `lessCosts` when the trade is the cell's value less costs.
double Trade(double trade, double cellValue, const workbook::CellValue& cell, const std::string& where,
             bool lessCosts = false) {
    if (IsTradeInRange(trade)) return trade;
    const char* what = std::isnan(cellValue) ? ", which is not a number"
                       : lessCosts           ? ", which less its costs is out of range"
                                             : ", which is out of range";
    RaiseError(CString(where + " holds " + cell.AsText() + what));
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

CString ReadSymbol(const workbook::Workbook& book) {
    const workbook::Worksheet* settings = book.FindByName("Settings");
    if (!settings) Fail("unable to find the \"Settings\" worksheet");
    std::string text = settings->Cell("E10").AsText();
    if (text.empty()) text = settings->Cell("B3").AsText();
    const CString symbol = ReportSymbolFromText(text);
    if (symbol.IsEmpty()) Fail("unable to find symbol in report");
    return symbol;
}

// The layouts, told apart by the header cells (1, 5) and (3, 6) of the used range.
enum class Layout { TwoRowContracts, Signal, ContractsProfit, SharesContracts, SharesCosts };

Layout RecogniseLayout(const workbook::CellArray& cells) {
    const std::string head = cells.Text(1, 5);
    if (head == "Cnts") return Layout::TwoRowContracts;
    if (head == "Signal") return Layout::Signal;
    if (head == "Contracts\nProfit") return Layout::ContractsProfit;
    const std::string shares = cells.Text(3, 6);
    if (shares == "Shares/Cntrcts - Profit/Loss") return Layout::SharesContracts;
    if (shares == "Shares/Ctrts - Profit/Loss") return Layout::SharesCosts;
    Fail("Format not recognized");
}

void ReadTrades(const workbook::CellArray& cells, ScalingList<double>& trades) {
    const int low = 1, high = cells.Rows();
    switch (RecogniseLayout(cells)) {
    case Layout::TwoRowContracts:
        // A trade in two rows: the contracts in column 5 of the first, the result in column 8 of
        // the second. The last trade may end in the last row of the range.
        for (int r = low + 1; r <= high - 1; r += 2) {
            const int32_t contracts = cells.Long(r, 5);
            if (SameNoCase(cells.Text(r + 1, 8), "--")) break;
            const double result = cells.Double(r + 1, 8);
            if (contracts < 1) Fail("Number of contracts must be positive!");
            trades.Add(Trade(result / contracts, result, cells.At(r + 1, 8), cells.Describe(r + 1, 8)));
        }
        break;
    case Layout::Signal:
    case Layout::ContractsProfit: {
        // The result in the second row of each trade: rows 3, 5, 7 and so on.
        const int column = cells.Text(1, 5) == "Signal" ? 6 : 5;
        for (int r = low + 2; r <= high; r += 2) {
            if (SameNoCase(cells.Text(r, column), "--")) break;
            const double result = cells.Double(r, column);
            trades.Add(Trade(result, result, cells.At(r, column), cells.Describe(r, column)));
        }
        break;
    }
    case Layout::SharesContracts:
    case Layout::SharesCosts: {
        // Trades start in row 4, or in row 5 when row 4 holds no number of shares there.
        const bool deductCosts = cells.Text(3, 6) == "Shares/Ctrts - Profit/Loss";
        const int start = std::strtol(cells.Text(4, 6).c_str(), nullptr, 10) == 0 ? 5 : 4;
        for (int r = start + 1; r <= high; r += 2) {
            if (SameNoCase(cells.Text(r, 6), "n/a")) break;
            const double cell = cells.Double(r, 6);
            double result = cell;
            if (deductCosts)
                result -= cells.Double(r - 1, 12) + cells.Double(r - 1, 13) + cells.Double(r, 12) +
                          cells.Double(r, 13);
            // The costs may take a result in range beyond it (1.5e308 less -1e308 is infinite).
            trades.Add(Trade(result, cell, cells.At(r, 6), cells.Describe(r, 6), result != cell));
        }
        break;
    }
    }
}

} // namespace

CString ReportSymbolFromText(const std::string& text) {
    std::string symbol = text;
    if (!symbol.empty() && symbol[0] == '@') symbol.erase(0, 1);
    size_t n = 0;
    while (n < symbol.size() && IsAsciiLetter(symbol[n]))
        ++n;
    if (n == 0 && !symbol.empty()) n = 1;
    return CString(symbol.substr(0, n));
}

void ReadSystemReport(const workbook::Workbook& book, bool isRina, CString& symbol,
                      ScalingList<double>& trades) {
    const CString reportSymbol = isRina ? CString() : ReadSymbol(book);

    const workbook::Worksheet* sheet = book.FindByName("Trades");
    if (!sheet) sheet = book.FindByName("Trades List");
    if (!sheet) Fail("unable to find the Trades page");

    ScalingList<double> read;
    const workbook::UsedRangeValue range = sheet->UsedRange();
    if (!range.IsArray) {
        // A sheet of one value holds one trade; an empty sheet holds none.
        if (!range.Single.IsEmpty()) {
            const double value = range.Single.AsDouble(range.SingleDescription);
            read.Add(Trade(value, value, range.Single, range.SingleDescription));
        }
    } else {
        ReadTrades(range.Array, read);
    }
    if (read.GetCount() == 0) Fail("no trades found!");

    symbol = reportSymbol;
    trades.SwapStorage(read);
}
