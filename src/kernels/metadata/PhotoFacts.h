#pragma once
// The facts about a photo a viewer shows beside it (when and with what it was taken, where),
// read from its EXIF and written as the user reads them, with a decimal point whatever the
// program's locale.
#include <string>

class CameraMetadata;

namespace Exiv2 {
class ExifData;
}

// Each fact is empty when the photo does not record it, or records it in a form that cannot be
// read (a rational over zero, a value of the wrong type, a position without its hemisphere).
struct PhotoFacts {
    std::string dateTaken;   // "2024-05-01 10:20:30"
    std::string make;        // "Canon"
    std::string model;       // "Canon EOS 5D Mark IV"
    std::string lens;        // "EF24-70mm f/2.8L II USM"
    std::string exposure;    // "1/250 s", "0.3 s", "2.5 s"
    std::string aperture;    // "f/2.8"
    std::string iso;         // "400"
    std::string focalLength; // "50 mm", "4.3 mm"
    std::string position;    // "33.856159° S, 151.215256° E"

    bool operator==(const PhotoFacts& o) const;
};

// Never throws: a fact that does not read costs only itself.
PhotoFacts ReadPhotoFacts(const CameraMetadata& metadata);
PhotoFacts ReadPhotoFacts(const Exiv2::ExifData& exif);
