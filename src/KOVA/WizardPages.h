#pragma once
// The eight wizard pages, for the code that makes and drives them.
#include "ChooseCommissionF.h"
#include "ChooseGoalF.h"
#include "ContractSizeF.h"
#include "CorrectSampleF.h"
#include "ShowCapitalAnalysisF.h"
#include "ViewPLHistF.h"
#include "WelcomeF.h"

#if __has_include("ImportTradesF.h")
#include "ImportTradesF.h"
#else
// Until the Import Trades page is part of the build: a page that only passes on.
class TKOVACoreDoc;
class TImportTradesForm : public TWizardForm {
public:
    explicit TImportTradesForm(TComponent* owner) : TWizardForm(owner) {
        SetName("ImportTradesForm");
        SetCaption("Import Trades");
        SetHelpContext(82100);
    }
    TKOVACoreDoc* Doc = nullptr;
    void InitPage() {}
    void PreparePage() {}
    void StorePage() {}
};
#endif
