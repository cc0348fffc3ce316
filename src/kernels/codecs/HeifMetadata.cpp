// The EXIF and XMP of a HEIF or AVIF file. The metadata library reads them from the boxes itself,
// but its reader (exiv2 0.27) ignores the base offset of an item's location, which libheif's own
// files use: our saved AVIF files among them. Where it finds nothing, the blocks libheif finds
// are handed to it in the one container it reads them from in memory, a JPEG's segments.
#include "kernels/codecs/HeifMetadata.h"

#include "kernels/metadata/CameraMetadata.h"

#include <cstring>
#include <libheif/heif.h>
#include <string>

namespace codecs::heif {

namespace {

// A JPEG segment holds 65535 bytes with its length field.
constexpr std::size_t kMaxSegment = 65533;

std::vector<unsigned char> Block(const heif_image_handle* handle, heif_item_id id) {
    std::vector<unsigned char> bytes(heif_image_handle_get_metadata_size(handle, id));
    if (bytes.empty() ||
        heif_image_handle_get_metadata(handle, id, bytes.data()).code != heif_error_Ok)
        bytes.clear();
    return bytes;
}

void Segment(std::vector<unsigned char>& jpeg, const std::string& name, const unsigned char* data,
             std::size_t size) {
    const std::size_t length = 2 + name.size() + size;
    if (length > kMaxSegment + 2)
        return;
    jpeg.insert(jpeg.end(), {0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length)});
    jpeg.insert(jpeg.end(), name.begin(), name.end());
    jpeg.insert(jpeg.end(), data, data + size);
}

} // namespace

std::vector<unsigned char> ReadMetadata(const heif_image_handle* handle, const unsigned char* data,
                                        std::size_t size) {
    const CameraMetadata read = CameraMetadata::ReadFromPhotoBytes(data, size);
    if (!read.Empty())
        return read.Serialise();
    std::vector<unsigned char> jpeg = {0xFF, 0xD8};
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle, nullptr);
    std::vector<heif_item_id> ids(std::size_t(count > 0 ? count : 0));
    if (!ids.empty())
        heif_image_handle_get_list_of_metadata_block_IDs(handle, nullptr, ids.data(), count);
    for (heif_item_id id : ids) {
        const std::string type = heif_image_handle_get_metadata_type(handle, id);
        const std::string content = heif_image_handle_get_metadata_content_type(handle, id);
        const std::vector<unsigned char> block = Block(handle, id);
        if (type == "Exif" && block.size() > 4) {
            // The block starts with the distance from its end to the TIFF header.
            const std::size_t skip = std::size_t(block[0]) << 24 | std::size_t(block[1]) << 16 |
                                     std::size_t(block[2]) << 8 | block[3];
            if (skip < block.size() - 4)
                Segment(jpeg, std::string("Exif\0\0", 6), block.data() + 4 + skip,
                        block.size() - 4 - skip);
        } else if (type == "mime" && content == "application/rdf+xml") {
            Segment(jpeg, std::string("http://ns.adobe.com/xap/1.0/\0", 29), block.data(),
                    block.size());
        }
    }
    if (jpeg.size() == 2)
        return read.Serialise();
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return CameraMetadata::ReadFromJpegBytes(jpeg.data(), jpeg.size()).Serialise();
}

} // namespace codecs::heif
