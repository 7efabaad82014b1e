// The Contract Size Multiplier page.
#include "ContractSizeF.h"

#include <cstdio>

#include "Factsheet/Factsheet2F.h"
#include "KOVA/model/Conversions.h"
#include "KOVACoreDoc.h"
#include "TradeRangeRefusal.h"
#include "Util/ScopeGuards.h"
#include "factsheetdb/DbFact.h"

double ProposedWholePointValue(const TKOVACoreDoc& doc) {
    if (doc.Market.number <= 0) return 1.0;
    if (doc.Market.IsStock == 1) return 100.0;
    return DbFact ? DbFact->GetWholePointValue(doc.Market) : 1.0;
}

TContractSizeForm::TContractSizeForm(TComponent* owner) : TWizardForm(owner) {
    SetName("ContractSizeForm");
    SetCaption("Contract Size Multiplier");
    SetHelpContext(82600);
    BackButton->SetHelpContext(82100);
    NextButton->SetHelpContext(82700);
    NextButton->OnClick = Bind(this, &TContractSizeForm::NextButtonClick);

    Memo1 = new TMemo(this);
    Memo1->SetName("Memo1");
    Memo1->SetBounds(16, 8, 395, 145);
    Memo1->SetReadOnly(true);
    Memo1->SetBorderStyle(bsNoBorder);
    Memo1->SetParentColor(true);
    Memo1->SetWordWrap(true);
    Memo1->SetTabStop(false);

    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetCaption("Multiply the Profit/Loss values by this multiple to get dollar values.");
    Label1->SetBounds(16, 164, 395, 13);

    MultiplierEdit = new TEdit(this);
    MultiplierEdit->SetName("MultiplierEdit");
    MultiplierEdit->SetBounds(16, 188, 121, 21);
    MultiplierEdit->SetText("1.0");

    FindButton = new TButton(this);
    FindButton->SetName("FindButton");
    FindButton->SetCaption("Find");
    FindButton->SetBounds(148, 186, 75, 25);
    FindButton->OnClick = Bind(this, &TContractSizeForm::FindButtonClick);
    SetActiveControl(MultiplierEdit);
}

void TContractSizeForm::InitPage() {
    Doc->WholePointValue = ProposedWholePointValue(*Doc);
}

// The explanation is the page's own fixed text: it is shown however the page is reached, also by
// Back from the page after it when a hand-over started the wizard there.
void TContractSizeForm::ShowExplanation() {
    Memo1->Lines().Clear();
    Memo1->Lines().Add(
        "Some trade system analysis products do not account for contract size.  There is however "
        "a big difference between a 1 1/4 cent loss and a $62 loss.  This is your chance to remedy "
        "this.  Simply enter the correct dollar value of a 1 full point move.  For example, when "
        "Corn shifts from 130 1/4 cents/bushel to 129 1/4 cents/bushel a long position of one "
        "contract would lose $50.");
    Memo1->Lines().Add("");
    Memo1->Lines().Add("If you do not know the correct value, press the \"find\" button.");
}

void TContractSizeForm::PreparePage() {
    ShowExplanation();
    MultiplierEdit->SetText(FloatToText(Doc->WholePointValue));
}

void TContractSizeForm::NextButtonClick(TObject* sender) {
    if (MultiplierEdit->Text().empty()) MultiplierEdit->SetText("1");
    const double multiplier = StrToFloat(MultiplierEdit->Text());
    CheckMultiplier(multiplier, FloatToText(multiplier));
    Doc->WholePointValue = multiplier;
    TWizardForm::NextButtonClick(sender);
}

void TContractSizeForm::StorePage() {
    Doc->Slippage = DefaultSlippage(Doc->WholePointValue, Doc->Market);
}

// The multiplier and the slippage that StorePage derives from it must keep every trade in range;
// the commission is the next page's to check, and the correction is chosen after it.
void TContractSizeForm::CheckMultiplier(double multiplier, const std::string& valueText) {
    const TradeAdjustment adjustment{1, multiplier, DefaultSlippage(multiplier, Doc->Market)};
    const std::ptrdiff_t bad = FirstTradeOutOfRange(DocTrades(*Doc), adjustment);
    if (bad >= 0) RefuseAdjustedTrade(*MultiplierEdit, "multiplier", valueText, *Doc, bad, adjustment);
}

void TContractSizeForm::FindButtonClick(TObject*) {
    my_auto_ptr<TFactsheet2Form> dialog(new TFactsheet2Form(this));
    if (dialog->ExecuteOneTime(true, CDbFact::AllFutures, false, false, nullptr, false) != 1) return;
    const int count = dialog->ChosenMarkets.GetCount();
    if (count == 0) RaiseAssertion(__FILE__, __LINE__, "Nothing was chosen!");
    // The last market: the last ticked row the dialog showed at OK, or with none ticked, the last
    // of the ticks kept from earlier searches (the dialog returns those first).
    const MarketIdType id(int32_t(dialog->ChosenMarkets[count - 1]), dialog->IsStock, 0);
    const double found = DbFact->GetWholePointValue(id);
    // A factsheet value that would take a trade out of range is refused here, the field unchanged.
    CheckMultiplier(found, FloatToText(found) + " from the factsheet");
    char text[400]; // "%lf" writes all the digits of any double: up to 309, and six decimals
    std::snprintf(text, sizeof text, "%lf", found);
    MultiplierEdit->SetText(text);
}
