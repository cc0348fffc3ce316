#include "base/Settings.h"

#include <algorithm>
#include <atomic>
#include <unistd.h>

namespace {
std::size_t PhysicalMemoryBytes() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::size_t(4) << 30;
    return std::size_t(pages) * std::size_t(pageSize);
}
std::atomic<int> g_ConcurrentDecodes{settings::kEditorConcurrentDecodes};

} // namespace

namespace settings {

void SetConcurrentDecodes(int decodes) {
    g_ConcurrentDecodes = std::max(1, decodes);
}

int ConcurrentDecodes() {
    return g_ConcurrentDecodes;
}

std::size_t MaxImagePixels() {
    constexpr std::size_t kBytesPerPixel = 13;
    constexpr std::size_t kToolkitPixels = (std::size_t(1) << 31) / 4;
    const std::size_t share = PhysicalMemoryBytes() / (2 * std::size_t(ConcurrentDecodes()));
    return std::min(share / kBytesPerPixel, kToolkitPixels);
}

std::size_t UndoCacheBudgetBytes() {
    // Room for four images of a 24-megapixel photo (72 MB each): the one shown, the one before
    // the last change (so undoing it costs nothing) and two further back to shorten the replays
    // of earlier undos. Together with the loaded image this keeps such an edit under 600 MB.
    return std::min<std::size_t>(std::size_t(320) << 20, PhysicalMemoryBytes() / 16);
}

} // namespace settings
