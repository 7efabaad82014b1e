#pragma once
// The Contract Size Multiplier page: the dollar value of one full point of the traded market.
#include <string>

#include "MainForm/WizardForm.h"

class TKOVACoreDoc;

class TContractSizeForm : public TWizardForm {
public:
    explicit TContractSizeForm(TComponent* owner);

    TKOVACoreDoc* Doc = nullptr;
    TMemo* Memo1 = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* MultiplierEdit = nullptr;
    TButton* FindButton = nullptr;

    // Proposes the market's whole point value.
    void InitPage();
    // Shows the page's explanation and the document's whole point value.
    void PreparePage();
    // Derives the default slippage from the whole point value.
    void StorePage();

    void NextButtonClick(TObject* sender);
    // Looks a market up in the factsheet dialog and shows its whole point value.
    void FindButtonClick(TObject* sender);

private:
    void ShowExplanation();
    // Refuses a multiplier that takes a trade of the document out of the analysis's range.
    // valueText: the multiplier as the error shows it.
    void CheckMultiplier(double multiplier, const std::string& valueText);
};

// The whole point value a document's market proposes: 1 without a market, 100 for a stock-side
// market, else the factsheet's value.
double ProposedWholePointValue(const TKOVACoreDoc& doc);
