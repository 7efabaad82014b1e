#pragma once
// TImportTradeStationForm: the dialog through which the user brings the trades of a TradeStation
// or RINA system report, saved as an Excel 97-2003 workbook, into the evaluation document: it
// shows the steps to produce the report, asks for the file, reads the symbol and the trades and
// replaces the document's list with them.
#include "Util/CString.h"
#include "ui/ui.h"

class TKOVACoreDoc;
class TPleaseWaitForm;

class TImportTradeStationForm : public TForm {
public:
    explicit TImportTradeStationForm(TComponent* owner);
    ~TImportTradeStationForm() override;

    // Set by the opener: its list receives the trades, its symbol the report's symbol.
    TKOVACoreDoc* Document = nullptr;
    // 1 from creation until an import succeeds.
    int Cancelled = 1;
    // The report comes from RINA: other instructions, and no symbol.
    bool IsRina = false;

    TMemo* Memo1 = nullptr;
    TButton* OKButton = nullptr;
    TButton* CancelButton = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;

    // Adds the instructions to the memo and shows the dialog modally.
    void Execute();

    void OKButtonClick(TObject* sender);
    void CancelButtonClick(TObject* sender);
};
