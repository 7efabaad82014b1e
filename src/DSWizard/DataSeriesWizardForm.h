#pragma once
// TDataSeriesWizardForm: the base of every page of the data-series wizard, a wizard form at the
// pages' designed size with the wizard's picture on its left. The driver (DataSeriesWizardMain.h)
// runs the pages and hands each the choices of its run (WizardChoices.h), which the page reads and
// writes; a page knows nothing of the driver.
#include "MainForm/WizardForm.h"
#include "WizardChoices.h"
#include "ui/ui.h"

class TDataSeriesWizardForm : public TWizardForm {
public:
    // A page of the run whose choices are given; without them, the page works on those of the
    // wizard running when it needs them.
    explicit TDataSeriesWizardForm(TComponent* owner, WizardChoices* choices = nullptr);
    // A deleted page clears its global pointer, so the driver makes it again when next needed.
    ~TDataSeriesWizardForm() override;

    // The choices the page works on: those handed to it, else the running wizard's; raises an
    // assertion when there are none.
    WizardChoices& Choices() const;
    // Hands the page the choices of a run (null: none; the page falls back on the running wizard's).
    void UseChoices(WizardChoices* choices) { choices_ = choices; }
    WizardChoices* HandedChoices() const { return choices_; }

    TPanel* PanelImage = nullptr;
    TImage* Image1 = nullptr;
    // Called before every showing. movingForward: the wizard comes from the page before; skip: pass
    // this page over in the direction of travel; goBack: act as if Back had been pressed.
    virtual void EnterPage(bool movingForward, bool& skip, bool& goBack);
    // Asks the application for the contents of its help file.
    void HelpButtonClick(TObject* sender);

private:
    WizardChoices* choices_ = nullptr;
};
