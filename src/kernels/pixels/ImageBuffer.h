#pragma once
// Plain views of an image's pixel memory, as the pixel kernels see it.
//
// Pixels are stored row by row, top row first, 3 bytes per pixel (red, green, blue) with no
// padding between rows, exactly like the toolkit's image data. The optional alpha plane holds one
// byte per pixel in the same order. The views never own memory.
#include <cstddef>
#include <cstdint>

namespace kernels {

struct ImageBuffer {
    uint8_t* rgb = nullptr;   // width * height * 3 bytes
    uint8_t* alpha = nullptr; // width * height bytes, or null when the image has no alpha
    int width = 0;
    int height = 0;

    size_t Pixels() const {
        return size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0);
    }
};

struct ConstImageBuffer {
    const uint8_t* rgb = nullptr;
    const uint8_t* alpha = nullptr;
    int width = 0;
    int height = 0;

    ConstImageBuffer() = default;
    ConstImageBuffer(const uint8_t* rgb_, const uint8_t* alpha_, int width_, int height_)
        : rgb(rgb_), alpha(alpha_), width(width_), height(height_) {}
    // A writable buffer may always be read.
    ConstImageBuffer(const ImageBuffer& b) // NOLINT(google-explicit-constructor)
        : rgb(b.rgb), alpha(b.alpha), width(b.width), height(b.height) {}

    size_t Pixels() const {
        return size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0);
    }
};

// The colour an image treats as transparent. Operations that build a grey level keep pixels of
// this colour as they are (the toolkit's greyscale conversion does the same).
struct MaskColour {
    bool enabled = false;
    uint8_t r = 0, g = 0, b = 0;
};

} // namespace kernels
