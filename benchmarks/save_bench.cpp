// Encoding the 6000 x 4000 photo as PNG: the toolkit's default compression (argument -1) against
// zlib levels 0 to 6, zlib's strategies at some of them, and what the editor saves with. The
// `bytes` counter is the file size, so the table shows what each choice costs and buys.
//
//   BUILD_DIR=build-release scripts/build.sh benchmarks &&
//   build-release/benchmarks/benchmarks --benchmark_filter=SavePng
#include "base/Settings.h"

#include "BenchPhoto.h"

#include <benchmark/benchmark.h>

#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>

namespace {

void EncodePng(benchmark::State& state, int level, int strategy = -1) {
    wxImage image = BenchPhoto().Copy();
    if (level >= 0)
        image.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, level);
    if (strategy >= 0)
        image.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_STRATEGY, strategy);
    size_t bytes = 0;
    for (auto _ : state) {
        wxMemoryOutputStream out;
        if (!image.SaveFile(out, wxBITMAP_TYPE_PNG)) {
            state.SkipWithError("PNG encoding failed");
            return;
        }
        bytes = size_t(out.GetSize());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}

void BM_SavePngLevel(benchmark::State& state) {
    EncodePng(state, int(state.range(0)));
}
BENCHMARK(BM_SavePngLevel)->DenseRange(-1, 6)->Unit(benchmark::kMillisecond)->UseRealTime();

// zlib's strategies at each level: 1 favours filtered data, 3 looks for runs only.
void BM_SavePngLevelStrategy(benchmark::State& state) {
    EncodePng(state, int(state.range(0)), int(state.range(1)));
}
BENCHMARK(BM_SavePngLevelStrategy)
    ->ArgsProduct({{1, 2, 3, 4, 6}, {1, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SavePngEditorDefault(benchmark::State& state) {
    EncodePng(state, settings::kPngCompressionLevel, settings::kPngCompressionStrategy);
}
BENCHMARK(BM_SavePngEditorDefault)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
