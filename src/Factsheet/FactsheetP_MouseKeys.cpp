// The market browser panel: mouse, keys, ticks and footnotes.
#include "FactsheetP.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "FactsheetP_Shared.h"
#include "MarketKinds.h"
#include "Util/ScopeGuards.h"
#include "Util/Settings.h"
#include "factsheetdb/FactField.h"

using namespace factsheet_browser;
using namespace factsheet_panel;

namespace {

// The last press point of the table, shared by every panel.
int LastPressX = 0, LastPressY = 0;

// Packs a market's number and side into one hash key, because the same number can stand on both
// sides: number 5 gives 20 with IsStock 0 and 21 with IsStock 1.
int64_t KeyOf(const BaseMarketIdType& m) {
    return (static_cast<int64_t>(m.number) << 2) | (m.IsStock & 3);
}

} // namespace

// --- mouse -----------------------------------------------------------------------------------

void TFactsheetPanel::DrawGridMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    // The press point is kept even outside select mode: the mouse-up compares with it to tell a
    // click from a drag, and the double click takes its cell from it.
    LastPressX = X;
    LastPressY = Y;
    if (!SelectMode) return;
    int col = -1, row = -1;
    DrawGrid->MouseToCell(X, Y, col, row);
    // In select mode a press on a data row picks the grid's mode by column: 7 and above edit
    // cells, lower ones select rows. The title row changes nothing.
    if (col > 6 && row > 0) {
        SwitchToCellEditing();
        DrawGrid->ClearSelectionB(true);
    } else if (row > 0) {
        SwitchToRowSelection();
    }
}

// Swaps the two options in one call, so the grid is never left with both goEditing and goRowSelect
// set by this switch.
void TFactsheetPanel::SwitchToCellEditing() {
    DrawGrid->SetOptions((DrawGrid->Options() | goEditing) & ~goRowSelect);
}

void TFactsheetPanel::SwitchToRowSelection() {
    // Only a grid that is editing cells goes back; a row selection already made stays as it is.
    if (!(DrawGrid->Options() & goEditing)) return;
    DrawGrid->SetOptions((DrawGrid->Options() | goRowSelect) & ~goEditing);
    // With no ticked row the selection falls on the first data row. Otherwise it goes to the first
    // ticked one: shown index 4 under one fixed row is grid row 5.
    int first = 0;
    for (int i = 0; i < List.ShownCount(); ++i)
        if (List.Shown(i)->Checked) {
            first = i;
            break;
        }
    const int row = DrawGrid->FixedRows() + first;
    DrawGrid->SetRowSelected(row, true);
    DrawGrid->Repaint();
    DrawGrid->SetRowSelected(row, true);
}

// Returns true when ticking may go on. Only the first kept tick is compared, so it stands for the
// side of the whole list. Yes empties the kept list but leaves the Checked flags of the rows
// alone; any other answer changes nothing and returns false.
bool TFactsheetPanel::ConfirmMixedSides(int isStock) {
    if (CheckedMarkets.GetCount() == 0 || CheckedMarkets[0].IsStock == isStock) return true;
    const MsgResult answer =
        MessageBox("Notice, when Selecting Markets ...",
                   "\nSelecting Futures and Stocks together causes problems.\nWould you "
                   "like to continue selecting from here,\nand remove the items previously "
                   "selected?",
                   MsgButtons::YesNo, MsgIcon::Information);
    if (answer != MsgResult::Yes) return false;
    CheckedMarkets.Clear();
    return true;
}

// Sets the tick of one row and brings CheckedMarkets in step with it. False means the user refused
// to mix sides: the row is then unticked and the kept list is as before.
bool TFactsheetPanel::SetRowChecked(FactSheetEntry* e, bool checked, bool askMixedSides) {
    if (checked && askMixedSides && !ConfirmMixedSides(e->Id.IsStock)) {
        e->Checked = 0;
        return false;
    }
    e->Checked = checked ? 1 : 0;
    // The kept list is searched first, so ticking a market already kept adds no second entry and
    // unticking one not kept deletes nothing.
    int found = -1;
    for (int i = CheckedMarkets.GetCount() - 1; i >= 0 && found < 0; --i)
        if (CheckedMarkets[i] == e->Id) found = i;
    if (found >= 0 && !checked) CheckedMarkets.Delete(found);
    if (found < 0 && checked) CheckedMarkets.Add(e->Id);
    return true;
}

namespace {

// Applies many tick changes to the kept ticks in one pass: entries of unticked rows go, ticked rows
// not kept yet are appended in the order given.
void SyncKeptTicks(ScalingList<BaseMarketIdType>& kept, const std::vector<FactSheetEntry*>& changed) {
    // Keyed lookups spare a scan of the kept list for each changed row. If a market comes twice in
    // the changes, its later state wins.
    std::unordered_map<int64_t, bool> state;
    for (const FactSheetEntry* e : changed)
        state[KeyOf(e->Id)] = e->Checked != 0;
    ScalingList<BaseMarketIdType> next;
    std::unordered_set<int64_t> present;
    // Kept markets that are not among the changes stay, in their old order. With A, B, C kept, B
    // unticked and D ticked, the result is A, C, D.
    for (const BaseMarketIdType& m : kept) {
        auto it = state.find(KeyOf(m));
        if (it != state.end() && !it->second) continue;
        // The insert succeeds once per key, so duplicates already in the kept list are dropped
        // here, and the loop below cannot add a market that is still present.
        if (present.insert(KeyOf(m)).second) next.Add(m);
    }
    for (const FactSheetEntry* e : changed)
        if (e->Checked && present.insert(KeyOf(e->Id)).second) next.Add(e->Id);
    kept.SwapStorage(next);
}

} // namespace

// A right click chooses the popup menu by row, the title row getting the column menu. A left click
// sorts from the title row, ticks from column 0, and in the corner cell inverts every tick while
// in select mode.
void TFactsheetPanel::DrawGridMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    int col = 0, row = 0;
    DrawGrid->MouseToCell(X, Y, col, row);
    if (Button == mbRight) {
        if (row == 0) {
            // The menu is created once and refilled at each right click on the titles, so its
            // check marks and enabled items follow the current settings.
            if (!ColumnsMenu) {
                ColumnsMenu = new TPopupMenu(this);
                ColumnsMenu->SetName("ColumnsMenu");
            }
            DrawGrid->SetPopupMenu(ColumnsMenu);
            ColumnsMenu->Items().Clear();
            // The whole set, so a hidden column can come back.
            const bool stock = StockSide();
            const std::vector<int32_t>& set = DefaultColumnSet(stock, Layout.ColumnVariant);
            const bool lastPrice = GlobalSettings->GetIncludeLastPrice() != 0;
            for (size_t i = 1; i < set.size(); ++i) {
                const int f = set[i];
                // The field number travels with the item; AddRemoveMenuItemsClick reads it back
                // from the tag to know which column to toggle.
                TMenuItem* m = ColumnsMenu->Items().Add(
                    CDbFact::FieldTitle(f), Bind(this, &TFactsheetPanel::AddRemoveMenuItemsClick), f);
                m->SetChecked(Layout.Allowed(f));
                if (fact::IsLatestPriceMenuItem(f, stock)) m->SetEnabled(lastPrice);
            }
        } else {
            DrawGrid->SetPopupMenu(PopupMenu);
        }
    } else if (Button == mbLeft && std::abs(X - LastPressX) + std::abs(Y - LastPressY) < 2) {
        if (row < DrawGrid->FixedRows()) {
            if (col == 0 && row == 0 && SelectMode) {
                TWaitCursor wait;
                // Changes are gathered and applied to the kept list in one pass, instead of
                // scanning that list once per row.
                std::vector<FactSheetEntry*> changed;
                for (int j = 0; j < List.ShownCount(); ++j) {
                    FactSheetEntry* e = List.Shown(j);
                    e->Checked = !e->Checked;
                    DrawGrid->SetRowSelected(DrawGrid->FixedRows() + j, e->Checked != 0);
                    // The row just ticked is of another side than the first kept tick, so the user
                    // has to be asked before going on.
                    if (e->Checked && CheckedMarkets.GetCount() > 0 &&
                        CheckedMarkets[0].IsStock != e->Id.IsStock) {
                        // The gathered changes go in before the question. If they waited, a Yes
                        // would empty the kept list and the older ticks would be appended again
                        // afterwards.
                        SyncKeptTicks(CheckedMarkets, changed);
                        changed.clear();
                        if (!SetRowChecked(e, true, true)) {
                            DrawGrid->SetRowSelected(DrawGrid->FixedRows() + j, false);
                            DrawGrid->Invalidate();
                            ProcessMessages();
                            return;
                        }
                        // SetRowChecked has already stored this row, so it is not gathered again.
                        continue;
                    }
                    changed.push_back(e);
                }
                SyncKeptTicks(CheckedMarkets, changed);
                DrawGrid->Invalidate();
                ProcessMessages();
            } else {
                // The sort list has no entry for column 0, so column 3 is choice 2, and adding 1
                // to the choice leads back to ColumnFields[3]. A column beyond the list leaves the
                // previous choice standing.
                if (col - 1 < SearchArea.SortChoiceCount()) SearchArea.ChooseSort(col - 1);
                // Stored only when the column does sort: a refused one would be refused again at
                // every later showing.
                const int16_t order = int16_t(Layout.ColumnFields[std::max(0, SearchArea.SortChoice() + 1)]);
                if (SortBySortDD()) GlobalSettings->SetDefaultFactsheetSortOrder(order);
            }
        } else if (col == 0) {
            const int li = FindFileListIndexFromRow(row);
            if (li < 0) return;
            if (SelectMode) {
                FactSheetEntry* e = List.Shown(li);
                const bool checked = !e->Checked;
                // The old selection is dropped first, so the clicked row is the one left selected.
                DrawGrid->ClearSelectionB(false);
                DrawGrid->SetRowSelected(DrawGrid->FixedRows() + li, true);
                // On a refusal the row is already unticked again, so the whole grid is redrawn; an
                // accepted tick redraws just its own cell.
                if (!SetRowChecked(e, checked, true)) {
                    DrawGrid->Invalidate();
                    ProcessMessages();
                    return;
                }
                DrawGrid->InvalidateCell(row, 0);
                ProcessMessages();
            }
        }
    }
    WriteSelectedCountText();
}

// A double click on a column title fits that column to its widest text. The event brings no
// position, so the cell comes from the last press.
void TFactsheetPanel::DrawGridDblClick(TObject*) {
    if (LastPressX < 0) return;
    int col = 0, row = 0;
    DrawGrid->MouseToCell(LastPressX, LastPressY, col, row);
    if (row < 0 || row > DrawGrid->FixedRows() - 1) return;
    TCanvas& c = DrawGrid->Canvas();
    const int dot = c.TextWidth(".");
    int widest = 0;
    // Counts down to row 0, so the title is measured along with the data and cannot be cut.
    for (int r = DrawGrid->RowCount() - 1; r >= 0; --r)
        widest = std::max(widest, c.TextWidth(GetText(col, r)));
    // Two dot widths and 2 pixels are left as margin: a widest text of 100 with a dot of 3 gives
    // 108.
    int width = widest + 2 * dot + 2;
    int avail = DrawGrid->GridWidthP();
    const int w = c.TextWidth("w");
    // The width is capped at what the fixed columns leave of the grid. The cap is skipped when not
    // even a "w" would fit there, since it would shrink the column to nothing useful.
    if (avail >= w) {
        for (int k = 0; k < DrawGrid->FixedCols(); ++k)
            avail -= DrawGrid->GetColWidths(k);
        if (avail >= w && width > avail) width = avail;
    }
    DrawGrid->SetColWidths(col, width);
}

// --- checks, keys and footnotes --------------------------------------------------------------

void TFactsheetPanel::SelectAll1Click(TObject* menuItem) {
    DrawGrid->Invalidate();
    std::vector<FactSheetEntry*> changed;
    const int fixed = DrawGrid->FixedRows();
    if (menuItem == SelectAllItem || menuItem == UnselectAllItem) DrawGrid->ClearSelectionB(false);
    for (int i = List.ShownCount() - 1; i >= 0; --i) {
        FactSheetEntry* e = List.Shown(i);
        const bool selected = DrawGrid->GetRowSelected(fixed + i);
        int next = e->Checked;
        // This item inverts every shown row, selected or not, whereas InvertChecksItem further
        // down inverts just the selected ones.
        if (menuItem == InvertSelectionItem) next = !e->Checked;
        if (menuItem == CheckSelectionItem && selected) next = 1;
        if (menuItem == UncheckSelectionItem && selected) next = 0;
        if (menuItem == InvertChecksItem && selected) next = !e->Checked;
        if (menuItem == SelectAllItem) next = 1;
        if (menuItem == UnselectAllItem) next = 0;
        if (menuItem == SelectAllItem || menuItem == UnselectAllItem)
            DrawGrid->SetRowSelected(fixed + i, menuItem == SelectAllItem);
        // Only rows whose tick really changes are gathered, so the question about mixed sides does
        // not come up for rows that were ticked before.
        if (next != e->Checked) {
            e->Checked = next;
            changed.push_back(e);
        }
    }
    // Ticks kept of the other side: the question a tick by mouse asks.
    for (const FactSheetEntry* e : changed)
        if (e->Checked) {
            // The first newly ticked row asks for the whole batch, so there is one question at
            // most. A refusal unticks every row changed here.
            if (!ConfirmMixedSides(e->Id.IsStock))
                for (FactSheetEntry* c : changed)
                    c->Checked = 0;
            break;
        }
    // The rows were walked from last to first; turning them round appends new ticks in the order
    // shown.
    std::reverse(changed.begin(), changed.end());
    // An item that unticks leaves the kept ticks as the shown rows end: a row that a rebuild
    // brought back unticked loses its kept tick too, so the count never counts what shows unticked.
    if (menuItem == UnselectAllItem || menuItem == UncheckSelectionItem || menuItem == InvertSelectionItem ||
        menuItem == InvertChecksItem) {
        changed.clear();
        for (int i = 0; i < List.ShownCount(); ++i)
            changed.push_back(List.Shown(i));
    }
    SyncKeptTicks(CheckedMarkets, changed);
    WriteSelectedCountText();
    DrawGrid->Invalidate();
}

// In select mode a space toggles the ticks of the selected rows. Other keys edit the locator text
// unless ShowLocator is set, and each key then also decides the grid's mode.
void TFactsheetPanel::DrawGridKeyPress(TObject*, char& Key) {
    if (!SelectMode) return;
    const int fixed = DrawGrid->FixedRows();
    if (Key == ' ') {
        std::vector<FactSheetEntry*> rows;
        const TGridRect r = DrawGrid->GetRectSelected();
        // A negative Left means there is no selection rectangle, and the rows flagged as selected
        // are used instead. With a rectangle, the title row is left out.
        if (r.Left >= 0) {
            for (int g = std::max(r.Top, 1); g <= r.Bottom; ++g) {
                const int li = FindFileListIndexFromRow(g);
                if (li >= 0) rows.push_back(List.Shown(li));
            }
        } else {
            for (int i = 0; i < List.ShownCount(); ++i)
                if (DrawGrid->GetRowSelected(fixed + i)) rows.push_back(List.Shown(i));
        }
        if (!rows.empty()) {
            // The first row decides for all, so a mixed selection ends uniform: ticked, unticked,
            // ticked becomes all unticked.
            const int next = !rows.front()->Checked;
            for (FactSheetEntry* e : rows)
                e->Checked = next;
            // Asked once for all rows, with the first one giving the side; a refusal leaves the
            // whole selection unticked.
            if (next && !ConfirmMixedSides(rows.front()->Id.IsStock))
                for (FactSheetEntry* e : rows)
                    e->Checked = 0;
            SyncKeptTicks(CheckedMarkets, rows);
        }
        DrawGrid->Invalidate();
    } else if (!ShowLocator) {
        std::string t = SearchArea.LocatorText();
        // Key 8 is backspace, which removes the last character and does nothing on an empty text.
        if (Key == 8) {
            if (!t.empty()) t.pop_back();
        } else {
            t += Key;
        }
        SearchArea.SetLocatorText(t);
    }
    WriteSelectedCountText();
    // A printable character starts a cell edit; any other key goes back to selecting rows.
    const unsigned char k = static_cast<unsigned char>(Key);
    // A space is 32 and so falls outside this range: ticking with it keeps or restores row
    // selection.
    if (k >= 33 && k <= 126)
        SwitchToCellEditing();
    else
        SwitchToRowSelection();
    DrawGrid->Invalidate();
}

// Finds the row whose footnotes are wanted and leaves the reading to FootnoteTimer, so moving
// quickly through the rows does not read each one's notes.
bool TFactsheetPanel::DrawGridSelectCell(TObject*) {
    if (FootnoteMemo) FootnoteMemo->Lines().Clear();
    const TGridRect r = DrawGrid->GetRectSelected();
    // Grid row 3 is shown index 2 because of the title row; the title row itself counts as the
    // first data row.
    int candidate = std::max(r.Top - 1, 0);
    if (r.Left < 0) {
        candidate = -1;
        for (int g = 1; g < DrawGrid->RowCount(); ++g)
            if (DrawGrid->GetRowSelected(g)) {
                candidate = g - 1;
                break;
            }
        if (candidate < 0) return true;
    }
    const bool within = candidate >= 0 && candidate < List.ShownCount();
    if (within && FootnoteMemo) {
        // The market is remembered by its identity and not by its row, because the list may be
        // sorted or refilled before the timer fires.
        FootnoteMarket = List.Shown(candidate)->Id;
        // Switching the timer off and on restarts its wait at each new selection.
        FootnoteTimer->SetEnabled(false);
        FootnoteTimer->SetEnabled(true);
    }
    return within;
}

void TFactsheetPanel::FootnoteTimerTimer(TObject*) {
    FootnoteTimer->SetEnabled(false);
    if (!FootnoteMemo) return;
    FootnoteMemo->SetText("Searching footnotes ...");
    // Lets the "Searching" text be painted before the reading starts.
    ProcessMessages();
    CString notes;
    // The remembered market must still be among the shown rows. If it is gone, the notes stay
    // empty and the help text appears, as it does for a market without notes.
    bool listed = false;
    for (int i = 0; i < List.ShownCount() && !listed; ++i)
        listed = List.Shown(i)->Id == FootnoteMarket;
    if (listed) notes = DbFact->GetFootNotes(MarketIdType(FootnoteMarket.number, FootnoteMarket.IsStock, 0));
    FootnoteMemo->SetText(notes.IsEmpty() ? FootnoteHelpText().str() : notes.str());
}

// Turns a grid row into an index of the shown rows. The title row and rows past the list give -1,
// which callers must test; with an empty list every row does.
int TFactsheetPanel::FindFileListIndexFromRow(int row) const {
    const int i = row - DrawGrid->FixedRows();
    return (i >= 0 && i < List.ShownCount()) ? i : -1;
}

void TFactsheetPanel::WriteSelectedCountText() {
    SetResultsText(SelectedCountText(List.ShownCount(), CountTicked(List, CheckedMarkets)));
}

// Without a host the text is dropped silently.
void TFactsheetPanel::SetResultsText(const CString& text) {
    if (Host) Host->ShowPanelResults(text.str());
}

void TFactsheetPanel::BringDialogToTop() {
    ProcessMessages();
    if (Host) Host->BringPanelHostToTop();
}
