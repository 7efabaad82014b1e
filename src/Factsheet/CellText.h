#pragma once
// The text of every cell of the browser's table: the column titles in row 0, the tick code in
// column 0 ("S" ticked, "U" not) and the fact text of the column's field for the row's market.
// Column first, then row (grid row r shows shown row r - 1).
#include <array>
#include <functional>
#include <string>

#include "ColumnSets.h"
#include "FactSheetList.h"
#include "Util/CString.h"

namespace factsheet_browser {

// The text of a latest-price cell (Last Date 23, % Change 79, Last Close 80) of a market.
using PriceCellText = std::function<CString(const MarketIdType& id, int field)>;

// Without prices the three price fields show what the factsheet stores (Last Close: "").
CString FactsheetCellText(CDbFact& db, const FactSheetListClass& list, const FactsheetColumnLayout& layout,
                          bool selectMode, int col, int row, const PriceCellText& prices = {});

// One row's market for the texts of its cells: a stock's record is read once for all of them
// (and again only after a stock record was written). One object may serve row after row; the
// security type last described is kept for the next row, as the types do not change meanwhile.
struct MarketRowTexts {
    MarketRowTexts(CDbFact& db, const MarketIdType& id) : db(db), id(id) { stock.number = id.number; }
    // The next row's market: its record is read when a cell first needs it.
    void MoveTo(const MarketIdType& market) {
        id = market;
        stock.number = market.number;
        stock.loaded = false;
        stock.read = false;
    }
    CDbFact& db;
    MarketIdType id;
    StockRowRecord stock;
    // The last security type code looked up, and its description (null: none has that code).
    std::string securityCode;
    const CString* securityDescription = nullptr;
    bool securityLookedUp = false;
};

// The text of one fact field of a market as the table shows it.
CString FieldDisplayText(CDbFact& db, const MarketIdType& id, int field, const PriceCellText& prices = {});
// The same appended to out, for the market of a row.
void AppendFieldDisplayText(std::string& out, MarketRowTexts& row, int field,
                            const PriceCellText& prices = {});

// Appends the exported line of one grid row to out: the texts of columns 1 to cols - 1 as the
// table shows them (the titles in row 0; empty cells in a row past the shown rows), each as
// AppendExportCell writes it, then CR LF.
void AppendExportLine(std::string& out, CDbFact& db, const FactSheetListClass& list,
                      const FactsheetColumnLayout& layout, int cols, int row,
                      const PriceCellText& prices = {});

// The same for the lines of a whole table, one after the other: what the rows share (the row
// object, the last security type) is kept from one line to the next.
class ExportLineWriter {
public:
    ExportLineWriter(CDbFact& db, const FactSheetListClass& list, const FactsheetColumnLayout& layout,
                     int cols, const PriceCellText& prices = {});
    void Append(std::string& out, int row);

private:
    // Asks for what the rows after shown row `shown` will read.
    void Prefetch(int shown) const;
    const FactSheetListClass& list_;
    const FactsheetColumnLayout& layout_;
    const int cols_;
    const PriceCellText prices_; // a copy: the prices given may be a temporary
    MarketRowTexts market_;
    // By column: whether the cell is the stored fact itself.
    std::array<bool, kColumnSlots> asStored_{};
    // Where each cell's comma is in the line being built.
    std::array<size_t, kColumnSlots> commas_{};
};

} // namespace factsheet_browser
