#pragma once
// Makers of the wizard's pages that the driver creates on first use. Each returns a new page owned
// by owner, or null while the step has no page (the wizard then ends at that step).
#include "DataSeriesWizardMain.h"

TDataSeriesWizardForm* MakeDataSeriesWizardForm2(TComponent* owner);
TDataSeriesWizardForm* MakeDataSeriesWizardForm30(TComponent* owner);
TDataSeriesWizardForm* MakeDataSeriesWizardForm33(TComponent* owner);
TDataSeriesWizardForm* MakeDataSeriesWizardForm34(TComponent* owner);
TDataSeriesWizardForm* MakeDataSeriesWizardForm36(TComponent* owner);
