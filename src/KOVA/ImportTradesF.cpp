// The Import Trades page.
#include "ImportTradesF.h"

#include <memory>

#include "KOVA/EnterDataF.h"
#include "KOVA/KOVACoreDoc.h"
#include "KOVA/ReportImportF.h"
#include "KOVA/model/PLTextFile.h"

TImportTradesForm::TImportTradesForm(TComponent* owner) : TWizardForm(owner) {
    SetName("ImportTradesForm");
    SetCaption("Import Trades");
    SetHelpContext(82100);
    BackButton->SetHelpContext(81500);
    NextButton->SetEnabled(false);
    HelpButton->OnClick = Bind(this, &TImportTradesForm::HelpButtonClick);

    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetBounds(16, 10, 320, 13);
    Label1->SetCaption("We will need the profits/losses for each trade simulated.");

    Memo1 = new TMemo(this);
    Memo1->SetName("Memo1");
    Memo1->SetBounds(16, 34, 318, 186);
    Memo1->SetReadOnly(true);
    Memo1->SetBorderStyle(bsNoBorder);
    Memo1->SetParentColor(true);
    Memo1->SetTabStop(false);
    Memo1->SetScrollBars(ssNone);
    Memo1->SetWordWrap(true);
    for (const char* line :
         {"There are four ways to import this data.", "", "1.  Manually type the trade P/L's into KOVA.", "",
          "2.  Produce an ASCII file with the trade P/L's on seperate lines.", "",
          "3.  Import from a TradeStation(TM) System Report.", "",
          "4.  Import from a RINA(TM) System Report."})
        Memo1->Lines().Add(line);

    auto button = [this](const char* name, const char* caption, int top, int help) {
        TButton* b = new TButton(this);
        b->SetName(name);
        b->SetCaption(caption);
        b->SetBounds(344, top, 72, 25);
        b->SetHelpContext(help);
        // The stand-in for the dialog font is wider than the one these 72-pixel buttons were made
        // for: "Tradestation" would touch the button's edges.
        b->Font().SetName("Arial Narrow");
        return b;
    };
    ManualEntryButton = button("ManualEntryButton", "Manual", 58, 82200);
    ManualEntryButton->OnClick = Bind(this, &TImportTradesForm::ManualEntryButtonClick);
    AsciiButton = button("AsciiButton", "ASCII", 94, 82300);
    AsciiButton->OnClick = Bind(this, &TImportTradesForm::AsciiButtonClick);
    TradeStationButton = button("TradeStationButton", "Tradestation", 130, 82400);
    TradeStationButton->OnClick = Bind(this, &TImportTradesForm::TradeStationButtonClick);
    RinaButton = button("RinaButton", "Rina", 166, 82400);
    RinaButton->OnClick = Bind(this, &TImportTradesForm::TradeStationButtonClick);

    ImportAsciiOpenDialog = new TOpenDialog(this);
    ImportAsciiOpenDialog->SetName("ImportAsciiOpenDialog");
    ImportAsciiOpenDialog->Filter = "Text File|*.*";
    ImportAsciiOpenDialog->Title = "Find your systems Profit/Loss report.";

    DoCreate();
}

TImportTradesForm::~TImportTradesForm() = default;

void TImportTradesForm::HelpButtonClick(TObject*) {
    Application->HelpContext(82100);
}

void TImportTradesForm::ManualEntryButtonClick(TObject*) {
    RunEnterData();
}

void TImportTradesForm::AsciiButtonClick(TObject*) {
    if (!ImportAsciiOpenDialog->Execute()) return;
    // The list is replaced only when the whole file was read; an error leaves it, and the page
    // stays with Next as it was.
    ReadPLTextFile(ImportAsciiOpenDialog->FileName, Doc->PLList);
    RunEnterData();
}

void TImportTradesForm::TradeStationButtonClick(TObject* sender) {
    std::unique_ptr<TImportTradeStationForm> import(new TImportTradeStationForm(this));
    import->Document = Doc;
    import->IsRina = sender == RinaButton;
    import->Execute();
    if (import->Cancelled) {
        Finish(false);
        return;
    }
    RunEnterData();
}

bool TImportTradesForm::RunEnterData() {
    std::unique_ptr<TEnterDataForm> enter(new TEnterDataForm(this));
    enter->PLList = &Doc->PLList;
    enter->LoadPLList();
    enter->ShowModal();
    const bool confirmed = !enter->Cancelled;
    enter.reset();
    Finish(confirmed);
    return confirmed;
}

void TImportTradesForm::Finish(bool confirmed) {
    NextButton->SetEnabled(confirmed);
    if (confirmed) TWizardForm::NextButtonClick(this);
}
