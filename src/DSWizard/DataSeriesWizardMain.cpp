// The data-series wizard's driver.
#include "DataSeriesWizardMain.h"

#include "Factsheet/Factsheet2F.h"
#include "MarketKindPages.h"
#include "MarketTypePage.h"
#include "SymbolPages.h"
#include "Util/Errors.h"
#include "Util/ScopeGuards.h"
#include "Util/Settings.h"
#include "WizardPages.h"
#include "factsheetdb/DbFact.h"

TDataSeriesWizardMainForm* DataSeriesWizardMainForm = nullptr;
TDataSeriesWizardForm* DataSeriesWizardForm1 = nullptr;
TDataSeriesWizardForm* DataSeriesWizardForm2 = nullptr;
TDataSeriesWizardForm* DataSeriesWizardForm15 = nullptr;
TDataSeriesWizardForm* DataSeriesWizardForm29 = nullptr;
TDataSeriesWizardForm* DataSeriesWizardForm30 = nullptr;
TDataSeriesWizardForm* DataSeriesWizardForm33 = nullptr;
TDataSeriesWizardForm* DataSeriesWizardForm34 = nullptr;
TDataSeriesWizardForm* DataSeriesWizardForm35 = nullptr;
TDataSeriesWizardForm* DataSeriesWizardForm36 = nullptr;

namespace {
template <class Page> TDataSeriesWizardForm* MakePage(TComponent* owner, WizardChoices* choices) {
    return new Page(owner, choices);
}

// The steps that have a page: the page's global pointer and its maker.
struct StepPage {
    int step;
    TDataSeriesWizardForm** page;
    TDataSeriesWizardForm* (*make)(TComponent* owner, WizardChoices* choices);
};
const StepPage kStepPages[] = {
    {1, &DataSeriesWizardForm1, MakePage<TDataSeriesWizardForm1>},
    {2, &DataSeriesWizardForm2, MakeDataSeriesWizardForm2},
    {15, &DataSeriesWizardForm15, MakePage<TDataSeriesWizardForm15>},
    {29, &DataSeriesWizardForm29, MakePage<TDataSeriesWizardForm29>},
    {30, &DataSeriesWizardForm30, MakeDataSeriesWizardForm30},
    {33, &DataSeriesWizardForm33, MakeDataSeriesWizardForm33},
    {34, &DataSeriesWizardForm34, MakeDataSeriesWizardForm34},
    {35, &DataSeriesWizardForm35, MakePage<TDataSeriesWizardForm35>},
    {36, &DataSeriesWizardForm36, MakeDataSeriesWizardForm36},
};
} // namespace

const int TDataSeriesWizardMainForm::NextStep[50] = {
    -1, 29, 33, 6, 20, 28, 5,  8,  19, 10, 11, 13, 21, 27, -2, 2,  -2, 3,  17, 9,  18, 25, 26, -2, 22,
    24, 31, 12, 7, 15, 4,  -1, -3, 34, 35, 36, 30, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -11};

TDataSeriesWizardMainForm::TDataSeriesWizardMainForm(TComponent* owner) : TForm(owner) {
    SetName("DataSeriesWizardMainForm");
    SetCaption("DataSeriesWizardMainForm");
    SetClientSize(443, 203);
    CheckImages = new TImageList(this, 13, 13);
    // The same check pictures as the factsheet dialog's (scaled to the list's size).
    AddCheckImages(*CheckImages);
    OpenDialog = new TOpenDialog(this);
    DataSeriesWizardMainForm = this;
    MarketType = CDbFact::GetMarketTypeGroup(CDbFact::TMarketType(GlobalSettings->GetDefaultMarketType()));
}

TDataSeriesWizardMainForm::~TDataSeriesWizardMainForm() {
    // The market-selection page outlives the driver: the image list and open dialog lent to its
    // panel tell the panel when they go with the driver.
    if (DataSeriesWizardMainForm == this) DataSeriesWizardMainForm = nullptr;
    // The pages outlive the driver: they let go of its choices.
    for (const StepPage& p : kStepPages)
        if (*p.page && (*p.page)->HandedChoices() == this) (*p.page)->UseChoices(nullptr);
}

namespace {
// The page of a step, made on first use (owned by the application's main form, with the choices
// of this run, and clearing its pointer when deleted) or made by an earlier run and handed the
// choices of this one; null for a step without a page.
TDataSeriesWizardForm* PageOfStep(int step, WizardChoices& choices) {
    for (const StepPage& p : kStepPages) {
        if (p.step != step) continue;
        if (*p.page) {
            (*p.page)->UseChoices(&choices);
        } else {
            *p.page = p.make(Application ? Application->MainForm() : nullptr, &choices);
            (*p.page)->HeldBy(p.page);
        }
        return *p.page;
    }
    return nullptr;
}
} // namespace

bool TDataSeriesWizardMainForm::Run() {
    MarketType = GlobalSettings->GetDefaultMarketType();
    Pages.Clear();
    for (int s = 0; s < kPageSteps; ++s)
        Pages.Add(PageOfStep(s, *this));
    int n = 0;
    while (n < 50 && NextStep[n] != -11)
        ++n;
    int step = 1;
    bool movingForward = true;
    while (step >= 1) {
        bool back = false;
        if (step >= n) {
            GenMessageBox(CString("Invalid next step ") + CString(std::to_string(step)) +
                          " in TDataSeriesWizardMainForm::Timer1Timer");
            back = true;
        } else {
            TDataSeriesWizardForm* page = step < Pages.GetCount() ? Pages[step] : Pages[0];
            if (!page) return true;
            BackStack.Add(step);
            page->Back = false;
            page->Next = false;
            page->Cancel = true;
            bool skip = false, goBack = false;
            {
                TWaitCursor wait;
                page->EnterPage(movingForward, skip, goBack);
            }
            if (goBack) {
                page->Cancel = false;
                page->Next = false;
                page->Back = true;
            } else if (skip) {
                page->Cancel = false;
                (movingForward ? page->Next : page->Back) = true;
            } else {
                page->ShowModal();
            }
            if (page->Cancel) return false;
            if (page->Next) {
                if (step == 30 && FromFactsheet) return true;
                step = NextStep[step];
                movingForward = true;
                continue;
            }
            if (!page->Back) continue;
            back = true;
        }
        if (back) {
            // The first pop removes the page's own step, the second gives the step before it; on
            // the first page the page itself comes again.
            movingForward = false;
            for (int pop = 0; pop < 2 && BackStack.GetCount() > 0; ++pop) {
                step = BackStack[BackStack.GetCount() - 1];
                BackStack.SetSize(BackStack.GetCount() - 1, 0);
            }
        }
    }
    return true;
}

void TDataSeriesWizardMainForm::FindMatchingSeries() {
    ::FindMatchingSeries(*this);
}
