// The kova program's entry: the application object, the main form, the (never shown) exchanges form
// and the message loop. The exit code is 0 after a normal end and 1 when an error ended the program.
#include <exception>

#include "Factsheet/ExchangeListF.h"
#include "KOVA/KOVAMainF.h"
#include "ui/ui.h"

int main(int argc, char** argv) {
    ui::ApplicationSession session(argc, argv);
    try {
        Application->SetTitle("QrxKOVA");
        Application->CreateForm<TKOVAMainForm>();
        Application->CreateForm<TExchangeListForm>();
        Application->Run();
    } catch (const std::exception& e) {
        Application->ShowException(e);
        return 1;
    }
    return KovaExitCode;
}
