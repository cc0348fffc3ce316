#pragma once
// Straightforward hand-written loops for the kernels' jobs, with no care for the toolkit's exact
// results: the yardstick the kernels are measured against in the same run. They are built for
// this machine alone (-march=native) and split their rows over the same workers as the kernels,
// so the ratio in the table is the cost of the loops, not of the threads.
#include <cstddef>
#include <cstdint>

namespace reference {

void Negate(const uint8_t* src, uint8_t* dst, size_t pixels);
void ToneTable(const uint8_t* src, uint8_t* dst, size_t pixels, const uint8_t table[256]);
// Grey level with integer weights, (299 R + 587 G + 114 B + 500) / 1000.
void Threshold(const uint8_t* src, uint8_t* dst, size_t pixels, int level);
void MirrorHorizontal(const uint8_t* src, uint8_t* dst, int width, int height);
void MirrorVertical(const uint8_t* src, uint8_t* dst, int width, int height);
// Clockwise, in 64 x 64 tiles split by destination rows.
void Rotate90(const uint8_t* src, uint8_t* dst, int width, int height);
// Running sums along rows into `scratch`, then along columns; edges repeat the end pixel.
// Sums are divided through a float reciprocal.
void Blur2D(const uint8_t* src, uint8_t* scratch, uint8_t* dst, int width, int height, int radius);
// Each output pixel is the mean of a 2 x 2 block (dst is width / 2 by height / 2).
void HalfSize(const uint8_t* src, uint8_t* dst, int width, int height);
// Red, green and blue each through a table of their own.
void ChannelTables(const uint8_t* src, uint8_t* dst, size_t pixels, const uint8_t red[256],
                   const uint8_t green[256], const uint8_t blue[256]);
// Unsharp mask: three rounded box means of the given radii along the rows into `blur`, three
// along the columns (through `scratch`), then in + amount / 100 * (in - blur) wherever
// |in - blur| reaches the threshold, clamped.
void UnsharpMask(const uint8_t* src, uint8_t* blur, uint8_t* scratch, uint8_t* dst, int width,
                 int height, const int radii[3], int amount, int threshold);

} // namespace reference
