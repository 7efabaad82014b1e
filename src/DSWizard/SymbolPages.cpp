// The wizard's symbol-entry page (step 2) and market-selection page (step 30).
#include "SymbolPages.h"

#include <memory>

#include "Factsheet/FactsheetP.h"
#include "NonMatchingSymbolsF.h"
#include "SymbolResolution.h"
#include "Util/Errors.h"
#include "WizardChoices.h"
#include "WizardPages.h"
#include "factsheetdb/DbFact.h"

TDataSeriesWizardForm* MakeDataSeriesWizardForm2(TComponent* owner, WizardChoices* choices) {
    return new TDataSeriesWizardForm2(owner, choices);
}

TDataSeriesWizardForm* MakeDataSeriesWizardForm30(TComponent* owner, WizardChoices* choices) {
    return new TDataSeriesWizardForm30(owner, choices);
}

// --- page 2: Choosing Markets ----------------------------------------------------------------

TDataSeriesWizardForm2::TDataSeriesWizardForm2(TComponent* owner, WizardChoices* choices)
    : TDataSeriesWizardForm(owner, choices) {
    SetName("DataSeriesWizardForm2");
    SetCaption("Choosing Markets");
    BySymbolRB = new TRadioButton(this);
    BySymbolRB->SetName("BySymbolRB");
    BySymbolRB->SetCaption("I know the symbol that I am interested in:");
    BySymbolRB->SetBounds(112, 40, 340, 17);
    MarketDD = new TEdit(this);
    MarketDD->SetName("MarketDD");
    MarketDD->SetBounds(136, 66, 300, 21);
    MarketDD->OnChange = Bind(this, &TDataSeriesWizardForm2::MarketDDChange);
    FromListRB = new TRadioButton(this);
    FromListRB->SetName("FromListRB");
    FromListRB->SetCaption("I would like to see a list to choose from");
    FromListRB->SetBounds(112, 112, 340, 17);
    FromListRB->SetChecked(true);
    Timer1 = new TTimer(this);
    Timer1->SetInterval(100);
    Timer1->SetEnabled(false);
    Timer1->OnTimer = Bind(this, &TDataSeriesWizardForm2::Timer1Timer);
    OnActivate = Bind(this, &TDataSeriesWizardForm2::FormActivate);
    NextButton->OnClick = Bind(this, &TDataSeriesWizardForm2::NextButtonClick);
    SetActiveControl(MarketDD);
}

void TDataSeriesWizardForm2::EnterPage(bool movingForward, bool& skip, bool&) {
    WizardChoices& d = Choices();
    if (d.MarketType == 14 || d.FromFactsheet) {
        skip = true;
        return;
    }
    if (!movingForward) return;
    MarketDD->SetText("");
    FromListRB->SetChecked(true);
}

void TDataSeriesWizardForm2::MarketDDChange(TObject*) {
    (MarketDD->Text().empty() ? FromListRB : BySymbolRB)->SetChecked(true);
}

void TDataSeriesWizardForm2::FormActivate(TObject*) {
    Timer1->SetEnabled(true);
}

void TDataSeriesWizardForm2::Timer1Timer(TObject*) {
    Timer1->SetEnabled(false);
    SetActiveControl(MarketDD);
}

void TDataSeriesWizardForm2::NextButtonClick(TObject* sender) {
    WizardChoices& d = Choices();
    d.ResultList.Clear();
    ScalingList<CString> symbols = symbol_resolution::SplitTyped(CString(MarketDD->Text()));
    bool any = false;
    for (int i = 0; i < symbols.GetCount() && !any; ++i)
        any = !symbols[i].IsEmpty();
    // An edit without a symbol asks for the list, whichever button is checked.
    d.BySymbol = BySymbolRB->Checked() && any;
    if (!d.BySymbol) {
        TWizardForm::NextButtonClick(sender);
        return;
    }
    std::unique_ptr<TNonMatchingSymbolsForm> dialog(new TNonMatchingSymbolsForm(this));
    dialog->ListUnresolved = false;
    ScalingList<long> found;
    if (!dialog->ResolveSymbols(d.IsStock, symbols, false, &found)) {
        d.BySymbol = false;
        return;
    }
    // Each entry's market is the one it was found as: a second look-up of its text could miss it
    // (an inactive market, or an entry found through a variant of what was typed).
    for (int i = 0; i < found.GetCount(); ++i) {
        if (found[i] < 1) RaiseError("NonMatchingSymbol returned invalid symbol");
        d.ResultList.Add(found[i]);
    }
    TWizardForm::NextButtonClick(sender);
}

// --- page 30: Market Selection ---------------------------------------------------------------

TDataSeriesWizardForm30::TDataSeriesWizardForm30(TComponent* owner, WizardChoices* choices)
    : TDataSeriesWizardForm(owner, choices) {
    SetName("DataSeriesWizardForm30");
    SetCaption("Market Preferences: Market Selection");
    SetClientSize(485, 330);
    Panel2 = new TPanel(this);
    Panel2->SetName("Panel2");
    Panel2->SetBevelOuter(bvNone);
    Panel2->SetAlign(alTop);
    Panel2->SetHeight(41);
    Panel2->SetColor(clWhite);
    Label1 = new TLabel(Panel2);
    Label1->SetName("Label1");
    Label1->SetAutoSize(false);
    Label1->SetWordWrap(true);
    // The text stands at the right of the page picture, as on the other pages.
    Label1->SetBounds(81, 6, 396, 32);
    Label1->SetCaption(
        "Please check the box for each market you wish to select.  Use range selection and the "
        "space bar for multiple selection.");
    AdvancedSearchButton = new TButton(Panel1);
    AdvancedSearchButton->SetName("AdvancedSearchButton");
    AdvancedSearchButton->SetCaption("Search");
    AdvancedSearchButton->SetBounds(8, 8, 81, 25);
    AdvancedSearchButton->OnClick = Bind(this, &TDataSeriesWizardForm30::AdvancedSearchButtonClick);
    FactsheetPanel = new TFactsheetPanel(this);
    FactsheetPanel->SetName("FactsheetPanel");
    FactsheetPanel->SetAlign(alClient);
    FactsheetPanel->SetHost(this);
    FactsheetPanel->Init(false, false, false);
    NextButton->OnClick = Bind(this, &TDataSeriesWizardForm30::NextButtonClick);
    BackButton->OnClick = Bind(this, &TDataSeriesWizardForm30::BackButtonClick);
}

void TDataSeriesWizardForm30::EnterPage(bool movingForward, bool& skip, bool&) {
    WizardChoices& d = Choices();
    if (d.BySymbol) {
        skip = true;
        return;
    }
    if (!movingForward) return;
    if (d.ResultList.GetCount() == 0) FindMatchingSeries(d);
    const bool restrict = d.ResultList.GetCount() > 0;
    const CDbFact::TMarketType type = CDbFact::TMarketType(d.MarketType);
    // The page shows exactly the candidates: the set-up builds the rows of the type at once and
    // restricts them to the candidates, adding those that the browser's search leaves out.
    FactsheetPanel->SetupOneTime({.selectMode = true,
                                  .marketType = type,
                                  .preselected = restrict ? &d.ResultList : nullptr,
                                  .checkImages = d.CheckImages,
                                  .openDialog = d.OpenDialog,
                                  .skipExchangeChoice = true,
                                  .restrictToPreselected = restrict});
    FactsheetPanel->TabTimer->SetEnabled(false);
    // The set-up ticks rows after the grid last painted them (while the page was hidden, a paint
    // happens at once): without a full repaint the next showing draws ticked rows unticked.
    FactsheetPanel->DrawGrid->Invalidate();
}

void TDataSeriesWizardForm30::NextButtonClick(TObject* sender) {
    WizardChoices& d = Choices();
    if (!d.BySymbol) d.ResultList.Clear();
    const FactSheetListClass& list = FactsheetPanel->List;
    for (int i = 0; i < list.ShownCount(); ++i)
        if (list.Shown(i)->Checked) d.ResultList.Add(list.Shown(i)->Id.number);
    SortList(d.ResultList, 1);
    if (d.ResultList.GetCount() == 0)
        RaiseError(
            "Please make your selection, by clicking on the appropriate check box in the first column.");
    TWizardForm::NextButtonClick(sender);
}

void TDataSeriesWizardForm30::BackButtonClick(TObject* sender) {
    WizardChoices& d = Choices();
    if (!d.BySymbol) d.ResultList.Clear();
    TWizardForm::BackButtonClick(sender);
}

void TDataSeriesWizardForm30::AdvancedSearchButtonClick(TObject* sender) {
    FactsheetPanel->AdvancedSearchButtonClick(sender);
}
