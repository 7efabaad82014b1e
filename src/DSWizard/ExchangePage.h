#pragma once
// The wizard's exchange page (step 34): the exchanges that list the chosen kind of market and that
// at least one candidate market belongs to; the selected rows fill ExchangeFilter. A single
// exchange is taken without showing the page.
#include "DataSeriesWizardForm.h"
#include "grid/LumoAndVesk2Grid.h"

struct ExchangeListElement;

class TDataSeriesWizardForm34 : public TDataSeriesWizardForm {
public:
    explicit TDataSeriesWizardForm34(TComponent* owner, WizardChoices* choices);
    ~TDataSeriesWizardForm34() override;
    TLumoAndVesk2Grid* ExchangeGrid;
    TPopupMenu* ExchangeGridPopupMenu;
    TMenuItem* SelectAll1;
    TMenuItem* UnselectAll1;
    TMenuItem* InvertSelection1;
    void EnterPage(bool movingForward, bool& skip, bool& goBack) override;
    void SelectAll1Click(TObject* sender);
    void UnselectAll1Click(TObject* sender);
    void InvertSelection1Click(TObject* sender);
    void NextButtonClick(TObject* sender);
    void BackButtonClick(TObject* sender);
    // Forgets the candidates (unless the user typed symbols) and this page's filter.
    void ResetFilter();
    // Whether the user picked a row. The grid selects whole rows: a click picks one, Shift+click
    // extends the picks to the row clicked, Ctrl+click adds a row or takes it off, as on the
    // factsheet's table.
    bool RowPicked(int row) const;

    // Whether an exchange lists what the wizard looks for: the kind of market (stock or futures
    // side, options) and, for the stock types, the exchange names that hold them. Raises
    // "Unknown case N" for a stock-side type the page has no rule for.
    static bool Lists(const ExchangeListElement& exchange, int isStock, int isOption, int marketType);
};
