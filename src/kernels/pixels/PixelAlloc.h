#pragma once
// Pixel memory for big images.
//
// A fresh block of tens of megabytes costs far more in first-touch page faults than the work done
// on it (about 190 ms for 72 MB with 4 KB pages, about 10 ms with 2 MB pages), so large blocks are
// aligned to 2 MB and marked for transparent huge pages.
#include <cstddef>
#include <cstdint>

namespace kernels {

// Allocates `bytes` bytes (contents undefined) that `free()` releases, so a wxImage can take
// ownership through SetData/SetAlpha. Blocks of 2 MB and more are 2 MB aligned, rounded up to a
// whole number of 2 MB pages and advised as huge pages. Returns null when out of memory; a request
// for 0 bytes returns a valid one-byte block.
uint8_t* AllocPixels(size_t bytes);

// Size from which AllocPixels asks for huge pages.
constexpr size_t kHugePageBytes = size_t(2) << 20;

} // namespace kernels
