#pragma once
#include <wx/gdicmn.h>

// A selection held to a width:height ratio while it is drawn or resized. Rectangles are in
// image pixels, both corners included, as tmSelectionHandler keeps them.
namespace ratio {

// A ratio of width to height; zero or negative sides mean none (a free selection).
struct Ratio {
    long long w = 0, h = 0;
    bool IsFree() const { return w <= 0 || h <= 0; }
};

// The entries of the Selection Ratio menu, in order. "Original" is the picture's own ratio.
struct Choice {
    const char* label;
    int w, h; // 0:0 free; -1:-1 the picture's own
};
inline constexpr Choice kChoices[] = {
    {"Free", 0, 0},  {"Original", -1, -1}, {"1:1", 1, 1}, {"3:2", 3, 2},
    {"2:3", 2, 3},   {"4:3", 4, 3},        {"3:4", 3, 4}, {"16:9", 16, 9},
    {"9:16", 9, 16}, {"4:5", 4, 5},        {"5:4", 5, 4},
};
inline constexpr int kChoiceCount = int(sizeof(kChoices) / sizeof(kChoices[0]));

// The entry chosen for every document window, for the rest of the run (Free at start-up).
int& Chosen();

// What entry `index` of kChoices means for a picture of `image` pixels; free for an index
// outside the list.
Ratio RatioOf(int index, const wxSize& image);

// A new selection dragged from the pixel `anchor` towards the pixel `pointer` (not held to the
// image): its corner at `anchor`, on the pointer's side, of the given ratio, stopped at the
// image's edges, its far corner as near the pointer as the ratio allows (within half a pixel
// of the exact ratio, at least one pixel each way). A free ratio spans anchor to pointer.
wxRect DrawFrom(const wxPoint& anchor, const wxPoint& pointer, Ratio ratio, const wxSize& image);

// `start` after the part `held` (grip bits) moved by `delta` image pixels, within the image.
// A corner resizes against the opposite corner as DrawFrom does; an edge sets the size across
// and the other side follows the ratio, centred on the old middle where the image allows;
// moving keeps the size. A free ratio resizes as grip::Drag does.
wxRect Resize(const wxRect& start, unsigned held, const wxPoint& delta, Ratio ratio,
              const wxSize& image);

} // namespace ratio
