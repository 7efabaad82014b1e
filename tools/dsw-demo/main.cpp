// dsw-demo SUITE [--from-factsheet]: runs the data-series wizard in a window on the suite folder
// SUITE, started up as kova is, and prints the wizard's MarketType, IsStock and result list (each
// market's number, symbol and name). --from-factsheet runs it as the factsheet dialog does: without
// the Choosing Markets page, ending after the market selection.
// Exit codes: 0 finished, 1 failed (start-up or an error while a page was entered), 2 usage,
// 3 cancelled.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "DswDemo.h"
#include "ui/ui.h"

namespace {
// Set by SIGINT or SIGTERM; a timer ends the program from the message loop then, so that the
// private Windows folder is removed on the way out.
volatile std::sig_atomic_t stopRequested = 0;
void RequestStop(int) {
    stopRequested = 1;
}

int Usage() {
    std::fprintf(stderr, "usage: dsw-demo SUITE [--from-factsheet]\n");
    return kDswUsage;
}
} // namespace

int main(int argc, char** argv) {
    bool fromFactsheet = false;
    std::string suite;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--from-factsheet") == 0)
            fromFactsheet = true;
        else if (argv[i][0] == '-' || !suite.empty())
            return Usage();
        else
            suite = argv[i];
    }
    if (suite.empty()) return Usage();

    // The settings find the suite through rq.ini in the Windows folder: a private one names SUITE.
    std::string error;
    PrivateWindowsFolder windows(suite, error);
    if (!error.empty()) {
        std::fprintf(stderr, "dsw-demo: %s\n", error.c_str());
        return kDswFailed;
    }
    ui::ApplicationSession session(argc, argv);
    int code = kDswFailed;
    try {
        Application->SetTitle("dsw-demo");
        auto* form = Application->CreateForm<TDswDemoForm>(fromFactsheet, std::cout, code);
        std::signal(SIGINT, RequestStop);
        std::signal(SIGTERM, RequestStop);
        auto* stopWatch = new TTimer(form);
        stopWatch->SetInterval(200);
        stopWatch->OnTimer = [](TObject*) {
            if (stopRequested) Application->Terminate();
        };
        stopWatch->SetEnabled(true);
        Application->Run();
    } catch (const std::exception& e) {
        Application->ShowException(e);
        return kDswFailed;
    }
    return code;
}
