#pragma once
// TFactsheet2Form: the modal "Market Fact Sheet" dialog. It hosts one factsheet panel over a bottom
// bar with its buttons and result counts and a footnote memo. In selection mode it is a market
// picker: OK returns 1 with the ticked market numbers and the IsStock flag: first the ticks kept
// from earlier searches that no row shows now, then the ticked rows in row order.
#include <functional>

#include "FactsheetPanelHost.h"
#include "Util/ScalingList.h"
#include "factsheetdb/DbFact.h"
#include "ui/ui.h"

class TFactsheetPanel;

class TFactsheet2Form : public TForm, public TFactsheetPanelHost {
public:
    explicit TFactsheet2Form(TComponent* owner);
    ~TFactsheet2Form() override;

    void CreatePanel();
    // Fresh set-up and modal showing: 1 when closed by an accepted OK, else 2.
    int ExecuteOneTime(bool selectMode, CDbFact::TMarketType marketType, bool checkAll, bool searchFlag,
                       ScalingList<long>* preselected, bool columnVariant);
    int ExecuteReusePrevSettings(bool selectMode, CDbFact::TMarketType marketType, bool checkAll,
                                 bool searchFlag, ScalingList<long>* preselected);

    void OKButtonClick(TObject* Sender);
    void CancelButtonClick(TObject* Sender);
    // The panel's keyword search.
    void AdvancedSearchButtonClick(TObject* Sender);
    // Runs the data-series wizard (through the installed runner); when the user finished it, the
    // panel shows the wizard's market type with exactly its chosen markets ticked, and in selection
    // mode the dialog then closes as with OK.
    void WizardButtonClick(TObject* Sender);
    void Save1Click(TObject* Sender);
    void Reset1Click(TObject* Sender);
    void Button1Click(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyPress(TObject* Sender, char& Key);
    void FormShow(TObject* Sender);
    void DataLoadTimerTimer(TObject* Sender);

    TPanel* Panel2 = nullptr;
    TButton* OKButton = nullptr;
    TButton* CancelButton = nullptr;
    TButton* AdvancedSearchButton = nullptr;
    TMemo* FootnoteMemo = nullptr;
    TSplitter* Splitter1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TImageList* tCheckedUnCheckedIL = nullptr;
    TButton* WizardButton = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem *File1 = nullptr, *Save1 = nullptr, *ResetColumns1 = nullptr, *Reset1 = nullptr;
    TButton* Button1 = nullptr;
    TPanel* ResultsPanel = nullptr;
    TTimer* DataLoadTimer = nullptr;
    TSpeedButton* LocatorClearButton = nullptr;

    TFactsheetPanel* Panel = nullptr;
    bool SelectMode = false;
    bool Cancelled = false;
    CDbFact::TMarketType MarketType = CDbFact::AllStocks;
    int32_t IsStock = 0;
    ScalingList<long> ChosenMarkets;

    // The panel's host: the width of the tab rows, the results panel, the active control, the
    // front, and the clear button, which the dialog names.
    int PanelHostWidth() const override;
    void ShowPanelResults(const std::string& text) override;
    void FocusPanelControl(TWinControl* control) override;
    void BringPanelHostToTop() override;
    void PanelClearButtonMade(TSpeedButton* button) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    int Execute(bool reuse, bool selectMode, CDbFact::TMarketType marketType, bool checkAll, bool searchFlag,
                ScalingList<long>* preselected, bool columnVariant);
    // Fills ChosenMarkets after an accepted OK in selection mode.
    void TakeChosenMarkets();
};

// The most recently made factsheet dialog; cleared by its destructor.
extern TFactsheet2Form* Factsheet2Form;

// Adds the check marks of the table's first column to an image list: 0 unticked, 1 ticked, 2 the
// browse-mode box (14 x 14).
void AddCheckImages(TImageList& list);

// What the data-series wizard hands back to the dialog's "Data Series Wizard" button.
struct FactsheetWizardChoice {
    int32_t MarketType = 0;
    int32_t IsStock = 0;
    ScalingList<long> ResultList; // ascending
};
// Runs the wizard started from the factsheet; true when the user finished it (choice then holds
// the result), false when the user cancelled. The wizard lives in a library above this one, which
// installs its runner at the program's start; without one the button does nothing.
using FactsheetWizardRunner = std::function<bool(FactsheetWizardChoice& choice)>;
// Installs the runner (an empty one uninstalls).
void SetFactsheetWizardRunner(FactsheetWizardRunner runner);
