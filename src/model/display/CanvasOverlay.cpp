/*
 * Lays out the selection outline, its thirds and the pointer crosshair as one-pixel filled
 * rectangles in device pixels of the zoomed picture, then turns them into coloured shapes or bare
 * repaint extents. Layout is the single source of geometry for both Shapes and Extents, so what is
 * drawn and what is repainted are the same rectangles. Mapping from image to device pixels goes
 * through FirstDevicePixel and DeviceSpan, which invert ShownPixel exactly instead of multiplying
 * by the zoom. Outlines therefore land on the device pixels that really show the border pixels.
 */
#include "model/display/CanvasOverlay.h"

#include "model/display/PictureCache.h"
#include "model/display/tmPointer.h"
#include "model/display/tmSelectionHandler.h"

#include <algorithm>
#include <cmath>

namespace overlay {

namespace {

// Dash and gap length in device pixels; the pattern repeats every 2 * kDash.
constexpr int kDash = 4;

struct Lines {
    std::vector<wxRect> outline;
    // Each line of thirds as a dark line with a light one beside it, so that it shows on
    // every picture.
    std::vector<wxRect> thirdsDark, thirdsLight;
    wxRect horizontal, vertical;
};

// The thirds of a selection whose outline covers `r`, inside the outline.
void AddThirds(const wxRect& r, const wxRect& clip, Lines& lines) {
    // Too small for two lines of two pixels between the outline's edges.
    if (r.width < 6 || r.height < 6)
        return;
    const auto add = [&](const wxRect& dark, const wxRect& light) {
        if (const wxRect shown = dark.Intersect(clip); !shown.IsEmpty())
            lines.thirdsDark.push_back(shown);
        if (const wxRect shown = light.Intersect(clip); !shown.IsEmpty())
            lines.thirdsLight.push_back(shown);
    };
    for (int k = 1; k <= 2; ++k) {
        // Example: r.x 10 and width 30 give dark lines at x 20 and 30, with light ones at 21 and
        // 31. Each runs from r.y + 1 for height - 2 rows, so it stops inside the outline's top and
        // bottom edges.
        const int x = r.x + r.width * k / 3;
        add(wxRect(x, r.y + 1, 1, r.height - 2), wxRect(x + 1, r.y + 1, 1, r.height - 2));
        const int y = r.y + r.height * k / 3;
        add(wxRect(r.x + 1, y, r.width - 2, 1), wxRect(r.x + 1, y + 1, r.width - 2, 1));
    }
}

Lines Layout(const tmSelectionHandler& selection, const tmPointer& pointer, const wxSize& imageSize,
             float zoom, const wxRect& clip) {
    Lines lines;
    // Nothing is laid out for a nonpositive zoom or an empty image, which keeps ShownPixel's
    // division and ZoomedSize meaningful.
    if (zoom <= 0 || imageSize.x <= 0 || imageSize.y <= 0)
        return lines;
    const wxSize zoomed = PictureCache::ZoomedSize(imageSize.x, imageSize.y, zoom);
    if (selection.m_Selected) {
        // Bounds is in image pixels; its device rectangle's border rows and columns become the
        // four one-pixel edges.
        const wxRect r = DeviceSpan(selection.Bounds(), zoom);
        for (const wxRect& edge :
             {wxRect(r.x, r.y, r.width, 1), wxRect(r.x, r.GetBottom(), r.width, 1),
              wxRect(r.x, r.y, 1, r.height), wxRect(r.GetRight(), r.y, 1, r.height)}) {
            const wxRect shown = edge.Intersect(clip);
            if (!shown.IsEmpty())
                lines.outline.push_back(shown);
        }
        if (selection.m_InHand)
            AddThirds(r, clip, lines);
    }
    if (pointer.IsVisible()) {
        const wxRect cell = DeviceSpan(wxRect(pointer.m_X, pointer.m_Y, 1, 1), zoom);
        // Picks the middle of the pointer's cell. At zoom 4, pixel 3 spans device 12 to 15, giving
        // 12 + 3 / 2 = 13. The clamp keeps a pointer at or past the last pixel on the picture.
        const int row = std::min(cell.y + (cell.height - 1) / 2, zoomed.y - 1);
        const int column = std::min(cell.x + (cell.width - 1) / 2, zoomed.x - 1);
        lines.horizontal = wxRect(0, row, zoomed.x, 1).Intersect(clip);
        lines.vertical = wxRect(column, 0, 1, zoomed.y).Intersect(clip);
    }
    return lines;
}

// Black dashes along a line, in phase with the scroll area's origin so that a line moved by
// scrolling meets the part painted afterwards.
void AddDashes(const wxRect& line, bool horizontal, std::vector<Shape>& shapes) {
    if (line.IsEmpty())
        return;
    const int from = horizontal ? line.x : line.y;
    const int to = from + (horizontal ? line.width : line.height);
    // The first start is aligned down to a multiple of 2 * kDash, measured from the origin. For a
    // line from 13 to 30 it is 8, whose dash 8 to 11 ends before the line and is skipped. Dashes
    // then fall at 16 to 19 and 24 to 27.
    for (int start = from - from % (2 * kDash); start < to; start += 2 * kDash) {
        const int a = std::max(start, from);
        const int b = std::min(start + kDash, to);
        if (a >= b)
            continue;
        shapes.push_back({horizontal ? wxRect(a, line.y, b - a, 1) : wxRect(line.x, a, 1, b - a),
                          Colour::kBlack});
    }
}

} // namespace

// Uses floor, not truncation, so positions left of the picture map to negative pixels: at zoom 2,
// d = -1 gives -1 rather than 0.
int ShownPixel(int d, float zoom) {
    return int(std::floor(double(d) / zoom));
}

wxPoint ShownPixel(const wxPoint& device, float zoom) {
    return wxPoint(ShownPixel(device.x, zoom), ShownPixel(device.y, zoom));
}

// Starts from ceil(x * zoom) and corrects it both ways against ShownPixel, so float rounding
// cannot leave it one off. Example at zoom 0.5 and x 3: ceil gives 2, where device 1 shows pixel 2
// and device 2 shows pixel 4. Pixel 3 has no device pixel of its own, so 2 is the first that shows
// 3 or later.
int FirstDevicePixel(int x, float zoom) {
    int d = int(std::ceil(double(x) * zoom));
    while (ShownPixel(d, zoom) >= x && ShownPixel(d - 1, zoom) >= x)
        --d;
    while (ShownPixel(d, zoom) < x)
        ++d;
    return d;
}

wxRect DeviceSpan(const wxRect& imagePixels, float zoom) {
    const int x0 = FirstDevicePixel(imagePixels.x, zoom);
    const int y0 = FirstDevicePixel(imagePixels.y, zoom);
    // The max keeps at least one device pixel when zooming out maps both ends to the same device
    // pixel.
    const int x1 = std::max(x0 + 1, FirstDevicePixel(imagePixels.x + imagePixels.width, zoom));
    const int y1 = std::max(y0 + 1, FirstDevicePixel(imagePixels.y + imagePixels.height, zoom));
    return wxRect(x0, y0, x1 - x0, y1 - y0);
}

std::vector<Shape> Shapes(const tmSelectionHandler& selection, const tmPointer& pointer,
                          const wxSize& imageSize, float zoom, const wxRect& clip) {
    const Lines lines = Layout(selection, pointer, imageSize, zoom, clip);
    std::vector<Shape> shapes;
    for (const wxRect& edge : lines.outline)
        shapes.push_back({edge, Colour::kRed});
    for (const wxRect& line : lines.thirdsDark)
        shapes.push_back({line, Colour::kBlack});
    for (const wxRect& line : lines.thirdsLight)
        shapes.push_back({line, Colour::kWhite});
    for (const wxRect& line : {lines.horizontal, lines.vertical})
        if (!line.IsEmpty())
            shapes.push_back({line, Colour::kWhite});
    // Dashes follow the white lines in the list, so they are drawn over them.
    AddDashes(lines.horizontal, true, shapes);
    AddDashes(lines.vertical, false, shapes);
    return shapes;
}

std::vector<wxRect> Extents(const tmSelectionHandler& selection, const tmPointer& pointer,
                            const wxSize& imageSize, float zoom, const wxRect& clip) {
    // The dashes lie within the crosshair lines already listed, so they add no extent.
    Lines lines = Layout(selection, pointer, imageSize, zoom, clip);
    std::vector<wxRect> extents = std::move(lines.outline);
    extents.insert(extents.end(), lines.thirdsDark.begin(), lines.thirdsDark.end());
    extents.insert(extents.end(), lines.thirdsLight.begin(), lines.thirdsLight.end());
    for (const wxRect& line : {lines.horizontal, lines.vertical})
        if (!line.IsEmpty())
            extents.push_back(line);
    return extents;
}

} // namespace overlay
