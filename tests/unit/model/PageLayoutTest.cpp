#include "model/print/PageLayout.h"

#include <gtest/gtest.h>

using print::PageOrientation;

TEST(PageLayout, ThePageTurnsWithThePictureUnlessPrintSetupChose) {
    constexpr auto kPortrait = PageOrientation::kPortrait;
    constexpr auto kLandscape = PageOrientation::kLandscape;
    const struct {
        wxSize picture;
        std::optional<PageOrientation> chosen;
        PageOrientation page;
    } cases[] = {
        {{600, 400}, std::nullopt, kLandscape},  {{400, 600}, std::nullopt, kPortrait},
        {{500, 500}, std::nullopt, kPortrait},   {{2, 1}, std::nullopt, kLandscape},
        {{40000, 20}, std::nullopt, kLandscape}, {{600, 400}, kPortrait, kPortrait},
        {{400, 600}, kLandscape, kLandscape},    {{500, 500}, kLandscape, kLandscape},
    };
    for (const auto& c : cases)
        EXPECT_EQ(print::OrientationFor(c.picture, c.chosen), c.page)
            << c.picture.x << "x" << c.picture.y << " chosen " << c.chosen.has_value();
}

TEST(PageLayout, OnlyTurningThePageInPrintSetupMakesAChoice) {
    constexpr auto kPortrait = PageOrientation::kPortrait;
    constexpr auto kLandscape = PageOrientation::kLandscape;
    const struct {
        std::optional<PageOrientation> before;
        PageOrientation shown, result;
        std::optional<PageOrientation> after;
    } cases[] = {
        {std::nullopt, kPortrait, kPortrait, std::nullopt},   // OK on what the picture had
        {std::nullopt, kLandscape, kLandscape, std::nullopt}, // likewise for a wide one
        {std::nullopt, kPortrait, kLandscape, kLandscape},    // turned: a choice
        {std::nullopt, kLandscape, kPortrait, kPortrait},
        {kLandscape, kLandscape, kLandscape, kLandscape}, // an earlier choice stays
        {kLandscape, kLandscape, kPortrait, kPortrait},   // and can be changed
        {kPortrait, kPortrait, kPortrait, kPortrait},
    };
    for (const auto& c : cases)
        EXPECT_EQ(print::ChoiceAfterSetup(c.before, c.shown, c.result), c.after);
}

TEST(PageLayout, ThePictureKeepsTenMillimetresOrThePrintersMinimumFromEveryEdge) {
    // 10 pixels a millimetre, an A-like sheet of 200 x 300 mm.
    const struct {
        wxRect paper;
        wxSize printable;
        print::MarginsMM minimum;
        wxRect area;
    } cases[] = {
        // The printer reaches the edges: 10 mm all round.
        {{0, 0, 2000, 3000}, {2000, 3000}, {}, {100, 100, 1800, 2800}},
        // An unprintable edge of 4 mm is inside the margin and changes nothing on the sheet.
        {{-40, -40, 2000, 3000}, {1920, 2920}, {}, {60, 60, 1800, 2800}},
        // An unprintable edge of 15 mm at the top and 12 at the left is the margin there.
        {{-120, -150, 2000, 3000}, {1780, 2800}, {}, {0, 0, 1780, 2750}},
        // The printer asks for 25 mm at the bottom and 12.5 at the right.
        {{0, 0, 2000, 3000}, {2000, 3000}, {0, 0, 12.5, 25}, {100, 100, 1775, 2650}},
        // Margins smaller than 10 mm are not taken.
        {{0, 0, 2000, 3000}, {2000, 3000}, {2, 2, 2, 2}, {100, 100, 1800, 2800}},
        // A slip narrower than both margins leaves nothing.
        {{0, 0, 200, 3000}, {200, 3000}, {}, {}},
        {{0, 0, 190, 3000}, {190, 3000}, {}, {}},
        {{0, 0, 201, 3000}, {201, 3000}, {}, {100, 100, 1, 2800}},
    };
    for (const auto& c : cases) {
        print::PageGeometry page;
        page.paper = c.paper;
        page.printable = c.printable;
        page.pixelsPerMMX = page.pixelsPerMMY = 10;
        page.minimum = c.minimum;
        EXPECT_EQ(print::PictureArea(page), c.area)
            << c.paper.x << "," << c.paper.y << " " << c.paper.width << "x" << c.paper.height;
    }
    // Unequal resolutions across and down, and a page without a resolution.
    print::PageGeometry page;
    page.paper = wxRect(0, 0, 600, 1200);
    page.printable = wxSize(600, 1200);
    page.pixelsPerMMX = 3;
    page.pixelsPerMMY = 6;
    EXPECT_EQ(print::PictureArea(page), wxRect(30, 60, 540, 1080));
    page.pixelsPerMMX = 0;
    EXPECT_TRUE(print::PictureArea(page).IsEmpty());
}
