#pragma once
// Pictures of what a user would see: any form or control, or a canvas, as PNG.
#include <memory>
#include <string>

#include "ui/ui.h"

namespace ui::testing {

// A snapshot of a control (a form: its whole window) as drawn now; shown or not.
std::unique_ptr<TBitmap> Snapshot(TControl& control);
// Writes the snapshot as PNG; creates the folder. False when it cannot be written.
bool RenderToPng(TControl& control, const std::string& path);
// Writes an image-backed canvas (a bitmap's, a paint box's backing image) as PNG.
bool SaveCanvasPng(TCanvas& canvas, const std::string& path);
// binaryDir + "/png/" + name (+ ".png" when missing), creating the folder.
std::string PngPath(const std::string& binaryDir, const std::string& name);

} // namespace ui::testing
