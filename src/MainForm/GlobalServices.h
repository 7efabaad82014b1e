#pragma once
// TGlobalServices: the one process-wide services object. It owns the settings, the exchange list, the
// currency conversion table and the factsheet database for the whole run, makes the three pools of
// the price streams, and runs the start-up and shut-down sequences in the order the rest of the
// program relies on.
#include <functional>
#include <memory>

#include "Util/PortfolioDescription.h"
#include "Util/Settings.h"
#include "factsheetdb/CurrencyTable.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/ExchangeList.h"

class TGlobalServices {
public:
    // Any way out of a guarded start-up other than its normal end leaves StartupFailed set.
    class TAutoStartupFailedClass {
    public:
        explicit TAutoStartupFailedClass(TGlobalServices& services) : services_(services) {}
        TAutoStartupFailedClass(const TAutoStartupFailedClass&) = delete;
        TAutoStartupFailedClass& operator=(const TAutoStartupFailedClass&) = delete;
        ~TAutoStartupFailedClass() {
            if (armed_) services_.StartupFailed = true;
        }
        void Release() { armed_ = false; }

    private:
        TGlobalServices& services_;
        bool armed_ = true;
    };

    // Registers itself as GlobalServices; deletes a debug stream left from before.
    TGlobalServices();
    TGlobalServices(const TGlobalServices&) = delete;
    TGlobalServices& operator=(const TGlobalServices&) = delete;
    // The shut-down sequence.
    virtual ~TGlobalServices();

    // The start-up sequence. False when the suite folder could not be named: the error has been
    // shown and the application told to end. Errors of the other steps pass on.
    bool Startup();
    // Makes UncompressedDB from the database server's settings; false when the server's component
    // is not installed.
    bool OpenUncompressedDBInterface();
    // Nothing in this program fills the automation slot, so there is nothing to release.
    void ReleaseAutomationServer();

    TGlobalServices* Hook1(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                           void*) {
        return this;
    }
    TGlobalServices* Hook2(void*, void*, void*, void*) { return this; }
    TGlobalServices* Hook3(void*, void*, void*, void*, void*) { return this; }

    TSettings Settings;
    ExchangeListType ExchangeList;
    std::unique_ptr<TCurrencyConverter> CurrencyTable;
    CDbFact Fact;
    void* AutomationServer = nullptr; // stays empty in this program
    bool StartupFailed = true;
    PortfolioDescription Portfolio;

    // How the services tell the application to end (the user-interface layer sets it; without one
    // the request is only remembered in TerminateRequested).
    static std::function<void()> TerminateApplication;
    bool TerminateRequested = false;
};

extern TGlobalServices* GlobalServices;
