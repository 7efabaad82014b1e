// One form with every kind of control, written as PNG to look at (build folder, png/gallery.png).
#include <gtest/gtest.h>

#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"
#include "ui/ui.h"

namespace {

// The header reads 14 wide, 14 high, 2 colours, 1 character per pixel, so two colour lines and
// then exactly 14 rows of 14 characters must follow. The blank stands for None and leaves the
// ground showing through. The speed button's glyph and the image list both load this array.
const char* const kArrowXpm[] = {"14 14 2 1",      "  c None",       "# c #000080",    "              ",
                                 "      #       ", "     ###      ", "    #####     ", "   #######    ",
                                 "  #########   ", "      #       ", "      #       ", "      #       ",
                                 "      #       ", "      #       ", "      #       ", "              ",
                                 "              "};

// The constructor builds the whole form, and DrawChart runs later, when the paint box asks for its
// picture. The class deletes nothing itself: the controls are handed the form, a panel or a page
// as they are made. The pointers are public so that the test can find the chart's place.
class TGalleryForm : public TForm {
public:
    explicit TGalleryForm(TComponent* owner) : TForm(owner) {
        SetName("GalleryForm");
        SetCaption("Every control");
        SetBorderStyle(bsSizeable);
        SetClientSize(640, 480);
        Menu = new TMainMenu(this);
        TMenuItem* file = Menu->Items().Add("&File");
        file->Add("&Print");
        file->AddSeparator();
        file->Add("E&xit");
        Menu->Items().Add("&Help");
        SetMenu(Menu);

        Bottom = new TPanel(this);
        Bottom->SetAlign(alBottom);
        Bottom->SetHeight(41);
        Bottom->SetBevelOuter(bvNone);
        const char* captions[] = {"< Back", "Next >", "Cancel", "Help"};
        // The buttons are 75 wide, so the first three stand 5 pixels apart (96 + 75 = 171, next at
        // 176), while Help keeps 11 from Cancel (331 to 342). With top 8 and height 25 they leave
        // 8 pixels free below in the 41 high panel.
        int lefts[] = {96, 176, 256, 342};
        for (int i = 0; i < 4; ++i) {
            auto* b = new TButton(Bottom);
            b->SetCaption(captions[i]);
            b->SetBounds(lefts[i], 8, 75, 25);
            if (i == 1) b->SetDefault(true);
            if (i == 0) b->SetEnabled(false);
        }

        Left = new TPanel(this);
        Left->SetAlign(alLeft);
        Left->SetWidth(170);
        Left->SetBevelOuter(bvLowered);
        Left->SetCaption("");
        auto* split = new TSplitter(this);
        split->SetAlign(alLeft);
        // The left panel is 170 wide and aligned the same way, so 171 starts the splitter beyond
        // the panel's right edge.
        split->SetLeft(171);

        auto* title = new TLabel(Left);
        title->SetCaption("Market kinds");
        title->Font().SetBold(true);
        title->SetBounds(8, 6, 100, 13);
        List = new TListBox(Left);
        List->SetBounds(8, 24, 150, 90);
        for (const char* s : {"Stocks", "Futures", "Indexes", "Mutual funds", "Currencies"})
            List->Items().Add(s);
        List->SetItemIndex(1);
        auto* wrap = new TLabel(Left);
        // The label must keep the fixed 150 by 52 box for its long caption to wrap; sizing itself
        // to the text would work against that.
        wrap->SetAutoSize(false);
        wrap->SetWordWrap(true);
        wrap->SetBounds(8, 120, 150, 52);
        wrap->Font().SetColor(clNavy);
        wrap->SetCaption("A label that wraps its words over several lines when its text is long.");
        Memo = new TMemo(Left);
        Memo->SetBounds(8, 176, 150, 60);
        Memo->Lines().Add("Memo line one");
        Memo->Lines().Add("Memo line two");
        Memo->SetReadOnly(true);
        Image = new TImage(Left);
        Image->SetBounds(8, 244, 48, 48);
        // The picture gets its size before anything is drawn, as the canvas needs pixels to draw
        // on. The ellipse from 2 to 46 then leaves a margin of 2 in the 48 pixel square.
        Image->Picture().SetSize(48, 48);
        Image->Canvas().Brush().Color = clYellow;
        Image->Canvas().Ellipse(2, 2, 46, 46);
        // The ellipse went straight to the picture's canvas, so the control is told of the change
        // once the drawing is finished.
        Image->PictureChanged();
        SbV = new TScrollBar(Left, sbVertical);
        // The bar covers x 140 to 156 and y 244 to 344. The tree further down begins at y 300,
        // beside it, and stays clear because it ends at x 8 + 128 = 136.
        SbV->SetBounds(140, 244, 16, 100);
        SbV->SetParams(30, 0, 100);

        Tabs = new TTabSet(this);
        Tabs->SetAlign(alBottom);
        Tabs->SetHeight(22);
        Tabs->Tabs().Add("Histogram");
        Tabs->Tabs().Add("Statistics");
        Tabs->Tabs().Add("Capital");
        Tabs->SetTabIndex(1);

        Right = new TPanel(this);
        Right->SetAlign(alClient);
        Right->SetBevelOuter(bvNone);

        // y is the top of the current row in the right column and grows by the row's height plus a
        // gap: 8, 38, 64, 94, 202. The chart, its scroll bar and the pages are placed from the
        // last value, at 202, 326 and 350, so a changed step moves everything below it.
        int y = 8;
        auto* l1 = new TLabel(Right);
        l1->SetCaption("Contract size:");
        l1->SetBounds(8, y + 3, 80, 13);
        Edit = new TEdit(Right);
        Edit->SetBounds(100, y, 100, 21);
        Edit->SetText("50.00");
        Combo = new TComboBox(Right, csDropDownList);
        Combo->SetBounds(210, y, 120, 21);
        for (const char* s : {"Dollars", "Percent"})
            Combo->Items().Add(s);
        Combo->SetItemIndex(0);
        y += 30;
        Check = new TCheckBox(Right);
        Check->SetCaption("Scale By Percent");
        Check->SetBounds(8, y, 140, 17);
        Check->SetChecked(true);
        Radio1 = new TRadioButton(Right);
        Radio1->SetCaption("Long");
        Radio1->SetBounds(160, y, 70, 17);
        Radio1->SetChecked(true);
        Radio2 = new TRadioButton(Right);
        Radio2->SetCaption("Short");
        Radio2->SetBounds(240, y, 70, 17);
        y += 26;
        const char* sb[] = {"Day", "Week", "Month"};
        for (int i = 0; i < 3; ++i) {
            auto* s = new TSpeedButton(Right);
            s->SetCaption(sb[i]);
            // The shared group number makes the three buttons exclude one another, with Week the
            // one held down. At 56 pixels a step and 54 wide they leave gaps of 2 and end at 174,
            // before the glyph button at 180.
            s->SetGroupIndex(1);
            s->SetBounds(8 + i * 56, y, 54, 22);
            if (i == 1) {
                s->SetDown(true);
                s->Font().SetBold(true);
            }
        }
        auto* glyph = new TSpeedButton(Right);
        TBitmap arrow;
        arrow.LoadFromXpm(kArrowXpm);
        glyph->SetGlyph(arrow);
        glyph->SetBounds(180, y, 24, 22);
        Images = new TImageList(this);
        // The first image added has index 0, which DrawChart passes when it draws the arrows.
        Images->AddXpm(kArrowXpm);
        y += 30;
        Grid = new TStringGrid(Right);
        Grid->SetBounds(8, y, 330, 100);
        Grid->SetColCount(4);
        Grid->SetRowCount(4);
        // Four columns of 78 take 312 of the 330 pixels and four rows of 20 take 80 of the 100,
        // which leaves room for lines and border without scrolling.
        Grid->SetDefaultColWidth(78);
        Grid->SetDefaultRowHeight(20);
        const char* head[] = {"", "Trade", "P/L", "Date"};
        for (int c = 0; c < 4; ++c)
            Grid->SetCell(c, 0, head[c]);
        // Cells are addressed column first, then row. Row 0 holds the headings, so the data starts
        // at 1; row 2 is the odd one out, with Short and the negative amount.
        for (int r = 1; r < 4; ++r) {
            Grid->SetCell(0, r, std::to_string(r));
            Grid->SetCell(1, r, r % 2 ? "Long" : "Short");
            Grid->SetCell(2, r, r == 2 ? "-125.00" : "310.50");
            Grid->SetCell(3, r, "2024-01-0" + std::to_string(r + 1));
        }
        y += 108;
        Chart = new TPaintBox(Right);
        Chart->SetBounds(8, y, 330, 120);
        Chart->SetColor(clWhite);
        // The handler reads Chart and Images through the form, so both must be set before the
        // first paint, which comes only after the constructor.
        Chart->OnPaint = [this](TObject*) { DrawChart(); };
        SbH = new TScrollBar(Right, sbHorizontal);
        SbH->SetBounds(8, y + 124, 330, 16);
        SbH->SetParams(40, 0, 100);

        Pages = new TPageControl(Right);
        Pages->SetBounds(8, y + 148, 330, 62);
        auto* sheet1 = new TTabSheet(Pages);
        sheet1->SetCaption("Event Calendar");
        auto* sheet2 = new TTabSheet(Pages);
        sheet2->SetCaption("Exchange List");
        auto* onSheet = new TLabel(sheet2);
        onSheet->SetCaption("NYSE, New York Stock Exchange, USD");
        onSheet->SetBounds(6, 8, 250, 13);
        // The label sits on the second sheet and shows in the picture only while that sheet is the
        // active one.
        Pages->SetActivePage(sheet2);

        Tree = new TTreeView(Left);
        Tree->SetBounds(8, 300, 128, 105);
        TTreeNode* all = Tree->AddChild(nullptr, "Show All");
        TTreeNode* energy = Tree->AddChild(all, "Energy");
        Tree->AddChild(energy, "Crude Oil");
        Tree->AddChild(all, "Metals");
        // Expanding comes after the nodes are added, so that Crude Oil, two levels below the root,
        // is open to view as well.
        Tree->FullExpand();
        Tree->SetSelected(energy);
    }

    // Draws from the box's current size, back to front: the white ground first, then title, bars,
    // base line and arrows. The test reads two pixels of the result, so a change of the margins or
    // of the bar positions must be carried over to it.
    void DrawChart() {
        TCanvas& c = Chart->Canvas();
        int w = Chart->Width(), h = Chart->Height();
        c.Pen().Color = clBlack;
        c.Brush().Color = clWhite;
        c.Rectangle(0, 0, w, h);
        c.Font().SetSize(8);
        // The width is measured with the font size set just before; measured earlier, the title
        // could be off centre.
        c.TextOut((w - c.TextWidth("Frequency of Profits and Losses")) / 2, 2,
                  "Frequency of Profits and Losses");
        // A unit is 5 pixels high and the bars stand on h - 20. In the 120 high box the value 14
        // reaches from y 30 to 100, and as bar 3 it covers x 144 to 174. It is the fuchsia one.
        int bars[] = {2, 5, 9, 14, 9, 4, 1};
        for (int i = 0; i < 7; ++i) {
            c.Brush().Color = i == 3 ? clFuchsia : clRed;
            int x = 30 + i * 38;
            c.Rectangle(x, h - 20 - bars[i] * 5, x + 30, h - 20);
        }
        c.Pen().Color = clBlue;
        c.MoveTo(20, h - 20);
        c.LineTo(w - 10, h - 20);
        Images->Draw(c, w - 40, 4, 0, true);
        Images->Draw(c, w - 22, 4, 0, false);
    }

    TMainMenu* Menu;
    TPanel *Bottom, *Left, *Right;
    TListBox* List;
    TMemo* Memo;
    TImage* Image;
    TScrollBar *SbV, *SbH;
    TTabSet* Tabs;
    TEdit* Edit;
    TComboBox* Combo;
    TCheckBox* Check;
    TRadioButton *Radio1, *Radio2;
    TImageList* Images;
    TStringGrid* Grid;
    TPaintBox* Chart;
    TPageControl* Pages;
    TTreeView* Tree;
};

} // namespace

TEST(Gallery, EveryControlKindOnOneForm) {
    ui::testing::Responder r;
    TGalleryForm form(nullptr);
    form.ShowForm();
    // Lets the messages waiting after the showing be handled before the picture is taken.
    Application->ProcessMessages();
    std::string path = ui::testing::PngPath(KOVA_BINARY_DIR, "gallery");
    ASSERT_TRUE(ui::testing::RenderToPng(form, path));
    auto shot = ui::testing::Snapshot(form);
    EXPECT_GE(shot->Width(), 640);
    // The chart's white area and one of its red bars are on the picture where the box lies.
    TPoint onForm = form.Chart->ClientToScreen({0, 0});
    TPoint origin = form.ClientToScreen({0, 0});
    // Both corners are in screen coordinates; their difference is the chart's place inside the
    // form's client area, wherever the window stands.
    int dx = onForm.X - origin.X, dy = onForm.Y - origin.Y;
    // The picture is taller than the client area by what lies above it, the menu bar, so this
    // height is added to the client y before a pixel is read.
    int menuH = shot->Height() - form.ClientHeight();
    // x 5 lies inside the black outline but left of the first bar at 30, and y 30 is below the
    // title, so only the white ground can be there.
    EXPECT_EQ(shot->Canvas().Pixel(dx + 5, menuH + dy + 30), clWhite);
    // 30 + 3 * 38 + 15 = 159 is the middle of bar 3, and 120 - 25 = 95 is 5 pixels above its foot.
    EXPECT_EQ(shot->Canvas().Pixel(dx + 30 + 3 * 38 + 15, menuH + dy + form.Chart->Height() - 25), clFuchsia);
    form.HideForm();
}
