// Encoding the 6000 x 4000 photo as PNG: the toolkit's default compression (argument -1) against
// zlib levels 1 to 6, and the level the editor saves with. The `bytes` counter is the file size,
// so the table shows what each level costs in time and buys in size.
//
//   BUILD_DIR=build-release scripts/build.sh benchmarks &&
//   build-release/benchmarks/benchmarks --benchmark_filter=SavePng
#include "app/Settings.h"

#include "BenchPhoto.h"

#include <benchmark/benchmark.h>

#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>

namespace {

void EncodePng(benchmark::State& state, int level) {
    wxImage image = BenchPhoto().Copy();
    if (level >= 0)
        image.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, level);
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

void BM_SavePngEditorDefault(benchmark::State& state) {
    EncodePng(state, settings::kPngCompressionLevel);
}
BENCHMARK(BM_SavePngEditorDefault)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
