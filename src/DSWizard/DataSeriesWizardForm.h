#pragma once
// TDataSeriesWizardForm: the base of every page of the data-series wizard, a wizard form at the
// pages' designed size with the wizard's picture on its left. The driver (DataSeriesWizardMain.h)
// runs the pages; a page reaches it through WizardDriver().
#include "MainForm/WizardForm.h"
#include "ui/ui.h"

class TDataSeriesWizardForm : public TWizardForm {
public:
    explicit TDataSeriesWizardForm(TComponent* owner);
    // A deleted page clears its global pointer, so the driver makes it again when next needed.
    ~TDataSeriesWizardForm() override;
    TPanel* PanelImage = nullptr;
    TImage* Image1 = nullptr;
    // Called before every showing. movingForward: the wizard comes from the page before; skip: pass
    // this page over in the direction of travel; goBack: act as if Back had been pressed.
    virtual void EnterPage(bool movingForward, bool& skip, bool& goBack);
    // Asks the application for the contents of its help file.
    void HelpButtonClick(TObject* sender);
};
