#include "model/display/SelectionRatio.h"

#include "model/display/SelectionGrip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ratio {

namespace {

// The sides of a rectangle of `ratio` at scale `s` (s * w by s * h), rounded along the longer
// side and the shorter one derived from it, each at least 1 and at most `most`.
wxSize SidesAt(double s, Ratio ratio, const wxSize& most) {
    const double w = double(ratio.w), h = double(ratio.h);
    s = std::min({s, most.x / w, most.y / h});
    int width = 0, height = 0;
    if (w >= h) {
        width = std::clamp(int(std::lround(s * w)), 1, most.x);
        height = std::clamp(int(std::lround(width * h / w)), 1, most.y);
    } else {
        height = std::clamp(int(std::lround(s * h)), 1, most.y);
        width = std::clamp(int(std::lround(height * w / h)), 1, most.x);
    }
    return wxSize(width, height);
}

// The first pixel of a span of `length` pixels that starts or ends at `anchor`.
int SpanStart(int anchor, int length, bool forward) {
    return forward ? anchor : anchor - length + 1;
}

} // namespace

int& Chosen() {
    static int chosen = 0;
    return chosen;
}

Ratio RatioOf(int index, const wxSize& image) {
    if (index < 0 || index >= kChoiceCount)
        return Ratio();
    const Choice& choice = kChoices[index];
    if (choice.w < 0)
        return Ratio{image.x, image.y};
    return Ratio{choice.w, choice.h};
}

wxRect DrawFrom(const wxPoint& anchorPixel, const wxPoint& pointer, Ratio ratio,
                const wxSize& image) {
    if (image.x <= 0 || image.y <= 0)
        return wxRect();
    const wxPoint anchor(std::clamp(anchorPixel.x, 0, image.x - 1),
                         std::clamp(anchorPixel.y, 0, image.y - 1));
    const bool right = pointer.x >= anchor.x;
    const bool down = pointer.y >= anchor.y;
    // The pixels the pointer asks for, and those the image has, on the pointer's side.
    const double wantX = std::abs(double(pointer.x) - anchor.x) + 1;
    const double wantY = std::abs(double(pointer.y) - anchor.y) + 1;
    const wxSize room(right ? image.x - anchor.x : anchor.x + 1,
                      down ? image.y - anchor.y : anchor.y + 1);
    wxSize size;
    if (ratio.IsFree()) {
        size = wxSize(int(std::min<double>(wantX, room.x)), int(std::min<double>(wantY, room.y)));
    } else {
        // The nearest rectangle of the ratio to the one asked for: the projection of the
        // wanted corner on the ratio's diagonal.
        const double w = double(ratio.w), h = double(ratio.h);
        size = SidesAt((wantX * w + wantY * h) / (w * w + h * h), ratio, room);
    }
    return wxRect(SpanStart(anchor.x, size.x, right), SpanStart(anchor.y, size.y, down), size.x,
                  size.y);
}

wxRect Resize(const wxRect& start, unsigned held, const wxPoint& delta, Ratio ratio,
              const wxSize& image) {
    if (ratio.IsFree() || (held & grip::kInside) || held == grip::kNone)
        return grip::Drag(start, held, delta, image);
    const bool across = held & (grip::kLeft | grip::kRight);
    const bool down = held & (grip::kTop | grip::kBottom);
    // The corner or edge opposite the held one stays.
    const wxPoint fixed((held & grip::kLeft) ? start.GetRight() : start.x,
                        (held & grip::kTop) ? start.GetBottom() : start.y);
    const wxPoint moved(((held & grip::kLeft) ? start.x : start.GetRight()) + delta.x,
                        ((held & grip::kTop) ? start.y : start.GetBottom()) + delta.y);
    if (across && down)
        return DrawFrom(fixed, moved, ratio, image);

    // One edge: its distance to the opposite edge sets that side; the other side is centred on
    // the selection's middle, shifted back into the image where it would leave it.
    const double w = double(ratio.w), h = double(ratio.h);
    if (across) {
        const bool right = moved.x >= fixed.x;
        const int want = std::abs(moved.x - fixed.x) + 1;
        const wxSize size =
            SidesAt(want / w, ratio, wxSize(right ? image.x - fixed.x : fixed.x + 1, image.y));
        const double middle = start.y + start.height / 2.0;
        const int y = std::clamp(int(std::lround(middle - size.y / 2.0)), 0, image.y - size.y);
        return wxRect(SpanStart(fixed.x, size.x, right), y, size.x, size.y);
    }
    const bool lower = moved.y >= fixed.y;
    const int want = std::abs(moved.y - fixed.y) + 1;
    const wxSize size =
        SidesAt(want / h, ratio, wxSize(image.x, lower ? image.y - fixed.y : fixed.y + 1));
    const double middle = start.x + start.width / 2.0;
    const int x = std::clamp(int(std::lround(middle - size.x / 2.0)), 0, image.x - size.x);
    return wxRect(x, SpanStart(fixed.y, size.y, lower), size.x, size.y);
}

} // namespace ratio
