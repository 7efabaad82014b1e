#include "ui/ImageMemory.h"

#include <QImage>

#include <algorithm>

#include "platform/Memory.h"

namespace ui::detail {

namespace {

uint64_t made = 0;

// Each image over the memory holds a share of it until Qt lets the image's data go.
void ReleaseShare(void* share) {
    delete static_cast<std::shared_ptr<uchar[]>*>(share);
}

} // namespace

void ImageMemory::Resize(QImage& image, int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    const qsizetype line = qsizetype(width) * 4;
    const size_t bytes = size_t(line) * size_t(height);
    // The memory is free for the new size when no image uses it but image itself, unshared (the
    // share this keeps and that image's own); an image that another holds a copy of keeps its pixels.
    const bool imageOverIt = memory_ && image.constBits() == memory_.get();
    const bool free =
        memory_ && (imageOverIt ? image.isDetached() && memory_.use_count() == 2 : memory_.use_count() == 1);
    if (!free || bytes > bytes_) {
        memory_.reset(new uchar[bytes]);
        bytes_ = bytes;
        ++made;
        // Every pixel of the new image is about to be written.
        platform::PrefaultForWriting(memory_.get(), bytes);
    }
    image = QImage(memory_.get(), width, height, line, QImage::Format_RGB32, ReleaseShare,
                   new std::shared_ptr<uchar[]>(memory_));
}

uint64_t PixelMemoriesMade() {
    return made;
}

} // namespace ui::detail
