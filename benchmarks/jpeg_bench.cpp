// Decoding a 24-megapixel JPEG: the toolkit's handler (through a stream, into fresh 4 KB pages)
// against the direct decoder the editor opens photos with. The whole open, first paint included,
// is measured in gui/PaintBench.cpp.
#include "kernels/pixels/Parallel.h"
#include "model/files/FastJpegDecoder.h"

#include "BenchPhoto.h"

#include <benchmark/benchmark.h>
#include <wx/filename.h>

namespace {

const wxString& PhotoJpeg() {
    static const wxString path = [] {
        const wxString file = wxFileName::CreateTempFileName("tm-bench-decode") + ".jpg";
        wxImage image = BenchPhoto();
        image.SetOption(wxIMAGE_OPTION_QUALITY, 92);
        image.SaveFile(file, wxBITMAP_TYPE_JPEG);
        return file;
    }();
    return path;
}

// Removes the photo when the program ends.
struct RemovePhoto {
    ~RemovePhoto() {
        if (wxFileExists(PhotoJpeg()))
            wxRemoveFile(PhotoJpeg());
    }
};

void BM_DecodeJpeg24MP_Toolkit(benchmark::State& state) {
    static RemovePhoto cleanup;
    const wxString& path = PhotoJpeg();
    for (auto _ : state) {
        wxImage image;
        if (!image.LoadFile(path, wxBITMAP_TYPE_JPEG)) {
            state.SkipWithError("the toolkit could not load the photo");
            break;
        }
        benchmark::DoNotOptimize(image.GetData());
    }
}
BENCHMARK(BM_DecodeJpeg24MP_Toolkit)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: threads (0: one per core).
void BM_DecodeJpeg24MP_Direct(benchmark::State& state) {
    static RemovePhoto cleanup;
    const std::string path(PhotoJpeg().fn_str());
    kernels::SetThreadCount(int(state.range(0)));
    for (auto _ : state) {
        wxImage image;
        if (!DecodeJpegFast(path, image)) {
            state.SkipWithError("the direct decoder stepped aside");
            break;
        }
        benchmark::DoNotOptimize(image.GetData());
    }
    kernels::SetThreadCount(0);
}
BENCHMARK(BM_DecodeJpeg24MP_Direct)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
