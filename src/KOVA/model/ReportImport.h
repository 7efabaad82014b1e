#pragma once
// Reading the trades of a TradeStation or RINA system report saved as an .xls workbook: the
// market's symbol from the "Settings" sheet (TradeStation only) and one profit or loss per trade
// from the trade list of the "Trades" (or "Trades List") sheet, in one of five layouts told apart
// by their header cells.
#include "Util/CString.h"
#include "Util/ScalingList.h"

namespace workbook {
class Workbook;
}

// The symbol in a Settings cell: a leading '@' removed, then the run of leading ASCII letters, or
// the first character when that is not a letter ("@ESM04" gives "ESM", "9ZZ" gives "9").
CString ReportSymbolFromText(const std::string& text);

// Reads the report's symbol (empty for RINA) and its trades, in trade order. Raises EErrort with
// the reason when the report lacks a sheet, a symbol or trades, is of no known layout, holds a
// cell that does not convert or a trade beyond the range of a trade (TradeRange.h; the error
// names the trade's cell); the outputs are written only on success.
void ReadSystemReport(const workbook::Workbook& book, bool isRina, CString& symbol,
                      ScalingList<double>& trades);
