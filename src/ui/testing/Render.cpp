// Snapshots of forms, controls and canvases as PNG.
#include "ui/testing/Render.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace ui::testing {

// Turns a control or canvas into a PNG file. RenderToPng makes the target's folder, then grabs the
// control's widget into a bitmap and saves that; SaveCanvasPng writes the canvas's own image
// without a grab.
std::unique_ptr<TBitmap> Snapshot(TControl& control) {
    QWidget* w = control.Widget();
    w->ensurePolished();
    QPixmap pix = w->grab();
    auto bmp = std::make_unique<TBitmap>(pix.width(), pix.height());
    bmp->Image() = pix.toImage().convertToFormat(QImage::Format_RGB32);
    bmp->Canvas().BindImage(&bmp->Image(), 96);
    return bmp;
}

static bool EnsureFolder(const std::string& path) {
    // The path is taken as UTF-8, its last part as the file name; mkpath also succeeds when the
    // folder already exists.
    QFileInfo fi(QString::fromUtf8(path.c_str()));
    return QDir().mkpath(fi.absolutePath());
}

bool RenderToPng(TControl& control, const std::string& path) {
    if (!EnsureFolder(path)) return false;
    return Snapshot(control)->SaveToPng(path);
}

bool SaveCanvasPng(TCanvas& canvas, const std::string& path) {
    if (!canvas.Image() || !EnsureFolder(path)) return false;
    return canvas.Image()->save(QString::fromUtf8(path.c_str()), "PNG");
}

std::string PngPath(const std::string& binaryDir, const std::string& name) {
    std::string dir = binaryDir + "/png/";
    QDir().mkpath(QString::fromUtf8(dir.c_str()));
    std::string file = name;
    // The ending is compared with case: "a" gives "a.png", "a.PNG" gives "a.PNG.png".
    if (file.size() < 4 || file.compare(file.size() - 4, 4, ".png") != 0) file += ".png";
    return dir + file;
}

} // namespace ui::testing
