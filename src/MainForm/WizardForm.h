#pragma once
// TWizardForm: the base of every wizard page, a modal dialog with the Back, Next, Cancel and Help
// buttons along its bottom, the three result flags the page driver reads after each showing, and
// the fixed page size.
//
// How a page is written on this base:
//  - class TXxxForm : public TWizardForm, constructor `explicit TXxxForm(TComponent* owner)`; the
//    constructor builds the page's own controls above Panel1 (the button panel, aligned to the
//    bottom) and sets Caption and HelpContext.
//  - a public `TKOVACoreDoc* Doc = nullptr;` that the driver sets before the page is first shown.
//  - the per-page routines are plain public members `void InitPage()`, `void PreparePage()` and
//    `void StorePage()` (empty where the page has nothing to do); the driver calls them directly.
//  - a page that stores values from its controls binds NextButton->OnClick to its own
//    NextButtonClick, which stores them and then calls TWizardForm::NextButtonClick(sender).
//  - a page with a size of its own rebinds OnResize (the base holds every page at 439 by 301 pixels
//    at 96 pixels per inch).
//  - ShowModal() shows the page and returns when it closes; then Back, Next and Cancel say how.
#include "ui/ui.h"

class TWizardForm : public TForm {
public:
    explicit TWizardForm(TComponent* owner);
    ~TWizardForm() override;

    // How the page was left: by Back, by Next, or any other way (Cancel, Esc, the close box).
    bool Back = false;
    bool Next = false;
    bool Cancel = true;

    TPanel* Panel1 = nullptr;
    TButton* BackButton = nullptr;
    TButton* NextButton = nullptr;
    TButton* CancelButton = nullptr;
    TButton* HelpButton = nullptr;

    void FormResize(TObject* sender);
    void FormShow(TObject* sender);
    void BackButtonClick(TObject* sender);
    void NextButtonClick(TObject* sender);
    void CancelButtonClick(TObject* sender);
    // Asks the help system for the page's help context.
    void HelpButtonClick(TObject* sender);

    // The page size the base holds pages at, for a screen of the given pixels per inch.
    static int PageWidth(int pixelsPerInch) { return pixelsPerInch * 435 / 95; }
    static int PageHeight(int pixelsPerInch) { return pixelsPerInch * 298 / 95; }
};
