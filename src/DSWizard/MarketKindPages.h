#pragma once
// The wizard's first pages: the market kind (stocks, futures, forward markets and numerical
// series), the kind of stock series, and for indices the index itself, its options or its option
// totals (remembered in the settings' "DSW Settings").
#include "DataSeriesWizardForm.h"

class TDataSeriesWizardForm1 : public TDataSeriesWizardForm {
public:
    explicit TDataSeriesWizardForm1(TComponent* owner, WizardChoices* choices);
    TLabel* Label1;
    TRadioButton* StockRB;
    TRadioButton* FuturesRB;
    TRadioButton* CashRB;
    void EnterPage(bool movingForward, bool& skip, bool& goBack) override;
    void StockRBClick(TObject* sender);
    void NextButtonClick(TObject* sender);
};

class TDataSeriesWizardForm29 : public TDataSeriesWizardForm {
public:
    explicit TDataSeriesWizardForm29(TComponent* owner, WizardChoices* choices);
    TLabel* Label1;
    TRadioButton* StockRB;
    TRadioButton* MutualsRB;
    TRadioButton* IndexRB;
    TRadioButton* StatisticsRB;
    void EnterPage(bool movingForward, bool& skip, bool& goBack) override;
    void NextButtonClick(TObject* sender);
};

class TDataSeriesWizardForm15 : public TDataSeriesWizardForm {
public:
    explicit TDataSeriesWizardForm15(TComponent* owner, WizardChoices* choices);
    TLabel* Label1;
    TRadioButton* StockRB;
    TRadioButton* OptionsRB;
    TRadioButton* PutCallRB;
    TRadioButton* MysteryIndexRB;
    void EnterPage(bool movingForward, bool& skip, bool& goBack) override;
    void NextButtonClick(TObject* sender);
};
