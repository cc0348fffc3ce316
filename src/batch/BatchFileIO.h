#pragma once
// Reading and writing one picture of a batch, kept apart so the rest of the batch does not care
// how files are read or written.
#include <string>
#include <vector>

class CameraMetadata;
class tmImage;

namespace batch {

// Reads the picture as the editor opens a file: by its content, whatever its extension, turned
// upright as its EXIF orientation says, with the camera's metadata of a JPEG in `metadata` and
// the file's RGB colour profile in `colourProfile` (when given; empty for none). False with the
// reason when the file holds no picture the editor can read.
// `jpegQuality`, when given, receives the quality a JPEG was saved with (0 for other files).
bool LoadBatchImage(const std::string& path, tmImage& image, CameraMetadata& metadata,
                    std::string& error, std::vector<unsigned char>* colourProfile = nullptr,
                    int* jpegQuality = nullptr);

// How an output takes its name.
enum class OutputMode {
    NewFile,       // never replaces anything, even a file made while the batch ran (-o)
    ReplaceFile,   // replaces what has the name, a link itself rather than its file (--overwrite)
    RewriteTarget, // follows a link and rewrites the file it names, keeping the link (--in-place)
};

// Writes the picture as the editor's Save does for that name (format by extension), with JPEG at
// `jpegQuality`. The file appears whole or not at all. The camera's metadata goes into a JPEG or
// PNG as the editor's Save carries it, and so does `colourProfile` when given; what the format
// cannot hold is left out and named in `note`. Only the caller may hold the image: the quality
// option is set on it directly rather than on a copy of its pixels.
bool SaveBatchImage(tmImage& image, const std::string& path, int jpegQuality, OutputMode mode,
                    const CameraMetadata& metadata, std::string& error, std::string* note = nullptr,
                    const std::vector<unsigned char>* colourProfile = nullptr);

} // namespace batch
