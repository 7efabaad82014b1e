// The program's main form and its start-up timer.
#include "KOVAMainF.h"

#include <exception>

#include "ChooseCommissionF.h"
#include "ChooseGoalF.h"
#include "ContractSizeF.h"
#include "CorrectSampleF.h"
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
}

TKOVAMainForm::~TKOVAMainForm() {
    StartupTimer->SetEnabled(false);
    DeletePages();
    Doc.reset();
}

void TKOVAMainForm::DeletePages() {
    if (!Doc) return;
    delete Doc->ShowCapitalAnalysisForm;
    delete Doc->ChooseGoalForm;
    delete Doc->ViewPLHistForm;
    delete Doc->CorrectSampleForm;
    delete Doc->ChooseCommissionForm;
    delete Doc->ContractSizeForm;
    delete Doc->ImportTradesForm;
    delete Doc->WelcomeForm;
    Doc->ShowCapitalAnalysisForm = nullptr;
    Doc->ChooseGoalForm = nullptr;
    Doc->ViewPLHistForm = nullptr;
    Doc->CorrectSampleForm = nullptr;
    Doc->ChooseCommissionForm = nullptr;
    Doc->ContractSizeForm = nullptr;
    Doc->ImportTradesForm = nullptr;
    Doc->WelcomeForm = nullptr;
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

void TKOVAMainForm::CreateDocumentAndPages() {
    Doc = std::make_unique<TKOVACoreDoc>();
    TKOVACoreDoc& d = *Doc;
    d.WelcomeForm = new TWelcomeForm(this);
    d.WelcomeForm->Doc = &d;
    d.ImportTradesForm = new TImportTradesForm(this);
    d.ImportTradesForm->Doc = &d;
    d.ContractSizeForm = new TContractSizeForm(this);
    d.ContractSizeForm->Doc = &d;
    d.ChooseCommissionForm = new TChooseCommissionForm(this);
    d.ChooseCommissionForm->Doc = &d;
    d.CorrectSampleForm = new TCorrectSampleForm(this);
    d.CorrectSampleForm->Doc = &d;
    d.ViewPLHistForm = new TViewPLHistForm(this);
    d.ViewPLHistForm->Doc = &d;
    d.ChooseGoalForm = new TChooseGoalForm(this);
    d.ChooseGoalForm->Doc = &d;
    d.ShowCapitalAnalysisForm = new TShowCapitalAnalysisForm(this);
    d.ShowCapitalAnalysisForm->Doc = &d;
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
