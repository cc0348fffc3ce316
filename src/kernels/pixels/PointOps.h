#pragma once
// Per-pixel colour rules on packed RGB data (3 bytes per pixel, see ImageBuffer.h).
//
// Every function here reads `src` and writes `dst`, which may be the same buffer (in place) but
// must not otherwise overlap. `pixels` counts pixels, not bytes. Alpha planes are never touched:
// none of these rules changes alpha, so the caller keeps or copies the plane as it is.
#include "kernels/pixels/ImageBuffer.h"

#include <cstddef>
#include <cstdint>

namespace kernels {

// (R, G, B) -> (255 - R, 255 - G, 255 - B).
void Negate(const uint8_t* src, uint8_t* dst, size_t pixels);

// Brightness/contrast tone table: slope = tan(contrast / 100.01 * pi_f * 0.25 + quarterPi_f) in
// double precision, where pi_f and quarterPi_f are pi and pi/4 rounded to single precision; entry
// i is ((i - 128) * slope + 128 + brightness) in double, rounded to single precision, clamped to
// 0..255 and truncated. brightness and contrast are meant to lie in -100..100.
void BuildToneTable(int brightness, int contrast, uint8_t table[256]);

// Maps the red, green and blue value of every pixel through the same 256-entry table.
void ApplyToneTable(const uint8_t* src, uint8_t* dst, size_t pixels, const uint8_t table[256]);

// Maps red, green and blue through a table of their own each.
void ApplyChannelTables(const uint8_t* src, uint8_t* dst, size_t pixels, const uint8_t red[256],
                        const uint8_t green[256], const uint8_t blue[256]);

// White balance for a temperature change t (-100..100): with tf = float(t),
// redFactor = float(500.0 / (500.0 - tf)) and blueFactor = float(500.0 / (tf + 500.0));
// red becomes min(255, trunc(red * double(redFactor))), blue likewise with blueFactor, and green
// stays. The tables give the new red and blue value for every old one.
void BuildWhiteBalanceTables(int temperature, uint8_t red[256], uint8_t blue[256]);
void WhiteBalance(const uint8_t* src, uint8_t* dst, size_t pixels, int temperature);

// Grey level of one colour as the toolkit's ConvertToGreyscale(0.299, 0.587, 0.114) computes it:
// round-half-away(R * 0.299 + G * 0.587 + B * 0.114) evaluated in double precision.
uint8_t GreyLevel(uint8_t r, uint8_t g, uint8_t b);

// The red component of the toolkit's ConvertToGreyscale(0.299, 0.587, 0.114) copy, per pixel:
// GreyLevel, except that a pixel of the enabled mask colour keeps its colour, so its level is its
// own red value. Writes one byte per pixel to `levels` (which must not overlap `src`).
void GreyLevels(const uint8_t* src, uint8_t* levels, size_t pixels, MaskColour mask);

// Same result as the toolkit's ConvertToGreyscale(0.299, 0.587, 0.114) on the RGB data: every
// pixel becomes (L, L, L) except pixels of the enabled mask colour, which stay.
void ConvertToGreyscale(const uint8_t* src, uint8_t* dst, size_t pixels, MaskColour mask);

enum class TintColour { Red, Green, Blue };

// Keeps the colour of pixels that lean towards one hue and turns all others grey. L is the pixel's
// level as GreyLevels gives it (mask rule included) and dR, dG, dB its channels minus L.
//   Red:   keeps when dR >= 0  and dG <= 10 and dB <= 10
//   Green: keeps when dG >= 0  and dR <= 40 and dB <= 40
//   Blue:  keeps when dB >= 15 and dG <= 60 and dR <= 60
// A pixel that is not kept becomes (L, L, L).
void Tint(const uint8_t* src, uint8_t* dst, size_t pixels, TintColour colour, MaskColour mask);

// Two-colour black and white: a pixel whose level (as GreyLevels gives it, mask rule included) is
// below `limit` becomes (0, 0, 0), any other (255, 255, 255).
void Threshold(const uint8_t* src, uint8_t* dst, size_t pixels, int limit, MaskColour mask);

} // namespace kernels
