#pragma once
// The data-series wizard's driver: TDataSeriesWizardMainForm, a form that is never shown, owns the
// choices of its run and the result (WizardChoices, its base), follows the step table and runs the
// pages (each a TDataSeriesWizardForm, DataSeriesWizardForm.h) modally one after the other. It
// hands its choices to every page it runs; the pages know the choices, not the driver.
#include "DataSeriesWizardForm.h"
#include "Util/ScalingList.h"
#include "WizardChoices.h"
#include "ui/ui.h"

class TDataSeriesWizardMainForm : public TForm, public WizardChoices {
public:
    explicit TDataSeriesWizardMainForm(TComponent* owner);
    ~TDataSeriesWizardMainForm() override;

    // The step that follows each step on Next; -11 ends the table.
    static const int NextStep[50];
    static constexpr int kPageSteps = 38;

    ScalingList<int> BackStack;
    ScalingList<TDataSeriesWizardForm*> Pages;

    // Runs the wizard: true when the user finished it, false on Cancel or the close box. An error
    // raised while a page is entered ends the run and reaches the caller.
    bool Run();
    // Recomputes ResultList from the factsheet and the five filter texts (FindMatchingSeries of
    // WizardChoices.h); raises when no series matches.
    void FindMatchingSeries();
};

extern TDataSeriesWizardMainForm* DataSeriesWizardMainForm;

// The pages, by step; null until a page is first needed. Run creates a missing page with the
// driver's choices through the maker the driver's step table gives it (the page's constructor, or
// for the pages of WizardPages.h the maker their own file defines), and hands a page made by an
// earlier run the choices of this one; a step the table gives no page ends the wizard. A page the
// driver made clears its pointer when it is deleted.
extern TDataSeriesWizardForm* DataSeriesWizardForm1;
extern TDataSeriesWizardForm* DataSeriesWizardForm2;
extern TDataSeriesWizardForm* DataSeriesWizardForm15;
extern TDataSeriesWizardForm* DataSeriesWizardForm29;
extern TDataSeriesWizardForm* DataSeriesWizardForm30;
extern TDataSeriesWizardForm* DataSeriesWizardForm33;
extern TDataSeriesWizardForm* DataSeriesWizardForm34;
extern TDataSeriesWizardForm* DataSeriesWizardForm35;
extern TDataSeriesWizardForm* DataSeriesWizardForm36;
