#pragma once
#include <vector>
#include <wx/gdicmn.h>

class tmPointer;
class tmSelectionHandler;

// Where the selection outline and the crosshair fall on the zoomed picture, in device pixels of
// the whole scroll area. Both are laid out in device pixels rather than drawn with a pen on a
// zoom-scaled DC: a one-unit pen at 10% is a tenth of a pixel wide and vanishes, and the same
// geometry tells the canvas exactly which pixels to repaint when either moves.
namespace overlay {

enum class Colour { kRed, kWhite, kBlack };

struct Shape {
    wxRect rect;
    Colour colour;
};

// The image pixel that device pixel `d` shows, floor(d / zoom), as the picture is drawn; not
// held to the image, so a position beyond its edges gives a pixel beyond them.
int ShownPixel(int d, float zoom);
wxPoint ShownPixel(const wxPoint& device, float zoom);
// The first device pixel that shows image pixel `x` or one after it.
int FirstDevicePixel(int x, float zoom);
// The device pixels that show image pixels [first, last]; never empty (at least the pixel
// where `first` starts), so a pixel too small to have one of its own is still marked.
wxRect DeviceSpan(const wxRect& imagePixels, float zoom);

// Filled rectangles to draw, in order, clipped to `clip`: the red outline of the selection on
// its border pixels, while the mouse holds the selection the lines of its thirds (each black
// with white beside it), then the crosshair as white lines overdrawn with black dashes through the
// middle of the pointer's pixel.
std::vector<Shape> Shapes(const tmSelectionHandler& selection, const tmPointer& pointer,
                          const wxSize& imageSize, float zoom, const wxRect& clip);

// The rectangles that Shapes covers (without the dashes), for repainting.
std::vector<wxRect> Extents(const tmSelectionHandler& selection, const tmPointer& pointer,
                            const wxSize& imageSize, float zoom, const wxRect& clip);

} // namespace overlay
