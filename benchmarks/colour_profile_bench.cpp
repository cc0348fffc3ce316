// What colour profiles add to opening and saving a 24-megapixel photo: the read of the profile in
// the decoder helper (the file's bytes in memory, as the helper has them) and its write into the
// encoded file on save.
#include "kernels/colour/ColourProfile.h"
#include "kernels/colour/ProfileInFile.h"

#include "BenchPhoto.h"
#include "ColourProfiles.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <vector>
#include <wx/mstream.h>

namespace {

using Bytes = std::vector<unsigned char>;

// The photo encoded as `type`, with the profile in it when `profiled`.
const Bytes& Photo(wxBitmapType type, bool profiled) {
    static Bytes cache[2][2];
    Bytes& bytes = cache[type == wxBITMAP_TYPE_PNG][profiled];
    if (bytes.empty()) {
        wxImage image = BenchPhoto();
        image.SetOption(wxIMAGE_OPTION_QUALITY, 92);
        image.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, 1);
        wxMemoryOutputStream out;
        image.SaveFile(out, type);
        bytes.resize(out.GetSize());
        out.CopyTo(bytes.data(), bytes.size());
        if (profiled)
            EmbedColourProfile(bytes, testprofiles::AdobeRgb());
    }
    return bytes;
}

// Argument: 0 JPEG, 1 PNG.
wxBitmapType TypeOf(const benchmark::State& state) {
    return state.range(0) == 0 ? wxBITMAP_TYPE_JPEG : wxBITMAP_TYPE_PNG;
}

void BM_ReadColourProfile24MP(benchmark::State& state) {
    const Bytes& file = Photo(TypeOf(state), true);
    for (auto _ : state) {
        const Bytes icc = ReadColourProfile(file.data(), file.size());
        if (icc.empty()) {
            state.SkipWithError("no profile read");
            break;
        }
        benchmark::DoNotOptimize(icc.data());
    }
}
BENCHMARK(BM_ReadColourProfile24MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The file as the encoder leaves it, in a buffer already touched and with room to spare.
void BM_EmbedColourProfile24MP(benchmark::State& state) {
    const Bytes& plain = Photo(TypeOf(state), false);
    const Bytes icc = testprofiles::AdobeRgb();
    Bytes file;
    file.reserve(plain.size() * 2);
    for (auto _ : state) {
        state.PauseTiming();
        file.assign(plain.begin(), plain.end());
        state.ResumeTiming();
        if (!EmbedColourProfile(file, icc)) {
            state.SkipWithError("the profile was not written");
            break;
        }
        benchmark::DoNotOptimize(file.data());
    }
}
BENCHMARK(BM_EmbedColourProfile24MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
