#pragma once
// The Choose Commission page: the costs subtracted from every simulated trade.
#include "MainForm/WizardForm.h"

class TKOVACoreDoc;

class TChooseCommissionForm : public TWizardForm {
public:
    explicit TChooseCommissionForm(TComponent* owner);

    TKOVACoreDoc* Doc = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* CommissionEdit = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* SlippageEdit = nullptr;
    TLabel* Label3 = nullptr;

    void InitPage() {}
    // Shows the document's commission and slippage with two decimals.
    void PreparePage();
    void StorePage() {}

    void NextButtonClick(TObject* sender);

private:
    // Refuses costs that take a trade of the document out of the analysis's range.
    void CheckCosts(double commission, double slippage);
};
