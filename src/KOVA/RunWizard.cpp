// The page driver: shows the eight pages one at a time and moves forward, back or out as each
// page was left.
#include <functional>

#include "KOVACoreDoc.h"
#include "Util/Errors.h"
#include "WizardPages.h"

namespace {

// What the driver does with one page: its per-page routines and its form.
struct PageStep {
    TWizardForm* form;
    std::function<void()> init, prepare, store;
};

template <class P> PageStep StepOf(P* page) {
    return {page, [page] { page->InitPage(); }, [page] { page->PreparePage(); },
            [page] { page->StorePage(); }};
}

} // namespace

void TKOVACoreDoc::RunWizard() {
    enum { Welcome, Import, Contract, Commission, Correct, Histogram, Goal, Capital, PageCount };
    const PageStep steps[PageCount] = {StepOf(WelcomeForm),       StepOf(ImportTradesForm),
                                       StepOf(ContractSizeForm),  StepOf(ChooseCommissionForm),
                                       StepOf(CorrectSampleForm), StepOf(ViewPLHistForm),
                                       StepOf(ChooseGoalForm),    StepOf(ShowCapitalAnalysisForm)};

    // With a hand-over file the wizard starts at Choose Commission, and no earlier page is initialised.
    int step = Welcome;
    bool enteredFromBefore = true;
    if (ReadHandOverFile()) {
        step = Commission;
        enteredFromBefore = false;
    }

    for (;;) {
        const PageStep& page = steps[step];
        if (enteredFromBefore) page.init();
        page.prepare();
        page.form->ShowModal();

        if (page.form->Back) {
            // Back returns to the showing of the page before, without its InitPage; Welcome has
            // none before it and shows again.
            if (step > Welcome) --step;
            enteredFromBefore = false;
            continue;
        }
        if (!page.form->Next) return; // Cancel, Esc, the close box, the end of the application

        page.store();
        if (step == Import && PLList.GetCount() < 3) {
            GenMessageBox("You have fewer than three profit/losses!\nRepeatable results are not possible.");
            enteredFromBefore = false;
            continue;
        }
        if (step == Capital) return;
        ++step;
        enteredFromBefore = true;
    }
}
