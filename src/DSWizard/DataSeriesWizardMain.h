#pragma once
// The data-series wizard: TDataSeriesWizardMainForm, a form that is never shown, holds the choices
// made so far and the result, follows the step table and runs the pages modally one after the
// other; TDataSeriesWizardForm is the base of its pages. Every page reaches the driver through
// DataSeriesWizardMainForm.
#include "MainForm/WizardForm.h"
#include "Util/CString.h"
#include "Util/ScalingList.h"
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

// The pages, by step; null until a page is first needed. Run creates a missing page through its
// maker (set by the page's own code); a step with neither ends the wizard.
extern TDataSeriesWizardForm* DataSeriesWizardForm1;
extern TDataSeriesWizardForm* DataSeriesWizardForm2;
extern TDataSeriesWizardForm* DataSeriesWizardForm15;
extern TDataSeriesWizardForm* DataSeriesWizardForm29;
extern TDataSeriesWizardForm* DataSeriesWizardForm30;
extern TDataSeriesWizardForm* DataSeriesWizardForm33;
extern TDataSeriesWizardForm* DataSeriesWizardForm34;
extern TDataSeriesWizardForm* DataSeriesWizardForm35;
extern TDataSeriesWizardForm* DataSeriesWizardForm36;
