// The application shell's start-up and lock-file watch.
#include "MainFormCore.h"

#include <exception>
#include <string>

#include "Util/DebugStream.h"

namespace {

// The debug line of a lock-file hook that threw.
void HookFailed(bool started, const char* why) {
    if (DebugStream)
        DebugStream->WriteLine(std::string("Lock-file watch: the ") +
                               (started ? "OnUpdatingStarted" : "OnUpdatingFinished") +
                               " hook failed: " + why);
}

} // namespace

TMainFormCoreForm* MainFormCore = nullptr;
// Starts as unlocked and is shared by all instances, so a lock file already present at the first
// tick counts as newly appeared and fires OnUpdatingStarted.
bool TMainFormCoreForm::RememberedLockState = false;

TMainFormCoreForm::TMainFormCoreForm(TComponent* owner) : TForm(owner) {
    // Installed before Startup, because Services.Startup calls it when the suite folder cannot be
    // named. The lambda captures nothing, so it stays callable after this form is gone.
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
    // Services.Startup releases its own guard on success, so this one covers the steps after it:
    // an exception there sets StartupFailed again and leaves the timer off.
    TGlobalServices::TAutoStartupFailedClass guard(Services);
    Services.StartupFailed = false;
    if (!Services.Startup()) {
        Services.StartupFailed = true;
        return false;
    }
    LoadPortfolioDefaults(Portfolio, true);
    Portfolio.GenericFilename = "";
    // The result is ignored, so start-up goes on when the server's component is not installed.
    if (GlobalSettings->GetUsePartition() != 0) Services.OpenUncompressedDBInterface();
    CheckIfUpdatingTimer->SetEnabled(true);
    guard.Release();
    return true;
}

void TMainFormCoreForm::CheckIfUpdatingTimerTimer(TObject*) {
    // The services' destructor sets GlobalSettings to null.
    if (!GlobalSettings) return;
    const bool locked = GlobalSettings->IsDistributing();
    if (locked == RememberedLockState) return;
    // Remembered before the hook runs, so a hook that throws is not called again for the same
    // change. Ticks reading false, true, true, false fire OnUpdatingStarted at the second and
    // OnUpdatingFinished at the fourth.
    RememberedLockState = locked;
    // Paused so that a hook which pumps messages, as a modal box does, is not re-entered by the
    // next tick. Both catch blocks let control reach the line that turns the timer on again.
    CheckIfUpdatingTimer->SetEnabled(false);
    // A failing hook must not stop the watch; the debug stream keeps why it failed.
    try {
        if (locked && OnUpdatingStarted) OnUpdatingStarted(this);
        if (!locked && OnUpdatingFinished) OnUpdatingFinished(this);
    } catch (const std::exception& e) {
        HookFailed(locked, e.what());
    } catch (...) {
        HookFailed(locked, "an exception of unknown type");
    }
    CheckIfUpdatingTimer->SetEnabled(true);
}

void TMainFormCoreForm::FormClose(TObject*, TCloseAction& action) {
    action = caFree;
}

void TMainFormCoreForm::FormCloseQuery(TObject*, bool& canClose) {
    canClose = true;
}
