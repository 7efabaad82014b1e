#pragma once
// Makers of the wizard's pages whose classes the driver's step table does not name itself; each
// page's own file defines its maker, which returns a new page owned by owner that works on choices.
#include "DataSeriesWizardForm.h"

TDataSeriesWizardForm* MakeDataSeriesWizardForm2(TComponent* owner, WizardChoices* choices);
TDataSeriesWizardForm* MakeDataSeriesWizardForm30(TComponent* owner, WizardChoices* choices);
TDataSeriesWizardForm* MakeDataSeriesWizardForm33(TComponent* owner, WizardChoices* choices);
TDataSeriesWizardForm* MakeDataSeriesWizardForm34(TComponent* owner, WizardChoices* choices);
TDataSeriesWizardForm* MakeDataSeriesWizardForm36(TComponent* owner, WizardChoices* choices);
