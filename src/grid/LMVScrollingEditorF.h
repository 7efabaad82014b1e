#pragma once
// TLMVScrollingEditorForm: the small borderless window that a grid lays over a cell to show the
// cell's whole text, read-only; the text scrolls sideways with the window's own scroll bar. It pops
// up without taking the keyboard from the grid.
#include "Util/CString.h"
#include "ui/ui.h"

class TLumoAndVesk2Grid;

class TLMVScrollingEditorForm : public TForm {
public:
    // Owned by the grid.
    explicit TLMVScrollingEditorForm(TLumoAndVesk2Grid* owner);
    ~TLMVScrollingEditorForm() override;

    const AnsiString& Text() const { return text_; }
    void SetText(const AnsiString& text) { text_ = text; }
    // Where the viewer goes (screen coordinates, outer size), and showing it there.
    void SetPlace(int left, int top, int width, int height);
    void ShowOverGrid();

    void PaintBoxPaint(TObject* Sender);
    void ScrollBarChange(TObject* Sender);

    TPaintBox* PaintBox = nullptr;
    TScrollBar* ScrollBar = nullptr;

private:
    AnsiString text_;
    TRect place_;
};
