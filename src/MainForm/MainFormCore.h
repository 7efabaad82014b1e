#pragma once
// TMainFormCoreForm: the reusable application shell. It embeds the global services object, runs the
// shell's start-up and watches the suite's lock file "archives\Distributing.lok".
#include "GlobalServices.h"
#include "ui/ui.h"

class TMainFormCoreForm : public TForm {
public:
    explicit TMainFormCoreForm(TComponent* owner);
    ~TMainFormCoreForm() override;

    // Constructed before anything else of the core and destroyed with it (its destructor is the
    // program's shut-down sequence).
    TGlobalServices Services;
    PortfolioDescription Portfolio;
    TTimer* CheckIfUpdatingTimer = nullptr;

    // Fired by the lock-file watch when the lock file appears or disappears.
    TNotifyEvent OnUpdatingStarted;
    TNotifyEvent OnUpdatingFinished;

    // The shell's start-up: the services' start-up sequence, the core's data-preparation choices and
    // the partitioned database's description. False when the services' start-up failed.
    virtual bool Startup();
    virtual TGlobalServices* ServicesHook1(void* a1, void* a2, void* a3, void* a4, void* a5, void* a6,
                                           void* a7, void* a8, void* a9, void* a10, void* a11, void* a12,
                                           void* a13) {
        return Services.Hook1(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13);
    }
    virtual TGlobalServices* ServicesHook2(void* a1, void* a2, void* a3, void* a4) {
        return Services.Hook2(a1, a2, a3, a4);
    }
    virtual TGlobalServices* ServicesHook3(void* a1, void* a2, void* a3, void* a4, void* a5) {
        return Services.Hook3(a1, a2, a3, a4, a5);
    }

    void CheckIfUpdatingTimerTimer(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void FormCloseQuery(TObject* sender, bool& canClose);

    // The lock state the watch saw last.
    static bool RememberedLockState;
};

extern TMainFormCoreForm* MainFormCore;
