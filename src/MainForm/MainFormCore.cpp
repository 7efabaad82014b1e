// The application shell's start-up and lock-file watch.
#include "MainFormCore.h"

TMainFormCoreForm* MainFormCore = nullptr;
bool TMainFormCoreForm::RememberedLockState = false;

TMainFormCoreForm::TMainFormCoreForm(TComponent* owner) : TForm(owner) {
    TGlobalServices::TerminateApplication = [] {
        if (Application) Application->Terminate();
    };
    CheckIfUpdatingTimer = new TTimer(this);
    CheckIfUpdatingTimer->SetName("CheckIfUpdatingTimer");
    CheckIfUpdatingTimer->SetEnabled(false);
    CheckIfUpdatingTimer->SetInterval(2000);
    CheckIfUpdatingTimer->OnTimer = Bind(this, &TMainFormCoreForm::CheckIfUpdatingTimerTimer);
    OnClose = Bind(this, &TMainFormCoreForm::FormClose);
    OnCloseQuery = Bind(this, &TMainFormCoreForm::FormCloseQuery);
    MainFormCore = this;
}

TMainFormCoreForm::~TMainFormCoreForm() {
    // The timer must not fire into a half-destroyed shell.
    CheckIfUpdatingTimer->SetEnabled(false);
    if (MainFormCore == this) MainFormCore = nullptr;
}

bool TMainFormCoreForm::Startup() {
    TGlobalServices::TAutoStartupFailedClass guard(Services);
    Services.StartupFailed = false;
    if (!Services.Startup()) {
        Services.StartupFailed = true;
        return false;
    }
    LoadPortfolioDefaults(Portfolio, true);
    Portfolio.GenericFilename = "";
    if (GlobalSettings->GetUsePartition() != 0) Services.OpenUncompressedDBInterface();
    CheckIfUpdatingTimer->SetEnabled(true);
    guard.Release();
    return true;
}

void TMainFormCoreForm::CheckIfUpdatingTimerTimer(TObject*) {
    if (!GlobalSettings) return;
    const bool locked = GlobalSettings->IsDistributing();
    if (locked == RememberedLockState) return;
    RememberedLockState = locked;
    CheckIfUpdatingTimer->SetEnabled(false);
    try {
        if (locked && OnUpdatingStarted) OnUpdatingStarted(this);
        if (!locked && OnUpdatingFinished) OnUpdatingFinished(this);
    } catch (...) {
        // A failing hook must not stop the watch.
    }
    CheckIfUpdatingTimer->SetEnabled(true);
}

void TMainFormCoreForm::FormClose(TObject*, TCloseAction& action) {
    action = caFree;
}

void TMainFormCoreForm::FormCloseQuery(TObject*, bool& canClose) {
    canClose = true;
}
