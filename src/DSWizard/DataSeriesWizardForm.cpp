// The base of the data-series wizard's pages.
#include "DataSeriesWizardForm.h"

#include "Util/Errors.h"

// Builds the frame the wizard's pages share and ties each page to two pointers it does not own:
// the choices of the current run, which Choices() refuses to hand out while null, and the holder's
// pointer, which the destructor clears. EnterPage leaves skip and goBack as they came, so a page
// that does not override it is simply shown.
TDataSeriesWizardForm::TDataSeriesWizardForm(TComponent* owner, WizardChoices* choices)
    : TWizardForm(owner), choices_(choices) {
    SetColor(clWhite);
    SetPosition(poMainFormCenter);
    // The pages keep their designed size: the base's smaller page size would cut off the Help
    // button.
    OnResize = nullptr;
    SetClientSize(485, 320);
    Panel1->SetColor(clWhite);
    const int lefts[4] = {152, 232, 312, 390};
    TButton* buttons[4] = {BackButton, NextButton, CancelButton, HelpButton};
    for (int i = 0; i < 4; ++i)
        buttons[i]->SetLeft(lefts[i]);
    PanelImage = new TPanel(this);
    PanelImage->SetName("PanelImage");
    PanelImage->SetAlign(alLeft);
    PanelImage->SetWidth(73);
    PanelImage->SetBevelOuter(bvNone);
    Image1 = new TImage(PanelImage);
    Image1->SetName("Image1");
    Image1->SetAlign(alLeft);
    HelpButton->OnClick = Bind(this, &TDataSeriesWizardForm::HelpButtonClick);
}

TDataSeriesWizardForm::~TDataSeriesWizardForm() {
    // The comparison keeps a deleted page from clearing a holder that by now points at another
    // page.
    if (holder_ && *holder_ == this) *holder_ = nullptr;
}

WizardChoices& TDataSeriesWizardForm::Choices() const {
    if (!choices_) RaiseAssertion(__FILE__, __LINE__, "no data-series wizard running");
    return *choices_;
}

void TDataSeriesWizardForm::EnterPage(bool, bool&, bool&) {}

void TDataSeriesWizardForm::HelpButtonClick(TObject*) {
    if (Application) Application->HelpContents();
}
