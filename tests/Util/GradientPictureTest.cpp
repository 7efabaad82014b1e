// Draws gradients onto a pixel canvas and writes them as a PNG to look at
// (KOVA_BINARY_DIR/png/util_gradients.png), checking the pixels a user would see.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RecordingUiHooks.h"
#include "Util/RandomRound.h"

namespace {

// A canvas over an RGB pixel buffer: rectangles are outlined in the pen colour and filled with
// the brush, the right and bottom edges excluded.
class PixelCanvas : public CanvasHook {
public:
    PixelCanvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w * h), 0xFFFFFF) {}
    void SetPenColor(TColor c) override { pen_ = c; }
    void SetBrushColor(TColor c) override { brush_ = c; }
    void Rectangle(int l, int t, int r, int b) override {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) {
                const bool edge = y == t || y == b - 1 || x == l || x == r - 1;
                Set(x, y, edge ? pen_ : brush_);
            }
    }
    void Set(int x, int y, TColor c) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y * width + x)] = c;
    }
    TColor At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }

    int width, height;
    std::vector<TColor> pixels;

private:
    TColor pen_ = 0, brush_ = 0;
};

uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void Put32(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<char>((v >> s) & 0xFF));
}

void Chunk(std::string& png, const char* type, const std::string& data) {
    Put32(png, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    Put32(png, Crc32(body));
}

// An uncompressed (stored-block) PNG of the canvas.
void WritePng(const PixelCanvas& canvas, const std::string& path) {
    std::string raw;
    for (int y = 0; y < canvas.height; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < canvas.width; ++x) {
            const TColor c = canvas.At(x, y);
            raw.push_back(static_cast<char>(c & 0xFF));
            raw.push_back(static_cast<char>((c >> 8) & 0xFF));
            raw.push_back(static_cast<char>((c >> 16) & 0xFF));
        }
    }
    std::string z = "\x78\x01";
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    for (size_t pos = 0; pos < raw.size() || pos == 0; pos += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        z.push_back(pos + n >= raw.size() ? 1 : 0);
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z += raw.substr(pos, n);
        if (n == 0) break;
    }
    Put32(z, (b << 16) | a);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    Put32(header, static_cast<uint32_t>(canvas.width));
    Put32(header, static_cast<uint32_t>(canvas.height));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", "");
    std::ofstream(path, std::ios::binary) << png;
}

TEST(GradientPicture, BandsCoverTheAreaWithoutGaps) {
    RecordingUiHooks ui;
    PixelCanvas canvas(240, 130);
    // Top: a horizontal gradient from navy to white in 12 bands; bottom: a vertical one from red to
    // yellow in 8 bands, drawn with a clip rectangle that cuts off its right quarter.
    DrawGradientRect(canvas, 0x800000, 0xFFFFFF, true, TRect{10, 10, 230, 60}, TRect{10, 10, 230, 60}, 12);
    DrawGradientRect(canvas, 0x0000FF, 0x00FFFF, false, TRect{10, 70, 175, 120}, TRect{10, 70, 230, 120}, 8);
    std::filesystem::create_directories(KOVA_BINARY_DIR "/png");
    WritePng(canvas, KOVA_BINARY_DIR "/png/util_gradients.png");

    // No white gap anywhere inside either area.
    for (int y = 10; y < 60; ++y)
        for (int x = 10; x < 229; ++x)
            ASSERT_NE(canvas.At(x, y), 0xFFFFFF) << x << "," << y;
    for (int y = 70; y < 120; ++y)
        for (int x = 10; x < 175; ++x)
            ASSERT_NE(canvas.At(x, y), 0xFFFFFF) << x << "," << y;
    // Nothing drawn outside the clip rectangle.
    for (int y = 70; y < 120; ++y)
        for (int x = 175; x < 240; ++x)
            ASSERT_EQ(canvas.At(x, y), 0xFFFFFF) << x << "," << y;
    // The first band is the start colour; the red channel never falls from left to right.
    EXPECT_EQ(canvas.At(12, 30), 0x800000);
    int lastRed = -1;
    for (int x = 12; x < 228; x += 4) {
        const int red = canvas.At(x, 30) & 0xFF;
        EXPECT_GE(red, lastRed) << x;
        lastRed = red;
    }
    EXPECT_GT(lastRed, 200) << "the last band is near the end colour";
}

} // namespace
