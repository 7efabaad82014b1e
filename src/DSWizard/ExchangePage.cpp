// The wizard's exchange page (step 34).
#include "WizardPages.h"

TDataSeriesWizardForm* MakeDataSeriesWizardForm34(TComponent*) {
    return nullptr;
}
