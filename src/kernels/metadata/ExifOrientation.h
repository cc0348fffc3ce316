#pragma once
// The EXIF orientation of a JPEG: how its stored pixels must be turned to be seen upright
// (1 to 8, see kernels/pixels/Orientation.h).
#include <cstddef>
#include <string>

// The first IFD0 Orientation entry whose single value reads as a whole number from 1 to 8,
// whatever its type (SHORT, LONG, a RATIONAL such as 6/1...; text does not count). 1 when there
// is none, and for anything that is not a JPEG: no metadata, unreadable metadata, other formats
// (their loaders or writers treat orientation on their own). Never throws and never reports.
int ReadExifOrientation(const unsigned char* data, size_t size);
int ReadExifOrientation(const std::string& path);
