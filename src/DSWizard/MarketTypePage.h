#pragma once
// The wizard's market-type page: the market types at least one candidate belongs to; a single
// type is taken without showing the page.
#include "DataSeriesWizardForm.h"
#include "Util/ScalingList.h"
#include "factsheetdb/DbFact.h"

class TDataSeriesWizardForm35 : public TDataSeriesWizardForm {
public:
    explicit TDataSeriesWizardForm35(TComponent* owner, WizardChoices* choices);
    TLabel* Label1;
    TListBox* MarketTypeListBox;
    // The market type of each list entry, in list order.
    ScalingList<CDbFact::TMarketType> Types;
    void EnterPage(bool movingForward, bool& skip, bool& goBack) override;
    void NextButtonClick(TObject* sender);
    void BackButtonClick(TObject* sender);
    // Forgets the candidates (unless the user typed symbols) and this page's filter.
    void ResetFilter();
};
