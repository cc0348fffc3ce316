/*
 * Checks a helper's fixed-size report before the parent uses any of its fields, and derives two
 * values from a picture's size: the bytes its pixels take and the seconds allowed to decode it.
 * ParseHelperReport copies the raw bytes into a Report. A refusal then needs only a non-empty,
 * control-free reason. Any other report also has its flags, dimensions and block sizes checked,
 * and its Filled-only fields must be zero unless it is Filled.
 */
#include "kernels/decoder/DecoderProtocol.h"

#include <cstring>

namespace decoder {

namespace {

// Time enough for a slow reader on a slow machine, far below a person's patience.
constexpr unsigned kSecondsPerMegapixel = 1;
constexpr unsigned kFloorSeconds = 10;

// Flags from the helper must be exactly 0 or 1, not just any nonzero value.
bool Flag(std::uint32_t value) {
    return value == 0 || value == 1;
}

} // namespace

std::uint64_t PixelBytes(std::int64_t width, std::int64_t height, bool alpha) {
    if (width <= 0 || height <= 0)
        return 0;
    return std::uint64_t(width) * std::uint64_t(height) * (alpha ? 4 : 3);
}

bool ParseHelperReport(const void* data, std::size_t size, ReportKind expected,
                       std::uint64_t pixelLimit, Report& out) {
    if (!data || size != sizeof(Report))
        return false;
    Report report;
    // Copying into a local Report avoids reading a possibly misaligned buffer as a Report.
    std::memcpy(&report, data, sizeof report);
    if (report.magic != kMagic)
        return false;
    // A refusal may stand in for whichever kind was expected, and it then skips the picture checks
    // below.
    const bool refusal = report.kind == ReportKind::Refused && expected != ReportKind::Refused;
    if (report.kind != expected && !refusal)
        return false;
    // The reason must be text ending within its field: nothing past the end is ever read.
    const void* end = std::memchr(report.reason, 0, sizeof report.reason);
    if (!end)
        return false;
    for (const char* c = report.reason; c != end; ++c)
        if (static_cast<unsigned char>(*c) < 0x20)
            return false;
    if (refusal) {
        if (report.reason[0] == 0)
            return false;
        out = report;
        return true;
    }
    if (!Flag(report.alpha) || !Flag(report.endsEarly) || !Flag(report.hasMask))
        return false;
    // Both sides are widened to 64 bits, so even 2^31-1 by 2^31-1 cannot overflow the product.
    if (report.width <= 0 || report.height <= 0 ||
        std::uint64_t(report.width) * std::uint64_t(report.height) > pixelLimit)
        return false;
    if (report.metadataBytes > kMaxMetadataBytes ||
        (report.kind != ReportKind::Filled && report.metadataBytes != 0))
        return false;
    if (report.profileBytes > kMaxProfileBytes ||
        (report.kind != ReportKind::Filled && report.profileBytes != 0))
        return false;
    if (report.kind != ReportKind::Filled && report.pixelsAt != 0)
        return false;
    if (report.jpegQuality > 100 || report.orientation > 8 ||
        (report.kind != ReportKind::Filled && (report.jpegQuality != 0 || report.orientation != 0)))
        return false;
    for (std::int32_t value : report.resolution)
        if (value < 0)
            return false;
    out = report;
    return true;
}

unsigned SecondsAllowedFor(std::uint64_t pixels) {
    // This rounds up to whole megapixels: 12,000,001 pixels gives 13 megapixels, so 13 seconds. Up
    // to 10 megapixels gets the 10-second floor, and the result is capped at 100000.
    const std::uint64_t megapixels = (pixels + 999999) / 1000000;
    const std::uint64_t seconds = megapixels * kSecondsPerMegapixel;
    return seconds < kFloorSeconds ? kFloorSeconds : unsigned(seconds > 100000 ? 100000 : seconds);
}

} // namespace decoder
