// The wizard's symbol-entry page (step 2) and market-selection page (step 30).
#include "WizardPages.h"

TDataSeriesWizardForm* MakeDataSeriesWizardForm2(TComponent*) {
    return nullptr;
}

TDataSeriesWizardForm* MakeDataSeriesWizardForm30(TComponent*) {
    return nullptr;
}
