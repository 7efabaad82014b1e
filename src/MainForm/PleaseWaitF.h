#pragma once
// TPleaseWaitForm: the small stay-on-top pop-up shown while a long operation runs, with a message
// line, a record and a byte progress text that the operation writes, and a Cancel button the
// operation polls. A stall timer hides it once neither progress text has changed for a whole
// interval.
#include "Util/CString.h"
#include "ui/ui.h"

class TPleaseWaitForm : public TForm {
public:
    explicit TPleaseWaitForm(TComponent* owner);
    ~TPleaseWaitForm() override;

    TPanel* Panel = nullptr;
    TPanel* Label1 = nullptr; // the message line
    TImage* Image2 = nullptr;
    TPanel* RecordPanel = nullptr; // the record progress text
    TLabel* LabelBytes = nullptr;  // the byte progress text
    TButton* CancelButton = nullptr;
    TTimer* Timer1 = nullptr;

    // Set by the Cancel button; read by the operation that showed the pop-up.
    bool Cancelled = false;
    // The progress texts as the stall timer last saw them.
    CString LastRecordText;
    CString LastBytesText;

    // Shows the pop-up with a message, both progress texts empty and Cancelled cleared.
    void ShowWithMessage(const CString& message);

    void Timer1Timer(TObject* sender);
    void CancelButtonClick(TObject* sender);
    void FormShow(TObject* sender);
    void FormHide(TObject* sender);
    void FormDestroy(TObject* sender);

private:
    void DrawPicture();
};

// The one shared pop-up of the factsheet code; this program never creates it, so it stays null.
extern TPleaseWaitForm* PleaseWaitForm;
