#pragma once
// Makers of the wizard's pages whose classes the driver's step table does not name itself; each
// page's own file defines its maker, which returns a new page owned by owner.
#include "DataSeriesWizardForm.h"

TDataSeriesWizardForm* MakeDataSeriesWizardForm2(TComponent* owner);
TDataSeriesWizardForm* MakeDataSeriesWizardForm30(TComponent* owner);
TDataSeriesWizardForm* MakeDataSeriesWizardForm33(TComponent* owner);
TDataSeriesWizardForm* MakeDataSeriesWizardForm34(TComponent* owner);
TDataSeriesWizardForm* MakeDataSeriesWizardForm36(TComponent* owner);
