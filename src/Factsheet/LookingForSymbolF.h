#pragma once
// The keyword search's two dialogs: TLookingForSymbolForm ("Searching by Keyword") takes the
// keywords and the exchanges to look in and finds the panel's rows whose names hold any keyword;
// TLookingForSymbol2Form ("Choose from Matching Markets") lists the hits ranked by how many
// keywords they hold and lets the user pick among them.
#include <cstdint>

#include "Util/ScalingList.h"
#include "ui/ui.h"

class TFactsheetPanel;

class TLookingForSymbolForm : public TForm {
public:
    explicit TLookingForSymbolForm(TComponent* owner);

    // Fills the dialog for the panel's rows and shows it modally; true when it was closed with
    // Find and markets were picked (FoundMarkets, in rank order).
    bool Setup(TFactsheetPanel* panel, const std::string& searchText, bool showExchanges);
    // Finds the hits and lets the user choose among them; stays open on bad keywords, on no hit and
    // on "Restart Search".
    void OKButtonClick(TObject* Sender);

    TLabel* Label1 = nullptr;
    TEdit* KeywordEdit = nullptr;
    TListBox* ExchangeList = nullptr;
    TLabel* ExchangesLabel = nullptr;
    TButton* OKButton = nullptr;
    TButton* CancelButton = nullptr;

    // For each line of ExchangeList, the index of its exchange in the exchange list.
    ScalingList<int> ExchangeIndexes;
    TFactsheetPanel* Panel = nullptr;
    bool ShowExchanges = false;
    ScalingList<long> FoundMarkets;
    int32_t IsStock = 0;
};

class TLookingForSymbol2Form : public TForm {
public:
    explicit TLookingForSymbol2Form(TComponent* owner);

    void OKButtonClick(TObject* Sender);
    // OK is enabled exactly while a line is selected.
    void ListClick(TObject* Sender);

    TListBox* List = nullptr;
    TButton* OKButton = nullptr;
    TButton* CancelButton = nullptr;
    TButton* Button1 = nullptr;

    TLookingForSymbolForm* KeywordForm = nullptr;
};
