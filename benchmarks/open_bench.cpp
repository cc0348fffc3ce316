// Opening a 24-megapixel JPEG the old way, in this process, against the decoder helper (forked by
// the decoder server, started ahead as the editor does), and the CPU time each costs per file
// as the batch spends it (this process, the server and its helpers together).
#include "kernels/decoder/DecoderProcess.h"
#include "kernels/metadata/CameraMetadata.h"
#include "model/files/GuardedLoad.h"
#include "model/files/OpenImage.h"
#include "model/image/UprightPhoto.h"

#include "BenchPhoto.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <vector>
#include <wx/filename.h>

namespace {

// The files made for these benchmarks, removed at the end. Kept as narrow strings: the
// toolkit's conversions are gone by the time static objects are destroyed.
struct MadeFiles {
    std::vector<std::string> paths;
    ~MadeFiles() {
        for (const std::string& path : paths)
            std::remove(path.c_str());
    }
};

// A fresh file name ending in `extension`, removed at the end.
wxString NewFileName(const char* prefix, const char* extension) {
    static MadeFiles made;
    const wxString base = wxFileName::CreateTempFileName(prefix);
    wxRemoveFile(base);
    const wxString file = base + extension;
    made.paths.push_back(std::string(file.fn_str()));
    return file;
}

const wxString& OpenPhoto() {
    static const wxString path = [] {
        const wxString file = NewFileName("tm-bench-open", ".jpg");
        wxImage image = BenchPhoto();
        image.SetOption(wxIMAGE_OPTION_QUALITY, 92);
        image.SaveFile(file, wxBITMAP_TYPE_JPEG);
        return file;
    }();
    return path;
}

// A thumbnail-sized PNG: what the helper costs per file beyond the decode itself.
const wxString& SmallPicture() {
    static const wxString path = [] {
        const wxString file = NewFileName("tm-bench-small", ".png");
        wxImage image(64, 48);
        image.SaveFile(file, wxBITMAP_TYPE_PNG);
        return file;
    }();
    return path;
}

double CpuSeconds() {
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    // The server is not reaped while it runs: its own count covers it and its helpers.
    return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) +
           seconds(children.ru_stime) + decoder::DecoderServerCpuSeconds();
}

// What DoOpenDocument did before the helper: the guarded load, the turn, the metadata.
bool OpenInProcess(const wxString& path, wxImage& image) {
    wxString reason, notice;
    if (!LoadImageGuarded(path, image, &reason, &notice))
        return false;
    ApplyExifOrientation(path, image);
    const CameraMetadata metadata = CameraMetadata::ReadFromJpeg(std::string(path.fn_str()));
    return !metadata.Empty() || image.IsOk();
}

bool OpenThroughHelper(const wxString& path, wxImage& image) {
    OpenedImage opened;
    if (!OpenImageFile(path, opened))
        return false;
    image = opened.image;
    return true;
}

template <bool Helper> void BM_Open(benchmark::State& state, const wxString& path) {
    if (Helper)
        decoder::StartDecoderServer();
    double cpu = 0;
    std::vector<double> walls;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const double before = CpuSeconds();
        wxImage image;
        if (!(Helper ? OpenThroughHelper(path, image) : OpenInProcess(path, image))) {
            state.SkipWithError("the photo did not open");
            break;
        }
        benchmark::DoNotOptimize(image.GetData());
        cpu += CpuSeconds() - before;
        walls.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count());
    }
    if (Helper)
        decoder::StopDecoderServer();
    state.counters["cpu_s_per_file"] = cpu / double(state.iterations());
    // The open's budget is stated as a median: one slow open on a loaded machine is not a trend.
    if (!walls.empty()) {
        std::nth_element(walls.begin(), walls.begin() + walls.size() / 2, walls.end());
        state.counters["median_ms"] = walls[walls.size() / 2];
    }
}

void BM_Open24MP_InProcess(benchmark::State& state) {
    BM_Open<false>(state, OpenPhoto());
}
void BM_Open24MP_Helper(benchmark::State& state) {
    BM_Open<true>(state, OpenPhoto());
}
void BM_OpenSmall_InProcess(benchmark::State& state) {
    BM_Open<false>(state, SmallPicture());
}
void BM_OpenSmall_Helper(benchmark::State& state) {
    BM_Open<true>(state, SmallPicture());
}

} // namespace

BENCHMARK(BM_Open24MP_InProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_Open24MP_Helper)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_OpenSmall_InProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
BENCHMARK(BM_OpenSmall_Helper)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
