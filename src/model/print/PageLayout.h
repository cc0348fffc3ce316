#pragma once
#include <optional>
#include <wx/gdicmn.h>

// Where a printed picture goes and which way the paper turns, without any printer or window.
namespace print {

enum class PageOrientation { kPortrait, kLandscape };

// The white border kept on every side of the paper, unless the printer needs more.
inline constexpr double kMarginMM = 10.0;

// The page's orientation for a picture of `picture` pixels: the one chosen in Print Setup
// during this run when there is one, else the picture's own (landscape when wider than tall,
// portrait for tall and square pictures).
PageOrientation OrientationFor(const wxSize& picture, std::optional<PageOrientation> chosen);

// The choice that holds after Print Setup was closed with OK: it opened showing `shown` and
// closed with `result`. Turning the page is a choice; so is keeping one made before. Closing
// it on the orientation the picture would have had anyway leaves the pictures to decide.
std::optional<PageOrientation> ChoiceAfterSetup(std::optional<PageOrientation> chosen,
                                                PageOrientation shown, PageOrientation result);

// Per side, in millimetres.
struct MarginsMM {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// What the printer says about one page, in its own pixels.
struct PageGeometry {
    // The whole sheet, relative to the top left corner of the printable area (so usually at a
    // negative position).
    wxRect paper;
    // The printable area, from (0, 0).
    wxSize printable;
    double pixelsPerMMX = 0, pixelsPerMMY = 0;
    // The smallest margins the printer asks for; zero when it names none.
    MarginsMM minimum;
};

// The area of the page the picture may cover: the sheet less kMarginMM on every side, or the
// printer's minimum where that is larger, and never beyond the printable area. Empty when the
// margins leave nothing.
wxRect PictureArea(const PageGeometry& page);

} // namespace print
