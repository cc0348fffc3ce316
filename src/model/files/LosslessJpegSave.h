#pragma once
// Saving a JPEG whose only changes are quarter turns and mirrors without decoding it again: the
// file it was opened from is turned as it is stored (kernels/jpeg/LosslessTurn.h), so the saved
// picture loses nothing and keeps its size and quality.
#include "model/files/OpenImage.h"

#include <string>
#include <vector>

class CameraMetadata;
class tmCommandHandler;

// The records in effect as one turn (an orientation value, 1 when there are none); 0 when any of
// them does something else, names no add-on or the registry is missing.
int RightAngleTurnOfRecords(const tmCommandHandler& records);

// What a save needs to write a JPEG this way, taken on the GUI thread.
struct LosslessSource {
    std::string path; // the file the picture was opened from
    OpenedFrom from;  // as it was then
    int turn = 0;     // the records in effect as one turn; 0: not a lossless save
    // The document's colour profile: the file's own gives way to it (none when it was not kept).
    std::vector<unsigned char> colourProfile;
};

enum class LosslessJpeg {
    Made,        // `file` holds the turned JPEG with its metadata rewritten
    Imperfect,   // a lossless turn would cut the picture's edge: encode it instead
    Unavailable, // the source changed, cannot be read or turned: encode it instead
};

// Turns the source file, read again now, by its own EXIF orientation and then the user's turn.
// It is used only when its size and modification time are those it had when opened. The copied
// EXIF is rewritten for the saved picture of width x height pixels (orientation 1, the new size,
// no thumbnail) from `metadata`, the photo's metadata as opened. Safe on a worker thread.
LosslessJpeg MakeLosslessJpeg(const LosslessSource& source, int width, int height,
                              const CameraMetadata& metadata, std::vector<unsigned char>& file);
