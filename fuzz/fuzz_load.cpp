// Arbitrary bytes through the photo metadata read, the colour profile read and the decoder
// helper's decode. A toolkit
// assertion on bytes the header check let through, an image beyond the pixel limit, or a failure
// without a reason is a finding: the answer is a new rule in the header check (and a case in its
// table), never a change here.
#include "kernels/colour/ColourProfile.h"
#include "kernels/colour/RgbTransform.h"
#include "kernels/metadata/ExifOrientation.h"
#include "kernels/metadata/MetadataLibrary.h"
#include "model/files/ImageDecode.h"

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

// Small enough that an allowed image never trips the fuzzer's memory limit.
constexpr std::uint64_t kPixelLimit = 16u << 20;

class SilentLog : public wxLog {
protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override {}
};

void AssertionIsAFinding(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg) {
    std::fprintf(
        stderr, "toolkit assertion on bytes the header check allowed: %s:%d %s: %s %s\n",
        static_cast<const char*>(file.utf8_str()), line, static_cast<const char*>(func.utf8_str()),
        static_cast<const char*>(cond.utf8_str()), static_cast<const char*>(msg.utf8_str()));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static wxInitializer toolkit;
    wxInitAllImageHandlers();
    // Whatever the guarded load does not capture itself must not print per input either.
    delete wxLog::SetActiveTarget(new SilentLog);
    wxSetAssertHandler(&AssertionIsAFinding);
    PrepareMetadataLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The metadata read that opening a photo does: any bytes give an orientation from 1 to 8.
    const int orientation = ReadExifOrientation(data, size);
    if (orientation < 1 || orientation > 8) {
        std::fprintf(stderr, "orientation %d read from the metadata\n", orientation);
        std::abort();
    }
    wxImage image;
    wxString reason;
    std::vector<unsigned char> profile;
    // The decoder helper's own decode, without the process around it.
    const bool loaded =
        DecodeImageBytesHere(data, size, kPixelLimit, image, &reason, nullptr, nullptr, &profile);
    // A profile kept is one the parent accepts, and it can be named.
    if (!profile.empty()) {
        if (!LooksLikeRgbProfile(profile.data(), profile.size())) {
            std::fprintf(stderr, "kept a profile of %zu bytes the parent would refuse\n",
                         profile.size());
            std::abort();
        }
        (void)ColourProfileName(profile);
        // As the screen shows the picture: from its profile to sRGB and back.
        if (const auto toScreen = colour::RgbTransform::Make(profile, {})) {
            std::uint8_t pixel[3] = {60, 160, 60};
            toScreen->Apply(pixel, pixel, 1);
        }
        (void)colour::RgbTransform::Make({}, profile);
    }
    if (loaded) {
        const std::uint64_t pixels =
            std::uint64_t(image.GetWidth()) * std::uint64_t(image.GetHeight());
        if (!image.IsOk() || pixels == 0 || pixels > kPixelLimit) {
            std::fprintf(stderr, "loaded an image of %d x %d past the header check\n",
                         image.GetWidth(), image.GetHeight());
            std::abort();
        }
    } else if (reason.empty()) {
        std::fprintf(stderr, "a refused load gave no reason\n");
        std::abort();
    }
    return 0;
}
