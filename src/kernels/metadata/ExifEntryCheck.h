#pragma once
// Finding the EXIF entries that the metadata library cannot make sense of, so that a saved copy
// does not pass them on: entries of a type the library does not know, maker notes that do not
// parse, values that lie outside the block.
#include <cstddef>
#include <string>
#include <vector>

namespace Exiv2 {
class ExifData;
}

// The TIFF structure of the first EXIF segment of the JPEG file at `path` (what the library
// parses into its EXIF data), or nothing.
std::vector<unsigned char> ReadJpegExifBlock(const std::string& path);
std::vector<unsigned char> ReadJpegExifBlock(const unsigned char* data, size_t size);

// Removes from `exif`, the library's reading of `block`, every entry of the main directories
// (IFD0, Exif, GPS, Interoperability) that the library complains about when it parses that entry
// on its own, in place in the block; a maker note that complains goes with everything read from
// it. Entries the library parses quietly stay, whatever else in the block it complained about.
void DropMalformedExifEntries(const std::vector<unsigned char>& block, Exiv2::ExifData& exif);
