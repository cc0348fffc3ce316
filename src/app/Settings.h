#pragma once
// Values a packager may want to change, kept in one place.

#include <cstddef>

namespace settings {

inline constexpr const char* kAppTitle = "Tavrin Mirova 0.4.0";
inline constexpr const char* kWebsiteUrl = "https://tavrin-mirova.example.org/";

// Largest image (in pixels) that a resize may produce; beyond it the allocation
// would exhaust the machine's memory long before the toolkit's own limit.
std::size_t MaxResizePixels();

// Memory the undo history may spend on cached intermediate images.
std::size_t UndoCacheBudgetBytes();

// zlib level for saved PNG files. The toolkit's default (6) spends most of a save's seconds on
// a few percent of size; this level keeps files within a tenth of that size for a fraction of
// the time.
inline constexpr int kPngCompressionLevel = 3;

} // namespace settings
