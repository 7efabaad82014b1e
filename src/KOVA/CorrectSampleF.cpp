// The Correct For Sample Size and Parameter Count page.
#include "CorrectSampleF.h"

#include "KOVA/model/Conversions.h"
#include "KOVACoreDoc.h"
#include "TradeRangeRefusal.h"
#include "Util/Errors.h"

TCorrectSampleForm::TCorrectSampleForm(TComponent* owner) : TWizardForm(owner) {
    SetName("CorrectSampleForm");
    SetCaption("Correct For Sample Size and Parameter Count");
    SetHelpContext(82800);
    BackButton->SetHelpContext(82700);
    NextButton->SetHelpContext(82900);
    NextButton->OnClick = Bind(this, &TCorrectSampleForm::NextButtonClick);

    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetCaption("Sample Size");
    Label1->SetBounds(24, 24, 180, 13);
    SampleSizeEdit = new TEdit(this);
    SampleSizeEdit->SetName("SampleSizeEdit");
    SampleSizeEdit->SetBounds(256, 20, 81, 21);
    SampleSizeEdit->SetReadOnly(true);
    SampleSizeEdit->SetTabStop(false);

    Label2 = new TLabel(this);
    Label2->SetName("Label2");
    Label2->SetCaption("Number of Independent Parameters");
    Label2->SetBounds(24, 60, 220, 13);
    NumParametersEdit = new TEdit(this);
    NumParametersEdit->SetName("NumParametersEdit");
    NumParametersEdit->SetBounds(256, 56, 81, 21);

    GroupBox1 = new TPanel(this);
    GroupBox1->SetName("GroupBox1");
    GroupBox1->SetBounds(24, 100, 377, 65);
    GroupBox1->SetBevelOuter(bvLowered);
    GroupBoxCaption = new TLabel(GroupBox1);
    GroupBoxCaption->SetName("GroupBoxCaption");
    GroupBoxCaption->SetCaption("Total Correction (Akaike Correction)");
    GroupBoxCaption->SetBounds(12, 8, 300, 13);
    CorrectionCB = new TComboBox(GroupBox1, csDropDownList);
    CorrectionCB->SetName("CorrectionCB");
    CorrectionCB->SetBounds(12, 28, 353, 21);

    // Bound last: setting texts while the page is built must not compute a list.
    NumParametersEdit->OnChange = Bind(this, &TCorrectSampleForm::NumParametersEditChange);
    SetActiveControl(NumParametersEdit);
}

void TCorrectSampleForm::CheckSampleSize() {
    if (Doc->PLList.GetCount() < 2) RaiseAssertion(__FILE__, __LINE__, "Must have at least two data points.");
}

void TCorrectSampleForm::PreparePage() {
    CheckSampleSize();
    SampleSizeEdit->SetText(std::to_string(Doc->PLList.GetCount()));
}

void TCorrectSampleForm::InitPage() {
    CheckSampleSize();
    NumParametersEdit->SetText("1");
    const double k = StrToFloat(NumParametersEdit->Text());
    if (k < 0) RaiseAssertion(__FILE__, __LINE__, "The fewest possible parameters is zero.");
    Factors[CorrectionEntryCount - 1] = 1;
    ComputeList(k);
}

void TCorrectSampleForm::NumParametersEditChange(TObject*) {
    if (!Doc || Doc->PLList.GetCount() < 2) return;
    const std::string text = NumParametersEdit->Text();
    const int32_t k = text.empty() ? 0 : StrToInt(text);
    if (k < 0) RaiseAssertion(__FILE__, __LINE__, "The fewest possible parameters is zero.");
    ComputeList(k);
}

void TCorrectSampleForm::ComputeList(double k) {
    int selected = CorrectionCB->ItemIndex();
    if (selected < 0) selected = DefaultCorrectionEntry;
    const auto list = ComputeCorrectionFactors(Doc->PLList.GetCount(), k, Factors[CorrectionEntryCount - 1]);
    CorrectionCB->Items().Clear();
    for (int i = 0; i < CorrectionEntryCount; ++i) {
        Factors[i] = list[i].Factor;
        CorrectionCB->Items().Add(list[i].Text);
    }
    CorrectionCB->SetItemIndex(selected);
}

void TCorrectSampleForm::NextButtonClick(TObject* sender) {
    int selected = CorrectionCB->ItemIndex();
    if (selected < 0 || selected >= CorrectionEntryCount) selected = DefaultCorrectionEntry;
    CheckCorrection(selected);
    Doc->CorrectionFactor = Factors[selected];
    TWizardForm::NextButtonClick(sender);
}

// The chosen correction, with the multiplier and costs the earlier pages kept in range, must keep
// every trade in range too; "None" always does, so the user can mend it here.
void TCorrectSampleForm::CheckCorrection(int entry) {
    const TradeAdjustment adjustment{Factors[entry], Doc->WholePointValue, Doc->Commission + Doc->Slippage};
    const std::ptrdiff_t bad = FirstTradeOutOfRange(DocTrades(*Doc), adjustment);
    if (bad < 0) return;
    const std::string shown =
        entry < CorrectionCB->Items().Count() ? CorrectionCB->Items()[entry] : FloatToText(Factors[entry]);
    RefuseAdjustedTrade(*CorrectionCB, "correction", shown, *Doc, bad, adjustment);
}
