// Canvas drawing checked pixel by pixel on a test image, and the paint box's backing image.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "ui/ImageMemory.h"
#include "ui/Internal.h"
#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"
#include "ui/ui.h"

namespace {

// A 12 x 12 white image; rows are read back as text: '#' for black, 'r' red, '.' white, '?' other.
struct Picture {
    TBitmap bmp{12, 12};
    TCanvas& c() { return bmp.Canvas(); }
    std::string Row(int y) {
        std::string s;
        for (int x = 0; x < bmp.Width(); ++x) {
            TColor p = c().Pixel(x, y);
            s += p == clBlack ? '#' : p == clRed ? 'r' : p == clWhite ? '.' : '?';
        }
        return s;
    }
};

} // namespace

TEST(Canvas, RectangleOutlinesInsideAndExcludesRightAndBottom) {
    Picture p;
    p.c().Pen().Color = clBlack;
    p.c().Brush().Color = clRed;
    p.c().Rectangle(2, 2, 8, 6);
    EXPECT_EQ(p.Row(1), "............");
    EXPECT_EQ(p.Row(2), "..######....");
    EXPECT_EQ(p.Row(3), "..#rrrr#....");
    EXPECT_EQ(p.Row(4), "..#rrrr#....");
    EXPECT_EQ(p.Row(5), "..######....");
    EXPECT_EQ(p.Row(6), "............");
    // A clear brush leaves the inside alone.
    Picture q;
    q.c().Brush().Style = TBrushStyle::bsClear;
    q.c().Rectangle(0, 0, 4, 3);
    EXPECT_EQ(q.Row(1), "#..#........");
}

TEST(Canvas, LinesLeaveOutTheirEndPoint) {
    struct Case {
        TPoint from, to;
        std::vector<TPoint> on, off;
    };
    const Case cases[] = {
        {{1, 1}, {6, 1}, {{1, 1}, {5, 1}}, {{6, 1}, {0, 1}}},
        {{6, 8}, {1, 8}, {{6, 8}, {2, 8}}, {{1, 8}, {7, 8}}},
        {{3, 0}, {3, 5}, {{3, 0}, {3, 4}}, {{3, 5}}},
        {{0, 0}, {4, 4}, {{0, 0}, {1, 1}, {3, 3}}, {{4, 4}, {1, 0}}},
    };
    for (const Case& k : cases) {
        Picture p;
        p.c().MoveTo(k.from.X, k.from.Y);
        p.c().LineTo(k.to.X, k.to.Y);
        for (TPoint on : k.on)
            EXPECT_EQ(p.c().Pixel(on.X, on.Y), clBlack) << on.X << "," << on.Y;
        for (TPoint off : k.off)
            EXPECT_EQ(p.c().Pixel(off.X, off.Y), clWhite) << off.X << "," << off.Y;
        EXPECT_EQ(p.c().PenPos().X, k.to.X);
    }
}

TEST(Canvas, FillFrameAndSystemColours) {
    Picture p;
    p.c().Brush().Color = clBtnFace;
    p.c().FillRect({0, 0, 4, 4});
    EXPECT_EQ(p.c().Pixel(3, 3), ColorToRGB(clBtnFace));
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(212, 208, 200));
    EXPECT_EQ(p.c().Pixel(4, 4), clWhite);
    p.c().Brush().Color = clBlack;
    p.c().FrameRect({5, 5, 9, 8});
    EXPECT_EQ(p.Row(5), ".....####...");
    EXPECT_EQ(p.Row(6), ".....#..#...");
    EXPECT_EQ(p.Row(7), ".....####...");
}

TEST(Canvas, NotPenAndInvertingCopyUndoThemselves) {
    Picture p;
    p.c().Pen().Mode = pmNot;
    p.c().MoveTo(0, 2);
    p.c().LineTo(6, 2);
    EXPECT_EQ(p.Row(2), "######......");
    p.c().MoveTo(0, 2);
    p.c().LineTo(3, 2);
    EXPECT_EQ(p.Row(2), "...###......");

    p.c().SetCopyMode(cmDstInvert);
    p.c().CopyRect({0, 4, 4, 6}, p.c(), {0, 4, 4, 6});
    EXPECT_EQ(p.Row(4), "####........");
    p.c().CopyRect({2, 4, 6, 5}, p.c(), {2, 4, 6, 5});
    EXPECT_EQ(p.Row(4), "##..##......");

    // A plain copy from another canvas.
    Picture src;
    src.c().SetPixel(1, 1, clRed);
    p.c().SetCopyMode(cmSrcCopy);
    p.c().CopyRect({8, 8, 11, 11}, src.c(), {0, 0, 3, 3});
    EXPECT_EQ(p.c().Pixel(9, 9), clRed);
}

TEST(Canvas, PixelsPolygonAndOutsideTheSurface) {
    Picture p;
    p.c().SetPixel(11, 11, clRed);
    EXPECT_EQ(p.c().Pixel(11, 11), clRed);
    EXPECT_EQ(p.c().Pixel(12, 0), -1);
    p.c().SetPixel(-1, 0, clRed); // ignored
    p.c().Brush().Color = clRed;
    TPoint tri[3] = {{0, 0}, {8, 0}, {0, 8}};
    p.c().Polygon(tri, 3);
    EXPECT_EQ(p.c().Pixel(2, 2), clRed);
    EXPECT_EQ(p.c().Pixel(0, 0), clBlack);
    EXPECT_EQ(p.c().Pixel(7, 7), clWhite);
}

TEST(Canvas, TextFillsItsBackgroundUnlessTheBrushIsClearAndTextRectClips) {
    TBitmap bmp(200, 40);
    TCanvas& c = bmp.Canvas();
    c.Font().SetName("Arial");
    c.Font().SetSize(10);
    int w = c.TextWidth("Profit"), h = c.TextHeight("W");
    EXPECT_GT(w, 20);
    EXPECT_GT(h, 8);
    EXPECT_GT(c.TextWidth("WWWW"), c.TextWidth("iiii"));
    c.Brush().Color = clRed;
    c.TextOut(0, 0, "Profit");
    EXPECT_EQ(c.Pixel(w - 1, h - 1), clRed) << "background in the brush colour";
    EXPECT_EQ(c.PenPos().X, w);
    c.Brush().Style = TBrushStyle::bsClear;
    c.TextOut(100, 0, "Profit");
    EXPECT_EQ(c.Pixel(100 + w - 1, h - 1), clWhite);
    // Clipped: nothing right of the rectangle, the rectangle itself filled.
    c.Brush().Style = TBrushStyle::bsSolid;
    c.Brush().Color = clWhite;
    c.TextRect({0, 20, 10, 20 + h}, 0, 20, "WWWWWWWW");
    int dark = 0;
    for (int x = 10; x < 60; ++x)
        for (int y = 20; y < 20 + h; ++y)
            dark += c.Pixel(x, y) != clWhite;
    EXPECT_EQ(dark, 0);
}

TEST(Canvas, FontSizeFollowsTheResolution) {
    TFont f;
    f.SetSize(12);
    EXPECT_EQ(f.Height(), -16);
    f.SetPixelsPerInch(600);
    EXPECT_EQ(f.Size(), 12);
    EXPECT_EQ(f.Height(), -100);
}

TEST(PaintBox, DrawingOutsidePaintShowsAndRepaintRedrawsOnlyTheInvalidArea) {
    ui::testing::Responder r;
    TForm form(nullptr);
    form.SetClientSize(120, 80);
    auto* box = new TPaintBox(&form);
    box->SetBounds(0, 0, 100, 60);
    box->SetColor(clWhite);
    std::vector<TRect> painted;
    box->OnPaint = [&](TObject*) {
        TRect a = {0, 0, box->Width(), box->Height()};
        painted.push_back(a);
        box->Canvas().Brush().Color = clRed;
        box->Canvas().FillRect(a); // clipped to the invalid area
    };
    auto shot = ui::testing::Snapshot(form);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(shot->Canvas().Pixel(50, 30), clRed);

    // Drawing outside the paint handler shows at once and stays.
    box->Canvas().Brush().Color = clBlack;
    box->Canvas().FillRect({10, 10, 20, 20});
    shot = ui::testing::Snapshot(form);
    EXPECT_EQ(painted.size(), 1u);
    EXPECT_EQ(shot->Canvas().Pixel(15, 15), clBlack);

    // An invalid rectangle repaints that area only.
    box->InvalidateRect({12, 12, 14, 14});
    shot = ui::testing::Snapshot(form);
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(shot->Canvas().Pixel(13, 13), clRed);
    EXPECT_EQ(shot->Canvas().Pixel(16, 16), clBlack);
}

// A paint box resized within the pixels of its largest image so far draws on that image's memory:
// no new memory, and at every size the box's frame where the box ends (a wrongly laid image would
// show it elsewhere). A size of more pixels takes new memory once.
TEST(PaintBox, AResizeWithinItsImageTakesNoNewMemoryAndDrawsAtTheNewSize) {
    ui::testing::Responder r;
    TForm form(nullptr);
    form.SetClientSize(200, 200);
    auto* box = new TPaintBox(&form);
    box->SetBounds(0, 0, 120, 80);
    box->OnPaint = [&](TObject*) {
        TCanvas& c = box->Canvas();
        c.Brush().Color = clRed;
        c.FillRect({0, 0, box->Width(), box->Height()});
        c.Brush().Color = clBlue;
        c.FillRect({1, 1, box->Width() - 1, box->Height() - 1});
    };
    form.ShowForm();
    (void)ui::testing::Snapshot(form); // shown and painted
    struct Step {
        int width, height;
        uint64_t made; // new pixel memories
    } steps[] = {{100, 70, 0}, {120, 80, 0}, {60, 150, 0}, {130, 80, 1}, {120, 80, 0}, {131, 79, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        const uint64_t before = ui::detail::PixelMemoriesMade();
        box->SetBounds(0, 0, s.width, s.height);
        const TCanvas& c = box->Canvas();
        // Painted as the window system asks for it after the resize.
        ASSERT_TRUE(ui::testing::RunUntil(
            [&] { return c.SurfaceWidth() == s.width && c.SurfaceHeight() == s.height; }));
        EXPECT_EQ(ui::detail::PixelMemoriesMade() - before, s.made);
        ASSERT_EQ(c.SurfaceWidth(), s.width);
        ASSERT_EQ(c.SurfaceHeight(), s.height);
        for (TPoint edge : {TPoint{0, 0}, TPoint{s.width - 1, 0}, TPoint{0, s.height - 1},
                            TPoint{s.width - 1, s.height - 1}})
            EXPECT_EQ(c.Pixel(edge.X, edge.Y), clRed) << edge.X << "," << edge.Y;
        for (TPoint inside : {TPoint{1, 1}, TPoint{s.width - 2, s.height - 2}})
            EXPECT_EQ(c.Pixel(inside.X, inside.Y), clBlue) << inside.X << "," << inside.Y;
    }
    auto shot = ui::testing::Snapshot(form);
    EXPECT_EQ(shot->Canvas().Pixel(130, 78), clRed);
    EXPECT_EQ(shot->Canvas().Pixel(129, 77), clBlue);
    form.HideForm();
}

// A bitmap set to a size within its memory keeps that memory and is white all over at the new
// size; a copy of its image held elsewhere keeps its pixels, and the size set after it is taken
// on new memory.
TEST(Bitmap, ASizeWithinItsMemoryTakesNoNewMemoryAndAHeldCopyKeepsItsPixels) {
    TBitmap b(100, 50);
    b.Canvas().Brush().Color = clBlack;
    b.Canvas().FillRect({0, 0, 100, 50});
    uint64_t before = ui::detail::PixelMemoriesMade();
    b.SetSize(80, 60);
    EXPECT_EQ(ui::detail::PixelMemoriesMade(), before);
    ASSERT_EQ(b.Width(), 80);
    ASSERT_EQ(b.Height(), 60);
    for (TPoint p : {TPoint{0, 0}, TPoint{79, 59}, TPoint{40, 30}})
        EXPECT_EQ(b.Canvas().Pixel(p.X, p.Y), clWhite) << p.X << "," << p.Y;
    b.Canvas().SetPixel(0, 0, clRed);
    const QImage held = b.Image();
    b.SetSize(50, 50);
    EXPECT_EQ(ui::detail::PixelMemoriesMade(), before + 1);
    EXPECT_EQ(held.width(), 80);
    EXPECT_EQ(held.pixel(0, 0), QColor(Qt::red).rgb());
    EXPECT_EQ(b.Canvas().Pixel(0, 0), clWhite);
    // The new memory is the bitmap's alone: the next size within it takes none.
    before = ui::detail::PixelMemoriesMade();
    b.SetSize(40, 60);
    EXPECT_EQ(ui::detail::PixelMemoriesMade(), before);
    EXPECT_EQ(held.pixel(0, 0), QColor(Qt::red).rgb());
}

TEST(ImageList, DrawsEnabledInColourAndDisabledEmbossed) {
    static const char* const dot[] = {"14 14 2 1",      "  c None",       "# c #FF0000",    "              ",
                                      "              ", "              ", "              ", "              ",
                                      "      ##      ", "      ##      ", "              ", "              ",
                                      "              ", "              ", "              ", "              ",
                                      "              "};
    TImageList list(nullptr);
    ASSERT_EQ(list.AddXpm(dot), 0);
    EXPECT_EQ(list.Width(), 14);
    TBitmap bmp(40, 20);
    bmp.Canvas().Brush().Color = clBtnFace; // a button's face, where greyed images usually sit
    bmp.Canvas().FillRect({20, 0, 40, 20});
    list.Draw(bmp.Canvas(), 0, 0, 0, true);
    list.Draw(bmp.Canvas(), 20, 0, 0, false);
    EXPECT_EQ(bmp.Canvas().Pixel(6, 5), clRed);
    EXPECT_EQ(bmp.Canvas().Pixel(2, 2), clWhite) << "transparent pixels leave the canvas alone";
    EXPECT_EQ(bmp.Canvas().Pixel(26, 5), ColorToRGB(clBtnShadow)) << "greyed";
    EXPECT_EQ(bmp.Canvas().Pixel(28, 7), ColorToRGB(clBtnHighlight)) << "with a highlight below right";
    EXPECT_EQ(bmp.Canvas().Pixel(22, 2), ColorToRGB(clBtnFace));
    list.Draw(bmp.Canvas(), 0, 0, 5, true); // no such image: nothing
}

TEST(Canvas, ABatchDrawsTheSamePixels) {
    // Every kind of operation, with a clip that changes on the way, a pen mode, a clipped text and
    // a font that changes: drawn once with a painter per operation and once in a batch.
    auto draw = [](TCanvas& c) {
        c.Pen().Color = clRed;
        c.MoveTo(2, 2);
        c.LineTo(60, 40);
        c.LineTo(60, 5);
        c.SetClipRect({10, 10, 50, 50});
        c.Brush().Color = clYellow;
        c.Rectangle(0, 0, 40, 40);
        c.Font().SetSize(10);
        c.TextRect({12, 30, 30, 44}, 12, 30, "clipped text");
        c.ClearClip();
        c.Pen().Mode = pmNot;
        c.MoveTo(0, 20);
        c.LineTo(80, 20);
        c.Pen().Mode = pmCopy;
        c.Pen().Width = 3;
        c.LineTo(5, 70);
        c.Pen().Width = 1;
        c.Brush().Color = clBlue;
        c.FrameRect({45, 45, 75, 75});
        c.FillRect({66, 2, 78, 14});
        c.Font().SetBold(true);
        c.Brush().Style = bsClear;
        c.TextOut(4, 52, "Bold");
        const TPoint tri[] = {{50, 60}, {78, 60}, {64, 78}};
        c.Brush().Style = bsSolid;
        c.Polygon(tri, 3);
    };
    TBitmap plain(80, 80), batched(80, 80);
    draw(plain.Canvas());
    {
        TCanvas::Batch batch(batched.Canvas());
        draw(batched.Canvas());
    }
    EXPECT_TRUE(plain.Image().operator==(batched.Image()));
    // The canvas is usable on its own after the batch.
    plain.Canvas().SetPixel(1, 1, clLime);
    batched.Canvas().SetPixel(1, 1, clLime);
    EXPECT_TRUE(plain.Image().operator==(batched.Image()));
}

namespace {

// Texts drawn in fonts, boxes and ways that the canvas's kept layouts must not tell apart from
// QPainter::drawText.
struct FontCase {
    const char* name;
    int size;
    TFontStyles style;
};
const FontCase kTextFonts[] = {{"MS Sans Serif", 8, 0},
                               {"Microsoft Sans Serif", 8, fsBold},
                               {"Arial", 10, fsItalic},
                               {"Courier New", 9, 0},
                               {"Arial Narrow", 12, fsBold | fsItalic},
                               {"Arial", 9, fsUnderline},
                               {"Times New Roman", 11, fsStrikeOut}};
// Kerning and ligature pairs, Windows-1252 letters and the euro sign, blanks at both ends, a
// tab (drawn by drawText itself), one letter and none.
const std::string kTexts[] = {
    "R50010 C3", "fi ffl AV To Wa", "Z\xfcrich \x80 5,00 \xe6\xf8", " both ends ", "a\tb", "x", ""};
// The text at (3, 4): unclipped, in a box that cuts it (it starts left of the box), in a box
// that holds it whole, and in a box of its own advance and height (an italic overhangs it).
enum TextBox { kNone, kCutting, kWhole, kTight };
const char* const kBoxNames[] = {"unclipped", "in a cutting box", "in a whole box", "in a tight box"};

TRect BoxFor(TextBox kind, TCanvas& c, const std::string& text) {
    switch (kind) {
    case kCutting:
        return {5, 3, 60, 22};
    case kWhole:
        return {0, 0, 200, 26};
    case kTight:
        return {3, 4, 3 + c.TextWidth(text), 4 + c.TextHeight(text)};
    default:
        return {};
    }
}

// What the canvas drew before it kept layouts: a painter's drawText in the canvas's Qt font.
std::unique_ptr<TBitmap> DrawnByDrawText(const TFont& font, const std::string& text, TextBox kind,
                                         const TRect& box) {
    auto bmp = std::make_unique<TBitmap>(200, 26);
    bmp->Canvas().Paint([&](QPainter& p) {
        const QFont f = ui::detail::ToQFont(font);
        const QFontMetrics fm(f, p.device());
        if (kind != kNone) {
            p.fillRect(ui::detail::ToQRect(box), ui::detail::ToQColor(clYellow));
            p.setClipRect(ui::detail::ToQRect(box), Qt::IntersectClip);
        }
        p.setFont(f);
        p.setPen(ui::detail::ToQColor(clNavy));
        p.drawText(3, 4 + fm.ascent(), ui::ToQ(text));
    });
    return bmp;
}

// The text drawn by the canvas; measured to be drawn first when width is given (it gets the width).
std::unique_ptr<TBitmap> DrawnByCanvas(const FontCase& fc, const std::string& text, TextBox kind, TRect& box,
                                       int* width = nullptr) {
    auto bmp = std::make_unique<TBitmap>(200, 26);
    TCanvas& c = bmp->Canvas();
    c.Font().SetName(fc.name);
    c.Font().SetSize(fc.size);
    c.Font().SetStyle(fc.style);
    c.Font().SetColor(clNavy);
    box = BoxFor(kind, c, text);
    if (width) *width = c.TextWidthToDraw(text);
    if (kind != kNone) {
        c.Brush().Color = clYellow;
        c.TextRect(box, 3, 4, text);
    } else {
        c.Brush().Style = bsClear;
        c.TextOut(3, 4, text);
    }
    return bmp;
}

std::string Describe(const FontCase& fc, const std::string& text, TextBox kind) {
    return std::string(fc.name) + " " + std::to_string(fc.size) + " style " + std::to_string(fc.style) +
           " \"" + text + "\" " + kBoxNames[kind];
}

} // namespace

// A polyline in one call draws what a LineTo to each of its points draws, in every pen: thin and
// wide, opaque and raster operations (where a pixel two segments share is inverted twice), with and
// without a clip; and it moves the pen to its last point.
TEST(Canvas, PolylineToDrawsWhatLineToDrawsToEachPoint) {
    // Diagonals steep and flat, overlapping back-and-forth verticals, horizontals and diagonals, a
    // repeated point.
    const std::vector<TPoint> path = {{20, 30}, {20, 5}, {20, 25}, {45, 25}, {30, 25}, {70, 60}, {71, 2},
                                      {71, 2},  {5, 70}, {60, 71}, {62, 40}, {10, 12}, {30, 32}, {10, 12}};
    struct Pen {
        TPenMode mode;
        int width;
        TPenStyle style;
    } pens[] = {{pmCopy, 1, psSolid}, {pmNot, 1, psSolid}, {pmXor, 1, psSolid},
                {pmCopy, 3, psSolid}, {pmCopy, 1, psDot},  {pmBlack, 1, psSolid}};
    for (bool clipped : {false, true}) {
        for (const Pen& pen : pens) {
            TBitmap each(80, 80), once(80, 80);
            for (TBitmap* b : {&each, &once}) {
                b->Canvas().Brush().Color = clYellow;
                b->Canvas().FillRect({0, 40, 80, 80});
                b->Canvas().Pen().Color = clRed;
                b->Canvas().Pen().Mode = pen.mode;
                b->Canvas().Pen().Width = pen.width;
                b->Canvas().Pen().Style = pen.style;
                if (clipped) b->Canvas().SetClipRect({12, 3, 66, 50});
                b->Canvas().MoveTo(8, 8);
            }
            for (TPoint p : path)
                each.Canvas().LineTo(p.X, p.Y);
            once.Canvas().PolylineTo(path.data(), static_cast<int>(path.size()));
            SCOPED_TRACE(testing::Message()
                         << "mode " << static_cast<int>(pen.mode) << " width " << pen.width << " style "
                         << static_cast<int>(pen.style) << (clipped ? " clipped" : ""));
            EXPECT_TRUE(each.Image() == once.Image());
            EXPECT_EQ(once.Canvas().PenPos().X, 10);
            EXPECT_EQ(once.Canvas().PenPos().Y, 12);
        }
    }
}

// Texts drawn again are drawn from a kept layout of each text in each font; what is drawn must be
// exactly what QPainter::drawText draws, every time.
TEST(Canvas, TextsAreDrawnExactlyAsDrawTextDrawsThemFirstAndAgain) {
    for (TextBox kind : {kNone, kCutting, kWhole, kTight})
        for (const FontCase& fc : kTextFonts)
            for (const std::string& text : kTexts) {
                TRect box;
                // Drawn the first time by drawText, laid out the second time, from the layout then.
                const auto first = DrawnByCanvas(fc, text, kind, box);
                const auto second = DrawnByCanvas(fc, text, kind, box);
                const auto again = DrawnByCanvas(fc, text, kind, box);
                TFont font = first->Canvas().Font();
                const auto expected = DrawnByDrawText(font, text, kind, box);
                const std::string what = Describe(fc, text, kind);
                EXPECT_TRUE(first->Image() == expected->Image()) << what << ", first";
                EXPECT_TRUE(second->Image() == expected->Image()) << what << ", laid out";
                EXPECT_TRUE(again->Image() == expected->Image()) << what << ", from the kept layout";
            }
}

// A text measured to be drawn is laid out once, for the measure and the drawing: the width is the
// one TextWidth gives and the drawing drawText's, the first time (from the measuring layout), the
// second (that layout kept) and from then on (the kept layout's width).
TEST(Canvas, ATextMeasuredToBeDrawnHasTextWidthsWidthAndDrawTextsPixels) {
    int kindNo = 0;
    for (TextBox kind : {kNone, kCutting, kWhole, kTight})
        for (const FontCase& fc : kTextFonts)
            for (const std::string& base : kTexts) {
                // New to the canvas's kept texts: the other test drew the bare texts already.
                const std::string text = base + std::string(static_cast<size_t>(++kindNo % 4), ' ') + "+";
                const char* const times[] = {"first", "laid out", "kept"};
                for (const char* time : times) {
                    TRect box;
                    int width = -1;
                    const auto drawn = DrawnByCanvas(fc, text, kind, box, &width);
                    const std::string what = Describe(fc, text, kind) + ", " + time;
                    EXPECT_EQ(width, drawn->Canvas().TextWidth(text)) << what;
                    const auto expected = DrawnByDrawText(drawn->Canvas().Font(), text, kind, box);
                    EXPECT_TRUE(drawn->Image() == expected->Image()) << what;
                }
            }
    // Measured, then another text drawn: that drawing does not take the measured text's layout.
    TBitmap measured(200, 26), plain(200, 26);
    const FontCase& fc = kTextFonts[0];
    for (TBitmap* b : {&measured, &plain}) {
        b->Canvas().Font().SetName(fc.name);
        b->Canvas().Font().SetSize(fc.size);
    }
    (void)measured.Canvas().TextWidthToDraw("measured, never drawn");
    measured.Canvas().TextOut(3, 4, "drawn instead");
    plain.Canvas().TextOut(3, 4, "drawn instead");
    EXPECT_TRUE(measured.Image() == plain.Image());
}
