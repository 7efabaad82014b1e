// The market browser panel: display options, symbol lists in and the table out.
#include "FactsheetP.h"

#include <chrono>

#include "FactsheetP_Shared.h"
#include "ListsInOut.h"
#include "TextFileLines.h"
#include "Util/FileUtil.h"
#include "Util/ScopeGuards.h"
#include "Util/Settings.h"
#include "Util/TextFields.h"
#include "Util/Windows1252.h"
#include "platform/Memory.h"

using namespace factsheet_browser;
using namespace factsheet_panel;

// --- display options -------------------------------------------------------------------------

void TFactsheetPanel::ShowLastPriceInfoClick(TObject*) {
    GlobalSettings->SetIncludeLastPrice(SearchArea.LastPriceInfoShown());
    Prices.SettingChanged();
    if (SearchArea.LastPriceInfoShown() && SearchArea.KindChosen(MarketKind::Stocks))
        DisplayCurrentStockLastPricePercentChange();
    int stockSide = 0;
    SetColumnTypes(stockSide);
    WriteOutColumnSettings();
    MarketTypeDDChange(nullptr);
}

void TFactsheetPanel::ShowFundamentalDataClick(TObject*) {
    if (!SearchArea.FundamentalDataShown())
        Ini().WriteString("Settings", "RetrieveStockFundamentalData", "0");
    if (SearchArea.KindChosen(MarketKind::Stocks)) {
        int stockSide = 0;
        SetColumnTypes(stockSide);
        WriteOutColumnSettings();
        ResetMarketList(0);
    }
}

void TFactsheetPanel::ShowInactivesClick(TObject* Sender) {
    if (!SearchArea.IsInactivesBox(Sender) || ReusingSetup || ResettingMarketList) return;
    if (SearchArea.KindChosen(MarketKind::Stocks))
        GlobalSettings->SetIncludeInactiveStocks(SearchArea.InactivesShown());
    else
        GlobalSettings->SetIncludeInactiveFutures(SearchArea.InactivesShown());
    IncludeInactive = GlobalSettings->GetIncludeInactiveStocks() != 0;
    if (DbFact) {
        DbFact->ExcludeInactiveStocks = GlobalSettings->GetIncludeInactiveStocks() ? 0 : 1;
        DbFact->ExcludeInactiveFutures = GlobalSettings->GetIncludeInactiveFutures() ? 0 : 1;
    }
    if (!SearchArea.LocatorText().empty()) ResetMarketList(CurrentMarketType);
    // As a change of the category list.
    SearchByChange(SearchArea.MarkSearchByChoice(nullptr), true);
}

void TFactsheetPanel::AddRemoveMenuItemsClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    const int f = item->Tag();
    if (f >= 0 && f < kColumnSlots) Layout.FieldAllowed[f] = !item->Checked();
    int stockSide = 0;
    SetColumnTypes(stockSide);
    DrawGrid->SetColCount(Layout.ColumnCount);
    for (int k = 0; k < Layout.ColumnCount; ++k)
        DrawGrid->SetColWidths(k, Layout.ColumnWidths[k]);
    RefillSortDD();
    // The sort list points at the sort column again.
    SetSortDDToSortColumn();
    DrawGrid->Invalidate();
}

void TFactsheetPanel::RestoreIncludeInactive() {
    if (SavedIncludeInactiveStocks < 0) return;
    GlobalSettings->SetIncludeInactiveStocks(SavedIncludeInactiveStocks != 0);
    SavedIncludeInactiveStocks = -1;
}

void TFactsheetPanel::DisplayCurrentStockLastPricePercentChange() {
    // The price cells read the stocks' blocks as they are drawn; drawing them again shows them.
    if (GlobalSettings->GetIncludeLastPrice() == 0) return;
    if (DrawGrid) DrawGrid->Invalidate();
}

void TFactsheetPanel::PriceErrorTimerTimer(TObject*) {
    PriceErrorTimer->SetEnabled(false);
    for (const CString& text : Prices.TakeErrors())
        GenMessageBox(text);
}

// --- lists in and out ----------------------------------------------------------------------

void TFactsheetPanel::SelectFromList1Click(TObject*) {
    if (!OpenDialog || !OpenDialog->Execute()) return;
    const std::string name = OpenDialog->FileName;
    // The count follows the ticks made, also when a line stops the reading.
    try {
        TickListedMarkets(name);
    } catch (...) {
        WriteSelectedCountText();
        throw;
    }
    WriteSelectedCountText();
    DrawGrid->Repaint();
}

void TFactsheetPanel::TickListedMarkets(const std::string& name) {
    const int isStock = StockSide() ? 1 : 0;
    const bool activeOnly = (isStock ? DbFact->ExcludeInactiveStocks : DbFact->ExcludeInactiveFutures) != 0;
    // The stream is closed on every way out, also when a line raises.
    TSelfClosingFile file;
    file.Open(name.c_str(), "rt");
    // A damaged line ends the reading like any failing line: the lines before it stay ticked.
    bool firstLine = true;
    factsheet_browser::ForEachTextLine(file, name, [&](const CString& read) {
        std::string line = read.str();
        // A list saved as UTF-8 by an editor may begin with a byte-order mark: no part of its
        // first symbol.
        if (firstLine) DropUtf8ByteOrderMark(line);
        firstLine = false;
        const std::string token = factsheet_browser::SymbolListToken(line);
        if (token.empty()) return;
        int number = factsheet_browser::MarketNumberOfToken(token);
        if (number == 0) {
            number = DbFact->FindSymbol(token.c_str(), isStock, activeOnly);
            if (number < 0)
                RaiseAssertion(__FILE__, __LINE__,
                               CString("Can't find market ") + token.c_str() +
                                   " is the MarketType set correctly?");
        }
        FactSheetEntry* found = nullptr;
        for (int i = List.ShownCount() - 1; i >= 0 && !found; --i)
            if (List.Shown(i)->Id.number == number) found = List.Shown(i);
        if (!found)
            RaiseAssertion(__FILE__, __LINE__,
                           CString("Can't find symbol ") + token.c_str() + " in the list");
        // Ticked as a click ticks: the kept ticks follow, and mixing sides asks first.
        if (!found->Checked) SetRowChecked(found, true, true);
        DrawGrid->Invalidate();
    });
    file.Close();
}

void TFactsheetPanel::ResetCl1Click(TObject*) {
    for (int f = 0; f < kColumnSlots; ++f)
        Layout.FieldAllowed[f] = true;
    int stockSide = 0;
    SetColumnTypes(stockSide);
    TCanvas& canvas = DrawGrid->Canvas();
    Layout.MeasureResetWidths([&](const CString& s) { return canvas.TextWidth(s.str()); });
    DrawGrid->SetColCount(std::max<int>(Layout.ColumnCount, 1));
    // The samples are too narrow for some symbols, units, security types, sectors and industries:
    // as when the table is laid out, those columns widen to their rows' widest texts, so neither
    // the table nor the layout saved from it cuts them.
    WidenColumnsToRowTexts();
    RefillSortDD();
    SetSortDDToSortColumn();
    DrawGrid->Invalidate();
}

std::string TFactsheetPanel::TableResultsText() {
    TWaitCursor wait;
    // The shown columns as they stand; the grid is not widened for the export.
    const int rows = DrawGrid->RowCount(), cols = std::min<int>(DrawGrid->ColCount(), Layout.ColumnCount);
    // One buffer, reserved for the whole table once the first rows tell the length of a line; the
    // cells are appended to it in place.
    constexpr int kSampleRows = 100;
    // A long table lets the window answer (and show the wait cursor) while it is built: at the start
    // and then whenever a tenth of a second has passed, looked at every 64 rows.
    constexpr auto kAnswerEvery = std::chrono::milliseconds(100);
    auto answered = std::chrono::steady_clock::now();
    // With the latest prices off, the price cells are the factsheet's own fields, which the row's
    // held record gives without a look-up per cell.
    const factsheet_browser::PriceCellText noPrices;
    const factsheet_browser::PriceCellText& prices = Prices.On() ? PriceCells : noPrices;
    factsheet_browser::ExportLineWriter lines(*DbFact, List, Layout, cols, prices);
    // The rows come in the table's order (by name after a click on its title): the stock blocks
    // read are kept for the rows after, so each is read from the file once.
    CDbFact::StockBlockKeeping keepBlocks(*DbFact);
    std::string text;
    for (int row = 0; row < rows; ++row) {
        lines.Append(text, row);
        if (row == std::min(rows - 1, kSampleRows)) {
            text.reserve(text.size() + text.size() / (row + 1) * (rows - row - 1) * 9 / 8 + 256);
            // The rest of the reserved storage is about to be written: its pages are made ready
            // at once.
            platform::PrefaultForWriting(text.data() + text.size(), text.capacity() - text.size());
        }
        if (rows <= 500 || row % 64 != 0) continue;
        const auto now = std::chrono::steady_clock::now();
        if (row == 0 || now - answered >= kAnswerEvery) {
            ProcessMessages();
            answered = std::chrono::steady_clock::now();
        }
    }
    return text;
}

void TFactsheetPanel::CopyGrid1Click(TObject*) {
    // The clipboard's previous text is let go before the new one is built, so a copy never holds
    // both tables at once. The clipboard takes the text's storage over as it is: the table is held
    // once, and its Unicode form is made only for a paste.
    Clipboard::Clear();
    Clipboard::SetText(TableResultsText());
}

void TFactsheetPanel::SaveGrid1Click(TObject*) {
    std::unique_ptr<TSaveDialog> dialog(new TSaveDialog(nullptr));
    dialog->Filter = "Text files (*.csv)|*.CSV";
    if (!dialog->Execute()) return;
    const std::string name = factsheet_browser::CsvFileName(dialog->FileName);
    if (DoesFileExist(name.c_str()) &&
        MessageBox("Confirm Save As", name + " already exists.\nDo you want to replace it?",
                   MsgButtons::YesNo, MsgIcon::Warning) != MsgResult::Yes)
        return;
    // Written under a temporary name and renamed over the file: a failure leaves an earlier file whole.
    ReplaceWholeFile(name.c_str(), TableResultsText(), "The table was not saved");
    MessageBox("Success", "File has been saved.", MsgButtons::OK, MsgIcon::Information);
}
