// The canvas over a QImage or a printer page, and the in-memory bitmap.
#include "ui/Canvas.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "ui/Internal.h"

using namespace ui::detail;

namespace {

// Texts laid out in one font on one kind of surface: their glyphs and glyph positions, with the
// baseline at the layout's ascent. Shaping a text (itemising, font matching, HarfBuzz) costs far
// more than drawing its glyphs, and a grid draws the same texts on every repaint.
struct LaidOutTexts {
    struct Text {
        // The text itself: the table is keyed by its hash, which another text may share.
        std::string text;
        QList<QGlyphRun> runs;
        qreal ascent = 0;
        // The glyphs' outlines, relative to the layout's top-left corner (empty: no ink).
        QRectF ink;
        // The advance, as QFontMetrics::horizontalAdvance gives it.
        int width = 0;
    };
    // The hash of a text (the tables keep hashes as keys, not texts).
    static size_t Hash(const std::string& text) { return std::hash<std::string_view>()(text); }
    struct ByHash {
        size_t operator()(size_t hash) const { return hash; }
    };
    const Text* Find(size_t hash, const std::string& text) const {
        auto it = texts.find(hash);
        return it != texts.end() && it->second.text == text ? &it->second : nullptr;
    }
    const Text* Keep(size_t hash, Text&& laidOut);
    // Whether a text was seen once before (it is forgotten then); otherwise it is remembered as
    // seen once. A hash shared by two texts only gets the second one kept a little earlier.
    bool SeenBefore(size_t hash);

    std::unordered_map<size_t, Text, ByHash> texts;
    // Texts drawn once so far, by their hashes: a text is kept when it comes the second time, so
    // that rows scrolled past once do not push out the texts drawn on every repaint.
    std::unordered_set<size_t, ByHash> seenOnce;
    // The text last measured without a kept layout, shaped for the drawing that follows (which
    // draws it from that shaping, or keeps its glyph runs when the text is seen the second time).
    struct Measured {
        std::string text;
        std::unique_ptr<QTextLayout> layout;
    };
    std::optional<Measured> measured;
};

// The texts of every font, bounded (a few screens of a grid per font, some ten megabytes at most): a
// full table starts again empty (a canvas keeps the table of its current font while it uses it).
class LayoutCache {
public:
    std::shared_ptr<LaidOutTexts> ForFont(const QFont& font, const QPaintDevice* device) {
        QString key = font.key();
        key += QLatin1Char('@') + QString::number(device ? device->logicalDpiX() : 0) + QLatin1Char('x') +
               QString::number(device ? device->logicalDpiY() : 0);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        if (fonts_.size() >= kMaxFonts) fonts_.clear();
        auto table = std::make_shared<LaidOutTexts>();
        fonts_.emplace(key, table);
        return table;
    }
    // Drops every layout (their fonts must go while the application's font system still exists);
    // canvases that keep a table find it empty.
    void Clear() {
        for (auto& [key, table] : fonts_) {
            table->texts.clear();
            table->seenOnce.clear();
            table->measured.reset();
        }
        fonts_.clear();
    }
    static constexpr size_t kMaxFonts = 8;
    static constexpr size_t kMaxTextsPerFont = 4096;

private:
    std::unordered_map<QString, std::shared_ptr<LaidOutTexts>> fonts_;
};

LayoutCache& Layouts() {
    static LayoutCache cache;
    static const bool clearedAtExit = [] {
        qAddPostRoutine([] { Layouts().Clear(); });
        return true;
    }();
    (void)clearedAtExit;
    return cache;
}

const LaidOutTexts::Text* LaidOutTexts::Keep(size_t hash, Text&& laidOut) {
    if (texts.size() >= LayoutCache::kMaxTextsPerFont) texts.clear();
    auto& kept = texts.insert_or_assign(hash, std::move(laidOut)).first->second;
    return &kept;
}

bool LaidOutTexts::SeenBefore(size_t hash) {
    if (seenOnce.erase(hash) != 0) return true;
    if (seenOnce.size() >= LayoutCache::kMaxTextsPerFont) seenOnce.clear();
    seenOnce.insert(hash);
    return false;
}

// A text whose drawing the layout cache reproduces exactly: a single line of printable characters
// in a font without decorations (underline and strike-out are left to drawText).
bool Cacheable(const QString& text, const QFont& font) {
    if (font.underline() || font.strikeOut() || font.overline()) return false;
    for (QChar c : text)
        if (!c.isPrint()) return false;
    return true;
}

// The layout drawText makes of a single line: the same shaping of the same font on the same
// device, so the same glyphs at the same positions. The shaping is kept with the layout (endLayout
// would drop it, and glyphRuns or drawing would shape the text again).
std::unique_ptr<QTextLayout> ShapeLine(const QString& text, const QFont& font, QPaintDevice* device) {
    auto layout = std::make_unique<QTextLayout>(text, font, device);
    layout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setNumColumns(text.size());
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    return layout;
}

// The advance of a shaped line, as QFontMetrics::horizontalAdvance gives it.
int LineWidth(const QTextLayout& layout) {
    const QTextLine line = layout.lineAt(0);
    return line.isValid() ? qRound(line.horizontalAdvance()) : 0;
}

qreal LineAscent(const QTextLayout& layout) {
    const QTextLine line = layout.lineAt(0);
    return line.isValid() ? line.ascent() : 0;
}

// A shaped text as kept: its glyph runs and where their ink lies.
LaidOutTexts::Text ToKeep(const std::string& original, const QTextLayout& layout) {
    LaidOutTexts::Text laidOut;
    laidOut.text = original;
    laidOut.runs = layout.glyphRuns();
    laidOut.width = LineWidth(layout);
    laidOut.ascent = LineAscent(layout);
    QRectF ink;
    for (const QGlyphRun& run : laidOut.runs) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QRectF box = raw.boundingRect(glyphs[i]);
            if (!box.isEmpty()) ink |= box.translated(positions[i]);
        }
    }
    laidOut.ink = ink;
    return laidOut;
}

} // namespace

struct TCanvas::Impl {
    QPainter* external = nullptr; // a painter the caller keeps (printer)
    QPaintDevice* device = nullptr;
    std::optional<QRect> clip;
    // The pixels of the polyline being drawn (kept for its capacity).
    QPolygon pixels;
    // The painter a batch keeps open on the image, and the clip set on it.
    std::optional<QPainter> held;
    int batchDepth = 0;
    std::optional<QRect> heldClip;
    // The Qt font of the canvas font last used, and its metrics on the device.
    struct {
        bool valid = false;
        std::string name;
        int height = 0;
        TFontStyles style = 0;
        QPaintDevice* device = nullptr;
        QFont font;
        std::optional<QFontMetrics> metrics;
        // The laid-out texts of this font on the device (image canvases only).
        std::shared_ptr<LaidOutTexts> layouts;
        QPaintDevice* layoutsDevice = nullptr;
    } font;
    // The table of laid-out texts of a font on this canvas's image; null where texts are not kept
    // (a printer, an unbound canvas).
    LaidOutTexts* LayoutsFor(const QFont& qfont) {
        if (external || !device) return nullptr;
        if (!font.layouts || font.layoutsDevice != device) {
            font.layouts = Layouts().ForFont(qfont, device);
            font.layoutsDevice = device;
        }
        return font.layouts.get();
    }

    void EndHeld() {
        held.reset();
        heldClip.reset();
    }
};

// A painter for one drawing operation: on the image a fresh one (so the image is never left with a
// painter open) or the one a batch holds, on a printer the caller's, with the canvas's clip
// applied. changesState: the operation changes the painter's clip or composition mode, which a
// shared painter must get back afterwards (pens, brushes and fonts every operation sets itself).
struct CanvasPainter {
    explicit CanvasPainter(TCanvas& c, bool changesState = false) : canvas(c) {
        TCanvas::Impl& d = *c.d_;
        if (d.external) {
            p = d.external;
            p->save();
            saved = true;
            if (d.clip) p->setClipRect(*d.clip, Qt::IntersectClip);
        } else if (d.held) {
            p = &*d.held;
            if (d.heldClip != d.clip) {
                if (d.clip)
                    p->setClipRect(*d.clip, Qt::ReplaceClip);
                else
                    p->setClipping(false);
                d.heldClip = d.clip;
            }
            shared = true;
            if (changesState) SaveState();
        } else if (c.image_) {
            own.emplace(c.image_);
            p = &*own;
            if (d.clip) p->setClipRect(*d.clip, Qt::IntersectClip);
        }
    }
    ~CanvasPainter() {
        if (p && saved) p->restore();
    }
    // Before a change of the clip or the composition mode: a painter the batch shares gets its
    // state back at the end of the operation.
    void SaveState() {
        if (!shared || saved) return;
        p->save();
        saved = true;
    }
    explicit operator bool() const { return p != nullptr; }
    QPainter* operator->() { return p; }
    QPainter& operator*() { return *p; }

    TCanvas& canvas;
    std::optional<QPainter> own;
    QPainter* p = nullptr;
    bool saved = false;
    bool shared = false; // the batch's painter
};

namespace {

QPen MakePen(const TPen& pen) {
    if (pen.Style == psClear) return QPen(Qt::NoPen);
    QPen q(ToQColor(pen.Color));
    q.setWidth(std::max(1, pen.Width));
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
    switch (pen.Style) {
    case psDash:
        q.setStyle(Qt::DashLine);
        break;
    case psDot:
        q.setStyle(Qt::DotLine);
        break;
    case psDashDot:
        q.setStyle(Qt::DashDotLine);
        break;
    case psDashDotDot:
        q.setStyle(Qt::DashDotDotLine);
        break;
    default:
        q.setStyle(Qt::SolidLine);
        break;
    }
    if (pen.Mode == pmBlack) q.setColor(Qt::black);
    if (pen.Mode == pmWhite) q.setColor(Qt::white);
    return q;
}

// The raster operation of a pen mode (only image surfaces support them).
void ApplyMode(QPainter& p, TPenMode mode, bool onImage) {
    if (!onImage) return;
    switch (mode) {
    case pmNot:
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    case pmXor:
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case pmNotXor:
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        break;
    default:
        break;
    }
}

QRect Normal(int l, int t, int r, int b) {
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    return QRect(l, t, r - l, b - t);
}

} // namespace

TCanvas::TCanvas() : d_(std::make_unique<Impl>()) {}
TCanvas::~TCanvas() = default;

TCanvas::Batch::Batch(TCanvas& canvas) : canvas_(canvas) {
    Impl& d = *canvas_.d_;
    if (d.batchDepth++ == 0 && canvas_.image_ && !d.external) d.held.emplace(canvas_.image_);
}

TCanvas::Batch::~Batch() {
    Impl& d = *canvas_.d_;
    if (--d.batchDepth == 0) d.EndHeld();
}

const QFont& TCanvas::QtFont() {
    auto& f = d_->font;
    if (!f.valid || f.name != font_.Name() || f.height != font_.Height() || f.style != font_.Style()) {
        f.name = font_.Name();
        f.height = font_.Height();
        f.style = font_.Style();
        f.font = ToQFont(font_);
        f.metrics.reset();
        f.layouts.reset();
        f.valid = true;
    }
    return f.font;
}

const QFontMetrics& TCanvas::Metrics() {
    const QFont& font = QtFont();
    auto& f = d_->font;
    if (!f.metrics || f.device != d_->device) {
        f.metrics.emplace(font, d_->device);
        f.device = d_->device;
    }
    return *f.metrics;
}

void TCanvas::DrawText(CanvasPainter& p, const QFont& font, int x, int baseline, const std::string& text,
                       const QRect* clip) {
    const QString q = ToQ(text);
    // The shaping made to measure this very text, if it was the last one measured in this font.
    std::optional<LaidOutTexts::Measured> fresh;
    const LaidOutTexts::Text* laidOut = nullptr;
    if (LaidOutTexts* table = Cacheable(q, font) ? d_->LayoutsFor(font) : nullptr) {
        if (table->measured && table->measured->text == text) fresh = std::move(table->measured);
        table->measured.reset();
        const size_t hash = LaidOutTexts::Hash(text);
        laidOut = table->Find(hash, text);
        // Kept from the second time on; the first time drawn from the measuring shaping if there
        // is one, else by drawText.
        if (!laidOut && table->SeenBefore(hash))
            laidOut =
                table->Keep(hash, ToKeep(text, fresh ? *fresh->layout : *ShapeLine(q, font, d_->device)));
    }
    const qreal ascent = laidOut ? laidOut->ascent : fresh ? LineAscent(*fresh->layout) : 0;
    const QPointF origin(x, baseline - ascent);
    // A clip that cuts nothing of the glyphs is left out: it would change no pixel. (Antialiasing
    // and hinting may reach a pixel or so beyond the outlines.)
    if (clip && !(laidOut &&
                  clip->contains(laidOut->ink.translated(origin).toAlignedRect().adjusted(-2, -2, 2, 2)))) {
        p.SaveState();
        p->setClipRect(*clip, Qt::IntersectClip);
    }
    if (laidOut) {
        for (const QGlyphRun& run : laidOut->runs)
            p->drawGlyphRun(origin, run);
    } else if (fresh) {
        if (const QTextLine line = fresh->layout->lineAt(0); line.isValid()) line.draw(&*p, origin);
    } else {
        p->drawText(x, baseline, q);
    }
}

void TCanvas::BindImage(QImage* image, int ppi) {
    d_->EndHeld();
    d_->external = nullptr;
    d_->device = image;
    image_ = image;
    ppi_ = ppi;
    font_.SetPixelsPerInch(ppi);
}

void TCanvas::BindPainter(QPainter* painter, QPaintDevice* device, int ppi) {
    d_->EndHeld();
    d_->external = painter;
    d_->device = device;
    image_ = nullptr;
    ppi_ = ppi;
    font_.SetPixelsPerInch(ppi);
}

void TCanvas::Unbind() {
    d_->EndHeld();
    d_->external = nullptr;
    d_->device = nullptr;
    image_ = nullptr;
}

bool TCanvas::Bound() const {
    return d_->device != nullptr;
}

int TCanvas::SurfaceWidth() const {
    return d_->device ? d_->device->width() : 0;
}
int TCanvas::SurfaceHeight() const {
    return d_->device ? d_->device->height() : 0;
}

void TCanvas::SetClipRect(const TRect& r) {
    d_->clip = ToQRect(r);
}
void TCanvas::ClearClip() {
    d_->clip.reset();
}

void TCanvas::Touched(const TRect& r) {
    if (!OnDrawn) return;
    // Nothing is drawn outside the clip.
    if (d_->clip) {
        const QRect within = ToQRect(r) & *d_->clip;
        if (within.isEmpty()) return;
        OnDrawn(FromQRect(within));
        return;
    }
    OnDrawn(r);
}

void TCanvas::Paint(const std::function<void(QPainter&)>& fn) {
    CanvasPainter p(*this, true);
    if (!p) return;
    fn(*p);
    Touched({0, 0, SurfaceWidth(), SurfaceHeight()});
}

void TCanvas::LineTo(int x, int y) {
    const TPoint to{x, y};
    PolylineTo(&to, 1);
}

namespace {

// The pixels of a one-pixel line from `from` to `to`, the end point excluded: rounded positions
// along the major axis, as the line rasteriser takes them.
void AppendPixels(QPolygon& pixels, TPoint from, TPoint to) {
    const int dx = to.X - from.X, dy = to.Y - from.Y;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    for (int i = 0; i < steps; ++i) {
        const int px = from.X + static_cast<int>(std::lround(double(dx) * i / steps));
        const int py = from.Y + static_cast<int>(std::lround(double(dy) * i / steps));
        pixels << QPoint(px, py);
    }
}

} // namespace

// Straight one-pixel segments longer than this go to the painter as rectangles, the others as points.
constexpr int kShortSegment = 16;

void TCanvas::PolylineTo(const TPoint* points, int count) {
    if (count <= 0) return;
    const TPoint start = penPos_;
    penPos_ = points[count - 1];
    if (pen_.Style == psClear) return;
    CanvasPainter p(*this, pen_.Mode != pmCopy);
    if (!p) return;
    ApplyMode(*p, pen_.Mode, image_ != nullptr);
    int l = start.X, t = start.Y, r = start.X, b = start.Y;
    if (pen_.Width <= 1 && pen_.Style == psSolid) {
        // One-pixel lines: every pixel from each start up to, not including, its end point.
        const QColor c = pen_.Mode == pmBlack   ? QColor(Qt::black)
                         : pen_.Mode == pmWhite ? QColor(Qt::white)
                                                : ToQColor(pen_.Color);
        p->setPen(c);
        // The pixels of all segments go to the painter in one call. It applies the pen to each
        // point in turn, so a pixel two segments share gets it twice, as with a call per segment
        // (a not or xor pen inverts it back; the tests hold the two ways to the same pixels).
        QPolygon& pixels = d_->pixels;
        pixels.clear();
        TPoint from = start;
        for (int k = 0; k < count; ++k) {
            const TPoint to = points[k];
            const int dx = to.X - from.X, dy = to.Y - from.Y;
            // A long straight segment is one rectangle; the rest go as points.
            if (dy == 0 && std::abs(dx) > kShortSegment)
                p->fillRect(QRect(dx > 0 ? from.X : to.X + 1, from.Y, std::abs(dx), 1), c);
            else if (dx == 0 && std::abs(dy) > kShortSegment)
                p->fillRect(QRect(from.X, dy > 0 ? from.Y : to.Y + 1, 1, std::abs(dy)), c);
            else
                AppendPixels(pixels, from, to);
            l = std::min(l, to.X), t = std::min(t, to.Y), r = std::max(r, to.X), b = std::max(b, to.Y);
            from = to;
        }
        if (!pixels.isEmpty()) p->drawPoints(pixels);
    } else {
        p->setPen(MakePen(pen_));
        TPoint from = start;
        for (int k = 0; k < count; ++k) {
            const TPoint to = points[k];
            p->drawLine(from.X, from.Y, to.X, to.Y);
            l = std::min(l, to.X), t = std::min(t, to.Y), r = std::max(r, to.X), b = std::max(b, to.Y);
            from = to;
        }
    }
    const int w = std::max(1, pen_.Width);
    Touched({l - w, t - w, r + w + 1, b + w + 1});
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    CanvasPainter p(*this, pen_.Mode != pmCopy);
    if (!p) return;
    QRect r = Normal(left, top, right, bottom);
    if (r.isEmpty()) return;
    ApplyMode(*p, pen_.Mode, image_ != nullptr);
    if (brush_.Style != TBrushStyle::bsClear) p->fillRect(r, ToQColor(brush_.Color));
    // A solid outline in the brush's own colour lies on the fill: nothing more to draw (a band of
    // a shading is drawn so).
    const bool outlineOnFill = brush_.Style != TBrushStyle::bsClear && pen_.Style == psSolid &&
                               pen_.Mode == pmCopy && pen_.Color == brush_.Color;
    if (pen_.Style != psClear && !outlineOnFill) {
        QColor c = ToQColor(pen_.Color);
        int w = std::max(1, pen_.Width);
        if (pen_.Style == psSolid) {
            // The outline lies inside the rectangle, right and bottom edges excluded.
            int wx = std::min(w, r.width()), wy = std::min(w, r.height());
            p->fillRect(QRect(r.left(), r.top(), r.width(), wy), c);
            p->fillRect(QRect(r.left(), r.bottom() - wy + 1, r.width(), wy), c);
            p->fillRect(QRect(r.left(), r.top(), wx, r.height()), c);
            p->fillRect(QRect(r.right() - wx + 1, r.top(), wx, r.height()), c);
        } else {
            p->setPen(MakePen(pen_));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    Touched(FromQRect(r));
}

void TCanvas::FillRect(const TRect& rect) {
    CanvasPainter p(*this);
    if (!p) return;
    QRect r = Normal(rect.Left, rect.Top, rect.Right, rect.Bottom);
    p->fillRect(r, ToQColor(brush_.Color));
    Touched(FromQRect(r));
}

void TCanvas::FrameRect(const TRect& rect) {
    CanvasPainter p(*this);
    if (!p) return;
    QRect r = Normal(rect.Left, rect.Top, rect.Right, rect.Bottom);
    if (r.isEmpty()) return;
    QColor c = ToQColor(brush_.Color);
    p->fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    p->fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    p->fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
    Touched(FromQRect(r));
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
    CanvasPainter p(*this);
    if (!p) return;
    QRect r = Normal(left, top, right, bottom);
    p->setPen(MakePen(pen_));
    p->setBrush(brush_.Style == TBrushStyle::bsClear ? QBrush(Qt::NoBrush) : QBrush(ToQColor(brush_.Color)));
    p->drawEllipse(r.adjusted(0, 0, -1, -1));
    Touched(FromQRect(r));
}

void TCanvas::Polygon(const TPoint* points, int count) {
    if (count <= 0) return;
    CanvasPainter p(*this, pen_.Mode != pmCopy);
    if (!p) return;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(points[i].X, points[i].Y);
    ApplyMode(*p, pen_.Mode, image_ != nullptr);
    p->setPen(MakePen(pen_));
    p->setBrush(brush_.Style == TBrushStyle::bsClear ? QBrush(Qt::NoBrush) : QBrush(ToQColor(brush_.Color)));
    p->drawPolygon(poly);
    Touched(
        FromQRect(poly.boundingRect().adjusted(-pen_.Width, -pen_.Width, pen_.Width + 1, pen_.Width + 1)));
}

void TCanvas::Polyline(const TPoint* points, int count) {
    if (count <= 0) return;
    MoveTo(points[0].X, points[0].Y);
    PolylineTo(points + 1, count - 1);
}

int TCanvas::TextWidth(const std::string& text) {
    return Metrics().horizontalAdvance(ToQ(text));
}

int TCanvas::TextWidthToDraw(const std::string& text) {
    const QFont& font = QtFont();
    const QString q = ToQ(text);
    LaidOutTexts* table = Cacheable(q, font) ? d_->LayoutsFor(font) : nullptr;
    if (!table) return Metrics().horizontalAdvance(q);
    if (const LaidOutTexts::Text* kept = table->Find(LaidOutTexts::Hash(text), text)) return kept->width;
    table->measured.emplace();
    table->measured->text = text;
    table->measured->layout = ShapeLine(q, font, d_->device);
    return LineWidth(*table->measured->layout);
}

int TCanvas::TextHeight(const std::string& text) {
    (void)text;
    return Metrics().height();
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    const QFont& f = QtFont();
    const QFontMetrics& fm = Metrics();
    QString q = ToQ(text);
    int w = fm.horizontalAdvance(q);
    {
        CanvasPainter p(*this);
        if (!p) return;
        if (brush_.Style != TBrushStyle::bsClear)
            p->fillRect(QRect(x, y, w, fm.height()), ToQColor(brush_.Color));
        p->setFont(f);
        p->setPen(ToQColor(font_.Color()));
        DrawText(p, f, x, y + fm.ascent(), text, nullptr);
    }
    penPos_ = {x + w, y};
    Touched({x, y, x + w + fm.maxWidth(), y + fm.height()});
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
    const QFont& f = QtFont();
    const QFontMetrics& fm = Metrics();
    CanvasPainter p(*this);
    if (!p) return;
    QRect qr = Normal(r.Left, r.Top, r.Right, r.Bottom);
    if (brush_.Style != TBrushStyle::bsClear) p->fillRect(qr, ToQColor(brush_.Color));
    p->setFont(f);
    p->setPen(ToQColor(font_.Color()));
    DrawText(p, f, x, y + fm.ascent(), text, &qr);
    Touched(FromQRect(qr));
}

TColor TCanvas::Pixel(int x, int y) const {
    if (!image_ || !image_->rect().contains(x, y)) return -1;
    QRgb c = image_->pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    if (image_) {
        if (!image_->rect().contains(x, y)) return;
        if (d_->clip && !d_->clip->contains(x, y)) return;
        QColor c = ToQColor(color);
        image_->setPixel(x, y, c.rgb());
    } else {
        CanvasPainter p(*this);
        if (!p) return;
        p->fillRect(QRect(x, y, 1, 1), ToQColor(color));
    }
    Touched({x, y, x + 1, y + 1});
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& srcRect) {
    QRect d = Normal(dest.Left, dest.Top, dest.Right, dest.Bottom);
    if (d.isEmpty()) return;
    CanvasPainter p(*this, true);
    if (!p) return;
    if (copyMode_ == cmDstInvert) {
        if (image_) {
            p->setCompositionMode(QPainter::RasterOp_NotDestination);
            p->fillRect(d, Qt::black);
        }
        Touched(FromQRect(d));
        return;
    }
    if (!source.image_) return;
    const QRect from = Normal(srcRect.Left, srcRect.Top, srcRect.Right, srcRect.Bottom);
    // From another image, unscaled and from inside it, the pixels go straight across; otherwise
    // through a copy (the source may be this image, or the part outside it reads black).
    const bool direct = &source != this && from.size() == d.size() && source.image_->rect().contains(from);
    QImage src = direct ? QImage() : source.image_->copy(from);
    if (image_) {
        switch (copyMode_) {
        case cmNotSrcCopy:
            p->setCompositionMode(QPainter::RasterOp_NotSource);
            break;
        case cmSrcInvert:
            p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            break;
        case cmSrcAnd:
            p->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            break;
        case cmSrcPaint:
            p->setCompositionMode(QPainter::RasterOp_SourceOrDestination);
            break;
        default:
            p->setCompositionMode(QPainter::CompositionMode_Source);
            break;
        }
    }
    if (direct)
        p->drawImage(d.topLeft(), *source.image_, from);
    else
        p->drawImage(d, src);
    Touched(FromQRect(d));
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    CanvasPainter p(*this);
    if (!p) return;
    const QImage& img = bitmap.Image();
    if (bitmap.TransparentColor != clNone) {
        QImage masked = img.convertToFormat(QImage::Format_ARGB32);
        QRgb key = ToQColor(bitmap.TransparentColor).rgb() & 0xFFFFFF;
        for (int yy = 0; yy < masked.height(); ++yy) {
            auto* line = reinterpret_cast<QRgb*>(masked.scanLine(yy));
            for (int xx = 0; xx < masked.width(); ++xx)
                if ((line[xx] & 0xFFFFFF) == key) line[xx] = 0;
        }
        p->drawImage(x, y, masked);
    } else {
        p->drawImage(x, y, img);
    }
    Touched({x, y, x + img.width(), y + img.height()});
}

// ---------------------------------------------------------------------------------------------

TBitmap::TBitmap() : TBitmap(1, 1) {}

TBitmap::TBitmap(int width, int height) : image_(std::make_unique<QImage>()) {
    SetSize(width, height);
}

TBitmap::~TBitmap() {
    canvas_.Unbind();
}

int TBitmap::Width() const {
    return image_->width();
}
int TBitmap::Height() const {
    return image_->height();
}

void TBitmap::SetSize(int width, int height) {
    canvas_.Unbind();
    memory_.Resize(*image_, width, height);
    image_->fill(Qt::white);
    canvas_.BindImage(image_.get(), 96);
}

bool TBitmap::LoadFromFile(const std::string& path) {
    QImage img;
    if (!img.load(QString::fromUtf8(path.c_str()))) return false;
    *image_ = img.convertToFormat(QImage::Format_RGB32);
    canvas_.BindImage(image_.get(), 96);
    return true;
}

bool TBitmap::LoadFromXpm(const char* const* xpm) {
    QImage img(xpm);
    if (img.isNull()) return false;
    if (img.hasAlphaChannel() && TransparentColor == clNone) {
        // Transparent XPM pixels become the colour named transparent.
        TransparentColor = clFuchsia;
        QImage base(img.size(), QImage::Format_RGB32);
        base.fill(QColor(255, 0, 255));
        QPainter p(&base);
        p.drawImage(0, 0, img);
        p.end();
        img = base;
    }
    *image_ = img.convertToFormat(QImage::Format_RGB32);
    canvas_.BindImage(image_.get(), 96);
    return true;
}

bool TBitmap::SaveToPng(const std::string& path) const {
    return image_->save(QString::fromUtf8(path.c_str()), "PNG");
}
