// The wizard's exchange page (step 34).
#include "ExchangePage.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "Util/Errors.h"
#include "Util/Text.h"
#include "WizardChoices.h"
#include "WizardPages.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/ExchangeList.h"

namespace {
// Offers the loaded exchanges that pass Lists for the chosen kind of market and that occur among
// the candidates in ResultList, and turns the picked rows into the comma-separated ExchangeFilter.
// EnterPage fills the grid on the way forward and decides whether the page is shown, passed over
// or sent back. Next writes the filter and recomputes the candidates; Back clears the filter and,
// unless BySymbol is set, the candidates. The picks live only in the grid's row selection, so
// EnterPage has to carry them over by name when it rebuilds the rows.
enum Column { SymbolColumn = 0, NameColumn = 1, CurrencyColumn = 2 };
} // namespace

TDataSeriesWizardForm34::TDataSeriesWizardForm34(TComponent* owner, WizardChoices* choices)
    : TDataSeriesWizardForm(owner, choices) {
    SetName("DataSeriesWizardForm34");
    SetCaption("Market Preferences: Choose Exchange");
    ExchangeGridPopupMenu = new TPopupMenu(this);
    ExchangeGridPopupMenu->SetName("ExchangeGridPopupMenu");
    auto item = [&](const char* name, const char* caption,
                    void (TDataSeriesWizardForm34::*handler)(TObject*)) {
        TMenuItem* m = ExchangeGridPopupMenu->Items().Add(caption, Bind(this, handler));
        m->SetName(name);
        return m;
    };
    SelectAll1 = item("SelectAll1", "Select &All", &TDataSeriesWizardForm34::SelectAll1Click);
    UnselectAll1 = item("UnselectAll1", "&Unselect All", &TDataSeriesWizardForm34::UnselectAll1Click);
    InvertSelection1 =
        item("InvertSelection1", "&Invert Selection", &TDataSeriesWizardForm34::InvertSelection1Click);

    ExchangeGrid = new TLumoAndVesk2Grid(this);
    ExchangeGrid->SetName("ExchangeGrid");
    ExchangeGrid->SetAlign(alClient);
    ExchangeGrid->SetOptions(ExchangeGrid->Options() | goRowSelect | goColSizing);
    ExchangeGrid->SetColCount(3);
    ExchangeGrid->SetFixedCols(0);
    ExchangeGrid->SetLeftMostCol(0);
    ExchangeGrid->SetDrawFirstColumnLeftFixedHighLight(false);
    ExchangeGrid->SetDrawFirstRowTopFixedHighLight(false);
    ExchangeGrid->SetDefaultDrawing(true);
    TCanvas& canvas = ExchangeGrid->Canvas();
    ExchangeGrid->SetRowHeight(canvas.TextHeight("WW") + 3);
    // The widths of the samples, but never narrower than the column's title: "Currency" is twice
    // as wide as its sample. Samples and titles end in a '-' for the cell's margin.
    const int symbolWidth = std::max(canvas.TextWidth("BELFOX-"), canvas.TextWidth("Symbol-"));
    const int currencyWidth = std::max(canvas.TextWidth("GBP-"), canvas.TextWidth("Currency-"));
    ExchangeGrid->SetColWidths(SymbolColumn, symbolWidth);
    ExchangeGrid->SetColWidths(CurrencyColumn, currencyWidth);
    ExchangeGrid->SetColWidths(NameColumn, ExchangeGrid->ClientWidth() - symbolWidth - currencyWidth - 20);
    ExchangeGrid->SetPopupMenu(ExchangeGridPopupMenu);
    // A double-click acts as Next, with whatever rows are picked at that moment.
    ExchangeGrid->OnDblClick = Bind(this, &TDataSeriesWizardForm34::NextButtonClick);
    NextButton->OnClick = Bind(this, &TDataSeriesWizardForm34::NextButtonClick);
    BackButton->OnClick = Bind(this, &TDataSeriesWizardForm34::BackButtonClick);
}

TDataSeriesWizardForm34::~TDataSeriesWizardForm34() {
    delete ExchangeGrid;
}

void TDataSeriesWizardForm34::ResetFilter() {
    WizardChoices& d = Choices();
    // An emptied list makes the next page that needs candidates search again, as EnterPage does
    // when it finds the count at 0. With BySymbol set the candidates must stay.
    if (!d.BySymbol) d.ResultList.Clear();
    d.ExchangeFilter = "";
}

bool TDataSeriesWizardForm34::Lists(const ExchangeListElement& e, int isStock, int isOption, int marketType) {
    const bool futures = e.Flag1 != 0, stocks = e.Flag2 != 0, options = e.Flag3 != 0;
    // An option needs two flags, its own and that of its side: isOption 1 with isStock 0 asks for
    // Flag3 and Flag1. The market type plays no part here, nor for plain futures.
    if (isOption != 0) return options && (isStock != 0 ? stocks : futures);
    if (isStock == 0) return futures;
    if (!stocks) return false;
    const bool mutual = EqualsNoCase(e.Name, "MUTUAL"), index = EqualsNoCase(e.Name, "Index"),
               foreignIndex = EqualsNoCase(e.Name, "FIndex");
    // The name tells apart the exchanges that share the stock flag: "Index" passes for types 11
    // and 13 but not for 3, and "MUTUAL" passes for 6 alone. A new stock-side type needs a case
    // here, or entering the page raises at the first stock exchange with a long name.
    switch (marketType) {
    case 3:
    case 4:
    case 5:
    case 21:
        return !mutual && !index && !foreignIndex;
    case 6:
        return mutual;
    case 11:
        return index;
    case 12:
        return foreignIndex;
    case 13:
        return index || foreignIndex;
    default:
        RaiseError(CString("Unknown case ") + CString(std::to_string(marketType)));
    }
}

void TDataSeriesWizardForm34::EnterPage(bool movingForward, bool& skip, bool& goBack) {
    WizardChoices& d = Choices();
    // Cleared ahead of every return, so that neither a page passed over nor the search further
    // down works with the picks of an earlier pass.
    d.ExchangeFilter = "";
    // Type 14 has no case in Lists and would raise there on the stock side, so it has to be turned
    // away before the exchanges are tested.
    if (d.BySymbol || d.MarketType == 14) {
        skip = true;
        return;
    }
    if (!movingForward) {
        // Two rows are the titles and a single exchange. Such a page was passed over on the way
        // forward, so it is passed over on the way back too; otherwise the grid reappears with the
        // rows and picks it was left with.
        if (ExchangeGrid->RowCount() == 2) skip = true;
        return;
    }
    // The exchanges picked before, by name: the rows are rebuilt for other candidates (a step
    // back to another side, or another run), and a pick belongs to its exchange, not to a row.
    std::unordered_set<std::string> picked;
    for (int r = ExchangeGrid->FixedRows(); r < ExchangeGrid->RowCount(); ++r)
        if (RowPicked(r)) picked.insert(FoldCase(ExchangeGrid->GetText(r, SymbolColumn)));
    // Rows are selected by index, so an old selection left in place would fall on whichever
    // exchange takes that row next.
    ExchangeGrid->ClearSelectionB(false);
    static const ExchangeListType kNoExchanges;
    const ExchangeListType* loaded = LoadedExchangeList();
    const ExchangeListType& exchanges = loaded ? *loaded : kNoExchanges;
    // Room for the titles and every loaded exchange; the surplus is cut off once the matching rows
    // are known. Without a loaded list this is the title row alone, which leads to the message at
    // the end.
    ExchangeGrid->SetRowCount(exchanges.GetCount() + 1);
    ExchangeGrid->SetText(0, SymbolColumn, "Symbol", false);
    ExchangeGrid->SetText(0, NameColumn, "Name", false);
    ExchangeGrid->SetText(0, CurrencyColumn, "Currency", false);
    // The candidates' exchange texts, folded, gathered once when the first exchange qualifies.
    std::unordered_set<std::string> candidateExchanges;
    bool gathered = false;
    int row = 1;
    for (int i = 0; i < exchanges.GetCount(); ++i) {
        const ExchangeListElement& e = exchanges[i];
        if (e.LongName[0] == 0 || !Lists(e, d.IsStock, d.IsOption, d.MarketType)) continue;
        if (!gathered) {
            // Candidates left by an earlier page are used as they stand; only an empty list is
            // searched for anew. The search raises when nothing matches, which leaves EnterPage at
            // once.
            if (d.ResultList.GetCount() == 0) FindMatchingSeries(d);
            CDbFact& db = *DbFact;
            for (int k = 0; k < d.ResultList.GetCount(); ++k)
                candidateExchanges.insert(
                    FoldCase(db.GetExchange(MarketIdType(int32_t(d.ResultList[k]), d.IsStock, 0)).str()));
            gathered = true;
        }
        if (!candidateExchanges.count(FoldCase(e.Name))) continue;
        ExchangeGrid->SetText(row, SymbolColumn, e.Name, false);
        ExchangeGrid->SetText(row, NameColumn, e.LongName, false);
        ExchangeGrid->SetText(row, CurrencyColumn, e.Currency, false);
        ++row;
    }
    // Row 0 holds the titles, so row has ended one past the last exchange and equals the row
    // count: three exchanges give 4.
    ExchangeGrid->SetRowCount(row);
    // A pick whose exchange is no longer listed drops out here; the others are selected again at
    // their new rows.
    ScalingList<int> kept;
    for (int r = 1; r < row; ++r)
        if (picked.count(FoldCase(ExchangeGrid->GetText(r, SymbolColumn)))) kept.Add(r);
    ExchangeGrid->SetRowsSelected(kept, true);
    if (row == 1) {
        GenMessageBox("You seem to have excluded all exchanges.\nPlease review your selections.");
        goBack = true;
    } else if (row == 2) {
        // A page passed over never runs its Next handler, so the single exchange has to be put
        // into the filter here.
        d.ExchangeFilter = ExchangeGrid->GetText(1, SymbolColumn);
        skip = true;
    }
}

void TDataSeriesWizardForm34::SelectAll1Click(TObject*) {
    for (int r = ExchangeGrid->RowCount() - 1; r >= ExchangeGrid->FixedRows(); --r)
        ExchangeGrid->SetRowSelected(r, true);
}

void TDataSeriesWizardForm34::UnselectAll1Click(TObject*) {
    for (int r = ExchangeGrid->RowCount() - 1; r >= ExchangeGrid->FixedRows(); --r)
        ExchangeGrid->SetRowSelected(r, false);
}

void TDataSeriesWizardForm34::InvertSelection1Click(TObject*) {
    for (int r = ExchangeGrid->RowCount() - 1; r >= ExchangeGrid->FixedRows(); --r)
        ExchangeGrid->SetRowSelected(r, !RowPicked(r));
}

bool TDataSeriesWizardForm34::RowPicked(int row) const {
    return ExchangeGrid->GetRowSelected(row);
}

void TDataSeriesWizardForm34::NextButtonClick(TObject* sender) {
    WizardChoices& d = Choices();
    std::string text;
    // Rows are read from the bottom up, so picks in rows 1 and 3 give row 3's symbol, a comma,
    // then row 1's. No pick gives the empty text, the same value ResetFilter sets.
    for (int r = ExchangeGrid->RowCount() - 1; r >= 1; --r)
        if (RowPicked(r)) {
            if (!text.empty()) text += ",";
            text += ExchangeGrid->GetText(r, SymbolColumn);
        }
    d.ExchangeFilter = text.c_str();
    // The filter must be stored before this search, which reads it. When nothing matches the
    // search raises, and the base handler that would leave the page is not reached.
    FindMatchingSeries(d);
    TWizardForm::NextButtonClick(sender);
}

void TDataSeriesWizardForm34::BackButtonClick(TObject* sender) {
    ResetFilter();
    TWizardForm::BackButtonClick(sender);
}

TDataSeriesWizardForm* MakeDataSeriesWizardForm34(TComponent* owner, WizardChoices* choices) {
    return new TDataSeriesWizardForm34(owner, choices);
}
