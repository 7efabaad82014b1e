#pragma once
// The text of every cell of the browser's table: the column titles in row 0, the tick code in
// column 0 ("S" ticked, "U" not) and the fact text of the column's field for the row's market.
// Column first, then row (grid row r shows shown row r - 1).
#include "ColumnSets.h"
#include "FactSheetList.h"
#include "Util/CString.h"

namespace factsheet_browser {

CString FactsheetCellText(CDbFact& db, const FactSheetListClass& list, const FactsheetColumnLayout& layout,
                          bool selectMode, int col, int row);

// The text of one fact field of a market as the table shows it.
CString FieldDisplayText(CDbFact& db, const MarketIdType& id, int field);

} // namespace factsheet_browser
