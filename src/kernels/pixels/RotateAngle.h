#pragma once
// Turning a picture by any angle with bicubic interpolation.
//
// The angle is in degrees, positive clockwise. The picture turns about its centre; the result is
// either the whole turned picture (the new corners filled with a background) or the largest
// centred rectangle that lies wholly inside it with the ratio of the picture after the nearest
// quarter turn.
#include "kernels/pixels/ImageBuffer.h"

namespace kernels {

struct RotationPlan {
    int sourceWidth = 0, sourceHeight = 0;
    int width = 0, height = 0; // of the result
    // Exactly 0 and +-1 at multiples of 90 degrees, where the result is a quarter turn.
    double cosine = 1, sine = 0;
    int quarterTurns = 0; // 0..3 clockwise when the angle is a multiple of 90, else -1
};

// The angle brought into (-180, 180].
double NormalisedAngle(double degrees);

// The plan of turning a width x height picture by `degrees`. Expanded: the result is
// ceil(w |cos| + h |sin| - 1e-9) x ceil(w |sin| + h |cos| - 1e-9). Cropped: with k the nearest
// quarter turn (halves away from zero), (a, b) the picture's sides after it and c, s the
// absolute cosine and sine of the rest of the angle, the scale is
// min(a / (a c + b s), b / (a s + b c)) and the result floor(scale * a + 1e-9) x
// floor(scale * b + 1e-9), each at least 1. A multiple of 90 degrees gives the quarter turn's
// size in both cases.
RotationPlan PlanRotation(int width, int height, double degrees, bool expand);

// The colour of the result where it lies outside the turned picture.
struct Background {
    uint8_t r = 255, g = 255, b = 255, alpha = 0;
};

// Result pixel (x, y) of a plan, for the given columns and rows of the result only: dst is
// columnCount x rowCount and its pixel (i, j) is the result's pixel (columns[i], rows[j]). With
// dx = x + 0.5 - width / 2.0 and dy = y + 0.5 - height / 2.0 (all in double, unfused) the source
// point is sx = dx * cos + dy * sin + sourceWidth / 2.0 - 0.5 and
// sy = dy * cos - dx * sin + sourceHeight / 2.0 - 0.5. Outside [-0.5, sourceWidth - 0.5] x
// [-0.5, sourceHeight - 0.5] the pixel is the background. Inside, with x0 = floor(sx),
// t = sx - x0 (likewise y0, u), the weights of columns x0 - 1 .. x0 + 2 are K(t + 1), K(t),
// K(1 - t), K(2 - t) for Keys' cubic with a = -0.5:
//   K(x) = (1.5 x - 2.5) x x + 1 for x <= 1, and ((-0.5 x + 2.5) x - 4) x + 2 for 1 < x <= 2;
// columns and rows outside the picture take the nearest edge's. Each channel (alpha too when
// the source has it) is sum over rows j of wy[j] * (sum over columns i of wx[i] * p(i, j)),
// summed in order, and the byte is floor(value + 0.5) clamped to 0..255. At a quarter turn this
// is exactly the quarter-turned pixel. dst.alpha must be non-null when src has alpha; without
// it the background's alpha is unused. Returns false when the sizes do not fit.
bool RotatePicked(const ConstImageBuffer& src, const RotationPlan& plan, const int* columns,
                  int columnCount, const int* rows, int rowCount, Background background,
                  const ImageBuffer& dst);

// The whole result of a plan into dst (plan.width x plan.height).
bool Rotate(const ConstImageBuffer& src, const RotationPlan& plan, Background background,
            const ImageBuffer& dst);

} // namespace kernels
