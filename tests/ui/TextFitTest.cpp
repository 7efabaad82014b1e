// The texts that the forms size for the Windows faces fit where they were meant to: the faces that
// stand in for the Windows sans faces have their widths, a selected tab has room for its bold
// caption, and a drop-down list too narrow for its text shows it in the narrow variant of the face.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/testing/Render.h"
#include "ui/ui.h"

namespace {

int Width(const std::string& face, int points, const std::string& text, bool bold = false) {
    TBitmap bmp(4, 4);
    TCanvas& c = bmp.Canvas();
    c.Font().SetName(face);
    c.Font().SetSize(points);
    c.Font().SetBold(bold);
    return c.TextWidth(text);
}

// Texts and the room that the forms measure for them from a sample in the same font.
struct FitCase {
    const char* where;
    const char* face;
    const char* text;
    const char* sample;
    int room; // pixels the form adds to the sample, less those the text is drawn from the left
};

TEST(TextFit, SansFacesHaveTheWidthsTheFormsWereMadeFor) {
    const FitCase cases[] = {
        // The exchange page's Symbol column is as wide as "BELFOX-".
        {"exchange page", "MS Sans Serif", "NASDAQ", "BELFOX-", 0},
        // The browser's Symbol column: its sample + 10; the title stands 1 pixel in.
        {"browser title", "Verdana", "Symbol", "XXXX", 10 - 1},
        {"browser title", "Arial", "Symbol", "XXXX", 10 - 1},
    };
    for (const FitCase& c : cases)
        EXPECT_LE(Width(c.face, 8, c.text), Width(c.face, 8, c.sample) + c.room)
            << c.where << ": " << c.text << " in " << c.face;
}

TEST(TextFit, EveryTabHasRoomForItsCaptionInBold) {
    TForm form(nullptr);
    form.SetClientSize(700, 40);
    auto* tabs = new TTabSet(&form);
    tabs->SetBounds(0, 0, 700, 21);
    tabs->Font().SetName("Verdana");
    tabs->Font().SetSize(8);
    const std::vector<std::string> captions = {"All Stocks & Mutual Funds", "North American Stocks",
                                               "World Stocks", "Mutual Funds"};
    for (const std::string& t : captions)
        tabs->Tabs().Add(t);
    tabs->SetTabIndex(0);
    int left = 0;
    for (size_t i = 0; i < captions.size(); ++i) {
        while (left < 700 && tabs->TabAt({left, 10}) != int(i))
            ++left;
        int right = left;
        while (right < 700 && tabs->TabAt({right, 10}) == int(i))
            ++right;
        // The tab's sides slant in by 4 pixels at its foot.
        EXPECT_LE(Width("Verdana", 8, captions[i], true), right - left - 8) << captions[i];
        left = right;
    }
}

TEST(TextFit, ADropDownListShowsATextTooWideForItNarrower) {
    TForm form(nullptr);
    form.SetClientSize(200, 40);
    form.Font().SetName("Verdana");
    form.Font().SetSize(8);
    auto* box = new TComboBox(&form, csDropDownList);
    box->SetBounds(4, 4, 121, 18);
    box->Items().Add("All Commodity Types");
    box->Items().Add("All Commodity Type");
    form.Show();
    auto shot = [&](int item) {
        box->SetItemIndex(item);
        std::unique_ptr<TBitmap> b = ui::testing::Snapshot(*box);
        std::string pixels;
        for (int y = 0; y < b->Height(); ++y)
            for (int x = 0; x < b->Width(); ++x)
                pixels += std::to_string(b->Canvas().Pixel(x, y)) + ",";
        return pixels;
    };
    // Cut at the box's field, the two texts would look alike; shown whole, the last "s" tells
    // them apart.
    EXPECT_NE(shot(0), shot(1));
    box->SetItemIndex(0);
    ui::testing::RenderToPng(form, ui::testing::PngPath(KOVA_BINARY_DIR, "combo-narrow-text"));
}

} // namespace
