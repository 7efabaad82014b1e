#pragma once
// TKOVAMainForm: the program's small main window. A one-shot timer on it runs the whole program:
// the start-up sequence, the document and its eight wizard pages, the wizard, and then the close of
// the main form, which ends the program.
#include <memory>

#include "KOVACoreDoc.h"
#include "MainForm/MainFormCore.h"

class TKOVAMainForm : public TMainFormCoreForm {
public:
    explicit TKOVAMainForm(TComponent* owner);
    // Deletes the pages, then the document.
    ~TKOVAMainForm() override;

    TTimer* StartupTimer = nullptr;
    std::unique_ptr<TKOVACoreDoc> Doc;

    // The program's start-up: the shell's, the help file, and the lock file that ends the program.
    bool Startup() override;
    void StartupTimerTimer(TObject* sender);

    // Makes the document and the eight pages (owned by this form).
    void CreateDocumentAndPages();
};

// Makes the eight wizard pages in the order the program makes them, gives each the document and
// stores it in the document's page slot.
void CreateWizardPages(TKOVACoreDoc& doc, TComponent* owner);
// Deletes the pages (the last made first) and clears the document's page slots.
void DeleteWizardPages(TKOVACoreDoc& doc);

// The program's exit code: 1 once an error has ended the program's work (a failed start-up, an error
// from the hand-over file or a page routine), else 0.
extern int KovaExitCode;
