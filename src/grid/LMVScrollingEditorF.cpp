// The pop-up cell viewer. The form was designed at 192 pixels per inch; it is built at the screen's
// resolution.
#include "grid/LMVScrollingEditorF.h"

#include "grid/LumoAndVesk2Grid.h"
#include "ui/PopupWindow.h"

namespace {

int Scaled(int designed) {
    return designed * TScreen::PixelsPerInch() / 192;
}

} // namespace

TLMVScrollingEditorForm::TLMVScrollingEditorForm(TLumoAndVesk2Grid* owner) : TForm(owner) {
    SetName("LMVScrollingEditorForm");
    SetBorderStyle(bsNone);
    SetCaption("LMVScrollingEditorForm");
    SetColor(clBtnFace);
    Font().SetName("MS Sans Serif");
    Font().SetHeight(Scaled(-22));
    Font().SetColor(clWindowText);
    SetClientSize(Scaled(1031), Scaled(87));
    ui::MakeNonActivatingPopup(*this);

    ScrollBar = new TScrollBar(this, sbHorizontal);
    ScrollBar->SetName("ScrollBar");
    ScrollBar->SetHeight(Scaled(31));
    ScrollBar->SetAlign(alBottom);
    ScrollBar->SetPageSize(0);
    ScrollBar->OnChange = Bind(this, &TLMVScrollingEditorForm::ScrollBarChange);

    PaintBox = new TPaintBox(this);
    PaintBox->SetName("PaintBox");
    PaintBox->SetAlign(alClient);
    PaintBox->OnPaint = Bind(this, &TLMVScrollingEditorForm::PaintBoxPaint);
    PaintBox->Canvas().Font() = PaintBox->Font();
}

TLMVScrollingEditorForm::~TLMVScrollingEditorForm() = default;

void TLMVScrollingEditorForm::SetPlace(int left, int top, int width, int height) {
    place_ = {left, top, left + width, top + height};
    SetBounds(left, top, width, height);
}

void TLMVScrollingEditorForm::ShowOverGrid() {
    ui::ShowPopupAt(*this, place_.Left, place_.Top, place_.Width(), place_.Height());
    PaintBox->Repaint();
}

void TLMVScrollingEditorForm::PaintBoxPaint(TObject*) {
    TCanvas& cv = PaintBox->Canvas();
    int x = cv.TextWidth(".") - ScrollBar->Position();
    cv.TextOut(x, 0, text_);
}

void TLMVScrollingEditorForm::ScrollBarChange(TObject*) {
    PaintBox->Repaint();
}
