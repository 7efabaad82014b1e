#pragma once
// The Choose Goal page: the profit target and the time target of the capital analysis.
#include "MainForm/WizardForm.h"

class TKOVACoreDoc;

class TChooseGoalForm : public TWizardForm {
public:
    explicit TChooseGoalForm(TComponent* owner);

    TKOVACoreDoc* Doc = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* ProfitTargetEdit = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* TimeGoalEdit = nullptr;
    TLabel* Label5 = nullptr;
    TMemo* Memo1 = nullptr;

    // Proposes a goal from the trades.
    void InitPage();
    // Fills the explanation.
    void PreparePage();
    void StorePage() {}

    void NextButtonClick(TObject* sender);
};
