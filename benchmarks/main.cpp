// Entry of the benchmark program: the toolkit's modules (image handlers included) are started
// once, then every registered benchmark runs.
#include "kernels/decoder/DecoderHelper.h"
#include "model/files/ImageDecode.h"

#include <benchmark/benchmark.h>
#include <wx/image.h>
#include <wx/init.h>

int main(int argc, char** argv) {
    // The decoder helpers of the open benchmarks are this program started again.
    if (decoder::IsHelperInvocation(argc, argv))
        return RunImageDecoderHelper(argc, argv);
    wxInitializer toolkit;
    wxInitAllImageHandlers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
