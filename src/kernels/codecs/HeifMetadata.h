#pragma once
// The EXIF and XMP of a HEIF or AVIF file, as the decoder helper sends them
// (CameraMetadata::Serialise).
#include <cstddef>
#include <vector>

struct heif_image_handle;

namespace codecs::heif {

// From the file's bytes, or from the blocks libheif found in `handle` where the metadata library
// finds none itself.
std::vector<unsigned char> ReadMetadata(const heif_image_handle* handle, const unsigned char* data,
                                        std::size_t size);

} // namespace codecs::heif
