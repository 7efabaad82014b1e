// The Choose Commission page.
#include "ChooseCommissionF.h"

#include <cstdio>

#include "KOVA/model/Conversions.h"
#include "KOVACoreDoc.h"
#include "TradeRangeRefusal.h"

namespace {

std::string TwoDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

TChooseCommissionForm::TChooseCommissionForm(TComponent* owner) : TWizardForm(owner) {
    SetName("ChooseCommissionForm");
    SetCaption("Choose Commission");
    SetHelpContext(82700);
    BackButton->SetHelpContext(82600);
    NextButton->SetHelpContext(82900);
    NextButton->OnClick = Bind(this, &TChooseCommissionForm::NextButtonClick);

    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetCaption("Simulate with");
    Label1->SetBounds(12, 32, 80, 13);

    CommissionEdit = new TEdit(this);
    CommissionEdit->SetName("CommissionEdit");
    CommissionEdit->SetBounds(12, 56, 64, 21);
    CommissionEdit->SetText("19.98");
    Label2 = new TLabel(this);
    Label2->SetName("Label2");
    Label2->SetCaption("dollar round-turn commission.  (Zero if already included.)");
    Label2->SetBounds(82, 60, 344, 13);

    SlippageEdit = new TEdit(this);
    SlippageEdit->SetName("SlippageEdit");
    SlippageEdit->SetBounds(12, 96, 64, 21);
    SlippageEdit->SetText("0");
    Label3 = new TLabel(this);
    Label3->SetName("Label3");
    Label3->SetCaption("dollar slippage.  (Zero if already included.)");
    Label3->SetBounds(82, 100, 344, 13);
    SetActiveControl(CommissionEdit);
}

void TChooseCommissionForm::PreparePage() {
    CommissionEdit->SetText(TwoDecimals(Doc->Commission));
    SlippageEdit->SetText(TwoDecimals(Doc->Slippage));
}

void TChooseCommissionForm::NextButtonClick(TObject* sender) {
    // Both are converted before either is stored, so a bad text leaves the document as it was.
    const double commission = StrToFloat(CommissionEdit->Text());
    const double slippage = StrToFloat(SlippageEdit->Text());
    CheckCosts(commission, slippage);
    Doc->Commission = commission;
    Doc->Slippage = slippage;
    TWizardForm::NextButtonClick(sender);
}

// The costs must keep every trade in range with the document's multiplier; the correction is
// chosen on the next page. The error names the cost that takes the trade out of range on its own,
// or both.
void TChooseCommissionForm::CheckCosts(double commission, double slippage) {
    const TradeAdjustment adjustment{1, Doc->WholePointValue, commission + slippage};
    const std::ptrdiff_t bad = FirstTradeOutOfRange(DocTrades(*Doc), adjustment);
    if (bad < 0) return;
    const double trade = DocTrades(*Doc)[static_cast<std::size_t>(bad)];
    const CostsAtFault fault = CostsOutOfRange(trade, 1, Doc->WholePointValue, commission, slippage);
    if (fault == CostsAtFault::Commission)
        RefuseAdjustedTrade(*CommissionEdit, "commission", FloatToText(commission), *Doc, bad, adjustment);
    if (fault == CostsAtFault::Slippage)
        RefuseAdjustedTrade(*SlippageEdit, "slippage", FloatToText(slippage), *Doc, bad, adjustment);
    RefuseAdjustedTrade(*CommissionEdit, "commission and slippage",
                        FloatToText(commission) + " and " + FloatToText(slippage), *Doc, bad, adjustment);
}
