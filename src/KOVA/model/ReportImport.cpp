// The trade lists of TradeStation and RINA system reports.
#include "ReportImport.h"

#include <cmath>
#include <strings.h>

#include "TradeRange.h"
#include "Util/Decimal.h"
#include "Util/Errors.h"
#include "workbook/Workbook.h"

namespace {

// Fails with one of the import's messages, naming `where`: the report's file, or a cell of it
// ("Format not recognized in /home/x/sysrep.xls").
[[noreturn]] void Fail(const char* text, const std::string& where) {
    RaiseAssertion(__FILE__, __LINE__, CString(std::string(text) + " in " + where));
}

// Whether a cell holds the text of an end marker ("--", "n/a"), without regard to case. A number's
// text never is one; an error value is not either, and its cell is refused as a number next.
bool IsMarker(const workbook::CellValue& cell, const char* marker) {
    return cell.IsText() && strcasecmp(cell.TextValue().c_str(), marker) == 0;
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
    if (!settings) Fail("unable to find the \"Settings\" worksheet", book.Path());
    std::string text = settings->Cell("E10").AsText(settings->Describe("E10"));
    if (text.empty()) text = settings->Cell("B3").AsText(settings->Describe("B3"));
    const CString symbol = ReportSymbolFromText(text);
    if (symbol.IsEmpty()) Fail("unable to find symbol in report", book.Path());
    return symbol;
}

// A cell whose value decides how the report is read (a header, the first row's number of shares)
// may be a formula whose result the workbook does not hold: reading it refuses the report, naming
// the cell and why, as a conversion of its value does.
const workbook::CellValue& Decided(const workbook::CellValue& cell, const std::string& where) {
    if (cell.IsNoResult()) cell.AsText(where);
    return cell;
}

// Whether a cell holds a number other than 0: a number, or a text that converts to one.
bool HoldsNonZeroNumber(const workbook::CellValue& cell) {
    if (cell.IsNumber()) return cell.NumberValue() != 0.0;
    double value = 0.0;
    return cell.IsText() &&
           ParseDecimal(cell.TextValue(), value, DecimalForm::Automation) == DecimalStatus::Ok &&
           value != 0.0;
}

// The layouts, told apart by the header cells (1, 5) and (3, 6) of the used range.
enum class Layout { TwoRowContracts, Signal, ContractsProfit, SharesContracts, SharesCosts };

// Whether a header cell holds the given text; a cell of another kind (an error value too) holds
// no header.
bool IsHeader(const workbook::CellArray& cells, int row, int column, const char* header) {
    const workbook::CellValue cell = cells.At(row, column);
    return Decided(cell, cells.Describe(row, column)).IsText() && cell.TextValue() == header;
}

Layout RecogniseLayout(const workbook::CellArray& cells, const std::string& path) {
    if (IsHeader(cells, 1, 5, "Cnts")) return Layout::TwoRowContracts;
    if (IsHeader(cells, 1, 5, "Signal")) return Layout::Signal;
    if (IsHeader(cells, 1, 5, "Contracts\nProfit")) return Layout::ContractsProfit;
    if (IsHeader(cells, 3, 6, "Shares/Cntrcts - Profit/Loss")) return Layout::SharesContracts;
    if (IsHeader(cells, 3, 6, "Shares/Ctrts - Profit/Loss")) return Layout::SharesCosts;
    Fail("Format not recognized", path);
}

// Every trade of the lists takes two rows, and the cells that hold its numbers are never empty
// in a report: an empty one means a row is missing or too many (an empty row inside the list
// puts every later trade a row out of step), and taking it as 0 would give trades the report does
// not hold. Such a cell is refused, naming the cell and the trade's rows (`row` is the trade's
// first row in the used range). Costs are not among them: a trade without costs leaves them empty.
void RequireValue(const workbook::CellArray& cells, int row, int column, int firstRow, const char* what) {
    if (!cells.At(row, column).IsEmpty()) return;
    const int sheetRow = cells.FirstRow() + firstRow - 1;
    RaiseError(CString("the trade in rows " + std::to_string(sheetRow) + " and " +
                       std::to_string(sheetRow + 1) + " has no " + what + ": " + cells.Describe(row, column) +
                       " is empty"));
}

void ReadTrades(const workbook::CellArray& cells, const std::string& path, ScalingList<double>& trades) {
    const int low = 1, high = cells.Rows();
    switch (const Layout layout = RecogniseLayout(cells, path)) {
    case Layout::TwoRowContracts:
        // A trade in two rows: the contracts in column 5 of the first, the result in column 8 of
        // the second. The last trade may end in the last row of the range. The count is taken as
        // the number it is: a fractional count (1.5 mini lots, 0.5) divides the result as it
        // stands, as the sheet's own result per contract does, never rounded to a whole number.
        for (int r = low + 1; r <= high - 1; r += 2) {
            const double contracts = cells.Double(r, 5);
            if (IsMarker(cells.At(r + 1, 8), "--")) break;
            RequireValue(cells, r + 1, 8, r, "result");
            RequireValue(cells, r, 5, r, "number of contracts");
            const double result = cells.Double(r + 1, 8);
            if (!(contracts > 0)) Fail("Number of contracts must be positive!", cells.Describe(r, 5));
            trades.Add(Trade(result / contracts, result, cells.At(r + 1, 8), cells.Describe(r + 1, 8)));
        }
        break;
    case Layout::Signal:
    case Layout::ContractsProfit: {
        // The result in the second row of each trade: rows 3, 5, 7 and so on. Under the two-line
        // header the first row of a trade holds its contracts in the same column.
        const int column = layout == Layout::Signal ? 6 : 5;
        for (int r = low + 2; r <= high; r += 2) {
            if (IsMarker(cells.At(r, column), "--")) break;
            RequireValue(cells, r, column, r - 1, "result");
            if (layout == Layout::ContractsProfit)
                RequireValue(cells, r - 1, column, r - 1, "number of contracts");
            const double result = cells.Double(r, column);
            trades.Add(Trade(result, result, cells.At(r, column), cells.Describe(r, column)));
        }
        break;
    }
    case Layout::SharesContracts:
    case Layout::SharesCosts: {
        // Trades start in row 4, or in row 5 when row 4 holds no number of shares there (a
        // sub-header's text, an empty cell or 0); the first row of a trade holds its shares in
        // column 6, the second its result. A fractional number of lots is a number of shares.
        const bool deductCosts = layout == Layout::SharesCosts;
        const int start = HoldsNonZeroNumber(Decided(cells.At(4, 6), cells.Describe(4, 6))) ? 4 : 5;
        for (int r = start + 1; r <= high; r += 2) {
            if (IsMarker(cells.At(r, 6), "n/a")) break;
            RequireValue(cells, r, 6, r - 1, "result");
            RequireValue(cells, r - 1, 6, r - 1, "number of shares");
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
    if (!sheet) Fail("unable to find the Trades page", book.Path());

    ScalingList<double> read;
    const workbook::UsedRangeValue range = sheet->UsedRange();
    if (!range.IsArray) {
        // A sheet of one value holds one trade; an empty sheet holds none.
        if (!range.Single.IsEmpty()) {
            const double value = range.Single.AsDouble(range.SingleDescription);
            read.Add(Trade(value, value, range.Single, range.SingleDescription));
        }
    } else {
        ReadTrades(range.Array, book.Path(), read);
    }
    if (read.GetCount() == 0) Fail("no trades found!", book.Path());

    symbol = reportSymbol;
    trades.SwapStorage(read);
}
