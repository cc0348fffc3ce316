// Next Image through a folder of 24-megapixel JPEGs as a user steps: a look of one second at each
// photo, then Space. Timed from the key to the end of the paint on the screen, with the photo
// read ahead during the look (1) and without (0, the plain read the first step of a run does).
#include "kernels/decoder/DecoderProcess.h"
#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/FolderStepping.h"
#include "ui/tmCanvas.h"
#include "ui/tmDocManager.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/utils.h>

namespace {

constexpr int kPhotos = 7; // one opened, one first step, five timed steps

void PumpFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    do {
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

void Pump() {
    while (wxTheApp->Pending())
        wxTheApp->Dispatch();
    wxYield();
}

struct StepFolder {
    std::string path;
    ~StepFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Seven different camera-sized photos, so no step can reuse the last one's pixels.
const std::string& Folder() {
    static StepFolder folder{[] {
        std::string dir =
            (std::filesystem::temp_directory_path() / "tm-step-bench-XXXXXX").string();
        if (!mkdtemp(dir.data()))
            std::abort();
        constexpr int w = 6000, h = 4000;
        for (int i = 1; i <= kPhotos; ++i) {
            wxImage image(w, h, false);
            unsigned char* p = image.GetData();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x, p += 3) {
                    const unsigned noise =
                        (unsigned(x) * 2654435761u ^ unsigned(y * i) * 40503u) >> 27;
                    p[0] = (unsigned char)((x * 255 / w + noise + i * 20) & 255);
                    p[1] = (unsigned char)((y * 255 / h + 2 * noise) & 255);
                    p[2] = (unsigned char)(((x + y) * 128 / (w + h) + 64 + noise) & 255);
                }
            image.SetOption("quality", 92);
            image.SaveFile(wxString::Format("%s/IMG_%d.jpg", dir, i), wxBITMAP_TYPE_JPEG);
        }
        return dir;
    }()};
    return folder.path;
}

void BM_NextImage24MPAfterALook(benchmark::State& state) {
    const bool readAhead = state.range(0) != 0;
    auto* manager = static_cast<tmDocManager*>(wxDocManager::GetDocumentManager());
    auto* doc = dynamic_cast<tmDocument*>(
        manager->OpenSilently(wxString::FromUTF8(Folder() + "/IMG_1.jpg")));
    Pump();
    if (!doc) {
        state.SkipWithError("the photo did not open");
        return;
    }
    auto* view = dynamic_cast<CMirovaView*>(doc->GetFirstView());
    int shown = 1;
    const auto step = [&] {
        ++shown;
        if (readAhead)
            StepThroughFolder(*view, true);
        else
            doc->ReplaceWithFile(wxString::Format("%s/IMG_%d.jpg", Folder(), shown));
        Pump();
        view->m_Canvas->Update();
        if (Display* display = wxGetX11Display())
            XSync(display, False);
    };
    step(); // the first step of a run reads its photo itself
    for (auto _ : state) {
        state.PauseTiming();
        PumpFor(std::chrono::milliseconds(1000));
        state.ResumeTiming();
        step();
    }
    doc->Modify(false);
    manager->CloseDocuments(true);
    Pump();
}
BENCHMARK(BM_NextImage24MPAfterALook)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kPhotos - 2)
    ->Repetitions(3);

} // namespace
