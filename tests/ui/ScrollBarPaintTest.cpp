// The scroll bar's paint: a tall bar reaches the paint device in bands of fewer lines than Qt's
// raster engine hands to its thread pool in pieces, and looks exactly as the application's style
// draws it in one piece.
#include <gtest/gtest.h>

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <algorithm>
#include <memory>

#include "ui/Internal.h"
#include "ui/ui.h"

namespace {

// A paint device that draws nothing and records, for every drawing operation, the device area it
// may change: the operation's bounds cut to the painter's clip.
class ClipRecorder : public QPaintEngine {
public:
    ClipRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return User; }

    void drawRects(const QRect* rects, int count) override {
        for (int i = 0; i < count; ++i)
            Record(QRectF(rects[i]));
    }
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i)
            Record(rects[i]);
    }
    void drawLines(const QLine* lines, int count) override {
        for (int i = 0; i < count; ++i)
            Record(QRectF(lines[i].p1(), lines[i].p2()).normalized().adjusted(-1, -1, 1, 1));
    }
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i)
            Record(QRectF(lines[i].p1(), lines[i].p2()).normalized().adjusted(-1, -1, 1, 1));
    }
    void drawEllipse(const QRectF& r) override { Record(r); }
    void drawPath(const QPainterPath& path) override { Record(path.boundingRect().adjusted(-1, -1, 1, 1)); }
    void drawPoints(const QPointF* points, int count) override {
        for (int i = 0; i < count; ++i)
            Record(QRectF(points[i], QSizeF(1, 1)));
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon << points[i];
        Record(polygon.boundingRect().adjusted(-1, -1, 1, 1));
    }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { Record(r); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        Record(r);
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap&, const QPointF&) override { Record(r); }
    void drawTextItem(const QPointF& p, const QTextItem&) override { Record(QRectF(p, QSizeF(1, 1))); }

    // The device areas recorded, in whole pixels of the device (ratio of them to a unit).
    std::vector<QRect> areas;
    qreal ratio = 1;

private:
    void Record(const QRectF& bounds) {
        QRectF r = painter()->transform().mapRect(bounds);
        if (painter()->hasClipping()) r &= painter()->transform().mapRect(painter()->clipBoundingRect());
        r = QTransform::fromScale(ratio, ratio).mapRect(r);
        if (!r.isEmpty()) areas.push_back(r.toAlignedRect());
    }
};

// A device of width x height units, ratio pixels to a unit.
class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(int width, int height, int ratio = 1) : width_(width), height_(height), ratio_(ratio) {
        engine.ratio = ratio;
    }
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable ClipRecorder engine;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return width_ * ratio_;
        case PdmHeight:
            return height_ * ratio_;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return ratio_;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(ratio_ * QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    int width_, height_, ratio_;
};

struct ScrollBarPaint : ::testing::Test {
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetClientSize(200, 1100);
        bar = new TScrollBar(form.get(), sbVertical);
        bar->SetBounds(0, 0, 16, 1008);
        bar->SetParams(40000, 0, 99000);
        bar->SetPageSize(60);
        form->ShowForm();
        Application->ProcessMessages();
    }
    void TearDown() override { form->HideForm(); }
    std::unique_ptr<TForm> form;
    TScrollBar* bar = nullptr;
};

// A bar of 1,008 lines: every drawing operation reaches fewer than 96 lines of the device, and the
// operations together reach every line of the bar.
TEST_F(ScrollBarPaint, ATallBarIsDrawnInBandsOfFewerThan96Lines) {
    QWidget* widget = bar->Widget();
    RecordingDevice device(widget->width(), widget->height());
    // The bar itself, without the background the parent gives it.
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    const std::vector<QRect>& areas = device.engine.areas;
    ASSERT_FALSE(areas.empty());
    std::vector<bool> reached(size_t(widget->height()), false);
    for (const QRect& a : areas) {
        EXPECT_LE(a.height(), ui::detail::kScrollBarBandLines) << a.top() << ".." << a.bottom();
        for (int y = std::max(0, a.top()); y <= std::min(a.bottom(), widget->height() - 1); ++y)
            reached[size_t(y)] = true;
    }
    EXPECT_EQ(std::count(reached.begin(), reached.end(), false), 0);
}

// The banded bar's pixels are those of the application's style drawing the same bar in one piece,
// at rest and with the slider held down.
TEST_F(ScrollBarPaint, ABandedBarLooksAsTheStyleDrawsIt) {
    auto* plain = static_cast<QScrollBar*>(bar->Widget());
    std::unique_ptr<QStyle> style(QStyleFactory::create(QApplication::style()->name()));
    QScrollBar reference(Qt::Vertical);
    reference.setStyle(style.get());
    reference.setPalette(plain->palette());
    reference.resize(plain->size());
    reference.setRange(plain->minimum(), plain->maximum());
    reference.setPageStep(plain->pageStep());
    reference.setValue(plain->value());
    for (const bool down : {false, true}) {
        SCOPED_TRACE(down ? "slider down" : "at rest");
        plain->setSliderDown(down);
        reference.setSliderDown(down);
        const QImage banded = plain->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage whole = reference.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(banded.size(), QSize(16, 1008));
        EXPECT_TRUE(banded == whole);
    }
    plain->setSliderDown(false);
}

// On a device of two pixels per unit (a high-density screen) the bands are half as many units
// tall, so that none reaches 96 of the device's lines, and the bar's pixels are again the style's.
TEST_F(ScrollBarPaint, OnADenseDeviceTheBandsCountTheDevicesLines) {
    QStyleOptionSlider option;
    option.initFrom(bar->Widget());
    option.rect = QRect(0, 0, 16, 1008);
    option.orientation = Qt::Vertical;
    option.minimum = 0;
    option.maximum = 1000;
    option.pageStep = 60;
    option.singleStep = 1;
    option.sliderPosition = option.sliderValue = 400;
    option.subControls = QStyle::SC_All;
    std::unique_ptr<QStyle> base(QStyleFactory::create(QApplication::style()->name()));
    QImage banded(32, 2016, QImage::Format_ARGB32_Premultiplied), whole = banded;
    for (QImage* image : {&banded, &whole}) {
        image->setDevicePixelRatio(2);
        image->fill(Qt::white);
        QPainter p(image);
        (image == &banded ? ui::detail::ScrollBarStyle() : base.get())
            ->drawComplexControl(QStyle::CC_ScrollBar, &option, &p, bar->Widget());
    }
    EXPECT_TRUE(banded == whole);
    RecordingDevice device(16, 1008, 2);
    QPainter p(&device);
    ui::detail::ScrollBarStyle()->drawComplexControl(QStyle::CC_ScrollBar, &option, &p, bar->Widget());
    p.end();
    ASSERT_FALSE(device.engine.areas.empty());
    for (const QRect& a : device.engine.areas)
        EXPECT_LE(a.height(), ui::detail::kScrollBarBandLines) << a.top() << ".." << a.bottom();
}

} // namespace
