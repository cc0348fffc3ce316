// The pixel limit shares the machine's memory among the pictures decoded at once and never lets
// an image reach the size the toolkit refuses.
#include "base/Settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <unistd.h>

TEST(SettingsTest, PixelLimitSharesMemoryAmongConcurrentDecodes) {
    const std::uint64_t memory =
        std::uint64_t(sysconf(_SC_PHYS_PAGES)) * std::uint64_t(sysconf(_SC_PAGE_SIZE));
    const int before = settings::ConcurrentDecodes();
    EXPECT_EQ(before, settings::kEditorConcurrentDecodes);
    std::uint64_t previous = ~std::uint64_t(0);
    for (int decodes : {1, 2, 3, 8, 64}) {
        SCOPED_TRACE(decodes);
        settings::SetConcurrentDecodes(decodes);
        const std::uint64_t limit = settings::MaxImagePixels();
        EXPECT_GT(limit, 0u);
        EXPECT_LE(limit, previous) << "more decodes at once may not raise the limit";
        // Every decode at 13 bytes a pixel fits in half of memory...
        EXPECT_LE(limit * 13 * 2 * std::uint64_t(decodes), memory);
        // ...and no image reaches the 2^31 bytes at which the toolkit refuses it (RGB and alpha).
        EXPECT_LE(limit * 4, std::uint64_t(1) << 31);
        previous = limit;
    }
    settings::SetConcurrentDecodes(0);
    EXPECT_EQ(settings::ConcurrentDecodes(), 1) << "at least one picture is decoded";
    settings::SetConcurrentDecodes(before);
}
