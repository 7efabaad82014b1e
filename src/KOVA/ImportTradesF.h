#pragma once
// TImportTradesForm: the wizard page that fills the document's profit-and-loss list by manual
// entry, from a text file, or from a TradeStation or RINA system report. Every way ends in the
// Enter Data dialog; confirming it moves the wizard on.
#include "MainForm/WizardForm.h"

class TKOVACoreDoc;

class TImportTradesForm : public TWizardForm {
public:
    explicit TImportTradesForm(TComponent* owner);
    ~TImportTradesForm() override;

    TKOVACoreDoc* Doc = nullptr;

    TLabel* Label1 = nullptr;
    TMemo* Memo1 = nullptr;
    TButton* ManualEntryButton = nullptr;
    TButton* AsciiButton = nullptr;
    TButton* TradeStationButton = nullptr;
    TButton* RinaButton = nullptr;
    TOpenDialog* ImportAsciiOpenDialog = nullptr;

    // The list is filled only by the buttons.
    void InitPage() {}
    void PreparePage() {}
    void StorePage() {}

    void ManualEntryButtonClick(TObject* sender);
    void AsciiButtonClick(TObject* sender);
    // For both report buttons; the sender tells TradeStation from RINA.
    void TradeStationButtonClick(TObject* sender);
    void HelpButtonClick(TObject* sender);

private:
    // Shows the Enter Data dialog on the document's list; true when it was left with OK. Enables
    // Next exactly then, and then leaves the page as Next does.
    bool RunEnterData();
    void Finish(bool confirmed);
};
