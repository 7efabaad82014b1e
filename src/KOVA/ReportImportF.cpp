// The system report import dialog.
#include "ReportImportF.h"

#include <memory>

#include "KOVA/KOVACoreDoc.h"
#include "KOVA/model/ReportImport.h"
#include "MainForm/PleaseWaitF.h"
#include "workbook/Workbook.h"

TImportTradeStationForm::TImportTradeStationForm(TComponent* owner) : TForm(owner) {
    SetName("ImportTradeStationForm");
    SetCaption("Import TradeStation System Report");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetHelpContext(82400);
    // Laid out at its design size (398 by 209), so that every instruction line fits unwrapped.
    auto px = [](int size) { return size; };
    SetClientSize(px(398), px(209));

    Memo1 = new TMemo(this);
    Memo1->SetName("Memo1");
    Memo1->SetBounds(px(10), px(10), px(378), px(150));
    Memo1->SetReadOnly(true);
    Memo1->SetBorderStyle(bsNoBorder);
    Memo1->SetParentColor(true);
    Memo1->SetTabStop(false);
    Memo1->SetScrollBars(ssNone);
    Memo1->SetWordWrap(true);
    Memo1->Lines().Add("");

    OKButton = new TButton(this);
    OKButton->SetName("OKButton");
    OKButton->SetCaption("OK");
    OKButton->SetBounds(px(104), px(168), px(94), px(31));
    OKButton->SetDefault(true);
    OKButton->OnClick = Bind(this, &TImportTradeStationForm::OKButtonClick);

    CancelButton = new TButton(this);
    CancelButton->SetName("CancelButton");
    CancelButton->SetCaption("Cancel");
    CancelButton->SetBounds(px(208), px(168), px(94), px(31));
    CancelButton->SetCancel(true);
    CancelButton->OnClick = Bind(this, &TImportTradeStationForm::CancelButtonClick);

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetName("OpenDialog1");
    OpenDialog1->Title = "Load TradeStation System Report";
    // The platform's report name "c:\sysrep.xls" without the Windows drive.
    OpenDialog1->FileName = "sysrep.xls";
    OpenDialog1->Filter = "Microsoft Excel File|*.xls";
    OpenDialog1->DefaultExt = "xls";

    DoCreate();
}

TImportTradeStationForm::~TImportTradeStationForm() = default;

void TImportTradeStationForm::Execute() {
    const char* const rina[] = {"Run your system.", "Save the report as an Excel file to c:\\sysrep.xls",
                                "Return to this window.", "Press the OK button below.",
                                "And choose c:\\sysrep.xls."};
    const char* const tradeStation[] = {"Now run your system in TradeStation.",
                                        "Produce a system report by choosing View -> System Report.",
                                        "Click on the disk icon.",
                                        "Save the report as an Excel file to c:\\sysrep.xls",
                                        "Close TradeStation.",
                                        "Press the OK button below.",
                                        "And choose c:\\sysrep.xls."};
    if (IsRina)
        for (const char* line : rina)
            Memo1->Lines().Add(line);
    else
        for (const char* line : tradeStation)
            Memo1->Lines().Add(line);
    ShowModal();
}

void TImportTradeStationForm::CancelButtonClick(TObject*) {
    Close();
}

void TImportTradeStationForm::OKButtonClick(TObject*) {
    if (!OpenDialog1->Execute()) {
        Close();
        return;
    }

    // While the report is read, neither button can start anything; a failed run gives them back,
    // so that the user can try another file or leave.
    OKButton->SetEnabled(false);
    CancelButton->SetEnabled(false);
    std::unique_ptr<TPleaseWaitForm> wait(new TPleaseWaitForm(this));
    wait->ShowForm();
    Application->ProcessMessages();

    CString symbol;
    ScalingList<double> trades;
    try {
        std::unique_ptr<workbook::Workbook> book = workbook::Workbook::Open(OpenDialog1->FileName);
        ReadSystemReport(*book, IsRina, symbol, trades);
    } catch (...) {
        wait->HideForm();
        OKButton->SetEnabled(true);
        CancelButton->SetEnabled(true);
        throw;
    }
    wait->HideForm();

    // Only a report that gave trades replaces the document's list and symbol.
    Document->PLList.SwapStorage(trades);
    Document->Symbol = symbol;
    Cancelled = 0;
    SetModalResult(mrOk);
}
