#include "base/Settings.h"

#include <algorithm>
#include <unistd.h>

namespace {
std::size_t PhysicalMemoryBytes() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::size_t(4) << 30;
    return std::size_t(pages) * std::size_t(pageSize);
}
} // namespace

namespace settings {

std::size_t MaxImagePixels() {
    // An RGB image with alpha needs 4 bytes per pixel, and an edit keeps a few copies alive
    // (base, current, preview, the result being built): allow a quarter of memory for one image.
    return std::max<std::size_t>(PhysicalMemoryBytes() / 4 / 4, std::size_t(64) << 20);
}

std::size_t UndoCacheBudgetBytes() {
    // Room for four images of a 24-megapixel photo (72 MB each): the one shown, the one before
    // the last change (so undoing it costs nothing) and two further back to shorten the replays
    // of earlier undos. Together with the loaded image this keeps such an edit under 600 MB.
    return std::min<std::size_t>(std::size_t(320) << 20, PhysicalMemoryBytes() / 16);
}

} // namespace settings
