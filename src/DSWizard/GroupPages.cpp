// The wizard's sector page (step 33) and futures-group page (step 36).
#include "WizardPages.h"

TDataSeriesWizardForm* MakeDataSeriesWizardForm33(TComponent*) {
    return nullptr;
}

TDataSeriesWizardForm* MakeDataSeriesWizardForm36(TComponent*) {
    return nullptr;
}
