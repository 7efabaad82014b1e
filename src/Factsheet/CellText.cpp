#include "CellText.h"

#include <algorithm>

#include "FactLookups.h"
#include "ListsInOut.h"
#include "Util/PriceConversion.h"

namespace factsheet_browser {

CString FieldDisplayText(CDbFact& db, const MarketIdType& id, int field, const PriceCellText& prices) {
    if (prices && (field == 23 || field == 79 || field == 80)) return prices(id, field);
    switch (field) {
    case 2:
        return db.GetSymbol(id);
    case 3: {
        CString x = db.GetExchange(id);
        x.MakeUpper();
        return x;
    }
    case 4:
        return db.GetName(id);
    case 15: {
        if (LeadingInt(db.GetFact(id, 24).c_str()) <= 0) return CString();
        const CString t = db.GetFact(id, 15);
        return t.IsEmpty() ? CString("0") : t;
    }
    case 17:
        return db.GetCurrency(id);
    case 19:
    case 59:
        if (id.IsStock == 1) return CString();
        switch (LeadingInt(db.GetFact(id, 59).c_str())) {
        case 0:
            return "Lag";
        case 1:
            return "Vol";
        case 3:
            return "Vol/OI";
        default:
            return CString();
        }
    case 28:
        return db.GetSectorName(id);
    case 29:
        return db.GetSectorIndustryName(id);
    case 35:
    case 36: {
        const CString t = db.GetFact(id, field);
        if (t[0] == '.') return t;
        return FormatThousands(LeadingDouble(t.c_str()), 0) + " K";
    }
    case 41: {
        const CString stored = db.GetFact(id, 41);
        CString t = LeadingDouble(stored.c_str()) == 0.0 ? CString("0.000") : stored;
        const int dot = t.Find('.');
        if (dot >= 0) t = t.Left(dot + 3);
        return t + "%";
    }
    case 44: {
        const CString stored = db.GetFact(id, 44);
        return (LeadingDouble(stored.c_str()) == 0.0 ? CString("0.00") : stored) + "%";
    }
    case 80:
        // The latest close comes from the price history.
        return CString();
    case 82:
        return CloseFieldTypeName(CloseFieldTypeFromCode(db.GetFact(id, 82).c_str()));
    case 86:
        return SecurityTypeDescription(db, db.GetFact(id, 86));
    default:
        return db.GetFact(id, field);
    }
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
    cols = std::min<int>(cols, layout.ColumnCount);
    if (row == 0) {
        for (int c = 1; c < cols; ++c)
            AppendExportCell(out, CDbFact::FieldTitle(layout.ColumnFields[c]));
    } else if (row > 0 && row - 1 < list.ShownCount()) {
        const FactSheetEntry* e = list.Shown(row - 1);
        const MarketIdType id(e->Id.number, e->Id.IsStock, 0);
        for (int c = 1; c < cols; ++c)
            AppendExportCell(out, FieldDisplayText(db, id, layout.ColumnFields[c], prices).str());
    } else {
        for (int c = 1; c < cols; ++c)
            out += ',';
    }
    out += "\r\n";
}

} // namespace factsheet_browser
