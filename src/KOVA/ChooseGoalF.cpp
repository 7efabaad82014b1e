// The Choose Goal page.
#include "ChooseGoalF.h"

#include <span>

#include "KOVA/model/Conversions.h"
#include "KOVA/model/GoalProposal.h"
#include "KOVACoreDoc.h"

TChooseGoalForm::TChooseGoalForm(TComponent* owner) : TWizardForm(owner) {
    SetName("ChooseGoalForm");
    SetCaption("Choose Goal");
    SetHelpContext(83100);
    BackButton->SetHelpContext(82700);
    NextButton->SetHelpContext(84100);
    NextButton->OnClick = Bind(this, &TChooseGoalForm::NextButtonClick);

    auto label = [this](const char* name, const char* caption, int left, int top, int width) {
        TLabel* l = new TLabel(this);
        l->SetName(name);
        l->SetCaption(caption);
        l->SetBounds(left, top, width, 13);
        return l;
    };
    auto edit = [this](const char* name, const char* text, int left, int top) {
        TEdit* e = new TEdit(this);
        e->SetName(name);
        e->SetBounds(left, top, 89, 21);
        e->SetText(text);
        return e;
    };
    Label1 = label("Label1", "This analysis requires a target and duration.", 16, 8, 300);
    Label2 = label("Label2", "Profit Target", 16, 34, 70);
    ProfitTargetEdit = edit("ProfitTargetEdit", "100000", 96, 30);
    Label4 = label("Label4", "(in dollars)", 192, 34, 80);
    Label3 = label("Label3", "Time Target", 16, 60, 70);
    TimeGoalEdit = edit("TimeGoalEdit", "260", 96, 56);
    Label5 = label("Label5", "(in trades)", 192, 60, 80);

    Memo1 = new TMemo(this);
    Memo1->SetName("Memo1");
    Memo1->SetBounds(12, 84, 407, 143);
    Memo1->SetReadOnly(true);
    Memo1->SetBorderStyle(bsNoBorder);
    Memo1->SetParentColor(true);
    Memo1->SetWordWrap(true);
    Memo1->SetTabStop(false);
    SetActiveControl(ProfitTargetEdit);
}

void TChooseGoalForm::InitPage() {
    const GoalProposal goal = ProposeGoal(
        std::span<const double>(Doc->PLList.begin(), static_cast<size_t>(Doc->PLList.GetCount())));
    ProfitTargetEdit->SetText(goal.ProfitTargetText);
    TimeGoalEdit->SetText(goal.TimeTargetText);
}

void TChooseGoalForm::PreparePage() {
    Memo1->Lines().Clear();
    Memo1->Lines().Add(
        "KOVA needs to know how much profit is required for you to consider it to be profitable, "
        "and how many trades you would be willing to wait before giving-up on that goal.");
    Memo1->Lines().Add("");
    Memo1->Lines().Add(
        "The default profit target (goal) and time target (Number of trades) were estimated based "
        "upon the system's performance.  Press NEXT to view results.  If the results are very "
        "positive for your account size, return to this screen and increase the profit goal.  If "
        "the results are very disheartening, consider a more modest goal.");
}

void TChooseGoalForm::NextButtonClick(TObject* sender) {
    const double profit = StrToFloat(ProfitTargetEdit->Text());
    const int32_t time = StrToInt(TimeGoalEdit->Text());
    Doc->ProfitTarget = profit;
    Doc->TimeTarget = time;
    TWizardForm::NextButtonClick(sender);
}
