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

} // namespace settings
