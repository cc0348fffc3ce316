#pragma once
// A photo's camera metadata (EXIF, IPTC, XMP), taken from the file it was opened from and
// written into a file saved from it.
#include <memory>
#include <string>
#include <vector>

namespace Exiv2 {
class ExifData;
}

// An encoded picture with the metadata put into it, and what it could not take.
struct CarriedMetadata {
    std::vector<unsigned char> file;  // empty when no metadata could be put in at all
    std::vector<std::string> leftOut; // in the user's words: "the EXIF maker notes", "the XMP data"
    std::string why;                  // why those were left out
};

class CameraMetadata {
public:
    CameraMetadata();
    ~CameraMetadata();
    CameraMetadata(const CameraMetadata&);
    CameraMetadata& operator=(const CameraMetadata&);

    // The metadata of a JPEG file; empty for other formats, a file without any, or one whose
    // metadata cannot be read. Never throws.
    static CameraMetadata ReadFromJpeg(const std::string& path);
    // The same for a file's bytes in memory.
    static CameraMetadata ReadFromJpegBytes(const unsigned char* data, size_t size);
    // The metadata of a photo in any format the library reads (WebP, HEIF and AVIF, JPEG XL,
    // TIFF and the camera RAW formats among them). Never throws.
    static CameraMetadata ReadFromPhotoBytes(const unsigned char* data, size_t size);

    // The metadata as a block of bytes the library wrote itself (the EXIF as TIFF, the IPTC
    // records, the XMP packet, each after its length), for the decoder helper to send.
    std::vector<unsigned char> Serialise() const;
    // Such a block, from an untrusted sender: parsed again with the library, each part on its
    // own; what does not parse is left out. Never throws.
    static CameraMetadata FromSerialised(const unsigned char* data, size_t size);

    bool Empty() const;
    // The EXIF as read (for the facts shown beside the photo); null when there is none.
    const Exiv2::ExifData* Exif() const;

    // The encoded JPEG or PNG file of `size` bytes at `file`, a picture of width x height
    // pixels saved from the photo, with the metadata put into it in memory. The saved pixels are
    // upright, so the orientation becomes 1; pixel dimensions follow the new size; the EXIF
    // thumbnail, which would show the old picture, is dropped. What the format or the library
    // cannot carry (EXIF beyond the 64 KB a JPEG segment holds, say) is left out, the rest kept,
    // and `leftOut` names what is missing. Never throws.
    CarriedMetadata CarryInto(const unsigned char* file, size_t size, int width, int height) const;

    // The EXIF as it belongs to a picture of width x height pixels saved from the photo (upright,
    // no thumbnail, as CarryInto writes it), as a TIFF structure for encoders that take the EXIF
    // block themselves (AVIF, JPEG XL); empty when there is none or it cannot be encoded.
    std::vector<unsigned char> ExifForEncoder(int width, int height) const;
    // The XMP packet, adapted the same way; empty when there is none.
    std::string XmpForEncoder(int width, int height) const;
    // The same for the JPEG or PNG file at `path`, which is replaced only by a complete new one
    // (same permissions): on any failure it stays exactly as it was. Returns whether metadata was
    // written; never throws.
    bool WriteInto(const std::string& path, int width, int height) const;

    // The library's own containers, kept out of this header.
    struct Data;

private:
    std::shared_ptr<const Data> m_Data; // immutable once read, so copies may share it
};
