// The wizard's market-kind pages.
#include "MarketKindPages.h"

#include "Util/Errors.h"
#include "Util/Settings.h"
#include "WizardChoices.h"
#include "factsheetdb/DbFact.h"

namespace {
// Three radio-button pages narrow one shared WizardChoices step by step. The first stores the
// coarse MarketType and the IsStock side, the second replaces the type for the stock side, and the
// third settles IsOption for the index types. Each page stores its choice in NextButtonClick
// before calling TWizardForm::NextButtonClick, because the EnterPage of a later page reads those
// values to decide whether to skip itself. The third page also keeps its choice in the settings,
// so that it can be preselected in a later run.
const char* const kSection = "DSW Settings";

TLabel* MakeLabel(TDataSeriesWizardForm* page, const char* text) {
    auto* label = new TLabel(page);
    label->SetName("Label1");
    label->SetCaption(text);
    label->SetBounds(96, 24, 360, 16);
    return label;
}

// Rows are 32 pixels apart starting at 64, so row 3 sits at 64 + 32 * 3 = 160.
TRadioButton* MakeRadio(TDataSeriesWizardForm* page, const char* name, const char* caption, int row) {
    auto* rb = new TRadioButton(page);
    rb->SetName(name);
    rb->SetCaption(caption);
    rb->SetBounds(112, 64 + 32 * row, 360, 17);
    return rb;
}

} // namespace

TDataSeriesWizardForm1::TDataSeriesWizardForm1(TComponent* owner, WizardChoices* choices)
    : TDataSeriesWizardForm(owner, choices) {
    SetName("DataSeriesWizardForm1");
    SetCaption("Market Preferences: Market Type");
    Label1 = MakeLabel(this, "Please choose the market type required.");
    StockRB = MakeRadio(this, "StockRB", "Stocks, Mutual Funds, and Indices", 0);
    FuturesRB = MakeRadio(this, "FuturesRB", "Futures", 1);
    CashRB = MakeRadio(this, "CashRB", "Forward Markets, Numerical Series", 2);
    for (TRadioButton* rb : {StockRB, FuturesRB, CashRB})
        rb->OnClick = Bind(this, &TDataSeriesWizardForm1::StockRBClick);
    // Next stays disabled until StockRBClick runs, which all three radio buttons share; this keeps
    // the user from leaving the page without a choice.
    NextButton->SetEnabled(false);
    NextButton->OnClick = Bind(this, &TDataSeriesWizardForm1::NextButtonClick);
}

void TDataSeriesWizardForm1::EnterPage(bool movingForward, bool&, bool&) {
    // On the way back the radio buttons keep what the user last chose; only a forward entry
    // presets them from the stored MarketType.
    if (!movingForward) return;
    // The stored type is reduced to its group: 0 selects stocks, 1 futures, and every other result
    // falls to the forward-market button.
    switch (CDbFact::GetMarketTypeGroup(CDbFact::TMarketType(Choices().MarketType))) {
    case 0:
        StockRB->SetChecked(true);
        break;
    case 1:
        FuturesRB->SetChecked(true);
        break;
    default:
        CashRB->SetChecked(true);
        break;
    }
}

void TDataSeriesWizardForm1::StockRBClick(TObject*) {
    NextButton->SetEnabled(true);
}

// Stores type and side together: stocks give 0 and 1, futures 1 and 0, forward markets 2 and 0.
// With no button checked the error is raised before the page moves on.
void TDataSeriesWizardForm1::NextButtonClick(TObject* sender) {
    WizardChoices& d = Choices();
    if (StockRB->Checked()) {
        d.MarketType = 0;
        d.IsStock = 1;
    } else if (FuturesRB->Checked()) {
        d.MarketType = 1;
        d.IsStock = 0;
    } else if (CashRB->Checked()) {
        d.MarketType = 2;
        d.IsStock = 0;
    } else {
        RaiseError("unknown rb on DSWizPage1");
    }
    // Clears an option choice left from an earlier pass; TDataSeriesWizardForm15 sets it again
    // when an index choice needs it.
    d.IsOption = 0;
    TWizardForm::NextButtonClick(sender);
}

TDataSeriesWizardForm29::TDataSeriesWizardForm29(TComponent* owner, WizardChoices* choices)
    : TDataSeriesWizardForm(owner, choices) {
    SetName("DataSeriesWizardForm29");
    SetCaption("Market Preferences: Stock Type");
    Label1 = MakeLabel(this, "What stock type is required?");
    StockRB = MakeRadio(this, "StockRB", "Stock", 0);
    MutualsRB = MakeRadio(this, "MutualsRB", "Mutual Fund", 1);
    IndexRB = MakeRadio(this, "IndexRB", "Index", 2);
    StatisticsRB = MakeRadio(this, "StatisticsRB", "Statistics on Stock Trading", 3);
    // One button is checked from the start, so Next needs no disabling here. EnterPage never
    // touches the buttons, so a return to the page shows the last choice.
    StockRB->SetChecked(true);
    NextButton->OnClick = Bind(this, &TDataSeriesWizardForm29::NextButtonClick);
}

// The side alone decides, in both directions; when skipped, MarketType keeps the value the first
// page gave it.
void TDataSeriesWizardForm29::EnterPage(bool, bool& skip, bool&) {
    if (Choices().IsStock == 0) skip = true;
}

void TDataSeriesWizardForm29::NextButtonClick(TObject* sender) {
    WizardChoices& d = Choices();
    // Of these four values only 13 lets TDataSeriesWizardForm15 show itself; 5, 6 and 14 make it
    // skip.
    if (StockRB->Checked())
        d.MarketType = 5;
    else if (MutualsRB->Checked())
        d.MarketType = 6;
    else if (IndexRB->Checked())
        d.MarketType = 13;
    else if (StatisticsRB->Checked())
        d.MarketType = 14;
    TWizardForm::NextButtonClick(sender);
}

TDataSeriesWizardForm15::TDataSeriesWizardForm15(TComponent* owner, WizardChoices* choices)
    : TDataSeriesWizardForm(owner, choices) {
    SetName("DataSeriesWizardForm15");
    SetCaption("Market Preferences: Stock Index Type");
    Label1 = MakeLabel(this, "Please choose the type of series required:");
    StockRB = MakeRadio(this, "StockRB", "An Index", 0);
    OptionsRB = MakeRadio(this, "OptionsRB", "Options on an Index", 1);
    PutCallRB = MakeRadio(this, "PutCallRB", "Option Volume/Open Interest Totals for an Index", 2);
    MysteryIndexRB = MakeRadio(this, "MysteryIndexRB", "Mystery Index Series", 3);
    NextButton->OnClick = Bind(this, &TDataSeriesWizardForm15::NextButtonClick);
}

void TDataSeriesWizardForm15::EnterPage(bool movingForward, bool& skip, bool&) {
    WizardChoices& d = Choices();
    if (d.IsStock == 0) {
        skip = true;
        return;
    }
    // Types without an index choice must not carry an old IsOption further, so it is cleared
    // before skipping: type 5 leaves with 0, type 13 goes on to show the page. 21 is accepted
    // because NextButtonClick below stores it, and going back must find the page again.
    if (d.MarketType != 11 && d.MarketType != 13 && d.MarketType != 21) {
        d.IsOption = 0;
        skip = true;
        return;
    }
    if (!movingForward) return;
    TIniFile& ini = *GlobalSettings->IniFile;
    const int method = ini.ReadInteger(kSection, "ComputationMethod", -3);
    const int isOption = ini.ReadInteger(kSection, "IsOption", 0);
    // The method is tested before IsOption because methods 5 and 7 are both saved with IsOption 2,
    // which would otherwise select OptionsRB. A saved 5 and 2 selects PutCallRB, -3 and 1
    // OptionsRB, and the defaults -3 and 0 StockRB.
    if (method == 5)
        PutCallRB->SetChecked(true);
    else if (method == 7)
        MysteryIndexRB->SetChecked(true);
    else if (isOption != 0)
        OptionsRB->SetChecked(true);
    else
        StockRB->SetChecked(true);
}

void TDataSeriesWizardForm15::NextButtonClick(TObject* sender) {
    WizardChoices& d = Choices();
    // These starting values stand for the index itself and equal the defaults EnterPage reads when
    // nothing is saved.
    int method = -3, isOption = 0;
    if (StockRB->Checked()) {
    } else if (OptionsRB->Checked()) {
        d.MarketType = 21;
        isOption = 1;
    } else if (PutCallRB->Checked()) {
        d.MarketType = 21;
        method = 5;
        isOption = 2;
    } else if (MysteryIndexRB->Checked()) {
        d.MarketType = 21;
        method = 7;
        isOption = 2;
    } else {
        RaiseError("Unknown type");
    }
    TIniFile& ini = *GlobalSettings->IniFile;
    // Both keys are written on every choice, so a plain index overwrites an earlier 5 or 7 that
    // EnterPage would otherwise preselect.
    ini.WriteInteger(kSection, "ComputationMethod", method);
    ini.WriteInteger(kSection, "IsOption", isOption);
    d.IsOption = isOption;
    TWizardForm::NextButtonClick(sender);
}
