#include "model/display/ZoomSteps.h"

#include <gtest/gtest.h>

TEST(ZoomSteps, StepGoesToTheNeighbouringLevelsFromAnyFactor) {
    const struct {
        float zoom;
        int steps;
        float expected;
    } cases[] = {
        {1.0f, 1, 2.0f},  {1.0f, -1, 0.5f},   {1.0f, 2, 4.0f},  {0.1f, -1, 0.1f},   {4.0f, 1, 4.0f},
        {0.37f, 1, 0.5f}, {0.37f, -1, 0.25f}, {0.05f, 1, 0.1f}, {0.05f, -1, 0.05f}, {9.0f, 1, 9.0f},
        {9.0f, -1, 4.0f}, {0.25f, -5, 0.1f},  {0.5f, 0, 0.5f},
    };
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
        auto area = [&](double z) {
            return wxSize(int(c.image.x * z) + 1, int(c.image.y * z) + 1);
        };
        EXPECT_LE(area(zoom).x, c.canvas.x);
        EXPECT_LE(area(zoom).y, c.canvas.y);
        const wxSize bigger = area(double(zoom) * 1.0001 + 1e-6);
        EXPECT_TRUE(bigger.x > c.canvas.x || bigger.y > c.canvas.y);
    }
    EXPECT_EQ(FitZoom({0, 10}, {300, 300}), 0.0f);
    EXPECT_EQ(FitZoom({10, 10}, {1, 1}), 0.0f);
}
