#pragma once
// The EXIF orientation of a JPEG: how its stored pixels must be turned to be seen upright
// (1 to 8, see kernels/pixels/Orientation.h).
#include <cstddef>
#include <string>

// 1 for anything that is not a JPEG with a single, valid Orientation value: no metadata,
// unreadable or absurd metadata, other formats (their loaders or writers treat orientation on
// their own). Never throws and never reports.
int ReadExifOrientation(const unsigned char* data, size_t size);
int ReadExifOrientation(const std::string& path);
