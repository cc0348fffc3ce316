/*
 * Plain reference loops for tone operations, mirrors, a quarter turn, box blurs, halving and an
 * unsharp mask, all on packed 8-bit RGB. Each public function splits its work through Split, a
 * thin wrapper over kernels::ParallelFor, into byte, pixel, row or column-byte ranges and runs a
 * file-local range function on every part. Blur2D and UnsharpMask chain several splits through
 * caller-supplied scratch buffers, each reading what the previous one wrote, so their order
 * matters. Within one split, parts write disjoint parts of the output.
 */
#include "ReferenceLoops.h"

#include "kernels/pixels/Parallel.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace reference {

namespace {

// Least work per part: 2^19 bytes or pixels for the flat loops, 64 rows for the row loops.
constexpr size_t kMinPixels = size_t(1) << 19;
constexpr size_t kMinRows = 64;

template <typename Fn> void Split(size_t count, size_t minPerPart, Fn fn) {
    kernels::ParallelFor(count, minPerPart, [&](size_t b, size_t e) { fn(b, e); });
}

// Each loop is a function of its own with its pointers as parameters: a byte store may alias
// any variable the compiler reaches through a reference (a lambda's captures), which would keep
// it from vectorising at all, and no plain hand-written loop has that handicap.

void NegateRange(const uint8_t* s, uint8_t* d, size_t b, size_t e) {
    for (size_t i = b; i < e; ++i)
        d[i] = uint8_t(255 - s[i]);
}

void TableRange(const uint8_t* s, uint8_t* d, size_t b, size_t e, const uint8_t* table) {
    for (size_t i = b; i < e; ++i)
        d[i] = table[s[i]];
}

void ThresholdRange(const uint8_t* s, uint8_t* d, size_t b, size_t e, int level) {
    for (size_t i = b; i < e; ++i) {
        // Integer luma with weights 299/587/114 per thousand, rounded: pure white gives (255000 +
        // 500) / 1000 = 255. Level 0 turns every pixel white, a level above 255 every pixel black.
        const uint32_t grey =
            (299u * s[3 * i] + 587u * s[3 * i + 1] + 114u * s[3 * i + 2] + 500u) / 1000u;
        const uint8_t v = int(grey) >= level ? 255 : 0;
        d[3 * i] = v;
        d[3 * i + 1] = v;
        d[3 * i + 2] = v;
    }
}

// dst must differ from src: pixel x is written to w - 1 - x, which a later x still has to read.
void MirrorRows(const uint8_t* src, uint8_t* dst, size_t w, size_t y0, size_t y1) {
    for (size_t y = y0; y < y1; ++y) {
        const uint8_t* s = src + y * w * 3;
        uint8_t* d = dst + y * w * 3;
        for (size_t x = 0; x < w; ++x) {
            d[3 * (w - 1 - x)] = s[3 * x];
            d[3 * (w - 1 - x) + 1] = s[3 * x + 1];
            d[3 * (w - 1 - x) + 2] = s[3 * x + 2];
        }
    }
}

// Moves whole rows: source row y becomes destination row h - 1 - y.
void FlipRows(const uint8_t* src, uint8_t* dst, size_t row, size_t h, size_t y0, size_t y1) {
    for (size_t y = y0; y < y1; ++y)
        std::memcpy(dst + (h - 1 - y) * row, src + y * row, row);
}

// Clockwise quarter turn of source columns [x0, x1): pixel (x, y) lands in destination row x,
// column h - 1 - y, so the destination is h pixels wide. Visiting 64 x 64 tiles keeps each inner
// sweep within 64 source rows and 64 destination rows.
void RotateTiles(const uint8_t* src, uint8_t* dst, size_t w, size_t h, size_t x0, size_t x1) {
    constexpr size_t kTile = 64;
    for (size_t tx = x0; tx < x1; tx += kTile)
        for (size_t ty = 0; ty < h; ty += kTile)
            for (size_t x = tx; x < std::min(tx + kTile, x1); ++x) {
                uint8_t* d = dst + x * h * 3;
                for (size_t y = ty; y < std::min(ty + kTile, h); ++y) {
                    const uint8_t* s = src + (y * w + x) * 3;
                    uint8_t* p = d + (h - 1 - y) * 3;
                    p[0] = s[0];
                    p[1] = s[1];
                    p[2] = s[2];
                }
            }
}

// Division by the box size as a multiplication by its reciprocal, as one writes it when exact
// truncation does not matter.
void BlurRowsRange(const uint8_t* src, uint8_t* dst, int w, int r, size_t y0, size_t y1) {
    const float inv = 1.0f / float(2 * r + 1);
    for (size_t y = y0; y < y1; ++y) {
        const uint8_t* s = src + y * size_t(w) * 3;
        uint8_t* d = dst + y * size_t(w) * 3;
        int sum0 = 0, sum1 = 0, sum2 = 0;
        // Primes the window for x = 0 with indices clamped at the left: with r = 2 it sums pixel 0
        // three times plus pixels 1 and 2.
        for (int k = -r; k <= r; ++k) {
            const uint8_t* p = s + 3 * std::clamp(k, 0, w - 1);
            sum0 += p[0];
            sum1 += p[1];
            sum2 += p[2];
        }
        for (int x = 0; x < w; ++x) {
            // Truncates: with r = 1 a window sum of 5 gives 1, since 5 / 3 is about 1.67.
            d[3 * x] = uint8_t(float(sum0) * inv);
            d[3 * x + 1] = uint8_t(float(sum1) * inv);
            d[3 * x + 2] = uint8_t(float(sum2) * inv);
            // Slides to x + 1: adds the pixel entering at x + r + 1 and drops the one leaving at x
            // - r, both clamped, so each end keeps repeating its edge pixel.
            const uint8_t* in = s + 3 * std::min(x + r + 1, w - 1);
            const uint8_t* out = s + 3 * std::max(x - r, 0);
            sum0 += in[0] - out[0];
            sum1 += in[1] - out[1];
            sum2 += in[2] - out[2];
        }
    }
}

// The same sliding box run down each byte column [b0, b1), so every channel of every pixel is a
// column of its own; acc keeps one running sum per column of the part.
void BlurColumnsRange(const uint8_t* src, uint8_t* dst, size_t rowBytes, int h, int r, size_t b0,
                      size_t b1) {
    const float inv = 1.0f / float(2 * r + 1);
    std::vector<int> sum(b1 - b0, 0);
    int* acc = sum.data();
    for (int k = -r; k <= r; ++k) {
        const uint8_t* s = src + size_t(std::clamp(k, 0, h - 1)) * rowBytes;
        for (size_t i = b0; i < b1; ++i)
            acc[i - b0] += s[i];
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* d = dst + size_t(y) * rowBytes;
        const uint8_t* in = src + size_t(std::min(y + r + 1, h - 1)) * rowBytes;
        const uint8_t* out = src + size_t(std::max(y - r, 0)) * rowBytes;
        for (size_t i = b0; i < b1; ++i) {
            d[i] = uint8_t(float(acc[i - b0]) * inv);
            acc[i - b0] += in[i] - out[i];
        }
    }
}

// Averages each 2 x 2 block, truncated; destination row y reads source rows 2y and 2y + 1, and an
// odd last column is dropped.
void HalfRows(const uint8_t* src, uint8_t* dst, size_t sw, size_t y0, size_t y1) {
    const size_t dw = sw / 2;
    for (size_t y = y0; y < y1; ++y) {
        const uint8_t* a = src + 2 * y * sw * 3;
        const uint8_t* b = a + sw * 3;
        uint8_t* d = dst + y * dw * 3;
        for (size_t x = 0; x < dw; ++x)
            for (int c = 0; c < 3; ++c)
                d[3 * x + c] = uint8_t(
                    (a[6 * x + c] + a[6 * x + 3 + c] + b[6 * x + c] + b[6 * x + 3 + c]) / 4);
    }
}

void ChannelRange(const uint8_t* s, uint8_t* d, size_t b, size_t e, const uint8_t* red,
                  const uint8_t* green, const uint8_t* blue) {
    for (size_t i = b; i < e; ++i) {
        d[3 * i] = red[s[3 * i]];
        d[3 * i + 1] = green[s[3 * i + 1]];
        d[3 * i + 2] = blue[s[3 * i + 2]];
    }
}

// One rounded box mean along each row of [y0, y1), the window clamped at the ends.
void MeanRowsRange(const uint8_t* src, uint8_t* dst, int w, int r, size_t y0, size_t y1) {
    const float inv = 1.0f / float(2 * r + 1);
    for (size_t y = y0; y < y1; ++y) {
        const uint8_t* s = src + y * size_t(w) * 3;
        uint8_t* d = dst + y * size_t(w) * 3;
        int sum0 = 0, sum1 = 0, sum2 = 0;
        for (int k = -r; k <= r; ++k) {
            const uint8_t* p = s + 3 * std::clamp(k, 0, w - 1);
            sum0 += p[0];
            sum1 += p[1];
            sum2 += p[2];
        }
        for (int x = 0; x < w; ++x) {
            // Adding r before dividing by 2r + 1 rounds to nearest: r = 1 and sum 5 give 6 / 3 =
            // 2, where BlurRowsRange gives 1.
            d[3 * x] = uint8_t(float(sum0 + r) * inv);
            d[3 * x + 1] = uint8_t(float(sum1 + r) * inv);
            d[3 * x + 2] = uint8_t(float(sum2 + r) * inv);
            const uint8_t* in = s + 3 * std::min(x + r + 1, w - 1);
            const uint8_t* out = s + 3 * std::max(x - r, 0);
            sum0 += in[0] - out[0];
            sum1 += in[1] - out[1];
            sum2 += in[2] - out[2];
        }
    }
}

void MeanColumnsRange(const uint8_t* src, uint8_t* dst, size_t rowBytes, int h, int r, size_t b0,
                      size_t b1) {
    const float inv = 1.0f / float(2 * r + 1);
    std::vector<int> sum(b1 - b0, 0);
    int* acc = sum.data();
    for (int k = -r; k <= r; ++k) {
        const uint8_t* s = src + size_t(std::clamp(k, 0, h - 1)) * rowBytes;
        for (size_t i = b0; i < b1; ++i)
            acc[i - b0] += s[i];
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* d = dst + size_t(y) * rowBytes;
        const uint8_t* in = src + size_t(std::min(y + r + 1, h - 1)) * rowBytes;
        const uint8_t* out = src + size_t(std::max(y - r, 0)) * rowBytes;
        for (size_t i = b0; i < b1; ++i) {
            // Rounded the same way as MeanRowsRange.
            d[i] = uint8_t(float(acc[i - b0] + r) * inv);
            acc[i - b0] += in[i] - out[i];
        }
    }
}

// Unsharp push per byte: diff is source minus blur, scaled by amount per cent and rounded, added
// in diff's direction and clamped. Example: s 120, blur 100, amount 150 gives push 30 and 150; a
// threshold of 25 keeps 120, since 20 < 25.
void PushRange(const uint8_t* s, const uint8_t* blur, uint8_t* d, size_t b, size_t e, int amount,
               int threshold) {
    for (size_t i = b; i < e; ++i) {
        const int diff = s[i] - blur[i];
        const int push = (amount * (diff < 0 ? -diff : diff) + 50) / 100;
        const int v = s[i] + (diff < 0 ? -push : push);
        const int out = v < 0 ? 0 : (v > 255 ? 255 : v);
        d[i] = (diff < 0 ? -diff : diff) < threshold ? s[i] : uint8_t(out);
    }
}

} // namespace

void Negate(const uint8_t* src, uint8_t* dst, size_t pixels) {
    // Split over bytes (pixels * 3), as negation treats every channel alike.
    Split(pixels * 3, kMinPixels, [&](size_t b, size_t e) { NegateRange(src, dst, b, e); });
}

void ToneTable(const uint8_t* src, uint8_t* dst, size_t pixels, const uint8_t table[256]) {
    Split(pixels * 3, kMinPixels, [&](size_t b, size_t e) { TableRange(src, dst, b, e, table); });
}

void Threshold(const uint8_t* src, uint8_t* dst, size_t pixels, int level) {
    Split(pixels, kMinPixels, [&](size_t b, size_t e) { ThresholdRange(src, dst, b, e, level); });
}

void MirrorHorizontal(const uint8_t* src, uint8_t* dst, int width, int height) {
    Split(size_t(height), kMinRows,
          [&](size_t y0, size_t y1) { MirrorRows(src, dst, size_t(width), y0, y1); });
}

void MirrorVertical(const uint8_t* src, uint8_t* dst, int width, int height) {
    const size_t row = size_t(width) * 3, h = size_t(height);
    Split(h, kMinRows, [&](size_t y0, size_t y1) { FlipRows(src, dst, row, h, y0, y1); });
}

void Rotate90(const uint8_t* src, uint8_t* dst, int width, int height) {
    // Destination row x is source column x read bottom to top; parts are whole tile rows.
    const size_t w = size_t(width), h = size_t(height), tileRows = (w + 63) / 64;
    // One unit per 64 source columns, the last part ending at w: w = 6000 gives 94 units, the last
    // covering columns 5952 to 5999.
    Split(tileRows, 1, [&](size_t t0, size_t t1) {
        RotateTiles(src, dst, w, h, t0 * 64, std::min(t1 * 64, w));
    });
}

void Blur2D(const uint8_t* src, uint8_t* scratch, uint8_t* dst, int width, int height, int radius) {
    Split(size_t(height), kMinRows,
          [&](size_t y0, size_t y1) { BlurRowsRange(src, scratch, width, radius, y0, y1); });
    // The column pass reads what the row pass wrote to scratch, so the splits keep this order;
    // parts are byte columns, at least 4096 each.
    const size_t rowBytes = size_t(width) * 3;
    Split(rowBytes, 4096, [&](size_t b0, size_t b1) {
        BlurColumnsRange(scratch, dst, rowBytes, height, radius, b0, b1);
    });
}

void HalfSize(const uint8_t* src, uint8_t* dst, int width, int height) {
    // height / 2 drops an odd last source row.
    Split(size_t(height / 2), kMinRows,
          [&](size_t y0, size_t y1) { HalfRows(src, dst, size_t(width), y0, y1); });
}

void ChannelTables(const uint8_t* src, uint8_t* dst, size_t pixels, const uint8_t red[256],
                   const uint8_t green[256], const uint8_t blue[256]) {
    Split(pixels, kMinPixels,
          [&](size_t b, size_t e) { ChannelRange(src, dst, b, e, red, green, blue); });
}

void UnsharpMask(const uint8_t* src, uint8_t* blur, uint8_t* scratch, uint8_t* dst, int width,
                 int height, const int radii[3], int amount, int threshold) {
    const size_t rowBytes = size_t(width) * 3;
    // Rows: src -> blur -> scratch -> blur; columns: blur -> scratch -> blur -> scratch.
    const uint8_t* from[3] = {src, blur, scratch};
    uint8_t* to[3] = {blur, scratch, blur};
    // Pass i uses radii[i] in both directions, and no pass reads and writes the same buffer.
    for (int pass = 0; pass < 3; ++pass)
        Split(size_t(height), kMinRows, [&](size_t y0, size_t y1) {
            MeanRowsRange(from[pass], to[pass], width, radii[pass], y0, y1);
        });
    // Columns start from blur, where the last row pass ended, and finish in scratch, which then
    // holds the final blur.
    const uint8_t* columnsFrom[3] = {blur, scratch, blur};
    uint8_t* columnsTo[3] = {scratch, blur, scratch};
    for (int pass = 0; pass < 3; ++pass)
        Split(rowBytes, 4096, [&](size_t b0, size_t b1) {
            MeanColumnsRange(columnsFrom[pass], columnsTo[pass], rowBytes, height, radii[pass], b0,
                             b1);
        });
    // Compares src with the blur left in scratch, byte by byte over the whole image.
    Split(rowBytes * size_t(height), kMinPixels,
          [&](size_t b, size_t e) { PushRange(src, scratch, dst, b, e, amount, threshold); });
}

} // namespace reference
