// Arbitrary bytes as a decoder helper's reply: the parent's check of the fixed report and its
// parse of the metadata block and check of the colour profile. A report accepted with a size beyond
// the limit, a reason that is not text, or any crash is a finding.
#include "kernels/colour/ColourProfile.h"
#include "kernels/decoder/DecoderProtocol.h"
#include "kernels/metadata/CameraMetadata.h"
#include "kernels/metadata/MetadataLibrary.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr std::uint64_t kPixelLimit = 16u << 20;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PrepareMetadataLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (decoder::ReportKind kind : {decoder::ReportKind::Size, decoder::ReportKind::Filled}) {
        decoder::Report report;
        if (!decoder::ParseHelperReport(data, size, kind, kPixelLimit, report))
            continue;
        if (std::memchr(report.reason, 0, sizeof report.reason) == nullptr)
            std::abort();
        if (report.kind != decoder::ReportKind::Refused &&
            std::uint64_t(report.width) * std::uint64_t(report.height) > kPixelLimit) {
            std::fprintf(stderr, "accepted a size of %d x %d\n", report.width, report.height);
            std::abort();
        }
    }
    // The metadata block: parsed again with the library, whatever it holds.
    const CameraMetadata metadata = CameraMetadata::FromSerialised(data, size);
    if (!metadata.Empty())
        (void)metadata.Serialise();
    // The profile block: only its header is looked at on this side.
    (void)LooksLikeRgbProfile(data, size);
    return 0;
}
