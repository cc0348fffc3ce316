// JPEG: the size in the frame header, and the number of scans, found by walking every segment and
// the entropy-coded data between them to the end of the picture.
#include "kernels/loadguard/formats/FormatChecks.h"

#include <string>

namespace loadguard::formats {

namespace {

// libjpeg decodes every scan in full, also one that adds nothing to the picture: a file of a few
// hundred kilobytes made of thousands of empty scans keeps it busy for many seconds. Encoders
// write 1 (baseline) to about 10 (progressive) scans.
constexpr std::uint64_t kMaxScans = 100;

bool IsFrameMarker(std::uint32_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool Be16(Cursor& in, std::uint32_t& v) {
    std::uint32_t high, low;
    if (!in.Next(high) || !in.Next(low))
        return false;
    v = high << 8 | low;
    return true;
}

} // namespace

// Whatever libjpeg reports on its own (a broken segment, a scan before the frame header) is left
// to it: this walk only stops where it would go on. A file that ends before the end marker is not
// refused here (libjpeg finishes its picture in grey, and the editor shows that with a notice),
// only told of.
Problem CheckJpeg(const Fields& f, std::uint64_t limit, bool& endsEarly) {
    endsEarly = false;
    Cursor in(f, 2);
    bool frameSeen = false;
    std::uint64_t scans = 0;
    // Only a walk that reached a frame header knows the file for a picture that ends early.
    auto ended = [&]() -> Problem {
        endsEarly = frameSeen;
        return std::nullopt;
    };
    for (;;) {
        // Like libjpeg, skip to the next marker: bytes between segments, and within scan data
        // everything up to a byte 0xFF that a marker follows.
        if (!in.Find(0xFF))
            return ended();
        std::uint32_t marker = 0xFF;
        while (marker == 0xFF)
            if (!in.Next(marker))
                return ended();
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // a stuffed zero or a marker without a length
        if (marker == 0xD9)
            return std::nullopt; // the end of the picture
        std::uint32_t length;
        if (!Be16(in, length))
            return ended();
        if (length < 2) {
            // libjpeg skips an application segment, a comment or a DNL of such a length as one
            // of none and reads on right after it; every other segment it refuses.
            const bool skipped =
                (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE || marker == 0xDC;
            if (!skipped)
                return std::nullopt;
            continue;
        }
        std::uint64_t rest = length - 2;
        if (IsFrameMarker(marker) && !frameSeen) {
            std::uint32_t precision, height, width;
            if (rest < 5)
                return std::nullopt;
            if (!in.Next(precision) || !Be16(in, height) || !Be16(in, width))
                return ended();
            if (Problem p = SizeProblem(width, height, limit))
                return p;
            frameSeen = true;
            rest -= 5;
        } else if (marker == 0xDA) {
            if (!frameSeen)
                return std::nullopt;
            if (++scans > kMaxScans)
                return "its picture data comes in more than " + std::to_string(kMaxScans) +
                       " scans";
        }
        if (!in.Skip(rest))
            return ended();
    }
}

} // namespace loadguard::formats
