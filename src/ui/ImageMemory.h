#pragma once
// The pixel memory of an image whose size changes (a paint box's backing image, a bitmap): the image
// of a new size is laid over the memory of the image before when that holds enough and no other
// image shares it, so a resize within the size held takes no fresh memory, whose pages the first
// drawing would otherwise fault in one by one.
#include <cstddef>
#include <cstdint>
#include <memory>

class QImage;

namespace ui::detail {

class ImageMemory {
public:
    // Makes image an RGB32 image of width x height (each at least 1). Over the memory held when it
    // is large enough and image is the one image over it (the last one made here, no copy of it
    // shared elsewhere): the pixels are then what the memory held. Otherwise over fresh memory,
    // made present at once, whose pixels are undefined; the memory before stays with the images
    // that still use it.
    void Resize(QImage& image, int width, int height);

private:
    std::shared_ptr<unsigned char[]> memory_;
    size_t bytes_ = 0;
};

// The pixel memories made by ImageMemory so far in this process.
uint64_t PixelMemoriesMade();

} // namespace ui::detail
