// Saving the 6000 x 4000 photo (a quality-90 JPEG) turned a quarter: TurboJPEG's lossless turn
// of the stored blocks against what a save does otherwise, decoding, turning and encoding it
// again at the same quality. The `bytes` counter is the file size each writes.
//
//   BUILD_DIR=build-release scripts/build.sh benchmarks &&
//   build-release/benchmarks/benchmarks --benchmark_filter=QuarterTurn
#include "kernels/jpeg/LosslessTurn.h"

#include "BenchPhoto.h"

#include <benchmark/benchmark.h>

#include <vector>
#include <wx/image.h>
#include <wx/mstream.h>

namespace {

const std::vector<unsigned char>& PhotoJpeg() {
    static const std::vector<unsigned char> bytes = [] {
        wxImage image = BenchPhoto().Copy();
        image.SetOption("quality", 90);
        wxMemoryOutputStream out;
        image.SaveFile(out, wxBITMAP_TYPE_JPEG);
        std::vector<unsigned char> file(out.GetSize());
        out.CopyTo(file.data(), file.size());
        return file;
    }();
    return bytes;
}

void BM_QuarterTurnLossless(benchmark::State& state) {
    const std::vector<unsigned char>& jpeg = PhotoJpeg();
    std::vector<unsigned char> turned;
    for (auto _ : state) {
        if (kernels::TurnJpegLosslessly(jpeg.data(), jpeg.size(), 6, turned) !=
            kernels::TurnResult::Done) {
            state.SkipWithError("the lossless turn failed");
            return;
        }
        benchmark::DoNotOptimize(turned.data());
    }
    state.counters["bytes"] = double(turned.size());
}
BENCHMARK(BM_QuarterTurnLossless)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuarterTurnEncodedAgain(benchmark::State& state) {
    const std::vector<unsigned char>& jpeg = PhotoJpeg();
    size_t bytes = 0;
    for (auto _ : state) {
        wxMemoryInputStream in(jpeg.data(), jpeg.size());
        wxImage image(in, wxBITMAP_TYPE_JPEG);
        wxImage turned = image.Rotate90(true);
        turned.SetOption("quality", 90);
        wxMemoryOutputStream out;
        if (!turned.SaveFile(out, wxBITMAP_TYPE_JPEG)) {
            state.SkipWithError("encoding failed");
            return;
        }
        bytes = size_t(out.GetSize());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_QuarterTurnEncodedAgain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
