#pragma once
// The wizard's pages that give the result list: "Choosing Markets" (step 2), where the user types
// the symbols wanted or asks for a list, and "Market Selection" (step 30), the last page, where the
// user checks the markets wanted among the candidates in an embedded factsheet panel.
#include "DataSeriesWizardForm.h"
#include "Factsheet/FactsheetPanelHost.h"

class TFactsheetPanel;

class TDataSeriesWizardForm2 : public TDataSeriesWizardForm {
public:
    explicit TDataSeriesWizardForm2(TComponent* owner, WizardChoices* choices);
    TRadioButton* BySymbolRB = nullptr;
    TEdit* MarketDD = nullptr;
    TRadioButton* FromListRB = nullptr;
    TTimer* Timer1 = nullptr;

    void EnterPage(bool movingForward, bool& skip, bool& goBack) override;
    void MarketDDChange(TObject* sender);
    void FormActivate(TObject* sender);
    void Timer1Timer(TObject* sender);
    // Typed symbols: resolved, their markets become the result. Otherwise on to the narrowing.
    void NextButtonClick(TObject* sender);
};

class TDataSeriesWizardForm30 : public TDataSeriesWizardForm, public TFactsheetPanelHost {
public:
    explicit TDataSeriesWizardForm30(TComponent* owner, WizardChoices* choices);
    TPanel* Panel2 = nullptr;
    TLabel* Label1 = nullptr;
    TButton* AdvancedSearchButton = nullptr;
    TFactsheetPanel* FactsheetPanel = nullptr;

    void EnterPage(bool movingForward, bool& skip, bool& goBack) override;
    void NextButtonClick(TObject* sender);
    void BackButtonClick(TObject* sender);
    void AdvancedSearchButtonClick(TObject* sender);
    // The panel's host: the page itself, which has no place for the panel's count texts.
    int PanelHostWidth() const override { return Width(); }
};
