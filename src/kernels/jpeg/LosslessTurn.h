#pragma once
// Quarter turns and mirrors of a JPEG without decoding it: the file's DCT coefficients are moved
// (TurboJPEG's tjTransform), so nothing of the picture is lost and its size barely changes.
#include <cstddef>
#include <string>
#include <vector>

namespace kernels {

// The turn or mirror that does `first` and then `then`, each one of the eight orientation values
// (kernels/pixels/Orientation.h: the value names what is done to the stored picture).
int ComposeOrientations(int first, int then);

enum class TurnResult {
    Done,      // `out` holds the turned file
    Imperfect, // the picture's edge is not a whole number of blocks: a lossless turn would crop
    Failed,    // the file did not read or the turn failed
};

// Applies `orientation` (1 to 8) to the JPEG file bytes [data, data + size) into `out`. Every
// marker of the file (EXIF, ICC profile, comments) is copied as it is, the EXIF unchanged: its
// orientation and sizes are the caller's to rewrite. Only a perfect turn is made.
TurnResult TurnJpegLosslessly(const unsigned char* data, std::size_t size, int orientation,
                              std::vector<unsigned char>& out);

} // namespace kernels
