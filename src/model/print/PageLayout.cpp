/*
 * Chooses the page orientation for a picture and computes, in printer pixels, the rectangle the
 * picture may cover.
 */
#include "model/print/PageLayout.h"

#include <algorithm>
#include <cmath>

namespace print {

PageOrientation OrientationFor(const wxSize& picture, std::optional<PageOrientation> chosen) {
    if (chosen)
        return *chosen;
    // A square picture gets portrait.
    return picture.x > picture.y ? PageOrientation::kLandscape : PageOrientation::kPortrait;
}

std::optional<PageOrientation> ChoiceAfterSetup(std::optional<PageOrientation> chosen,
                                                PageOrientation shown, PageOrientation result) {
    // With no earlier choice, a page shown in portrait and closed in landscape stores landscape;
    // closed in portrait it stores nothing.
    if (chosen || result != shown)
        return result;
    return std::nullopt;
}

wxRect PictureArea(const PageGeometry& page) {
    if (page.pixelsPerMMX <= 0 || page.pixelsPerMMY <= 0 || page.printable.x <= 0 ||
        page.printable.y <= 0)
        return wxRect();
    const auto inset = [](double minimumMM, double pixelsPerMM) {
        // The larger of kMarginMM and the printer's minimum, in pixels: 10 mm at about 23.6 pixels
        // a millimetre gives 236.
        return int(std::lround(std::max(kMarginMM, minimumMM) * pixelsPerMM));
    };
    // The paper's origin usually lies at a negative position: a paper.x of -50 with an inset of
    // 236 puts the left edge at 186.
    const int left = page.paper.x + inset(page.minimum.left, page.pixelsPerMMX);
    const int top = page.paper.y + inset(page.minimum.top, page.pixelsPerMMY);
    const int right =
        page.paper.x + page.paper.width - inset(page.minimum.right, page.pixelsPerMMX);
    const int bottom =
        page.paper.y + page.paper.height - inset(page.minimum.bottom, page.pixelsPerMMY);
    // The printer's unprintable edge is a margin of its own: the larger one holds on each side.
    const int x0 = std::max(left, 0);
    const int y0 = std::max(top, 0);
    const int x1 = std::min(right, page.printable.x);
    const int y1 = std::min(bottom, page.printable.y);
    // Margins wider than the printable area leave an empty rectangle.
    if (x1 <= x0 || y1 <= y0)
        return wxRect();
    return wxRect(x0, y0, x1 - x0, y1 - y0);
}

} // namespace print
