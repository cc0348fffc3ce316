// Turning by any angle: the bicubic formula written out here, the quarter turns against the
// plain ones, and the sizes of the expanded and cropped results.
#include "KernelTestImages.h"

#include "kernels/pixels/Geometry.h"
#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/RotateAngle.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kernels;

namespace {

// Bicubic weight for a tap at distance x from the sample point. For x = 0.5 it gives (0.75 - 2.5)
// * 0.25 + 1 = 0.5625, and for x = 1.5 it gives -0.0625, so the four taps of a half-way sample
// weigh -0.0625, 0.5625, 0.5625, -0.0625 and sum to 1.
double Cubic(double x) {
    x = std::fabs(x);
    if (x <= 1)
        return (1.5 * x - 2.5) * x * x + 1;
    if (x <= 2)
        return ((-0.5 * x + 2.5) * x - 4) * x + 2;
    return 0;
}

// Taps that fall beyond the picture repeat its edge pixel instead of reading outside.
int Clamped(int v, int size) {
    return v < 0 ? 0 : v >= size ? size - 1 : v;
}

// Result pixel (x, y), channel ch (3 for alpha), from the documented formula.
int FormulaPixel(const wxImage& img, const RotationPlan& plan, int x, int y, int ch,
                 Background bg) {
    // Offset of the result pixel's centre from the result's centre, in pixels.
    const double dx = x + 0.5 - plan.width / 2.0;
    const double dy = y + 0.5 - plan.height / 2.0;
    // Turns that offset back into the source and moves it to pixel-index coordinates, where pixel
    // i's centre sits at i. Hence the -0.5 after adding half the source size.
    const double sx = dx * plan.cosine + dy * plan.sine + img.GetWidth() / 2.0 - 0.5;
    const double sy = dy * plan.cosine - dx * plan.sine + img.GetHeight() / 2.0 - 0.5;
    // Points beyond the outer edges of the source's border pixels take the background. Channel 3
    // selects its alpha.
    if (sx < -0.5 || sx > img.GetWidth() - 0.5 || sy < -0.5 || sy > img.GetHeight() - 0.5)
        return ch == 0 ? bg.r : ch == 1 ? bg.g : ch == 2 ? bg.b : bg.alpha;
    // The four taps in each direction run from floor - 1 to floor + 2 around the sample point.
    const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
    double total = 0;
    for (int j = -1; j <= 2; ++j) {
        double across = 0;
        for (int i = -1; i <= 2; ++i) {
            const int px = Clamped(x0 + i, img.GetWidth()), py = Clamped(y0 + j, img.GetHeight());
            const int v = ch == 3 ? img.GetAlpha()[py * img.GetWidth() + px]
                                  : img.GetData()[(py * img.GetWidth() + px) * 3 + ch];
            across += Cubic(sx - (x0 + i)) * v;
        }
        total += Cubic(sy - (y0 + j)) * across;
    }
    // Rounds half up and clamps to 0..255, since the negative lobes of the cubic can overshoot
    // past either end.
    return int(std::fmin(255.0, std::fmax(0.0, std::floor(total + 0.5))));
}

// Makes a result of the plan's size, with alpha only if the source has it, and fills it with
// Rotate. A refusal fails the calling test through EXPECT_TRUE.
wxImage Turned(const wxImage& img, const RotationPlan& plan, Background bg = {}) {
    wxImage out = kt::BlankLike(plan.width, plan.height, img.HasAlpha());
    EXPECT_TRUE(Rotate(kt::View(img), plan, bg, kt::MutableView(out)));
    return out;
}

} // namespace

// Every pixel and channel must equal FormulaPixel exactly, with no tolerance. ASSERT_EQ leaves the
// test at the first mismatch, so one report is not buried under thousands.
TEST(RotateAngle, EveryPixelEqualsTheBicubicFormula) {
    // Pictures without alpha take four pixels at a time where the processor allows: a row
    // width that is no multiple of four and a background of three different values show a lane
    // or a channel taken for another.
    for (const bool alpha : {true, false})
        for (double angle : {0.1, -0.1, 3.7, -12.5, 30.0, 44.9, 45.0, -45.0, 60.3, 135.0, -179.9})
            for (bool expand : {false, true})
                for (int threads : {1, 2}) {
                    // One and two threads must both give the formula's exact values.
                    SetThreadCount(threads);
                    const wxImage img = kt::RandomImage(23, 14, alpha, 9);
                    const Background bg =
                        alpha ? Background{255, 255, 255, 0} : Background{10, 200, 77, 0};
                    const RotationPlan plan = PlanRotation(23, 14, angle, expand);
                    const wxImage out = Turned(img, plan, bg);
                    for (int y = 0; y < plan.height; ++y)
                        for (int x = 0; x < plan.width; ++x)
                            for (int ch = 0; ch < (alpha ? 4 : 3); ++ch) {
                                const int got = ch == 3
                                                    ? out.GetAlpha()[y * plan.width + x]
                                                    : out.GetData()[(y * plan.width + x) * 3 + ch];
                                ASSERT_EQ(got, FormulaPixel(img, plan, x, y, ch, bg))
                                    << angle << (expand ? " expanded" : " cropped") << " at " << x
                                    << "," << y << " channel " << ch << (alpha ? " alpha" : "");
                            }
                }
    // Set back to 0 so that tests run later do not inherit the count left here.
    SetThreadCount(0);
}

// Angles that differ by whole turns must give the same quarter turn: 90, -270 and 450 all match
// the toolkit's clockwise Rotate90.
TEST(RotateAngle, QuarterTurnsArePlainTurns) {
    for (bool alpha : {false, true}) {
        const wxImage img = kt::PhotoLikeImage(31, 17, alpha, 4);
        const wxImage cw = img.Rotate90(true), ccw = img.Rotate90(false);
        const wxImage half = img.Rotate180();
        struct Case {
            double angle;
            const wxImage* expected;
        } cases[] = {{90, &cw},    {-270, &cw},   {450, &cw}, {-90, &ccw}, {270, &ccw},
                     {180, &half}, {-180, &half}, {0, &img},  {360, &img}};
        for (const Case& c : cases)
            for (bool expand : {false, true}) {
                // A quarter turn must give the same exact pixels whether expanded or cropped.
                const RotationPlan plan = PlanRotation(31, 17, c.angle, expand);
                EXPECT_TRUE(kt::SamePixels(Turned(img, plan), *c.expected))
                    << c.angle << (expand ? " expanded" : " cropped");
                // Through the weighing path too (the preview's), not only the plain turns.
                std::vector<int> columns(size_t(plan.width)), rows(size_t(plan.height));
                // Picking every column and every row in order must reproduce the whole result
                // through RotatePicked.
                for (int i = 0; i < plan.width; ++i)
                    columns[size_t(i)] = i;
                for (int j = 0; j < plan.height; ++j)
                    rows[size_t(j)] = j;
                wxImage picked = kt::BlankLike(plan.width, plan.height, alpha);
                ASSERT_TRUE(RotatePicked(kt::View(img), plan, columns.data(), plan.width,
                                         rows.data(), plan.height, {}, kt::MutableView(picked)));
                EXPECT_TRUE(kt::SamePixels(picked, *c.expected)) << c.angle << " picked";
            }
    }
}

// The picks repeat a column (0, 0), are out of order (the last row comes first), include
// neighbours (33, 34 and 20, 21) and reach both edges.
TEST(RotateAngle, PickedPixelsEqualThoseOfTheWholeResult) {
    const wxImage img = kt::PhotoLikeImage(60, 40, true, 8);
    const RotationPlan plan = PlanRotation(60, 40, 17.3, true);
    const wxImage whole = Turned(img, plan);
    const int columns[] = {0, 0, 5, 33, 34, plan.width - 1};
    const int rows[] = {plan.height - 1, 2, 20, 21};
    // One result pixel per pick: picked (i, j) must equal whole (columns[i], rows[j]).
    wxImage picked = kt::BlankLike(6, 4, true);
    ASSERT_TRUE(
        RotatePicked(kt::View(img), plan, columns, 6, rows, 4, {}, kt::MutableView(picked)));
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(picked.GetRed(i, j), whole.GetRed(columns[i], rows[j]));
            EXPECT_EQ(picked.GetBlue(i, j), whole.GetBlue(columns[i], rows[j]));
            EXPECT_EQ(picked.GetAlpha(i, j), whole.GetAlpha(columns[i], rows[j]));
        }
}

TEST(RotateAngle, ExpandedHoldsTheWholeTurnedPictureWithBackgroundCorners) {
    // 93.3 becoming 94, not 93, shows that both sizes round up.
    const RotationPlan plan = PlanRotation(100, 50, 30, true);
    // 100 cos 30 + 50 sin 30 = 111.6, 100 sin 30 + 50 cos 30 = 93.3
    EXPECT_EQ(plan.width, 112);
    EXPECT_EQ(plan.height, 94);
    for (bool alpha : {false, true}) {
        const wxImage img = kt::PhotoLikeImage(100, 50, alpha, 1);
        const wxImage out = Turned(img, plan, {255, 255, 255, 0});
        // At 30 degrees the corners of the expanded result lie outside the turned picture, so they
        // must hold the background exactly, alpha included.
        for (const wxPoint corner :
             {wxPoint(0, 0), wxPoint(111, 0), wxPoint(0, 93), wxPoint(111, 93)}) {
            EXPECT_EQ(out.GetRed(corner.x, corner.y), 255);
            EXPECT_EQ(out.GetGreen(corner.x, corner.y), 255);
            EXPECT_EQ(out.GetBlue(corner.x, corner.y), 255);
            if (alpha) {
                EXPECT_EQ(out.GetAlpha(corner.x, corner.y), 0);
            }
        }
    }
}

// Cropping keeps the ratio of the nearest quarter turn. For 300 x 400 at -100 degrees that turn
// swaps the sides, so the kept rectangle is 4:3.
TEST(RotateAngle, CroppedKeepsTheLargestRectangleInsideAtTheQuarterTurnsRatio) {
    struct Case {
        int w, h;
        double angle;
    } cases[] = {{400, 300, 10},   {400, 300, -10}, {400, 300, 44.9}, {400, 300, 80},
                 {300, 400, -100}, {1000, 10, 5},   {640, 480, 0.1}};
    const double pi = std::acos(-1.0);
    for (const Case& c : cases) {
        const RotationPlan plan = PlanRotation(c.w, c.h, c.angle, false);
        // Magnitudes strictly between 45 and 135 swap the sides: 80 and -100 do, 44.9 does not.
        const bool swapped = std::fabs(c.angle) > 45 && std::fabs(c.angle) < 135;
        const double a = swapped ? c.h : c.w, b = swapped ? c.w : c.h;
        // The ratio of the quarter-turned picture, to within a pixel's rounding.
        EXPECT_NEAR(double(plan.width) / plan.height, a / b, 2.0 / plan.height) << c.angle;
        // Inside: every corner of the kept rectangle, turned back, lies in the source.
        auto inside = [&](double w, double h) {
            // Turns each corner of a centred w x h rectangle back by the angle and requires it
            // within half the source size, allowing 1e-6 for floating-point error.
            const double t = c.angle * pi / 180;
            for (double sx : {-w / 2, w / 2})
                for (double sy : {-h / 2, h / 2}) {
                    const double x = sx * std::cos(t) + sy * std::sin(t);
                    const double y = sy * std::cos(t) - sx * std::sin(t);
                    if (std::fabs(x) > c.w / 2.0 + 1e-6 || std::fabs(y) > c.h / 2.0 + 1e-6)
                        return false;
                }
            return true;
        };
        // The plan's rectangle must fit. Growing the height by 2 and the width by 2 * a / b keeps
        // the ratio, and must push a corner outside.
        EXPECT_TRUE(inside(plan.width, plan.height)) << c.angle;
        // Largest: two more pixels of the same ratio would reach outside.
        EXPECT_FALSE(inside(plan.width + 2 * a / b, plan.height + 2)) << c.angle;
    }
}

// Angles land in the range above -180 up to 180: 725 - 720 = 5, 270 - 360 = -90, -180 + 360 = 180.
TEST(RotateAngle, AnglesAreBroughtIntoOneTurn) {
    EXPECT_EQ(NormalisedAngle(0), 0);
    EXPECT_EQ(NormalisedAngle(180), 180);
    EXPECT_EQ(NormalisedAngle(-180), 180);
    EXPECT_EQ(NormalisedAngle(270), -90);
    EXPECT_EQ(NormalisedAngle(-190), 170);
    EXPECT_EQ(NormalisedAngle(725), 5);
}
