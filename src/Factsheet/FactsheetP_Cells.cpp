// The market browser panel: cell texts, drawing and cell edits.
#include "FactsheetP.h"

#include <algorithm>
#include <unordered_set>

#include "CellEdits.h"
#include "FactLookups.h"
#include "FactsheetP_Shared.h"
#include "Util/FileUtil.h"
#include "Util/RandomRound.h"
#include "Util/Settings.h"
#include "Util/TextFields.h"
#include "factsheetdb/FactField.h"

using namespace factsheet_browser;
using namespace factsheet_panel;

namespace {

constexpr TColor kValueGreen = 0xC0DCC0;
constexpr TColor kNavy = 0x800000;
constexpr TColor kValueRed = 0x6060E0;

bool IsRightJustifiedField(int f) {
    static const std::unordered_set<int> fields{5,  6,  7,  8,  11, 14, 15, 18, 19, 20, 21, 23, 24,
                                                31, 34, 35, 36, 40, 41, 44, 48, 50, 53, 54, 56, 57,
                                                59, 62, 65, 66, 67, 68, 75, 76, 78, 79, 80, 83, 85};
    return fields.count(f) != 0;
}

// The month letters of the active-months flags: "V" upper case, "S" lower case.
CString ActiveMonthsText(const CString& flags) {
    static const char kMonths[] = "FGHJKMNQUVXZ";
    CString out;
    for (int m = 0; m < 12; ++m) {
        const char c = flags[m];
        if (c == 'V') out += kMonths[m];
        if (c == 'S') out += static_cast<char>(kMonths[m] - 'A' + 'a');
    }
    return out;
}

} // namespace

// --- texts and drawing -----------------------------------------------------------------------

AnsiString TFactsheetPanel::GetText(int col, int row) {
    return FactsheetCellText(*DbFact, List, Layout, SelectMode, col, row, PriceCells).str();
}

void TFactsheetPanel::DrawGridDrawCell(TObject*, int Col, int Row, const TRect& LogicalRect,
                                       const TRect& ClippedRect, TGridDrawState State, TCanvas* Canvas,
                                       bool Printing) {
    if (Row < 0 || Row > List.ShownCount()) return;
    TCanvas& c = *Canvas;
    const int lw = LogicalRect.Right - LogicalRect.Left, lh = LogicalRect.Bottom - LogicalRect.Top;
    if (Col == 0 && Row >= 1) {
        if (!SelectMode && !BrowseMode) return;
        c.FillRect(ClippedRect);
        if (!CheckImages) return;
        const int x = LogicalRect.Left + (lw - CheckImages->Width()) / 2;
        const int y = LogicalRect.Top + (lh - CheckImages->Height()) / 2;
        const int image = SelectMode ? (GetText(0, Row).rfind("S", 0) == 0 ? 1 : 0) : 2;
        if (image < CheckImages->Count()) CheckImages->Draw(c, x, y, image, true);
        return;
    }
    const TColor fontColor = c.Font().Color(), penColor = c.Pen().Color, brushColor = c.Brush().Color;
    c.Font().SetStyle(0);
    const int field = Col < Layout.ColumnCount ? Layout.ColumnFields[Col] : 0;
    const std::string text = GetText(Col, Row);
    if (State & gdSelected) {
        c.Font().SetColor(0xFFFFFF);
        c.Pen().Color = 0xFFFFFF;
        c.Brush().Color = clHighlight;
    } else if (State & gdFixed) {
        c.Font().SetColor(0);
        c.Pen().Color = 0;
        c.Brush().Color = clBtnFace;
        c.Brush().Style = TBrushStyle::bsSolid;
        DrawGradientRect(c, cl3DLight, 0xC0C0C0, false, ClippedRect, ClippedRect, 10);
        c.Brush().Style = TBrushStyle::bsClear;
    } else {
        c.Brush().Color = (Row % 2) ? TableRowColor1 : TableRowColor2;
        c.Font().SetColor(TableTextColor);
        c.Pen().Color = TableRowColor1;
        auto columnColour = [&](TColor colour) {
            c.Brush().Color = colour;
            const bool white = colour == 0xFF0000 || colour == 0x0000FF || colour == 0xA4A0A0;
            c.Font().SetColor(white ? 0xFFFFFF : ContrastTextColor(colour));
        };
        if (UseColumnColors && Col == 1) columnColour(TableColColor1);
        if (UseColumnColors && Col == 2) columnColour(TableColColor2);
        if (field == fact::MarketCap || field == fact::LastClose || field == fact::EnterpriseValue) {
            c.Brush().Color = kValueGreen;
            c.Font().SetColor(kNavy);
        }
        if (field == fact::PercentChange) {
            const size_t paren = text.find('(');
            const double v =
                LeadingDouble(paren == std::string::npos ? text.c_str() : text.c_str() + paren + 1);
            c.Brush().Color = v >= 0 ? kValueGreen : kValueRed;
            c.Font().SetColor(v >= 0 ? kNavy : 0xFFFFFF);
        }
    }
    std::string shown = text;
    int x = LogicalRect.Left + 1;
    if (Row >= 1) {
        if (IsRightJustifiedField(field)) {
            // A text wider than its cell starts at the cell's left like the others: cut on the
            // left, a unit or a number would lose its beginning ("dex Points").
            x = std::max(LogicalRect.Right - c.TextWidth(shown) - 2, LogicalRect.Left + 1);
        } else if (field == fact::Currency) {
            x = LogicalRect.Left + lw / 2 - c.TextWidth(shown) / 2;
        } else if (field == fact::ActiveMonths) {
            const FactSheetEntry* e = List.Shown(Row - 1);
            const CString exchange = DbFact->GetExchange(MarketIdType(e->Id.number, e->Id.IsStock, 0));
            CString months = ActiveMonthsText(text);
            for (const char* p : {"CASH", "USGOV", "ECON", "COT", "INDINDEX"})
                if (StartsWith(exchange.c_str(), p)) months.Empty();
            shown = months.IsEmpty() ? "NONE" : months.str();
            x = LogicalRect.Left + lw / 2 - c.TextWidth(shown) / 2;
        }
    }
    // The sort column's title ends before the arrow: a column narrower than the title and the arrow
    // need (a width the user gave it) cuts the title there instead of drawing the arrow over it.
    const int sortField = List.SortColumn < 0 ? -List.SortColumn : List.SortColumn;
    const bool arrow = Row == 0 && sortField != 0 && field == sortField;
    const auto textWidth = [&](const CString& s) { return c.TextWidth(s.str()); };
    const int tw = arrow ? SortArrowWidth(textWidth) : 0;
    const int xL = LogicalRect.Right - tw - kSortArrowMargin;
    const bool arrowFits = tw > 0 && lw >= tw + 2 * kSortArrowMargin;
    TRect textRect = ClippedRect;
    if (arrowFits) {
        // The cell's background still reaches its right edge.
        if (c.Brush().Style != TBrushStyle::bsClear) c.FillRect(ClippedRect);
        textRect.Right = std::min(textRect.Right, xL - kSortArrowGap);
    }
    if (textRect.Right > textRect.Left) c.TextRect(textRect, x, LogicalRect.Top, shown);

    // The part of the cell that the search text matched.
    const CString& searchText = SearchArea.SearchText();
    if (!(State & gdSelected) && Row >= 1 && !searchText.IsEmpty() && !(searchText == "0")) {
        if (SearchArea.SearchesField(field)) {
            CString lowerText = shown, lowerSearch = searchText;
            lowerText.MakeLower();
            lowerSearch.MakeLower();
            const int p = lowerText.Find(lowerSearch.c_str());
            if (p >= 0) {
                const std::string prefix = shown.substr(0, size_t(p));
                const std::string match = shown.substr(size_t(p), size_t(searchText.GetLength()));
                const int x0 = ClippedRect.Left + c.TextWidth(prefix) + 1;
                const int w = c.TextWidth(match);
                const TColor background = c.Brush().Color;
                c.Brush().Color = kMatchGreen;
                c.Brush().Style = TBrushStyle::bsSolid;
                c.Rectangle(x0 - 1, ClippedRect.Top, x0 + w + 1, ClippedRect.Bottom - 1);
                c.SetPixel(x0, ClippedRect.Top + 1, background);
                c.SetPixel(x0 + w - 1, ClippedRect.Top + 1, background);
                c.SetPixel(x0, ClippedRect.Bottom - 3, background);
                c.SetPixel(x0 + w - 1, ClippedRect.Bottom - 3, background);
                c.Brush().Style = TBrushStyle::bsClear;
                c.TextOut(x0, ClippedRect.Top, match);
                c.Brush().Style = TBrushStyle::bsSolid;
            }
        }
    }
    if (!(State & gdSelected)) {
        c.Font().SetColor(fontColor);
        c.Pen().Color = penColor;
        c.Brush().Color = brushColor;
    }
    // The sort arrow, in the title of the column whose field orders the rows. A hidden column (no
    // width, as the price columns without latest prices) or one narrower than the arrow gets none:
    // drawn from its right edge, the arrow would stand in the title of the column before it.
    if (arrowFits) {
        const int th = c.TextHeight("M") / 2;
        const int xR = LogicalRect.Right - kSortArrowMargin;
        int yBase = LogicalRect.Top + kSortArrowMargin, yTip = LogicalRect.Top + th;
        if (List.SortColumn > 0) std::swap(yBase, yTip);
        c.Brush().Color = 0;
        c.Brush().Style = TBrushStyle::bsSolid;
        c.Pen().Color = 0;
        const TPoint points[3] = {{xL, yBase}, {(xL + xR) / 2, yTip}, {xR, yBase}};
        c.Polygon(points, 3);
    }
    if (Printing || (UseColumnColors && Col <= 2) || Row == 0)
        DrawGrid->DrawBorders(Col, Row, LogicalRect, ClippedRect, Canvas, Printing);
}

// --- cell edits ----------------------------------------------------------------------------

void TFactsheetPanel::DrawGridGetEditText(TObject*, int col, int row, AnsiString& value) {
    value = GetText(col, row);
}

bool TFactsheetPanel::DrawGridTestEditText(TObject*, int col, int row, AnsiString value) {
    const int field = col >= 0 && col < Layout.ColumnCount ? Layout.ColumnFields[col] : 0;
    const std::string refusal = factsheet_browser::EditRefusal(value, field);
    if (!refusal.empty()) RaiseAssertion(__FILE__, __LINE__, refusal.c_str());
    // The question names the value the factsheet will hold (a stock's currency keeps 3 characters),
    // not the text as typed. A symbol goes whole to the override file.
    std::string stored = value;
    if (field != fact::Symbol && row >= 1 && row - 1 < List.ShownCount()) {
        const FactSheetEntry* e = List.Shown(row - 1);
        stored = CDbFact::FactTextAsStored(MarketIdType(e->Id.number, e->Id.IsStock, 0), field, value.c_str())
                     .str();
    }
    if (MessageBox("Warning", "Do you wish to change this setting to " + stored + "?",
                   MsgButtons::YesNoCancel, MsgIcon::Warning) != MsgResult::Yes)
        return false;
    ++EditCount;
    if (SelectMode) DrawGrid->SetOptions((DrawGrid->Options() | goRowSelect) & ~goEditing);
    return true;
}

void TFactsheetPanel::DrawGridSetEditText(TObject*, int col, int row, AnsiString value) {
    SetText(col, row, value);
}

void TFactsheetPanel::SetText(int col, int row, AnsiString text) {
    if (row <= 0 || col <= 0 || row - 1 >= List.ShownCount() || col >= Layout.ColumnCount) return;
    const int field = Layout.ColumnFields[col];
    if (!factsheet_browser::IsEditableField(field)) return;
    const FactSheetEntry* e = List.Shown(row - 1);
    const MarketIdType id(e->Id.number, e->Id.IsStock, 0);
    // The edit may change a name the search keeps.
    List.StockNames.Drop();
    if (field != fact::Symbol) {
        DbFact->SetFact(id, field, text.c_str());
        return;
    }
    CString path = GetTarnwickDirectory();
    AddBackslash(path);
    path += "archives\\SymbolExchange.adm";
    bool exists = false;
    const std::string failure = factsheet_browser::WriteSymbolOverride(
        path.str(), e->Id.IsStock == 1, e->Id.number, DbFact->GetFact(id, fact::Symbol).str(), text, &exists);
    // Without the file the symbol goes to the factsheet itself, as the suite's programs do.
    if (!exists) DbFact->SetFact(id, fact::Symbol, text.c_str());
    if (!failure.empty())
        RaiseAssertion(__FILE__, __LINE__,
                       CString(failure.c_str()) +
                           (exists ? "" : "\nThe symbol was stored in the factsheet instead."));
}
