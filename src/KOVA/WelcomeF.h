#pragma once
// The Welcome page that opens the wizard.
#include "MainForm/WizardForm.h"

class TKOVACoreDoc;

class TWelcomeForm : public TWizardForm {
public:
    explicit TWelcomeForm(TComponent* owner);

    TKOVACoreDoc* Doc = nullptr;
    TImage* Image1 = nullptr;
    TMemo* Memo1 = nullptr;

    // Sets the caption with the program's version.
    void InitPage();
    void PreparePage() {}
    void StorePage() {}

    void FormActivate(TObject* sender);

    static constexpr const char* VersionText = "2.10.8";
};
