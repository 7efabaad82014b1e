// The program's main form and its start-up timer.
#include "KOVAMainF.h"

#include <exception>

#include "ChooseCommissionF.h"
#include "ChooseGoalF.h"
#include "ContractSizeF.h"
#include "CorrectSampleF.h"
#include "DSWizard/FactsheetWizardButton.h"
#include "Util/DebugStream.h"
#include "ViewPLHistF.h"
#include "WelcomeF.h"
#include "WizardPages.h"

int KovaExitCode = 0;

TKOVAMainForm::TKOVAMainForm(TComponent* owner) : TMainFormCoreForm(owner) {
    SetName("KOVAMainForm");
    SetCaption("KOVA");
    SetPosition(poDesktopCenter);
    SetClientSize(162, 41);
    StartupTimer = new TTimer(this);
    StartupTimer->SetName("StartupTimer");
    StartupTimer->SetInterval(100);
    StartupTimer->OnTimer = Bind(this, &TKOVAMainForm::StartupTimerTimer);
    StartupTimer->SetEnabled(true);
    InstallFactsheetWizardButton(); // the factsheet dialog's wizard button runs the wizard
}

TKOVAMainForm::~TKOVAMainForm() {
    StartupTimer->SetEnabled(false);
    if (Doc) DeleteWizardPages(*Doc);
    Doc.reset();
}

void DeleteWizardPages(TKOVACoreDoc& d) {
    auto drop = [](auto*& page) {
        delete page;
        page = nullptr;
    };
    // Last page first, the reverse of their creation.
    drop(d.ShowCapitalAnalysisForm);
    drop(d.ChooseGoalForm);
    drop(d.ViewPLHistForm);
    drop(d.CorrectSampleForm);
    drop(d.ChooseCommissionForm);
    drop(d.ContractSizeForm);
    drop(d.ImportTradesForm);
    drop(d.WelcomeForm);
}

bool TKOVAMainForm::Startup() {
    TGlobalServices::TAutoStartupFailedClass guard(Services);
    if (!TMainFormCoreForm::Startup()) return false;
    Application->SetHelpFile((GetTarnwickDirectory() + "newrq.hlp").str());
    const bool mustEnd = GlobalSettings->IsDistributing();
    guard.Release();
    if (mustEnd) {
        // The suite is distributing database updates: end without a word.
        Application->Terminate();
        return false;
    }
    CheckIfUpdatingTimer->SetEnabled(false);
    return true;
}

void CreateWizardPages(TKOVACoreDoc& d, TComponent* owner) {
    d.WelcomeForm = new TWelcomeForm(owner);
    d.WelcomeForm->Doc = &d;
    d.ImportTradesForm = new TImportTradesForm(owner);
    d.ImportTradesForm->Doc = &d;
    d.ContractSizeForm = new TContractSizeForm(owner);
    d.ContractSizeForm->Doc = &d;
    d.ChooseCommissionForm = new TChooseCommissionForm(owner);
    d.ChooseCommissionForm->Doc = &d;
    d.CorrectSampleForm = new TCorrectSampleForm(owner);
    d.CorrectSampleForm->Doc = &d;
    d.ViewPLHistForm = new TViewPLHistForm(owner);
    d.ViewPLHistForm->Doc = &d;
    d.ChooseGoalForm = new TChooseGoalForm(owner);
    d.ChooseGoalForm->Doc = &d;
    d.ShowCapitalAnalysisForm = new TShowCapitalAnalysisForm(owner);
    d.ShowCapitalAnalysisForm->Doc = &d;
}

void TKOVAMainForm::CreateDocumentAndPages() {
    Doc = std::make_unique<TKOVACoreDoc>();
    CreateWizardPages(*Doc, this);
}

void TKOVAMainForm::StartupTimerTimer(TObject*) {
    StartupTimer->SetEnabled(false);
    new TDebugStream(); // registers itself and lives until the program ends
    try {
        if (!Startup()) {
            // A start-up that failed has shown its error; the lock file ends the program quietly.
            if (Services.StartupFailed) KovaExitCode = 1;
            return;
        }
        CreateDocumentAndPages();
        Doc->RunWizard();
    } catch (const std::exception& e) {
        // The error ends the program's work: it is shown and the small main form stays until the
        // user closes it; the exit code then says that the program failed.
        KovaExitCode = 1;
        Application->ShowException(e);
        return;
    }
    Close();
}
