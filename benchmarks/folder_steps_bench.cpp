// One Next Image step in a folder of 5,000 camera photos: the folder is listed, keyed and sorted
// anew at every step, and only the neighbour's header is checked. Report medians.
#include "model/files/FolderSteps.h"

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/image.h>

namespace {

constexpr int kPhotos = 5000;

struct StepFolder {
    std::string path;
    ~StepFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

std::string MakeFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tm-steps-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    const std::string sample = pattern + "/sample";
    wxImage(64, 48).SaveFile(wxString::FromUTF8(sample), wxBITMAP_TYPE_PNG);
    for (int i = 1; i <= kPhotos; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/IMG_%d.png", i);
        std::filesystem::copy_file(sample, pattern + name);
    }
    std::filesystem::remove(sample);
    return pattern;
}

const std::string& Folder() {
    static StepFolder folder{MakeFolder()};
    return folder.path;
}

void BM_NextImageInFolderOf5000(benchmark::State& state) {
    // As the editor runs: the order of names is the locale's.
    std::setlocale(LC_ALL, "id_ID.UTF-8");
    const std::vector<std::string> extensions = {"bmp", "gif", "jpeg", "jpg", "png", "tif"};
    const wxString from = wxString::FromUTF8(Folder() + "/IMG_2500.png");
    for (auto _ : state)
        benchmark::DoNotOptimize(NeighbourInFolder(from, true, extensions));
    std::setlocale(LC_ALL, "C");
}
BENCHMARK(BM_NextImageInFolderOf5000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
