#pragma once
// A drawing surface with the pen, brush and font state of the program's drawing code: one type for
// a paint box or custom control (drawing on its backing image), a printer page and a plain image.
// Coordinates are device pixels; rectangles exclude their right and bottom edges.
#include <memory>
#include <string>

#include "ui/ImageMemory.h"
#include "ui/Types.h"

class QPainter;
class QPaintDevice;
class QImage;
class QFont;
class QFontMetrics;
class QRect;
struct CanvasPainter;

class TCanvas : public CanvasHook {
public:
    TCanvas();
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // Keeps one painter open on an image canvas while it lives, for a run of drawing operations
    // (a whole chart) that would otherwise open one per operation; what is drawn is the same.
    // Nothing else may paint on the image meanwhile. Batches nest; binding the canvas anew ends
    // the batch's painter.
    class Batch {
    public:
        explicit Batch(TCanvas& canvas);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TCanvas& canvas_;
    };

    TFont& Font() { return font_; }
    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }
    TCopyMode CopyMode() const { return copyMode_; }
    void SetCopyMode(TCopyMode mode) { copyMode_ = mode; }

    TPoint PenPos() const { return penPos_; }
    void MoveTo(int x, int y) { penPos_ = {x, y}; }
    // A line from the pen position to (x, y), the end point excluded; the pen moves there.
    void LineTo(int x, int y);
    // Lines from the pen position through the points in turn, the same pixels as a LineTo to each
    // (drawn in far fewer painter calls); the pen ends at the last point.
    void PolylineTo(const TPoint* points, int count);
    // Outline in the pen, inside filled with the brush (unless clear).
    void Rectangle(int left, int top, int right, int bottom) override;
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    // Fills with the brush colour, no outline.
    void FillRect(const TRect& r);
    // A one-pixel frame in the brush colour.
    void FrameRect(const TRect& r);
    void Ellipse(int left, int top, int right, int bottom);
    // A closed polygon: outline in the pen, filled with the brush.
    void Polygon(const TPoint* points, int count);
    void Polyline(const TPoint* points, int count);
    // Text with its top-left corner at (x, y), background in the brush colour unless the brush is clear.
    void TextOut(int x, int y, const std::string& text);
    // Text at (x, y) clipped to r; r is filled with the brush first unless the brush is clear.
    void TextRect(const TRect& r, int x, int y, const std::string& text);
    int TextWidth(const std::string& text);
    // The same width, for a text that the next TextOut or TextRect draws in the same font: on an
    // image a text without a kept layout is laid out here and that drawing uses the layout, so a
    // new text is shaped once for measuring and drawing.
    int TextWidthToDraw(const std::string& text);
    int TextHeight(const std::string& text);
    TPoint TextExtent(const std::string& text) { return {TextWidth(text), TextHeight(text)}; }

    // Pixels of an image-backed canvas (0x00BBGGRR); outside the surface reads -1 and writes nothing.
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);
    // Copies source's srcRect onto dest of this canvas, combined by CopyMode (scaled when the sizes
    // differ). source may be this canvas.
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& srcRect);
    // Draws an image at (x, y).
    void Draw(int x, int y, const class TBitmap& bitmap);

    // Limits drawing to r (in addition to the surface's own limit); ClearClip removes it.
    void SetClipRect(const TRect& r);
    void ClearClip();
    // The surface's size in pixels (0 when unbound) and its resolution.
    int SurfaceWidth() const;
    int SurfaceHeight() const;
    int PixelsPerInch() const { return ppi_; }

    void SetPenColor(TColor c) override { pen_.Color = c; }
    void SetBrushColor(TColor c) override { brush_.Color = c; }

    // --- binding (the layer's own use and form code that draws with Qt) ---
    // Draws on image from now on (not owned). ppi: the resolution fonts refer to.
    void BindImage(QImage* image, int ppi = 96);
    // Draws on any paint device through a painter the caller keeps (a printer page).
    void BindPainter(QPainter* painter, QPaintDevice* device, int ppi);
    void Unbind();
    bool Bound() const;
    QImage* Image() const { return image_; }
    // Runs fn with a Qt painter on the surface, clipped like the canvas (for form code that draws
    // with Qt directly). Nothing when unbound.
    void Paint(const std::function<void(QPainter&)>& fn);
    // Called after every drawing operation with the touched rectangle (a paint box shows it).
    std::function<void(const TRect&)> OnDrawn;

private:
    struct Impl;
    friend struct CanvasPainter;
    void Touched(const TRect& r);
    // The font in Qt's terms and its metrics on the surface, kept while the font does not change.
    const QFont& QtFont();
    const QFontMetrics& Metrics();
    // Draws a text as QPainter::drawText would, with the left end of its baseline at (x, baseline),
    // clipped to clip when given; on an image from a kept layout of the text in that font.
    void DrawText(CanvasPainter& p, const QFont& font, int x, int baseline, const std::string& text,
                  const QRect* clip);
    std::unique_ptr<Impl> d_;
    TFont font_;
    TPen pen_;
    TBrush brush_;
    TCopyMode copyMode_ = cmSrcCopy;
    TPoint penPos_;
    QImage* image_ = nullptr;
    int ppi_ = 96;
};

// An image in memory with its own canvas (32-bit RGB).
class TBitmap {
public:
    TBitmap();
    TBitmap(int width, int height);
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const;
    int Height() const;
    // Resizes, filling with white.
    void SetSize(int width, int height);
    TCanvas& Canvas() { return canvas_; }
    // Loads a PNG, BMP or XPM file; false when it cannot be read.
    bool LoadFromFile(const std::string& path);
    // Loads an image in XPM form (lines of the array).
    bool LoadFromXpm(const char* const* xpm);
    bool SaveToPng(const std::string& path) const;
    // The pixel colour used as transparent when drawing (clNone: opaque).
    TColor TransparentColor = clNone;

    QImage& Image() { return *image_; }
    const QImage& Image() const { return *image_; }

private:
    std::unique_ptr<QImage> image_;
    // The pixels of the sizes set, reused by a size that fits them.
    ui::detail::ImageMemory memory_;
    TCanvas canvas_;
};
