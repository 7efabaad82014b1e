// The wizard's market-type page.
#include "MarketTypePage.h"

#include "Util/Errors.h"
#include "WizardChoices.h"

#include <bitset>

// Offers the market types found among the current candidates and turns the selected ones into
// MarketTypeFilter. EnterPage fills Types and the list box in step, so entry i of one belongs to
// entry i of the other, and NextButtonClick relies on that to translate the selection into short
// codes. Next, or a double-click on the list, then searches again with the new filter, while Back
// discards the page's effect through ResetFilter.
TDataSeriesWizardForm35::TDataSeriesWizardForm35(TComponent* owner, WizardChoices* choices)
    : TDataSeriesWizardForm(owner, choices) {
    SetName("DataSeriesWizardForm35");
    SetCaption("Market Preferences: Market Type");
    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetCaption("Select Market Type:");
    Label1->SetBounds(96, 16, 360, 16);
    MarketTypeListBox = new TListBox(this);
    MarketTypeListBox->SetName("MarketTypeListBox");
    MarketTypeListBox->SetBounds(96, 40, 360, 220);
    MarketTypeListBox->SetMultiSelect(true);
    MarketTypeListBox->OnDblClick = Bind(this, &TDataSeriesWizardForm35::NextButtonClick);
    NextButton->OnClick = Bind(this, &TDataSeriesWizardForm35::NextButtonClick);
    BackButton->OnClick = Bind(this, &TDataSeriesWizardForm35::BackButtonClick);
}

// Emptying ResultList matters beyond the filter: EnterPage searches again only when it finds the
// list empty. Typed symbols are kept, since they are the user's own input.
void TDataSeriesWizardForm35::ResetFilter() {
    WizardChoices& d = Choices();
    if (!d.BySymbol) d.ResultList.Clear();
    d.MarketTypeFilter = "";
}

void TDataSeriesWizardForm35::EnterPage(bool movingForward, bool& skip, bool&) {
    WizardChoices& d = Choices();
    // Cleared before the skip test, so a skipped page leaves no filter behind and the search below
    // is not narrowed by an earlier visit.
    d.MarketTypeFilter = "";
    const int t = d.MarketType;
    if ((t >= 3 && t <= 6) || (t >= 11 && t <= 14) || t == 21 || t == 22 || t == 30 || t == 31 || t == 32 ||
        d.BySymbol) {
        skip = true;
        return;
    }
    if (!movingForward) {
        ResetFilter();
        return;
    }
    if (d.ResultList.GetCount() == 0) FindMatchingSeries(d);
    MarketTypeListBox->Items().Clear();
    Types.Clear();
    CDbFact& db = *DbFact;
    // The types some candidate is in: each candidate is asked, all at once, only for the types no
    // candidate before it was in. They are listed in type order.
    std::bitset<CDbFact::MarketTypeCount> found, open;
    open.set();
    for (int i = 0; i < d.ResultList.GetCount() && open.any(); ++i) {
        const auto in = db.MarketTypesOf(MarketIdType(int32_t(d.ResultList[i]), d.IsStock, 0), open);
        found |= in;
        // If the first candidate is in types 1 and 4, the second is asked about all types but
        // those; the loop stops early once no type is left open.
        open &= ~in;
    }
    for (int type = 0; type < CDbFact::MarketTypeCount; ++type) {
        if (!found.test(static_cast<size_t>(type))) continue;
        const auto mt = static_cast<CDbFact::TMarketType>(type);
        Types.Add(mt);
        MarketTypeListBox->Items().Add(CDbFact::MarketTypeName(mt));
    }
    if (Types.GetCount() > 0) MarketTypeListBox->SetSelected(0, true);
    if (Types.GetCount() == 0)
        RaiseError(
            "Unfortunately there are no relevant market types for your selection.\nPlease go back and make a "
            "different selection.");
    if (Types.GetCount() == 1) {
        // The page is not shown, so NextButtonClick does not run and the filter has to be stored
        // here.
        d.MarketTypeFilter = CDbFact::MarketTypeShortCode(Types[0]);
        skip = true;
    }
}

void TDataSeriesWizardForm35::NextButtonClick(TObject* sender) {
    WizardChoices& d = Choices();
    std::string text;
    // Running backwards puts the codes in reverse: entries 0 and 2 give the code of 2, a comma,
    // then that of 0. FilterList::ParseLists reads such a text backwards too. Nothing selected
    // gives an empty text, which filters no type.
    for (int i = Types.GetCount() - 1; i >= 0; --i)
        if (MarketTypeListBox->Selected(i)) {
            if (!text.empty()) text += ",";
            text += CDbFact::MarketTypeShortCode(Types[i]);
        }
    d.MarketTypeFilter = text.c_str();
    // Must follow the assignment above, as the search takes its filters from the choices.
    FindMatchingSeries(d);
    TWizardForm::NextButtonClick(sender);
}

void TDataSeriesWizardForm35::BackButtonClick(TObject* sender) {
    ResetFilter();
    TWizardForm::BackButtonClick(sender);
}
