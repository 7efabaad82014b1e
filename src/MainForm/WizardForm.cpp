// The wizard page base: its buttons, its result flags and its size rule.
#include "WizardForm.h"

// Lays out the button row shared by the wizard pages and records how a page was left. FormShow
// presets the flags to cancelled, the Back and Next handlers overwrite them before closing, and
// the driver reads them once the page has closed. FormResize forces the outer size back to the
// fixed page size, and help requests go to Application with a context number.
TWizardForm::TWizardForm(TComponent* owner) : TForm(owner) {
    SetName("WizardForm");
    SetBorderStyle(bsDialog);
    SetClientSize(427, 270);
    Font().SetName("MS Sans Serif");
    Font().SetHeight(-11);
    Font().SetColor(clBlack);
    SetPosition(poDesktopCenter);
    OnResize = Bind(this, &TWizardForm::FormResize);
    OnShow = Bind(this, &TWizardForm::FormShow);
    // F1 asks for the focused control's help context, or the page's.
    SetKeyPreview(true);
    OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
        if (key != vk::F1) return;
        // Zeroing the key marks it as handled, so the focused control does not act on F1 too.
        key = 0;
        TControl* focused = ActiveControl();
        // A context of 0 means the control has none of its own, so the page's is used.
        const int context = focused && focused->HelpContext() ? focused->HelpContext() : HelpContext();
        Application->HelpContext(context);
    };

    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetAlign(alBottom);
    Panel1->SetHeight(41);
    Panel1->SetBevelOuter(bvNone);

    auto button = [this](const char* name, const char* caption, int left) {
        TButton* b = new TButton(Panel1);
        b->SetName(name);
        b->SetCaption(caption);
        // With a top of 8 and a height of 25, the 41-pixel panel leaves 8 pixels below as well.
        b->SetBounds(left, 8, 75, 25);
        return b;
    };
    BackButton = button("BackButton", "< Back", 96);
    BackButton->OnClick = Bind(this, &TWizardForm::BackButtonClick);
    NextButton = button("NextButton", "Next >", 176);
    NextButton->SetDefault(true);
    NextButton->OnClick = Bind(this, &TWizardForm::NextButtonClick);
    CancelButton = button("CancelButton", "Cancel", 256);
    CancelButton->SetCancel(true);
    CancelButton->OnClick = Bind(this, &TWizardForm::CancelButtonClick);
    HelpButton = button("HelpButton", "Help", 342);
    HelpButton->OnClick = Bind(this, &TWizardForm::HelpButtonClick);
}

TWizardForm::~TWizardForm() = default;

void TWizardForm::FormResize(TObject*) {
    const int ppi = PixelsPerInch();
    const int width = PageWidth(ppi), height = PageHeight(ppi);
    // SetBounds can raise another resize event; the comparison ends that loop once the size fits.
    // At 96 pixels per inch the width is 96 * 435 / 95 = 439, rounded down.
    if (Width() != width || Height() != height) SetBounds(Left(), Top(), width, height);
}

void TWizardForm::FormShow(TObject*) {
    Back = false;
    Next = false;
    // Cancelled is the preset, so Esc and the close box need no code of their own, and a page
    // shown again does not keep its previous answer.
    Cancel = true;
}

void TWizardForm::BackButtonClick(TObject*) {
    // Moves the focus off Back, but only while the page is showing and Next can take it.
    if (Showing() && NextButton->Enabled()) SetActiveControl(NextButton);
    Back = true;
    Next = false;
    Cancel = false;
    Close();
}

void TWizardForm::NextButtonClick(TObject*) {
    Cancel = false;
    Back = false;
    Next = true;
    Close();
}

void TWizardForm::CancelButtonClick(TObject*) {
    // Sets no flag, relying on the values from FormShow.
    Close();
}

void TWizardForm::HelpButtonClick(TObject*) {
    // Uses the page's context even where F1 would prefer that of the focused control.
    Application->HelpContext(HelpContext());
}
