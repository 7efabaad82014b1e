// The Welcome page.
#include "WelcomeF.h"

#include <algorithm>
#include <string>

namespace {

// The page's picture: a blue gradient with the program's name and a rising equity line.
void DrawWelcomePicture(TBitmap& picture) {
    const int w = 137, h = 227;
    picture.SetSize(w, h);
    TCanvas& c = picture.Canvas();
    for (int y = 0; y < h; ++y) {
        const int shade = 160 - y * 120 / h;
        c.Pen().Color = static_cast<TColor>((std::min(255, shade + 60) << 16) | (shade / 2 << 8) | 16);
        c.MoveTo(0, y);
        c.LineTo(w, y);
    }
    c.Brush().Style = bsClear;
    c.Font().SetName("Arial");
    c.Font().SetSize(20);
    c.Font().SetBold(true);
    c.Font().SetColor(clWhite);
    c.TextOut((w - c.TextWidth("KOVA")) / 2, 18, "KOVA");
    c.Font().SetSize(8);
    c.Font().SetBold(false);
    const char* line = "Brevanta";
    c.TextOut((w - c.TextWidth(line)) / 2, 52, line);
    // An equity curve that climbs with its drawdowns.
    static const int curve[] = {200, 192, 196, 178, 184, 165, 170, 150,
                                158, 134, 140, 118, 126, 100, 108, 86};
    c.Pen().Color = clYellow;
    c.Pen().Width = 2;
    const int n = static_cast<int>(sizeof curve / sizeof curve[0]);
    c.MoveTo(10, curve[0]);
    for (int i = 1; i < n; ++i)
        c.LineTo(10 + i * (w - 20) / (n - 1), curve[i]);
    c.Pen().Width = 1;
}

} // namespace

TWelcomeForm::TWelcomeForm(TComponent* owner) : TWizardForm(owner) {
    SetName("WelcomeForm");
    SetCaption("QRX's Brevanta(KOVA)");
    SetHelpContext(81600);
    OnActivate = Bind(this, &TWelcomeForm::FormActivate);
    BackButton->SetVisible(false);

    Image1 = new TImage(this);
    Image1->SetName("Image1");
    Image1->SetBounds(8, 1, 137, 227);
    Image1->SetCenter(true);
    DrawWelcomePicture(Image1->Picture());
    Image1->PictureChanged();

    Memo1 = new TMemo(this);
    Memo1->SetName("Memo1");
    Memo1->SetBounds(150, 2, 276, 226);
    Memo1->SetReadOnly(true);
    Memo1->SetBorderStyle(bsNoBorder);
    Memo1->SetParentColor(true);
    Memo1->SetTabStop(false);
    // The face that stands in for the dialog font here is wider than the one the page was laid out
    // for: in it the text would need one line more than the memo shows, and a scroll bar.
    Memo1->Font().SetName("Arial Narrow");
    static const char* const lines[] = {
        "Because QRX is vitally interested in your trading success, ",
        "through KOVA we have supplied an easy way to certify ",
        "your trading prospects before you risk your capital in the ",
        "market.  KOVA will accept your actual or simulated record, ",
        "and quantify your prospects of reaching a self determined ",
        "goal with all levels of invested capital. Commission, ",
        "slippage, drawdown, and time all play a part in your ",
        "prospects for successful performance.  We urge you to ",
        "make full use of this time-proven method of analysis, and ",
        "simulate your favorite system on every market you might ",
        "want to consider.  Omega Trade Station(R) users, must ",
        "supply a multiplier to convert trading units to dollars. ",
    };
    // Each line ends in a blank: together they are one paragraph, which the memo wraps to its width
    // (the screen font is wider than the one the lines were broken for).
    std::string paragraph;
    for (const char* line : lines)
        paragraph += line;
    Memo1->SetWordWrap(true);
    Memo1->Lines().Add(paragraph);
    SetActiveControl(NextButton);
}

void TWelcomeForm::InitPage() {
    SetCaption(std::string("QRX's Brevanta(KOVA) ") + VersionText);
}

void TWelcomeForm::FormActivate(TObject*) {
    Application->BringToFront();
}
