// The wait pop-up.
#include "PleaseWaitF.h"

// Builds and runs a borderless pop-up that reports the progress of a long operation.
// ShowWithMessage resets the texts and the Cancelled flag, after which the operation writes its
// progress straight into the captions of RecordPanel and LabelBytes. Timer1Timer compares those
// captions with the copies from the tick before and hides the form when both are unchanged. The
// Cancel button only raises the flag and hides the form, so the operation has to poll Cancelled to
// stop.
TPleaseWaitForm* PleaseWaitForm = nullptr;

namespace {

void SetArial(TFont& font, int height, TColor color, bool bold) {
    font.SetName("Arial");
    font.SetHeight(height);
    font.SetColor(color);
    font.SetBold(bold);
}

} // namespace

TPleaseWaitForm::TPleaseWaitForm(TComponent* owner) : TForm(owner) {
    SetName("PleaseWaitForm");
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetColor(clWhite);
    SetClientSize(500, 78);
    SetPosition(poMainFormCenter);
    SetHelpContext(11000);
    OnHide = Bind(this, &TPleaseWaitForm::FormHide);
    OnShow = Bind(this, &TPleaseWaitForm::FormShow);

    Panel = new TPanel(this);
    Panel->SetName("Panel");
    Panel->SetAlign(alClient);
    Panel->SetColor(clWhite);
    Panel->SetBevelOuter(bvNone);
    Panel->SetBorderStyle(bsSingleBorder);

    Label1 = new TPanel(Panel);
    Label1->SetName("Label1");
    Label1->SetBounds(0, 1, 497, 23);
    Label1->SetBevelOuter(bvLowered);
    Label1->SetColor(clNavy);
    SetArial(Label1->Font(), -13, clWhite, true);
    Label1->SetCaption("Please wait while processing data ...");

    Image2 = new TImage(Panel);
    Image2->SetName("Image2");
    // Spans x 6 to 111 and so shares 7 pixels with RecordPanel, which starts at 104. Only the
    // picture's white margin lies there, as the navy tile ends at about 6 + 75 = 81.
    Image2->SetBounds(6, 27, 105, 44);
    DrawPicture();

    RecordPanel = new TPanel(Panel);
    RecordPanel->SetName("RecordPanel");
    RecordPanel->SetBounds(104, 30, 297, 20);
    RecordPanel->SetBevelOuter(bvNone);
    RecordPanel->SetColor(clWhite);
    SetArial(RecordPanel->Font(), -12, clNavy, true);

    LabelBytes = new TLabel(Panel);
    LabelBytes->SetName("LabelBytes");
    // The fixed width keeps the text centred under RecordPanel: 144 + 217 / 2 and 104 + 297 / 2
    // both give 252.5.
    LabelBytes->SetAutoSize(false);
    LabelBytes->SetBounds(144, 50, 217, 16);
    LabelBytes->SetAlignment(taCenter);
    SetArial(LabelBytes->Font(), -13, clNavy, false);
    LabelBytes->SetCaption("");

    CancelButton = new TButton(Panel);
    CancelButton->SetName("CancelButton");
    CancelButton->SetCaption("Cancel");
    CancelButton->SetBounds(411, 50, 75, 22);
    CancelButton->SetDefault(true);
    CancelButton->SetTabStop(false);
    SetArial(CancelButton->Font(), -13, clBlack, false);
    CancelButton->OnClick = Bind(this, &TPleaseWaitForm::CancelButtonClick);

    Timer1 = new TTimer(this);
    Timer1->SetName("Timer1");
    // The form's own methods only ever switch this timer off. Code that wants the stall check must
    // enable it after ShowWithMessage, which disables it.
    Timer1->SetEnabled(false);
    Timer1->SetInterval(3000);
    Timer1->OnTimer = Bind(this, &TPleaseWaitForm::Timer1Timer);

    DoCreate();
}

TPleaseWaitForm::~TPleaseWaitForm() {
    // Runs here rather than from the base form's destructor, while this form is still whole.
    FormDestroy(this);
    // Another instance may have been registered since, and its pointer must survive.
    if (PleaseWaitForm == this) PleaseWaitForm = nullptr;
}

void TPleaseWaitForm::ShowWithMessage(const CString& message) {
    // A check still running from an earlier use could otherwise hide the pop-up under the new
    // operation.
    Timer1->SetEnabled(false);
    if (!Visible()) ShowForm();
    LabelBytes->SetCaption("");
    RecordPanel->SetCaption("");
    Label1->SetCaption(message.str());
    Cancelled = false;
    // The first stall check after new progress texts then always sees a change.
    LastRecordText = "Initialize";
    // Differs from the captions just emptied, so a first tick passes even if no progress was
    // written yet. With the 3000 ms interval an idle pop-up goes at the second tick, about 6
    // seconds after the timer is enabled.
    LastBytesText = "Initialize";
}

void TPleaseWaitForm::Timer1Timer(TObject*) {
    // Only the texts at the ticks count: a change in either one keeps the form up, while rewriting
    // the same text looks like a stall.
    if (LabelBytes->Caption() == LastBytesText.str() && RecordPanel->Caption() == LastRecordText.str()) {
        // Finished or stalled.
        LastRecordText.Empty();
        LastBytesText.Empty();
        Timer1->SetEnabled(false);
        HideForm();
    }
    LastRecordText = RecordPanel->Caption();
    LastBytesText = LabelBytes->Caption();
}

void TPleaseWaitForm::CancelButtonClick(TObject*) {
    // Stays set after the form is hidden, until the next ShowWithMessage clears it.
    Cancelled = true;
    Timer1->SetEnabled(false);
    HideForm();
}

void TPleaseWaitForm::FormShow(TObject*) {}

void TPleaseWaitForm::FormHide(TObject*) {}

void TPleaseWaitForm::FormDestroy(TObject*) {
    Close();
}

// An hourglass on a navy tile.
void TPleaseWaitForm::DrawPicture() {
    TBitmap& picture = Image2->Picture();
    // Same size as Image2's bounds. The shapes are painted back to front: white ground, navy tile,
    // white glass, yellow sand.
    picture.SetSize(105, 44);
    TCanvas& c = picture.Canvas();
    c.Brush().Color = clWhite;
    c.FillRect({0, 0, 105, 44});
    c.Brush().Color = clNavy;
    c.Pen().Color = clNavy;
    c.Rectangle(30, 2, 75, 42);
    c.Brush().Color = clWhite;
    c.Pen().Color = clWhite;
    const TPoint top[] = {{40, 8}, {65, 8}, {52, 22}};
    const TPoint bottom[] = {{52, 22}, {65, 36}, {40, 36}};
    c.Polygon(top, 3);
    c.Polygon(bottom, 3);
    c.Brush().Color = clYellow;
    c.Pen().Color = clYellow;
    // Half the height and about half the base of the lower triangle (13 of 25 pixels), so white
    // glass shows around the sand.
    const TPoint sand[] = {{46, 36}, {59, 36}, {52, 29}};
    c.Polygon(sand, 3);
    Image2->PictureChanged();
}
