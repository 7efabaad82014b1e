#pragma once
// The factsheet dialog's "Data Series Wizard" button. The dialog's library stands below the
// wizard's, so the dialog runs the wizard through a runner that this library installs; the
// program installs it at start.
#include "Factsheet/Factsheet2F.h"

// Runs the data-series wizard started from the factsheet: a driver owned by the core main form,
// with FromFactsheet set, deleted on every way out. True when the user finished it; choice then
// holds the wizard's market type, side and markets.
bool RunDataSeriesWizardFromFactsheet(FactsheetWizardChoice& choice);

// Makes the dialog's button run the wizard.
void InstallFactsheetWizardButton();
