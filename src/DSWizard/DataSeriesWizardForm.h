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
    // A page that works on the given choices (null: none yet; its maker hands them over before the
    // page is entered).
    TDataSeriesWizardForm(TComponent* owner, WizardChoices* choices);
    // A deleted page clears the pointer its holder keeps to it (HeldBy), so the holder makes the
    // page again when next needed.
    ~TDataSeriesWizardForm() override;

    // The choices the page works on; raises an assertion when it has none.
    WizardChoices& Choices() const;
    // Hands the page the choices of a run (null: none).
    void UseChoices(WizardChoices* choices) { choices_ = choices; }
    WizardChoices* HandedChoices() const { return choices_; }
    // Names the pointer that another object keeps to this page (null: none), which the page clears
    // when it is deleted while the pointer still points at it.
    void HeldBy(TDataSeriesWizardForm** holder) { holder_ = holder; }

    TPanel* PanelImage = nullptr;
    TImage* Image1 = nullptr;
    // Called before every showing. movingForward: the wizard comes from the page before; skip: pass
    // this page over in the direction of travel; goBack: act as if Back had been pressed.
    virtual void EnterPage(bool movingForward, bool& skip, bool& goBack);
    // Asks the application for the contents of its help file.
    void HelpButtonClick(TObject* sender);

private:
    WizardChoices* choices_ = nullptr;
    TDataSeriesWizardForm** holder_ = nullptr;
};
