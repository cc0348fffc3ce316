#pragma once
// A photo's camera metadata (EXIF, IPTC, XMP), taken from the file it was opened from and
// written into a file saved from it.
#include <memory>
#include <string>

class CameraMetadata {
public:
    CameraMetadata();
    ~CameraMetadata();
    CameraMetadata(const CameraMetadata&);
    CameraMetadata& operator=(const CameraMetadata&);

    // The metadata of a JPEG file; empty for other formats, a file without any, or one whose
    // metadata cannot be read. Never throws.
    static CameraMetadata ReadFromJpeg(const std::string& path);

    bool Empty() const;

    // Writes the metadata into the JPEG or PNG file at `path`, which holds a picture of
    // width x height pixels saved from the photo. The saved pixels are upright, so the
    // orientation becomes 1; pixel dimensions follow the new size; the EXIF thumbnail, which
    // would show the old picture, is dropped. What the format or the library cannot carry is
    // left out. The file is replaced only by a complete new one (same permissions): on any
    // failure it stays exactly as it was. Returns whether metadata was written; never throws.
    bool WriteInto(const std::string& path, int width, int height) const;

    // The library's own containers, kept out of this header.
    struct Data;

private:
    std::shared_ptr<const Data> m_Data; // immutable once read, so copies may share it
};
