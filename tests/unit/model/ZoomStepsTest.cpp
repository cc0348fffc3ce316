/*
 * Checks the zoom table and the helpers that read it: StepZoomLevel walks kZoomSteps, FitZoom
 * finds the largest factor whose scroll area fits a canvas, and OpeningZoom and CentredOrigin
 * choose how a newly opened image is first shown.
 */
#include "model/display/ZoomSteps.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>

TEST(ZoomSteps, StepGoesToTheNeighbouringLevelsFromAnyFactor) {
    const struct {
        float zoom;
        int steps;
        float expected;
    } cases[] = {
        {1.0f, 1, 1.25f},   {1.0f, -1, 0.8f},  {1.0f, 2, 1.5f},    {0.05f, -1, 0.05f},
        {16.0f, 1, 16.0f},  {0.37f, 1, 0.4f},  {0.37f, -1, 0.35f}, {0.03f, 1, 0.05f},
        {0.03f, -1, 0.03f}, {20.0f, 1, 20.0f}, {20.0f, -1, 16.0f}, {0.25f, -5, 0.1f},
        {0.5f, 0, 0.5f},    {4.0f, 3, 7.0f},
    };
    // Factors between entries go to the nearest entry in the step's direction, so 0.37 goes up to
    // 0.4 and down to 0.35; past the ends at 0.05 and 16 an outward step leaves the factor
    // unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(StepZoomLevel(c.zoom, c.steps), c.expected) << c.zoom << " by " << c.steps;
}

TEST(ZoomSteps, FitIsTheLargestZoomWhoseScrollAreaFits) {
    const struct {
        wxSize image, canvas;
    } cases[] = {
        {{3000, 2000}, {797, 470}}, {{200, 1500}, {797, 470}}, {{60, 40}, {797, 470}},
        {{1, 1}, {797, 470}},       {{797, 470}, {798, 471}},  {{4000, 10}, {300, 300}},
    };
    for (const auto& c : cases) {
        const float zoom = FitZoom(c.image, c.canvas);
        SCOPED_TRACE(testing::Message() << c.image.x << "x" << c.image.y << " zoom " << zoom);
        // The scroll area is the scaled size truncated to whole pixels plus one, so a 797-wide
        // canvas allows at most 796 scaled pixels.
        auto area = [&](double z) {
            return wxSize(int(c.image.x * z) + 1, int(c.image.y * z) + 1);
        };
        EXPECT_LE(area(zoom).x, c.canvas.x);
        EXPECT_LE(area(zoom).y, c.canvas.y);
        // A slightly larger factor must overflow one side, which shows FitZoom does not stop short
        // of the best fit.
        const wxSize bigger = area(double(zoom) * 1.0001 + 1e-6);
        EXPECT_TRUE(bigger.x > c.canvas.x || bigger.y > c.canvas.y);
    }
    EXPECT_EQ(FitZoom({0, 10}, {300, 300}), 0.0f);
    EXPECT_EQ(FitZoom({10, 10}, {1, 1}), 0.0f);
}

TEST(ZoomSteps, NoStepIsLargerThanAQuarterAndTheMenuLevelsAreAmongThem) {
    for (size_t i = 1; i < std::size(kZoomSteps); ++i)
        EXPECT_LE(kZoomSteps[i] / kZoomSteps[i - 1], 1.25f + 1e-6f) << kZoomSteps[i];
    EXPECT_EQ(kZoomSteps[0], 0.05f);
    EXPECT_EQ(kZoomSteps[std::size(kZoomSteps) - 1], 16.0f);
    for (float level : kZoomLevels)
        EXPECT_NE(std::find(std::begin(kZoomSteps), std::end(kZoomSteps), level),
                  std::end(kZoomSteps))
            << level;
}

TEST(ZoomSteps, OpeningShrinksOnlyWhatDoesNotFitAndCentresWhatIsSmaller) {
    EXPECT_EQ(OpeningZoom({6000, 4000}, {1000, 700}), FitZoom({6000, 4000}, {1000, 700}));
    EXPECT_EQ(OpeningZoom({200, 100}, {1000, 700}), 1.0f);
    // Each axis is centred on its own: (1000 - 200) / 2 = 400 and (700 - 100) / 2 = 300, while a
    // side wider than the canvas starts at 0.
    EXPECT_EQ(CentredOrigin({200, 100}, {1000, 700}), wxPoint(400, 300));
    EXPECT_EQ(CentredOrigin({1200, 100}, {1000, 700}), wxPoint(0, 300));
}
