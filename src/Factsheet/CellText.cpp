#include "CellText.h"

#include <algorithm>

#include "FactLookups.h"
#include "ListsInOut.h"
#include "Util/PriceConversion.h"
#include "Util/Text.h"
#include "factsheetdb/FactField.h"

namespace factsheet_browser {

namespace {

// A fact field of the row's market appended to out.
void AppendFact(std::string& out, MarketRowTexts& row, int field) {
    if (row.id.IsStock == 1)
        row.db.AppendStockFact(out, row.stock, field);
    else
        out += row.db.GetFact(row.id, field).str();
}

// A market text appended to out: a stock's from its row, any other market's by its look-up.
void AppendMarketText(std::string& out, MarketRowTexts& row,
                      void (CDbFact::*stockText)(std::string&, StockRowRecord&),
                      CString (CDbFact::*marketText)(const MarketIdType&)) {
    if (row.id.IsStock == 1)
        (row.db.*stockText)(out, row.stock);
    else
        out += (row.db.*marketText)(row.id).str();
}

// Whether a field is shown as the fact the factsheet gives, without a text of its own below.
bool ShownAsStored(int field) {
    switch (field) {
    case fact::Symbol:
    case fact::Exchange:
    case fact::Name:
    case fact::OptDivPlus:
    case fact::Currency:
    case fact::VolOiCurrent:
    case fact::Sector:
    case fact::Industry:
    case fact::SharesOut:
    case fact::MarketCap:
    case fact::DividendGrowth:
    case fact::DividendYield:
    case fact::VolOiCurrentKind:
    case fact::LastClose:
    case fact::CloseFieldType:
    case fact::Category:
        return false;
    default:
        return true;
    }
}

// The tail of out from start on replaced by text.
void ReplaceTail(std::string& out, size_t start, std::string_view text) {
    out.resize(start);
    out += text;
}

// The steps of AppendFieldDisplayText for the fields with a text of their own; each appends the
// field's text to out, starting at start = out.size().

void AppendUpperExchange(std::string& out, MarketRowTexts& row, size_t start) {
    AppendMarketText(out, row, &CDbFact::AppendStockExchange, &CDbFact::GetExchange);
    for (size_t i = start; i < out.size(); ++i)
        out[i] = UpperChar(out[i]);
}

// The option count (field 15) only of a market with options (field 24); "0" when it holds none.
void AppendOptionCount(std::string& out, MarketRowTexts& row, size_t start) {
    AppendFact(out, row, fact::OptionStartDate);
    const bool options = LeadingInt(out.c_str() + start) > 0;
    out.resize(start);
    if (!options) return;
    AppendFact(out, row, fact::OptDivPlus);
    if (out.size() == start) out += '0';
}

void AppendCurrency(std::string& out, MarketRowTexts& row) {
    // A stock's currency is its field 17.
    if (row.id.IsStock == 1)
        AppendFact(out, row, fact::Currency);
    else
        out += row.db.GetCurrency(row.id).str();
}

// The kind of volume figure (field 59) by its name; nothing for a stock or an unknown kind.
void AppendVolumeKind(std::string& out, MarketRowTexts& row, size_t start) {
    if (row.id.IsStock == 1) return;
    AppendFact(out, row, fact::VolOiCurrentKind);
    const int32_t kind = LeadingInt(out.c_str() + start);
    out.resize(start);
    switch (kind) {
    case 0:
        out += "Lag";
        return;
    case 1:
        out += "Vol";
        return;
    case 3:
        out += "Vol/OI";
        return;
    default:
        return;
    }
}

// A share count in thousands with its marks and " K"; a text beginning with '.' as stored.
void AppendThousandsOfShares(std::string& out, MarketRowTexts& row, int field, size_t start) {
    AppendFact(out, row, field);
    if (out.size() > start && out[start] == '.') return;
    const double value = LeadingDouble(out.c_str() + start);
    // Most stocks hold no share count: the text of zero is made once.
    if (value == 0.0) {
        static const std::string zero = [] {
            std::string text;
            AppendThousands(text, 0.0, 0);
            return text + " K";
        }();
        ReplaceTail(out, start, zero);
        return;
    }
    out.resize(start);
    AppendThousands(out, value, 0);
    out += " K";
}

// Dividend growth as a percentage cut to two decimals ("0.000%" for zero).
void AppendDividendGrowthPercent(std::string& out, MarketRowTexts& row, size_t start) {
    AppendFact(out, row, fact::DividendGrowth);
    if (LeadingDouble(out.c_str() + start) == 0.0) ReplaceTail(out, start, "0.000");
    const size_t dot = out.find('.', start);
    if (dot != std::string::npos && dot + 3 < out.size()) out.resize(dot + 3);
    out += '%';
}

// Dividend yield as a percentage as stored ("0.00%" for zero).
void AppendDividendYieldPercent(std::string& out, MarketRowTexts& row, size_t start) {
    AppendFact(out, row, fact::DividendYield);
    if (LeadingDouble(out.c_str() + start) == 0.0) ReplaceTail(out, start, "0.00");
    out += '%';
}

void AppendCloseFieldType(std::string& out, MarketRowTexts& row, size_t start) {
    AppendFact(out, row, fact::CloseFieldType);
    const int type = CloseFieldTypeFromCode(out.c_str() + start);
    ReplaceTail(out, start, CloseFieldTypeName(type));
}

// The security type's description (field 86); the code as stored when no type has it.
void AppendSecurityType(std::string& out, MarketRowTexts& row, size_t start) {
    AppendFact(out, row, fact::Category);
    // Rows mostly share a few types: the last one's description is kept.
    const std::string_view code = std::string_view(out).substr(start);
    if (!row.securityLookedUp || code != row.securityCode) {
        row.securityDescription = SecurityTypeDescriptionOf(row.db, code);
        row.securityCode = code;
        row.securityLookedUp = true;
    }
    if (row.securityDescription) ReplaceTail(out, start, row.securityDescription->str());
}

// The text of a field that is not shown as stored.
void AppendOwnText(std::string& out, MarketRowTexts& row, int field) {
    const size_t start = out.size();
    switch (field) {
    case fact::Symbol:
        AppendMarketText(out, row, &CDbFact::AppendStockSymbol, &CDbFact::GetSymbol);
        return;
    case fact::Exchange:
        AppendUpperExchange(out, row, start);
        return;
    case fact::Name:
        AppendMarketText(out, row, &CDbFact::AppendStockName, &CDbFact::GetName);
        return;
    case fact::OptDivPlus:
        AppendOptionCount(out, row, start);
        return;
    case fact::Currency:
        AppendCurrency(out, row);
        return;
    case fact::VolOiCurrent:
    case fact::VolOiCurrentKind:
        AppendVolumeKind(out, row, start);
        return;
    case fact::Sector:
        AppendMarketText(out, row, &CDbFact::AppendStockSectorName, &CDbFact::GetSectorName);
        return;
    case fact::Industry:
        AppendMarketText(out, row, &CDbFact::AppendStockSectorIndustryName, &CDbFact::GetSectorIndustryName);
        return;
    case fact::SharesOut:
    case fact::MarketCap:
        AppendThousandsOfShares(out, row, field, start);
        return;
    case fact::DividendGrowth:
        AppendDividendGrowthPercent(out, row, start);
        return;
    case fact::DividendYield:
        AppendDividendYieldPercent(out, row, start);
        return;
    case fact::LastClose:
        // The latest close comes from the price history.
        return;
    case fact::CloseFieldType:
        AppendCloseFieldType(out, row, start);
        return;
    case fact::Category:
        AppendSecurityType(out, row, start);
        return;
    default:
        AppendFact(out, row, field);
        return;
    }
}

} // namespace

CString FieldDisplayText(CDbFact& db, const MarketIdType& id, int field, const PriceCellText& prices) {
    MarketRowTexts row(db, id);
    std::string text;
    AppendFieldDisplayText(text, row, field, prices);
    return CString(std::move(text));
}

void AppendFieldDisplayText(std::string& out, MarketRowTexts& row, int field, const PriceCellText& prices) {
    if (prices && fact::IsLatestPriceCell(field))
        out += prices(row.id, field).str();
    else if (ShownAsStored(field))
        AppendFact(out, row, field);
    else
        AppendOwnText(out, row, field);
}

CString FactsheetCellText(CDbFact& db, const FactSheetListClass& list, const FactsheetColumnLayout& layout,
                          bool selectMode, int col, int row, const PriceCellText& prices) {
    if (row < 0 || row - 1 >= list.ShownCount() || col < 0 || col >= layout.ColumnCount) return CString();
    if (row == 0) {
        if (col == 0 && selectMode) return " X";
        return CDbFact::FieldTitle(layout.ColumnFields[col]);
    }
    const FactSheetEntry* e = list.Shown(row - 1);
    if (col == 0) return e->Checked ? "S" : "U";
    return FieldDisplayText(db, MarketIdType(e->Id.number, e->Id.IsStock, 0), layout.ColumnFields[col],
                            prices);
}

void AppendExportLine(std::string& out, CDbFact& db, const FactSheetListClass& list,
                      const FactsheetColumnLayout& layout, int cols, int row, const PriceCellText& prices) {
    ExportLineWriter(db, list, layout, cols, prices).Append(out, row);
}

ExportLineWriter::ExportLineWriter(CDbFact& db, const FactSheetListClass& list,
                                   const FactsheetColumnLayout& layout, int cols, const PriceCellText& prices)
    : list_(list), layout_(layout), cols_(std::min<int>(cols, layout.ColumnCount)), prices_(prices),
      market_(db, MarketIdType()) {
    // The columns shown as stored facts skip the choice of a field's text at every cell.
    for (int c = 1; c < cols_; ++c) {
        const int field = layout.ColumnFields[c];
        asStored_[c] = ShownAsStored(field) && !(prices && fact::IsLatestPriceCell(field));
    }
}

void ExportLineWriter::Prefetch(int shown) const {
    // Rows out of number order (a table sorted by name) lie anywhere in memory, and so do their
    // stocks' kept records: the entries some rows ahead and the records of nearer rows, whose
    // entries were asked for earlier, are on their way to the processor's caches while this row
    // is written.
    constexpr int kEntriesAhead = 8, kRecordsAhead = 4;
    const int count = list_.ShownCount();
    if (shown + kEntriesAhead < count) __builtin_prefetch(list_.Shown(shown + kEntriesAhead));
    if (shown + kRecordsAhead < count) {
        const FactSheetEntry* ahead = list_.Shown(shown + kRecordsAhead);
        if (ahead->Id.IsStock == 1) market_.db.PrefetchStockRecord(ahead->Id.number);
    }
}

void ExportLineWriter::Append(std::string& out, int row) {
    if (row == 0) {
        for (int c = 1; c < cols_; ++c)
            AppendExportCell(out, CDbFact::FieldTitle(layout_.ColumnFields[c]));
    } else if (row > 0 && row - 1 < list_.ShownCount()) {
        Prefetch(row - 1);
        const FactSheetEntry* e = list_.Shown(row - 1);
        // The row's market is read once for all its cells, each appended in place; what the cells
        // drop is taken out of the whole line at once.
        market_.MoveTo(MarketIdType(e->Id.number, e->Id.IsStock, 0));
        const size_t start = out.size();
        size_t cells = 0;
        for (int c = 1; c < cols_; ++c) {
            if (asStored_[c])
                AppendFact(out, market_, layout_.ColumnFields[c]);
            else
                AppendFieldDisplayText(out, market_, layout_.ColumnFields[c], prices_);
            commas_[cells++] = out.size();
            out += ',';
        }
        EndExportCells(out, start, commas_.data(), cells);
    } else {
        for (int c = 1; c < cols_; ++c)
            out += ',';
    }
    out += "\r\n";
}

} // namespace factsheet_browser
