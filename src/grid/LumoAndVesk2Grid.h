#pragma once
// TLumoAndVesk2Grid: the suite's own grid control. It draws every cell itself on a paint box, keeps
// row, column and rectangle selections side by side, sizes and moves columns, moves through the
// cells by keys and wheel, edits a cell in place or shows its whole text in a pop-up viewer, and
// prints itself. Texts come from the owner's events or are stored in the grid.
//
// The grid's own methods take the row first (GetText, SetText, GridtoXY, GridtoClipXY,
// RectToClipXY, XYtoGrid, InvalidateCell, DrawCellOnCanvas); its events, DrawBorders and MouseToCell
// take the column first. Columns given to the methods are display columns; the grid maps them to
// logical (data) columns through its column order before it raises a text or drawing event.
#include <cstdint>
#include <functional>
#include <set>
#include <unordered_map>
#include <vector>

#include "Util/CString.h"
#include "Util/ScalingList.h"
#include "grid/GridInteraction.h"
#include "ui/GridTypes.h"
#include "ui/InPlaceEdit.h"
#include "ui/ui.h"

class TLumoAndVesk2Grid;
class TLMVScrollingEditorForm;

// The navigation key held down (0: none) and the wheel movement not yet acted on: one of each for
// the whole program, shared by all grids.
extern uint16_t CurrentArrowKey;
extern int16_t WheelAccumulator;

// The selection flags of the rows. The rows that are set are also kept in order, so that clearing,
// the lowest and highest selected row and a snapshot's comparison cost what is selected or changed,
// never the row count. While a journal is open the first old value of every changed row is kept.
class TGridRowFlags {
public:
    int Count() const { return static_cast<int>(flags_.size()); }
    bool Get(int row) const { return row >= 0 && row < Count() && flags_[static_cast<size_t>(row)]; }
    // An index outside the list changes nothing.
    void Set(int row, bool on);
    // New rows are unselected.
    void Resize(int count);
    void ClearAll();
    bool Any() const { return !on_.empty(); }
    int SetCount() const { return static_cast<int>(on_.size()); }
    // The lowest selected row at or above from, -1 when none; the highest selected row, -1 when none.
    int LowestFrom(int from) const;
    int Highest() const { return on_.empty() ? -1 : *on_.rbegin(); }
    void OpenJournal();
    void CloseJournal();
    // Row -> its value when the journal was opened, for the rows changed since.
    const std::unordered_map<int, bool>& Journal() const { return journal_; }

private:
    void Record(int row);
    std::vector<uint8_t> flags_;
    std::set<int> on_;
    std::unordered_map<int, bool> journal_;
    bool journaling_ = false;
};

// The grid's drawing surface: the paint box, which paints with the grid canvas's font and knows the
// area that the paint in progress must draw.
class TLMVGridPaintBox : public TPaintBox {
public:
    TLMVGridPaintBox(TLumoAndVesk2Grid* grid);
    // The invalid area while a paint runs; the whole box otherwise.
    TRect DrawArea() const;
    // Marks a part for repainting at the next paint; the parts marked since the last paint, and
    // the number of paints so far (what a repaint costs shows there).
    void InvalidateArea(const TRect& r);
    const std::vector<TRect>& PendingAreas() const { return pending_; }
    int PaintCount() const { return paints_; }

protected:
    void Paint() override;
    // A right-button release over the cells shows the grid's pop-up menu, as the grid's handlers
    // (and their owner's) left it.
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    TLumoAndVesk2Grid* grid_;
    bool painting_ = false;
    std::vector<TRect> pending_;
    int paints_ = 0;
};

class TLumoAndVesk2Grid : public TCustomControl {
public:
    using TDrawCellEvent =
        std::function<void(TObject* Sender, int Col, int Row, const TRect& LogicalRect,
                           const TRect& ClippedRect, TGridDrawState State, TCanvas* Canvas, bool Printing)>;
    using TGetEditTextEvent = std::function<void(TObject* Sender, int ACol, int ARow, AnsiString& Value)>;
    using TCanEditCellEvent = std::function<bool(TObject* Sender, int ACol, int ARow)>;
    using TCanSelectEvent = std::function<bool(TObject* Sender)>;
    using TTestEditTextEvent =
        std::function<bool(TObject* Sender, int ACol, int ARow, const AnsiString Value)>;
    using TSetEditTextEvent =
        std::function<void(TObject* Sender, int ACol, int ARow, const AnsiString Value)>;
    using TDblClickCellEvent = std::function<void(TObject* Sender, int X, int Y, int Col, int Row)>;
    using TGridHintEvent = std::function<void(TObject* Sender, int ACol, int ARow, AnsiString& Value)>;
    using TColumnMovedEvent = std::function<void(TObject* Sender, int FromIndex, int ToIndex)>;
    using TCanColumnSizeEvent = std::function<void(TObject* Sender, int ACol, int NewSize, bool& Allow)>;

    // The selection snapshot: opened before a selection changes, applied when the change is done;
    // only the cells whose look changed are repainted, and only by the outermost of nested ones.
    class SelectionChange {
    public:
        explicit SelectionChange(TLumoAndVesk2Grid* grid);
        virtual ~SelectionChange();
        SelectionChange(const SelectionChange&) = delete;
        SelectionChange& operator=(const SelectionChange&) = delete;
        void Apply();

    private:
        bool applied = false;
        TLumoAndVesk2Grid* grid;
        ScalingList<bool> savedCols;
        int savedRowCount = 0;
        TGridRect savedRect;
    };

    // Made with its parent, which owns it.
    explicit TLumoAndVesk2Grid(TWinControl* parent);
    ~TLumoAndVesk2Grid() override;

    // The cells are drawn on the paint box: marking or repainting the grid marks or repaints it too.
    void Invalidate() override;
    void Repaint() override;

    // --- properties ---
    TColor LMVGColor() const { return LMVGColor_; }
    void SetColor(TColor c) override;
    int ColCount() const { return ColCount_; }
    void SetColCount(int n);
    bool ShowCellAsHint() const { return ShowCellAsHint_; }
    void SetShowCellAsHint(bool on);
    bool DefaultDrawing() const { return DefaultDrawing_; }
    void SetDefaultDrawing(bool on) { DefaultDrawing_ = on; }
    bool DrawFirstColumnLeftFixedHighLight() const { return DrawFirstColumnLeftFixedHighLight_; }
    void SetDrawFirstColumnLeftFixedHighLight(bool on) { DrawFirstColumnLeftFixedHighLight_ = on; }
    bool DrawFirstRowTopFixedHighLight() const { return DrawFirstRowTopFixedHighLight_; }
    void SetDrawFirstRowTopFixedHighLight(bool on) { DrawFirstRowTopFixedHighLight_ = on; }
    bool StoreValuesInGrid() const { return StoreValuesInGrid_; }
    void SetStoreValuesInGrid(bool on) { StoreValuesInGrid_ = on; }
    int DefaultColWidth() const { return DefaultColWidth_; }
    void SetDefaultColWidth(int w);
    int GridWidthP() const { return GridWidthP_; }
    int GridHeightP() const { return GridHeightP_; }
    int DefaultRowHeight() const { return DefaultRowHeight_; }
    void SetRowHeight(int h);
    int FixedCols() const { return FixedCols_; }
    void SetFixedCols(int n);
    int FixedRows() const { return FixedRows_; }
    void SetFixedRows(int n);
    int LeftCol() const { return LeftCol_; }
    void SetLeftMostCol(int col);
    TGridOptions Options() const { return Options_; }
    void SetOptions(TGridOptions value);
    int RowCount() const { return RowCount_; }
    void SetRowCount(int n);
    TScrollStyle ScrollBars() const { return ScrollBars_; }
    void SetScrollBars(TScrollStyle style);
    int TopRow() const { return TopRow_; }
    void SetTopMostRow(int row);
    int GridLineWidth() const { return GridLineWidth_; }
    void SetGridLineWidth(int w);
    int VisibleColCount() const { return GetVisibleColCount(); }
    int VisibleRowCount() const { return GetVisibleRowCount(); }
    TAlignment TextAlignment() const { return TextAlignment_; }
    void SetTextAlignment(TAlignment a);

    // --- geometry and scrolling ---
    void GridtoXY(int row, int col, TRect& r) const;
    void GridtoClipXY(int row, int col, TRect& r) const;
    void RectToClipXY(int row1, int col1, int row2, int col2, TRect& r) const;
    void XYtoGrid(int x, int y, int& row, int& col) const;
    int GetVisibleColCount() const;
    int GetVisibleRowCount() const;
    int GetHorzScrollBarHeight() const;
    int GetVertScrollBarWidth() const;
    int GetColWidths(int col) const;
    void SetColWidths(int col, int width);
    void MakeColumnVisible(int col);
    void MakeRowVisible(int row);
    void MakeRowJustVisible(int row);
    void HorzScrollBarChange(TObject* Sender);
    void VertScrollBarChange(TObject* Sender);
    void SelectionScrollTimerRing(TObject* Sender);

    // --- painting ---
    void PaintBoxPaint(TObject* Sender);
    void DrawCellOnCanvas(int row, int col, TCanvas* canvas);
    void DrawCellOnCanvas(int row, int col, TRect& LogicalRect, TRect& ClippedRect, TCanvas* canvas);
    void DrawBorders(int col, int row, const TRect& LogicalRect, const TRect& ClippedRect, TCanvas* canvas,
                     bool printing);
    static void DrawLineWithEndPixel(TCanvas* canvas, int x1, int y1, int x2, int y2);
    void InvalidateCell(int row, int col);
    void InvalidateGrid();

    // --- selection ---
    bool GetRowSelected(int row) const { return FSelectedRows.Get(row); }
    void SetRowSelected(int row, bool on);
    void SetRowsSelected(const ScalingList<int>& rows, bool on);
    bool GetColSelected(int col) const;
    void SetColSelected(int col, bool on);
    TGridRect GetRectSelected() const { return FRectSelection; }
    void SetRectSelected(const TGridRect& r);
    void ClearSelections(bool rect, bool rows, bool cols);
    void ClearSelectionB(bool repaint);

    // --- printing ---
    void PrintC(int rows, int left, int top, int right, int rowHeight, double scale);

    // --- mouse ---
    void PaintBoxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PaintBoxMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void PaintBoxMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PaintBoxDblClick(TObject* Sender);
    void MouseToCell(int X, int Y, int& Col, int& Row) const;
    void MakeSelectionARowSelection();
    void CancelSweepsAndScrolls();

    // --- keys and wheel ---
    void ArrowScrollTimerRing(TObject* Sender);

    // --- texts and editing ---
    AnsiString GetText(int row, int col);
    void SetText(int row, int col, AnsiString text, bool redraw);
    bool TestEditText(int row, int col, AnsiString text);
    void ClearText(bool refresh);
    void ClearRow(int row, bool refresh);
    void DelayedOpenEditor();
    void ImmediateOpenEditor();
    bool tActualOpenEditor(bool prepareOnly, bool showOnly);
    void EditOpenTimerRing(TObject* Sender);
    // Hides the edit box after its value was stored or left as it was; the opening timer, when a
    // typed character started it, no longer shows the box again.
    void CloseEditBox();
    void CancelEditor();
    void EditEditKeyPress(TObject* Sender, char& Key);
    void EditEditKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void EditEditExit(TObject* Sender);

    // The children (for the grid's users and tests).
    TLMVGridPaintBox* PaintBox = nullptr;
    TScrollBar* HorzScrollBar = nullptr;
    TScrollBar* VertScrollBar = nullptr;
    TInPlaceEdit* EditEdit = nullptr;
    TLMVScrollingEditorForm* ScrollingEditor = nullptr;
    TTimer* SelectionScrollTimer = nullptr;
    TTimer* ArrowScrollTimer = nullptr;
    TTimer* EditOpenTimer = nullptr;

    // Events (the inherited OnMouseDown, OnMouseMove, OnMouseUp, OnDblClick, OnKeyDown, OnKeyPress,
    // OnEnter and OnExit are raised by the grid itself, with the grid as Sender).
    TDrawCellEvent OnDrawCell;
    TGetEditTextEvent OnGetEditText;
    TCanEditCellEvent OnCanEditCell;
    TCanSelectEvent OnCanSelect;
    TTestEditTextEvent OnTestEditText;
    TSetEditTextEvent OnSetEditText;
    TNotifyEvent OnTopLeftChanged;
    TDblClickCellEvent OnDblClickCell;
    TGridHintEvent OnGridHint;
    TColumnMovedEvent OnColumnMoved;
    TCanColumnSizeEvent OnCanColumnSize;

protected:
    // The key, character and wheel hooks of the control, and its loss of the focus.
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyUp(uint16_t& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    bool MouseWheel(TShiftState shift, int delta, TPoint pos) override;
    void FocusLost() override;
    void Resized() override;

private:
    friend struct GridProbe; // tests look at the interaction state
    friend class SelectionChange;

    // shift: the modifiers the key's message came with (the keyboard as the key was pressed).
    void WMKeyDown(uint16_t key, TShiftState shift);
    void WMKeyUp(uint16_t key);
    void WMKeyPress(char key);
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint& MousePos);
    void WMKillFocus();

    // Geometry helpers.
    int W(int col) const;
    bool ColShown(int col) const { return col < FixedCols_ || col >= LeftCol_; }
    int ShownRowsBefore(int row) const;
    int ColumnX(int col) const;
    void SetVertPosition(int pos);
    void SetHorzPosition(int pos);
    void Relayout() { SetScrollBars(ScrollBars_); }
    // Column edge test (mouse-down form when atPress): the column under x and whether x is on its
    // sizing edge; col -1 when none.
    void ColumnEdgeTest(int x, bool atPress, int& col, bool& onEdge) const;
    void DrawGuideLine(int x, int width);
    // The marker of a move from display column from onto target.
    void MoveMarkerX(int from, int target, int& x) const;
    void DrawMoveMarker(int from, int target);
    void InvertColumns(const std::vector<int>& changed, bool rowsNotCols);
    void ShowHintText(int X, int Y);

    // The steps of a press: with Ctrl or Shift (the selection alone), or plain, which starts an
    // interaction: a cell sweep, or in the header row sizing, a column move or a column sweep, or
    // in the header column a row sweep.
    void PressedCell(int X, int Y, int& row, int& col) const;
    void GrowRectSelection(int row, int col);
    bool PressPicksRows(int col) const;
    void CtrlPress(int X, int Y);
    void ShiftPress(int X, int Y);
    void PlainPress(TMouseButton Button, int X, int Y);
    void StartCellSweep(int row, int col);
    void ScrollCellIntoView(int row, int col);
    void PressInHeaderRow(int X);
    void StartColumnMove(int col);
    void StartColumnSweep(int col);
    void PressInHeaderColumn(TMouseButton Button, int X, int Y);
    // The steps of a move, one per interaction.
    void ShowSizingCursor(int X, int Y);
    void DragColumnMove(TGridInteraction::ColumnMove& move, int X, int Y);
    void SweepCells(TGridInteraction::CellSweep& sweep, int X, int Y);
    void AutoScrollCellSweep(int col, int row, int X, int Y);
    void DragSizingEdge(TGridInteraction::ColumnSizing& sizing, int X);
    void SweepHeader(bool cols, int start, int& end, int X, int Y);
    // The steps of a release, one per interaction.
    void EndColumnMove(TGridInteraction::ColumnMove move);
    void EndCellSweep();
    void EndColumnSizing(TGridInteraction::ColumnSizing sizing, int X);

    // The steps of a navigation key: in row mode the run of selected rows, in the normal mode the
    // one-cell rectangle; false when the key changes nothing more (no OnCanSelect then).
    bool RowKeyStep(uint16_t key, bool shift, int page);
    int RowKeyStart() const;
    void SelectRowsByKey(uint16_t key, bool shift, int next);
    bool CellKeyStep(uint16_t key, int page);
    bool MoveRectByKey(uint16_t key, int page);
    void BringRectIntoView();

    // The lists kept per display column have ColCount entries (the widths and the order none before
    // the first layout) and the row flags RowCount: checked where the counts or the lists change.
    void CheckCounts() const;
    int LogicalCol(int col) const;
    // The width of a text on a canvas, remembered while the canvas and its font stay the same (the
    // dot right-aligned texts keep from the edge; a cell's own text is measured with
    // TCanvas::TextWidthToDraw, from the layout that then draws it).
    int TextWidthOn(TCanvas* canvas, const AnsiString& text);

    int FixedRows_ = 1;
    int FixedCols_ = 1;
    int RowCount_ = 5;
    int ColCount_ = 5;
    int GridWidthP_ = 100;
    int GridHeightP_ = 100;
    int DefaultRowHeight_ = 18;
    int DefaultColWidth_ = 25;
    int TopRow_ = 1;
    int LeftCol_ = 1;
    ScalingList<int> FColWidths;
    // What the mouse is doing between a press and its release.
    TGridInteraction FInteraction;
    ScalingList<ScalingList<AnsiString>> FCells;
    ScalingList<bool> FSelectedCols;
    TGridRowFlags FSelectedRows;
    TColor LMVGColor_ = 0xFFFFFF;
    int FSelectionChangeDepth = 0;
    int FKeyRow = -1;
    // Shift and Ctrl as the last key-down message had them: the navigation steps of the key held,
    // the first and the repeat timer's, extend with Shift or move without it. Taken from the
    // message, not from the keyboard as it is when the step runs, so a key typed ahead while the
    // program was busy keeps the Shift it was typed with.
    TShiftState FKeyShift = 0;
    bool FWheelMovesSelection = false;
    TGridRect FRectSelection{-1, 0, 0, 0};
    // The row of the last cell press or cell sweep: the row keys start there when nothing is selected.
    int FCellSweepRow = 0;
    // Set by a double click that opened the editor: the press delivered with it only clears it.
    bool FSkipNextMouseDown = false;
    // The last point of a cell sweep or column move, where the auto-scroll tick moves again.
    int16_t FLastMouseX = 0, FLastMouseY = 0;
    int FColAnchor = -1;
    int FRowAnchor = -1;
    TScrollStyle ScrollBars_ = ssBoth;
    TGridOptions Options_ = 0;
    bool DefaultDrawing_ = true;
    bool DrawFirstColumnLeftFixedHighLight_ = true;
    bool DrawFirstRowTopFixedHighLight_ = true;
    bool ShowCellAsHint_ = false;
    bool StoreValuesInGrid_ = false;
    int GridLineWidth_ = 1;
    TAlignment TextAlignment_ = taCenter;
    bool FMouseCaptured = false;
    int FMouseDownX = 0, FMouseDownY = 0;
    bool FEditorOpenPending = false;
    ScalingList<int> FColumnOrder;
    bool FEditorCancelled = false;
    // The edit box's exit that follows Enter's commit or Escape commits nothing.
    bool FEditorClosing = false;
    struct {
        TCanvas* canvas = nullptr;
        TFont font;
        std::unordered_map<std::string, int> widths;
    } FTextWidths;
};
