// The unresolved-symbol dialog: the notice or the list of what typed symbols left unresolved.
#include "NonMatchingSymbolsF.h"

#include <memory>

#include "Factsheet/Factsheet2F.h"
#include "SymbolResolution.h"
#include "Util/Errors.h"
#include "factsheetdb/DbFact.h"

namespace {

using symbol_resolution::Entry;

// Looks up typed symbols and, where some are not found, lets the user replace them. ResolveSymbols
// drives it all: it either returns what was found, shows a notice, or fills the grid with one row
// per unresolved symbol and runs the form modally, repeating until every replacement is found or
// the user cancels. The grid is the shared state: column 0 holds the typed symbol, column 1 its
// replacement and column 2 the type letter. The handlers edit and check those cells, and
// ResolveSymbols reads them back only after the form closes with mrOk.
const char kGridName[] = "Grid";

// Passes false for the active-only argument, so the exclude-inactive settings do not apply here,
// unlike in OKButtonClick. Callers treat a result below 1 as not found.
int Find(const CString& symbol, int isStock) {
    return DbFact->FindSymbol(symbol.c_str(), isStock, false);
}

// Strips spaces and tabs at both ends, so a cell holding only blanks comes back empty and counts
// as no replacement.
CString TrimmedCell(const TStringGrid& grid, int col, int row) {
    CString text = grid.Cell(col, row);
    TrimTrailingWhiteSpace(text);
    int lead = 0;
    while (lead < text.GetLength() && (text[lead] == ' ' || text[lead] == '\t'))
        ++lead;
    return text.Mid(lead);
}

} // namespace

// Only the first character decides: "Stock" and "s" give 1, while "C", an empty cell or a leading
// space gives 0.
int TNonMatchingSymbolsForm::SideOfType(const std::string& type) {
    return !type.empty() && (type[0] == 'S' || type[0] == 's') ? 1 : 0;
}

TNonMatchingSymbolsForm::TNonMatchingSymbolsForm(TComponent* owner) : TForm(owner) {
    SetName("NonMatchingSymbolsForm");
    SetCaption("Unresolved Symbol Reassignment");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientSize(447, 298);
    Font().SetName("MS Sans Serif");
    Font().SetHeight(-11);
    // The form sees keys before the focused grid does, which lets FormKeyDown catch Escape while a
    // cell is being edited.
    SetKeyPreview(true);
    OnKeyDown = Bind(this, &TNonMatchingSymbolsForm::FormKeyDown);

    SymbolCountLabel = new TLabel(this);
    SymbolCountLabel->SetName("SymbolCountLabel");
    SymbolCountLabel->SetAutoSize(false);
    SymbolCountLabel->SetWordWrap(true);
    SymbolCountLabel->Font().SetBold(true);
    SymbolCountLabel->SetBounds(8, 8, 431, 16);
    SymbolCountLabel->SetCaption("This symbol could not be found.");

    Label4 = new TLabel(this);
    Label4->SetName("Label4");
    Label4->SetBounds(8, 30, 431, 13);
    Label4->SetCaption("Please enter a corresponding symbol into each cell along with the type:");
    Label5 = new TLabel(this);
    Label5->SetName("Label5");
    Label5->SetBounds(24, 48, 120, 13);
    Label5->SetCaption("S for Stock");
    Label6 = new TLabel(this);
    Label6->SetName("Label6");
    Label6->SetBounds(24, 64, 120, 13);
    Label6->SetCaption("C for Commodity");

    Grid = new TStringGrid(this);
    Grid->SetName(kGridName);
    Grid->SetBounds(8, 84, 265, 170);
    Grid->SetColCount(3);
    // Only a starting size; ResolveSymbols sets the row count to the unresolved symbols plus the
    // header.
    Grid->SetRowCount(40);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(1);
    Grid->SetDefaultColWidth(77);
    Grid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goEditing |
                     goThumbTracking);
    Grid->OnDblClick = Bind(this, &TNonMatchingSymbolsForm::GridDblClick);
    Grid->OnKeyUp = Bind(this, &TNonMatchingSymbolsForm::GridKeyUp);
    Grid->OnMouseUp = Bind(this, &TNonMatchingSymbolsForm::GridMouseUp);

    Label3 = new TLabel(this);
    Label3->SetName("Label3");
    Label3->SetAutoSize(false);
    Label3->SetWordWrap(true);
    Label3->SetBounds(284, 84, 155, 42);
    Label3->SetCaption("Or double-click each cell to choose a replacement, or click:");
    Button1 = new TButton(this);
    Button1->SetName("Button1");
    Button1->SetCaption("Find Replacement Symbol");
    Button1->SetBounds(284, 132, 155, 25);
    Button1->OnClick = Bind(this, &TNonMatchingSymbolsForm::Button1Click);
    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetBounds(8, 262, 265, 28);
    Panel1->SetCaption("Blank entries will be ignored.");
    OKButton = new TButton(this);
    OKButton->SetName("OKButton");
    OKButton->SetCaption("Accept");
    OKButton->SetDefault(true);
    OKButton->SetBounds(284, 265, 75, 25);
    OKButton->OnClick = Bind(this, &TNonMatchingSymbolsForm::OKButtonClick);
    CancelButton = new TButton(this);
    CancelButton->SetName("CancelButton");
    CancelButton->SetCaption("Cancel");
    CancelButton->SetModalResult(mrCancel);
    CancelButton->SetBounds(364, 265, 75, 25);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName("PopupMenu1");
    Copy1 = PopupMenu1->Items().Add("Copy", Bind(this, &TNonMatchingSymbolsForm::Copy1Click));
    Copy1->SetName("Copy1");
    LookInFactsheet1 = PopupMenu1->Items().Add("Look In Factsheet",
                                               Bind(this, &TNonMatchingSymbolsForm::LookInFactsheet1Click));
    LookInFactsheet1->SetName("LookInFactsheet1");
    Grid->SetPopupMenu(PopupMenu1);

    Grid->SetDefaultRowHeight(Grid->Canvas().TextHeight("WWW") + 3);
    // Integer division: a width of 265 gives the two symbol columns 88 pixels each.
    Grid->SetColWidth(0, Grid->Width() / 3);
    Grid->SetColWidth(1, Grid->Width() / 3);
    Grid->SetColWidth(2, Grid->Canvas().TextWidth("TYPEWW"));
}

// Returns true when symbols holds only resolved entries, with their numbers in found if it was
// given. On false, symbols keeps the entries for another try and found is emptied, so a caller
// cannot take a partial result. With dropUnresolved set, no notice or dialog appears and
// unresolved entries are left out.
bool TNonMatchingSymbolsForm::ResolveSymbols(int isStock, ScalingList<CString>& symbols, bool dropUnresolved,
                                             ScalingList<long>* found) {
    isStock_ = isStock;
    for (;;) {
        std::vector<Entry> entries = symbol_resolution::ResolveAll(*DbFact, symbols, isStock);
        std::vector<size_t> unresolved;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].number == 0) unresolved.push_back(i);
        // Writes both lists in one pass so that found[i] stays the number of symbols[i]. Skipping
        // empty texts is what drops the rows the user left blank.
        auto give = [&](const std::vector<Entry>& kept) {
            symbols.Clear();
            if (found) found->Clear();
            for (const Entry& e : kept) {
                if (e.text.IsEmpty()) continue;
                symbols.Add(e.text);
                if (found) found->Add(e.number);
            }
        };
        if (dropUnresolved || unresolved.empty()) {
            std::vector<Entry> kept;
            for (const Entry& e : entries)
                if (e.number != 0) kept.push_back(e);
            give(kept);
            return true;
        }
        if (!ListUnresolved) {
            // The list keeps what the user typed (upper-cased, sorted) for another try.
            give(entries);
            // The call above also added the zeros of the unresolved entries, so the numbers must
            // not reach the caller.
            if (found) found->Clear();
            ::MessageBox("Notice",
                         entries[unresolved[0]].text.str() +
                             " - Unable to locate this symbol in this context, try again.",
                         MsgButtons::OK, MsgIcon::Information);
            return false;
        }

        const int n = static_cast<int>(unresolved.size());
        SymbolCountLabel->SetCaption(n == 1 ? std::string("This symbol could not be found")
                                            : std::to_string(n) + " symbols could not be found");
        // One row more than n for the header: 3 unresolved symbols need 4 rows, and row r stands
        // for unresolved[r - 1].
        Grid->SetRowCount(n + 1);
        Grid->SetCell(0, 0, "Import");
        Grid->SetCell(1, 0, "Use");
        Grid->SetCell(2, 0, "Type");
        for (int r = 1; r <= n; ++r) {
            Grid->SetCell(0, r, entries[unresolved[r - 1]].text.str());
            // The grid lives on between rounds and calls, so old replacements have to be wiped;
            // the type starts as the side being resolved.
            Grid->SetCell(1, r, "");
            Grid->SetCell(2, r, isStock == 1 ? "S" : "C");
        }
        // Puts the cursor on a replacement cell, which PickReplacementFromFactsheet needs to know
        // the row it fills.
        Grid->MoveTo(1, 1);
        if (ShowModal() != mrOk) {
            // The grid has not been copied into the entries yet, so this round's typing is
            // discarded on cancel.
            give(entries);
            if (found) found->Clear();
            return false;
        }
        // Each unresolved entry becomes its replacement (a blank one is dropped); a replacement
        // must name a market on the side being resolved.
        bool allFound = true;
        for (int r = 1; r <= n; ++r) {
            Entry& e = entries[unresolved[r - 1]];
            e.text = TrimmedCell(*Grid, 1, r);
            e.text.MakeUpper();
            // The number stays 0, but that does not fail the round, because the empty text is left
            // out when the lists are written.
            if (e.text.IsEmpty()) continue;
            // A row of the other side is not looked up at all: with isStock 1 and type "C" the
            // number becomes -1, and the whole round is repeated.
            e.number = SideOfType(Grid->Cell(2, r)) == isStock ? Find(e.text, isStock) : -1;
            if (e.number < 1) allFound = false;
        }
        if (allFound) {
            give(entries);
            return true;
        }
        GenMessageBox("Unknown Symbol");
        // The edited texts, not the original ones, are the input of the next round, so a
        // replacement that still fails appears there in the "Import" column.
        symbols.Clear();
        for (const Entry& e : entries)
            symbols.Add(e.text);
    }
}

// The double-click event carries no coordinates. The first click's mouse-up arrives before it, so
// the position stored here is the one GridDblClick uses.
void TNonMatchingSymbolsForm::GridMouseUp(TObject*, TMouseButton, TShiftState, int x, int y) {
    mouseX_ = x;
    mouseY_ = y;
    Grid->SetFocus();
}

void TNonMatchingSymbolsForm::GridDblClick(TObject*) {
    int col = -1, row = -1;
    Grid->MouseToCell(mouseX_, mouseY_, col, row);
    // Leaves out the header row, the "Import" column and clicks outside any cell, for which the -1
    // start values stand.
    if (col > 0 && row > 0) PickReplacementFromFactsheet();
}

void TNonMatchingSymbolsForm::GridKeyUp(TObject*, uint16_t&, TShiftState) {
    OKButton->SetEnabled(true);
}

void TNonMatchingSymbolsForm::LookInFactsheet1Click(TObject*) {
    PickReplacementFromFactsheet();
}

void TNonMatchingSymbolsForm::Button1Click(TObject*) {
    PickReplacementFromFactsheet();
}

// Lets the user pick a market in the factsheet dialog and writes its symbol and side into the
// current row. The double-click, the button and the popup menu all end here.
void TNonMatchingSymbolsForm::PickReplacementFromFactsheet() {
    const int row = Grid->Row();
    // The row's own type letter decides which list the dialog opens with, not the side
    // ResolveSymbols was called for.
    const CDbFact::TMarketType type =
        SideOfType(Grid->Cell(2, row)) == 1 ? CDbFact::AllStocks : CDbFact::AllFutures;
    // Moves to the replacement column first, so the pick works from any column of a data row; the
    // header row is refused by the next check.
    if (row >= 1) Grid->MoveTo(1, row);
    if (Grid->Row() < 1 || Grid->Col() != 1) RaiseError("Please select a symbol to identify.");
    // The program's factsheet dialog; when there is none, or it is showing already (a modal form
    // is not shown twice), one of our own for this pick.
    std::unique_ptr<TFactsheet2Form> own;
    TFactsheet2Form* dialog = Factsheet2Form;
    if (!dialog || dialog->Visible()) {
        own.reset(new TFactsheet2Form(this));
        dialog = own.get();
    }
    long chosen = 0;
    for (;;) {
        // Any result but 1, or an empty choice, leaves the row as it was.
        if (dialog->ExecuteReusePrevSettings(true, type, false, false, nullptr) != 1) return;
        const int count = dialog->ChosenMarkets.GetCount();
        if (count == 0) return;
        // Takes the last chosen market. With several chosen, OK in the message opens the dialog
        // again, while Cancel leaves the loop with that last one: of 3 markets, ChosenMarkets[2].
        chosen = dialog->ChosenMarkets[count - 1];
        if (count == 1) break;
        if (::MessageBox("Error",
                         "A single symbol can match to only one symbol.\nPlease select only one symbol.",
                         MsgButtons::OKCancel) != MsgResult::OK)
            break;
    }
    // The side comes from the dialog, as it may differ from the row's letter; rewriting the type
    // cell keeps letter and symbol in agreement.
    const int isStock = dialog->IsStock;
    Grid->SetCell(1, row, DbFact->GetSymbol(MarketIdType(int32_t(chosen), isStock, 0)).str());
    Grid->SetCell(2, row, isStock == 1 ? "S" : "C");
    // Steps to the next symbol so that several can be picked in turn; with 4 rows, row 3 is the
    // last and keeps the cursor.
    if (row < Grid->RowCount() - 1) Grid->MoveTo(1, row + 1);
}

// Checks every filled row before the form may close, from the bottom up, so the lowest bad row is
// reported first. Each symbol is looked up on the side its own letter names; whether that is the
// side wanted is tested later in ResolveSymbols.
void TNonMatchingSymbolsForm::OKButtonClick(TObject*) {
    for (int r = Grid->RowCount() - 1; r >= 1; --r) {
        const std::string& type = Grid->Cell(2, r);
        const CString use = TrimmedCell(*Grid, 1, r);
        if (type.empty() || use.IsEmpty()) continue;
        const int side = SideOfType(type);
        // Each side has its own setting for leaving out inactive markets, so the flag has to be
        // chosen per row.
        const bool activeOnly =
            (side == 1 ? DbFact->ExcludeInactiveStocks : DbFact->ExcludeInactiveFutures) != 0;
        if (DbFact->FindSymbol(use.c_str(), side, activeOnly) < 1) {
            // Scrolls the bad row into view with up to two rows above it: row 5 puts row 3 on top,
            // row 2 puts row 1 there, and never the header.
            Grid->SetTopRow(std::max(1, r - 2));
            Grid->MoveTo(1, r);
            RaiseError("Invalid symbol.");
        }
    }
    // Reached only when no row raised an error; mrOk is the one result that makes ResolveSymbols
    // read the grid.
    SetModalResult(mrOk);
}

// Copies the "Import" column of all data rows, whatever is selected, one symbol per line under a
// heading.
void TNonMatchingSymbolsForm::Copy1Click(TObject*) {
    std::string text = "Unresolved Symbols\r\n";
    for (int r = 1; r < Grid->RowCount(); ++r)
        text += Grid->Cell(0, r) + "\r\n";
    Clipboard::SetText(text);
}

void TNonMatchingSymbolsForm::FormKeyDown(TObject*, uint16_t& key, TShiftState) {
    // Ends the form with the same result as the Cancel button, so ResolveSymbols returns false.
    if (key == vk::Escape) SetModalResult(mrCancel);
}
