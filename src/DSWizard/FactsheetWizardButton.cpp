// The factsheet dialog's "Data Series Wizard" button.
#include "FactsheetWizardButton.h"

#include <memory>

#include "DataSeriesWizardMain.h"
#include "MainForm/MainFormCore.h"

// Runs a fresh driver and copies its results out only after Run returns true, so a cancelled or
// failed run leaves the caller's choice untouched.
bool RunDataSeriesWizardFromFactsheet(FactsheetWizardChoice& choice) {
    auto wizard = std::make_unique<TDataSeriesWizardMainForm>(MainFormCore);
    // Must precede Run, which then finishes at Next on step 30.
    wizard->FromFactsheet = true;
    if (!wizard->Run()) return false;
    choice.MarketType = wizard->MarketType;
    choice.IsStock = wizard->IsStock;
    choice.ResultList = wizard->ResultList;
    return true;
}

void InstallFactsheetWizardButton() {
    SetFactsheetWizardRunner(RunDataSeriesWizardFromFactsheet);
}
