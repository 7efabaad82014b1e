#pragma once
// The data-series wizard's driver: TDataSeriesWizardMainForm, a form that is never shown, holds the
// choices made so far and the result, follows the step table and runs the pages (each a
// TDataSeriesWizardForm, DataSeriesWizardForm.h) modally one after the other. Every page reaches
// the driver through DataSeriesWizardMainForm.
#include "DataSeriesWizardForm.h"
#include "Util/CString.h"
#include "Util/ScalingList.h"
#include "ui/ui.h"

class TDataSeriesWizardMainForm : public TForm {
public:
    explicit TDataSeriesWizardMainForm(TComponent* owner);
    ~TDataSeriesWizardMainForm() override;

    // The step that follows each step on Next; -11 ends the table.
    static const int NextStep[50];
    static constexpr int kPageSteps = 38;

    ScalingList<int> BackStack;
    ScalingList<TDataSeriesWizardForm*> Pages;
    int IsStock = 0;
    int IsOption = 0;
    int MarketType = 0;
    CString SectorFilter, IndustryFilter, ExchangeFilter, MarketTypeFilter, FuturesGroupFilter;
    bool BySymbol = false;
    ScalingList<long> ResultList;
    bool FromFactsheet = false;

    TImageList* CheckedUnCheckedIL = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;

    // Runs the wizard: true when the user finished it, false on Cancel or the close box. An error
    // raised while a page is entered ends the run and reaches the caller.
    bool Run();
    // Recomputes ResultList from the factsheet and the five filter texts; raises when no series
    // matches.
    void FindMatchingSeries();
};

extern TDataSeriesWizardMainForm* DataSeriesWizardMainForm;

// The running driver, for the pages; raises an assertion when no wizard runs.
TDataSeriesWizardMainForm& WizardDriver();

// The pages, by step; null until a page is first needed. Run creates a missing page through the
// maker the driver's step table gives it (the page's constructor, or for the pages of WizardPages.h
// the maker their own file defines); a step the table gives no page ends the wizard. A deleted
// page clears its pointer.
extern TDataSeriesWizardForm* DataSeriesWizardForm1;
extern TDataSeriesWizardForm* DataSeriesWizardForm2;
extern TDataSeriesWizardForm* DataSeriesWizardForm15;
extern TDataSeriesWizardForm* DataSeriesWizardForm29;
extern TDataSeriesWizardForm* DataSeriesWizardForm30;
extern TDataSeriesWizardForm* DataSeriesWizardForm33;
extern TDataSeriesWizardForm* DataSeriesWizardForm34;
extern TDataSeriesWizardForm* DataSeriesWizardForm35;
extern TDataSeriesWizardForm* DataSeriesWizardForm36;
