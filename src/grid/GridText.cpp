// The grid's cell texts (through the owner's events or stored in the grid) and in-place editing:
// the edit box over the editor cell with the goEditing option, the read-only viewer without it.
//
// The editor cell is the rectangle selection's Right column and Bottom row; an editor opens only on
// a scrollable cell, so never in row mode (the rectangle's Left and Right are -1 there).
#include <algorithm>

#include "grid/LMVScrollingEditorF.h"
#include "grid/LumoAndVesk2Grid.h"
#include "ui/PopupWindow.h"

AnsiString TLumoAndVesk2Grid::GetText(int row, int col) {
    if (col >= FColumnOrder.GetCount()) RaiseAssertion(__FILE__, __LINE__, "Reading data outside of table");
    int lc = FColumnOrder[col];
    if (OnGetEditText) {
        AnsiString value;
        OnGetEditText(this, lc, row, value);
        return value;
    }
    if (lc >= 0 && lc < FCells.GetCount() && row >= 0 && row < FCells[lc].GetCount()) return FCells[lc][row];
    return {};
}

bool TLumoAndVesk2Grid::TestEditText(int row, int col, AnsiString text) {
    int lc = FColumnOrder[col];
    return OnTestEditText ? OnTestEditText(this, lc, row, text) : true;
}

void TLumoAndVesk2Grid::SetText(int row, int col, AnsiString text, bool redraw) {
    int lc = FColumnOrder[col];
    if (!OnSetEditText || StoreValuesInGrid_) {
        // A negative index would land on the first stored text: nothing is stored for it.
        if (lc >= 0 && row >= 0) {
            if (lc >= FCells.GetCount())
                FCells.SetSize(std::max(ColCount_, lc + 1), ScalingList<AnsiString>());
            ScalingList<AnsiString>& list = FCells[lc];
            if (row >= list.GetCount()) list.SetSize(std::max(RowCount_, row + 1), AnsiString());
            list[row] = text;
        }
        if (OnSetEditText) OnSetEditText(this, lc, row, text);
    } else {
        OnSetEditText(this, lc, row, text);
    }
    if (redraw && PaintBox) {
        // Drawn only where the cell is on screen: a scrolled-out cell would land on another's place.
        TRect r;
        GridtoXY(row, col, r);
        bool shown = row >= 0 && row < RowCount_ && (row < FixedRows_ || row >= TopRow_) && col >= 0 &&
                     col < ColCount_ && ColShown(col) && r.Top < GridHeightP_ && r.Left < GridWidthP_;
        if (shown) DrawCellOnCanvas(row, col, &PaintBox->Canvas());
    }
}

void TLumoAndVesk2Grid::ClearText(bool refresh) {
    for (int i = FCells.GetCount() - 1; i >= 0; --i)
        FCells[i] = ScalingList<AnsiString>();
    FCells = ScalingList<ScalingList<AnsiString>>();
    if (refresh && PaintBox) PaintBox->Repaint();
}

void TLumoAndVesk2Grid::ClearRow(int row, bool refresh) {
    if (row >= 0) {
        for (int i = FCells.GetCount() - 1; i >= 0; --i) {
            ScalingList<AnsiString>& list = FCells[i];
            if (list.GetCount() <= row) continue;
            list[row].clear();
            int count = list.GetCount();
            while (count > 0 && list[count - 1].empty())
                --count;
            list.Reserve(count);
        }
    }
    if (refresh && PaintBox) PaintBox->Repaint();
}

// ---------------------------------------------------------------------------------------------
// Opening and closing the editor
// ---------------------------------------------------------------------------------------------

void TLumoAndVesk2Grid::ImmediateOpenEditor() {
    FEditorOpenPending = true;
    EditEdit->SetAutoSelect(true);
    tActualOpenEditor(false, false);
}

void TLumoAndVesk2Grid::DelayedOpenEditor() {
    if (EditOpenTimer && EditOpenTimer->Enabled()) return;
    FEditorOpenPending = true;
    if (!EditOpenTimer) {
        EditOpenTimer = new TTimer(this);
        EditOpenTimer->SetEnabled(false);
        EditOpenTimer->SetInterval(1);
        EditOpenTimer->OnTimer = Bind(this, &TLumoAndVesk2Grid::EditOpenTimerRing);
    }
    EditEdit->SetAutoSelect(true);
    if (tActualOpenEditor(false, false)) EditOpenTimer->SetEnabled(true);
}

void TLumoAndVesk2Grid::EditOpenTimerRing(TObject*) {
    EditOpenTimer->SetEnabled(false);
    if (Options_ & goEditing) {
        if (!FEditorCancelled) {
            EditEdit->Show();
            EditEdit->SetEnabled(true);
            EditEdit->SetFocus();
        }
    } else if (ScrollingEditor && !FEditorCancelled) {
        ScrollingEditor->ShowOverGrid();
    }
}

bool TLumoAndVesk2Grid::tActualOpenEditor(bool prepareOnly, bool showOnly) {
    if (showOnly) {
        if (Options_ & goEditing) {
            EditEdit->Show();
            EditEdit->SetEnabled(true);
            EditEdit->SetFocus();
        } else if (ScrollingEditor) {
            ScrollingEditor->ShowOverGrid();
        }
        return true;
    }
    if (!FEditorOpenPending) return false;
    FEditorOpenPending = false;
    const int c = FRectSelection.Right, r = FRectSelection.Bottom;
    if (c < FixedCols_ || c > ColCount_ - 1 || r < FixedRows_ || r > RowCount_ - 1) return false;
    TRect L, K;
    GridtoXY(r, c, L);
    GridtoClipXY(r, c, K);
    FEditorCancelled = false;
    FEditorClosing = false;
    if (Options_ & goEditing) {
        int lc = FColumnOrder[c];
        if (OnCanEditCell && !OnCanEditCell(this, lc, r)) return false;
        EditEdit->SetBounds(L.Left, L.Top, std::min(L.Width(), GridWidthP_ - L.Left), L.Height());
        EditEdit->SetText(GetText(r, c));
        if (prepareOnly || FEditorCancelled) return true;
        EditEdit->Show();
        EditEdit->SetEnabled(true);
        EditEdit->SetFocus();
        return true;
    }
    if (!ScrollingEditor) ScrollingEditor = new TLMVScrollingEditorForm(this);
    AnsiString text = GetText(r, c);
    ScrollingEditor->SetText(text);
    ScrollingEditor->PaintBox->SetColor(Color());
    TPoint p1 = ClientToScreen({L.Left, L.Top});
    TCanvas& vc = ScrollingEditor->PaintBox->Canvas();
    int w = vc.TextWidth("." + text + ".");
    w = std::max(w, K.Right - K.Left);
    w = std::max(w, vc.TextWidth(".WWW."));
    int right = std::min(L.Left + w, GridWidthP_);
    int hidden = L.Left + w - right;
    ScrollingEditor->ScrollBar->SetParams(0, 0, hidden >= 1 ? hidden : 0);
    TPoint p2 = ClientToScreen({right, L.Bottom + ScrollingEditor->ScrollBar->Height()});
    ScrollingEditor->SetPlace(p1.X, p1.Y, p2.X - p1.X, p2.Y - p1.Y);
    if (!prepareOnly) ScrollingEditor->ShowOverGrid();
    return true;
}

void TLumoAndVesk2Grid::CloseEditBox() {
    if (EditOpenTimer) EditOpenTimer->SetEnabled(false);
    EditEdit->Hide();
}

void TLumoAndVesk2Grid::CancelEditor() {
    FEditorOpenPending = false;
    FEditorCancelled = true;
    if (EditOpenTimer) EditOpenTimer->SetEnabled(false);
    if (ScrollingEditor && ScrollingEditor->Visible()) ScrollingEditor->Hide();
    if (EditEdit && EditEdit->Visible()) EditEdit->Hide();
}

void TLumoAndVesk2Grid::SetOptions(TGridOptions value) {
    CancelEditor();
    Options_ = value;
}

// ---------------------------------------------------------------------------------------------
// Committing
// ---------------------------------------------------------------------------------------------

void TLumoAndVesk2Grid::EditEditKeyPress(TObject*, char& Key) {
    if (Key == '\r') {
        // Enter stays with the editor, also when a test handler raises: it never reaches the
        // form's default button.
        Key = 0;
        const int r = FRectSelection.Bottom, c = FRectSelection.Right;
        AnsiString old = GetText(r, c), now = EditEdit->Text();
        if (old != now) {
            if (!TestEditText(r, c, now)) return;
            SetText(r, c, now, true);
        }
        // One Enter, one commit: the exit that hiding the box raises stores nothing again. A box
        // opened by a character typed just before is not shown again by its opening timer.
        FEditorClosing = true;
        CloseEditBox();
        SetFocus();
    } else if (Key == 27) {
        Key = 0;
        FEditorClosing = true;
        CancelEditor();
        SetFocus();
    }
}

void TLumoAndVesk2Grid::EditEditKeyDown(TObject*, uint16_t&, TShiftState) {}

void TLumoAndVesk2Grid::EditEditExit(TObject*) {
    if (FEditorClosing || FEditorCancelled) return;
    if (FRectSelection.Left < 0 || FRectSelection.Top < 0) return;
    const int r = FRectSelection.Bottom, c = FRectSelection.Right;
    AnsiString old = GetText(r, c), now = EditEdit->Text();
    if (old != now) {
        if (!TestEditText(r, c, now)) return;
        SetText(r, c, now, true);
    }
    CloseEditBox();
}

void TLumoAndVesk2Grid::WMKeyPress(char key) {
    const char typed = key;
    if (OnKeyPress) OnKeyPress(this, key);
    if (key == 0) return;
    if ((ScrollingEditor && ScrollingEditor->Visible()) || (EditEdit && EditEdit->Visible()) ||
        !(Options_ & goEditing))
        return;
    // Enter, Escape, Tab and Backspace type nothing into a cell: they open no editor.
    if (static_cast<unsigned char>(typed) < 32) return;
    DelayedOpenEditor();
    EditEdit->SetText(std::string(1, typed));
    EditEdit->SetSelStart(1);
}
