// What a user feels on a 24-megapixel photo: opening it, moving the mouse over it, repainting
// the window. Runs inside the real application on an X display (scripts/bench.sh starts Xvfb).
#include "addons/adjust/BrightnessContrast.h"
#include "addons/adjust/HueSaturation.h"
#include "addons/adjust/LevelsDialog.h"
#include "addons/adjust/Straighten.h"
#include "addons/adjust/StraightenDialog.h"
#include "addons/adjust/WhiteBalance.h"
#include "addons/effects/Sharpen.h"
#include "app/tmApp.h"
#include "kernels/decoder/DecoderHelper.h"
#include "model/addon/cAddOnBase.h"
#include "model/addon/cAddOnHandler.h"
#include "model/display/ZoomSteps.h"
#include "model/files/ImageDecode.h"
#include "model/records/UndoCheckpoints.h"
#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/tmCanvas.h"
#include "ui/tmDocManager.h"
#include "ui/tmFrame.h"

#include "ColourProfiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <memory>

#include <benchmark/benchmark.h>
#include <X11/Xlib.h>
#include <cstdio>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/slider.h>
#include <wx/utils.h>

#include <exiv2/exiv2.hpp>

namespace {

constexpr int kW = 6000, kH = 4000;

// A photo-like picture: smooth gradients with fine texture, so JPEG has real work to do.
const wxString& PhotoPath() {
    static wxString path = [] {
        wxImage image(kW, kH, false);
        unsigned char* p = image.GetData();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x, p += 3) {
                const unsigned noise = (unsigned(x) * 2654435761u ^ unsigned(y) * 40503u) >> 27;
                p[0] = (unsigned char)((x * 255 / kW + noise) & 255);
                p[1] = (unsigned char)((y * 255 / kH + 2 * noise) & 255);
                p[2] = (unsigned char)(((x + y) * 128 / (kW + kH) + 64 + noise) & 255);
            }
        const wxString file = wxFileName::CreateTempFileName("tm-bench") + ".jpg";
        image.SetOption("quality", 92);
        image.SaveFile(file, wxBITMAP_TYPE_JPEG);
        return file;
    }();
    return path;
}

// Waits until the X server has carried out every drawing request sent so far: what the user
// waits for ends on the screen, not in the client's output queue.
void WaitForServer() {
    if (Display* display = wxGetX11Display())
        XSync(display, False);
}

void Pump() {
    while (wxTheApp->Pending())
        wxTheApp->Dispatch();
    wxYield();
}

// The same photo tagged Adobe RGB (1998), as a camera set to it writes it: the view converts what
// it draws to the screen's sRGB.
const wxString& ProfiledPhotoPath() {
    static wxString path = [] {
        const wxString file = wxFileName::CreateTempFileName("tm-bench-a98") + ".jpg";
        wxCopyFile(PhotoPath(), file);
        const std::vector<unsigned char> icc = testprofiles::AdobeRgb();
        auto image = Exiv2::ImageFactory::open(std::string(file.utf8_string()));
        image->readMetadata();
        Exiv2::DataBuf bytes(icc.data(), long(icc.size()));
        image->setIccProfile(bytes, true);
        image->writeMetadata();
        return file;
    }();
    return path;
}

tmDocument* OpenPhoto(bool profiled = false) {
    auto* manager = static_cast<tmDocManager*>(wxDocManager::GetDocumentManager());
    auto* doc = dynamic_cast<tmDocument*>(
        manager->OpenSilently(profiled ? ProfiledPhotoPath() : PhotoPath()));
    Pump();
    return doc;
}

void CloseAll() {
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    for (auto* node = manager->GetDocuments().GetFirst(); node; node = node->GetNext())
        static_cast<wxDocument*>(node->GetData())->Modify(false);
    manager->CloseDocuments(true);
    Pump();
}

tmCanvas* ViewOf(tmDocument* doc) {
    return dynamic_cast<CMirovaView*>(doc->GetFirstView())->m_Canvas;
}

// The same photo as a camera held sideways stores it: the pixels as in PhotoPath(), with an
// EXIF orientation of 6 (turn 90 degrees clockwise to view), so opening also turns it upright.
const wxString& SidewaysPhotoPath() {
    static wxString path = [] {
        const wxString file = wxFileName::CreateTempFileName("tm-bench-sideways") + ".jpg";
        wxCopyFile(PhotoPath(), file);
        auto image = Exiv2::ImageFactory::open(std::string(file.utf8_string()));
        image->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Image.Orientation"] = uint16_t(6);
        image->setExifData(exif);
        image->writeMetadata();
        return file;
    }();
    return path;
}

// Opening a 24-megapixel JPEG up to the end of its first paint on a 1280 x 1024 canvas.
// Argument: the EXIF orientation (1 as stored, 6 turned upright while opening).
void BM_OpenJpeg24MP(benchmark::State& state) {
    const wxString& path = state.range(0) == 6 ? SidewaysPhotoPath() : PhotoPath();
    auto* manager = static_cast<tmDocManager*>(wxDocManager::GetDocumentManager());
    for (auto _ : state) {
        auto* doc = dynamic_cast<tmDocument*>(manager->OpenSilently(path));
        Pump();
        if (!doc) {
            state.SkipWithError("the photo did not open");
            break;
        }
        ViewOf(doc)->Update();
        state.PauseTiming();
        CloseAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenJpeg24MP)
    ->Arg(1)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5);

void BM_CrosshairMove24MP(benchmark::State& state) {
    tmDocument* doc = OpenPhoto();
    tmCanvas* canvas = ViewOf(doc);
    canvas->Update();
    int i = 0;
    for (auto _ : state) {
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(wxPoint(100 + (i % 200), 80 + (i % 150)));
        motion.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(motion);
        // The handler only marks what changed; the paint is part of what the user waits for.
        canvas->Update();
        ++i;
    }
    CloseAll();
}

// One wheel notch down or up over the fitted-out 100% view: the scroll and the repaint.
void BM_WheelNotch24MP(benchmark::State& state) {
    tmDocument* doc = OpenPhoto();
    tmCanvas* canvas = ViewOf(doc);
    canvas->Scroll(2000, 1500);
    canvas->Update();
    int i = 0;
    for (auto _ : state) {
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.SetPosition(wxPoint(200, 150));
        wheel.m_wheelRotation = (i++ % 2) ? 120 : -120;
        wheel.m_wheelDelta = 120;
        wheel.m_linesPerAction = 3;
        wheel.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(wheel);
        canvas->Update();
    }
    CloseAll();
}

void BM_FullRepaint(benchmark::State& state) {
    const float zoom = float(state.range(0)) / 100.0f;
    const bool changed = state.range(1) != 0;
    tmDocument* doc = OpenPhoto();
    doc->m_ImageViewer.SetZoom(zoom);
    doc->m_ImageViewer.UpdateScrollArea();
    tmCanvas* canvas = ViewOf(doc);
    canvas->Update();
    for (auto _ : state) {
        if (changed)
            doc->m_ImageViewer.PictureChanged();
        canvas->Refresh(false);
        canvas->Update();
    }
    CloseAll();
}

// The photo fitted to the window, as it opens. Argument: what happens before each repaint:
// nothing (the kept picture drawn again), the picture marked changed (the same pixels shown
// again), or a new image of the same pixels shown (whatever was kept for the old one is no use).
void BM_FitPaint24MP(benchmark::State& state) {
    const int what = int(state.range(0));
    tmDocument* doc = OpenPhoto(state.range(1) != 0);
    if (!doc || (state.range(1) != 0 && doc->GetColourProfile().empty())) {
        state.SkipWithError("the photo did not open with its profile");
        return;
    }
    tmCanvas* canvas = ViewOf(doc);
    tmImageViewer& viewer = doc->m_ImageViewer;
    viewer.FitToWindow(tmImageViewer::Fit::kWindow);
    canvas->Update();
    if (what == 2)
        viewer.SetPreviewActive(true);
    for (auto _ : state) {
        if (what == 1)
            viewer.PictureChanged();
        if (what == 2) {
            state.PauseTiming();
            tmImage fresh(doc->m_ImageHandler.m_Current.Copy());
            state.ResumeTiming();
            viewer.SetPreviewImage(fresh);
        }
        canvas->Refresh(false);
        canvas->Update();
        WaitForServer();
    }
    if (what == 2)
        viewer.SetPreviewActive(false);
    CloseAll();
}

// The first paint after a zoom change, between the fit and three other zooms below 100%, at
// the middle of the photo.
void BM_ZoomChangePaint24MP(benchmark::State& state) {
    tmDocument* doc = OpenPhoto();
    tmCanvas* canvas = ViewOf(doc);
    tmImageViewer& viewer = doc->m_ImageViewer;
    const float fit = FitZoom(wxSize(kW, kH), canvas->GetClientSize());
    const float zooms[] = {fit, 0.33f, fit * 0.75f, 0.5f};
    canvas->Update();
    size_t i = 0;
    for (auto _ : state) {
        viewer.SetZoom(zooms[i++ % 4]);
        viewer.UpdateScrollArea();
        canvas->Refresh(false);
        canvas->Update();
        WaitForServer();
    }
    CloseAll();
}

cAddOnBase* AddOnNamed(const char* label) {
    cAddOnHandler* registry = GetAddOnRegistry();
    for (int i = 0; registry && i < registry->GetCount(); ++i)
        if (registry->Get(i)->m_Name == label)
            return registry->Get(i);
    return nullptr;
}

// A tone table applied to the whole current image and shown as the preview image, then the
// canvas repainted: what a preview step cost when it computed the whole image (the dialogs now
// preview only what is on view; BM_SliderStep24MP measures that).
void BM_BrightnessContrastStep24MP(benchmark::State& state) {
    cAddOnBase* addOn = AddOnNamed("Brightness and Contrast");
    if (!addOn) {
        state.SkipWithError("add-on not registered");
        return;
    }
    tmDocument* doc = OpenPhoto();
    tmCanvas* canvas = ViewOf(doc);
    canvas->Update();
    doc->m_ImageViewer.SetPreviewActive(true);
    tmBrightnessContrastCmd record;
    int step = 0;
    for (auto _ : state) {
        const int brightness = 1 + step++ % 40;
        for (int i = 0; i < 256; ++i)
            record.m_Table[i] = uint8_t(std::min(255, i + brightness));
        tmImage work = doc->m_ImageHandler.m_Current;
        addOn->Apply(&work, &record);
        doc->m_ImageHandler.SetPreview(work);
        canvas->Refresh(false);
        canvas->Update();
    }
    doc->m_ImageViewer.SetPreviewActive(false);
    CloseAll();
}

// A slider step as the user makes it, with the dialog's preview on: from the slider's scroll event
// through the dialog's preview step to the canvas repainted and the X server done drawing it.
// Arguments: the dialog (0 brightness and contrast, 1 white balance, 2 levels, 3 sharpen, 4 hue
// and saturation (its saturation slider), 5 rotate/straighten (its angle slider, in tenths of a
// degree), 6 sharpen with a radius of 20 instead of 1) and the zoom in percent, 0 for the zoom
// that fits the photo to the window; the view shows the middle of the photo.
enum SliderDialog {
    kToneDialog,
    kBalanceDialog,
    kLevelsDialog,
    kSharpenDialog,
    kHueSaturationDialog,
    kStraightenDialog,
    kWideSharpenDialog
};

// Moves a slider as a user's drag does.
void MoveSlider(wxSlider* slider, int value) {
    slider->SetValue(value);
    wxScrollEvent scroll(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), value, wxHORIZONTAL);
    scroll.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(scroll);
}

void BM_SliderStep24MP(benchmark::State& state) {
    const auto which = SliderDialog(state.range(0));
    const char* labels[] = {
        "Brightness and Contrast", "White Balance\tCtrl-W",     "Levels\tCtrl-L", "Sharpen",
        "Hue/Saturation\tCtrl-H",  "Rotate/Straighten\tCtrl-R", "Sharpen"};
    cAddOnBase* addOn = AddOnNamed(labels[which]);
    if (!addOn) {
        state.SkipWithError("add-on not registered");
        return;
    }
    tmDocument* doc = OpenPhoto();
    tmCanvas* canvas = ViewOf(doc);
    const float zoom = state.range(1) == 0 ? FitZoom(wxSize(kW, kH), canvas->GetClientSize())
                                           : float(state.range(1)) / 100.0f;
    doc->m_ImageViewer.SetZoom(zoom);
    doc->m_ImageViewer.UpdateScrollArea();
    const wxSize client = canvas->GetClientSize();
    const wxSize area = canvas->ScrollArea();
    canvas->Scroll((area.x - client.x) / 2, (area.y - client.y) / 2);
    doc->m_ImageViewer.SetPreviewActive(true);
    {
        std::unique_ptr<tmCommandBase> record = addOn->NewRecord();
        auto* parameters = dynamic_cast<tmAddOnCommandExtend*>(record.get());
        std::unique_ptr<tmPreviewDialog> dialog;
        wxSlider* slider = nullptr;
        int offset = 1; // the slider's value at the first step
        switch (which) {
        case kToneDialog: {
            auto* d = new CBrightnessContrast(canvas, "Brightness and Contrast");
            slider = d->m_Brightness;
            dialog.reset(d);
            break;
        }
        case kBalanceDialog: {
            auto* d = new tmWhiteBalanceDialog(canvas, "White Balance");
            slider = d->m_Slider;
            dialog.reset(d);
            break;
        }
        case kLevelsDialog: {
            auto* d = new tmLevelsDialog(canvas, "Levels");
            slider = d->m_Sliders[tmLevelsDialog::kGamma];
            offset = 80;
            dialog.reset(d);
            break;
        }
        case kHueSaturationDialog: {
            auto* d = new tmHueSaturationDialog(canvas, "Hue/Saturation");
            slider = d->m_Saturation;
            dialog.reset(d);
            break;
        }
        case kStraightenDialog: {
            auto* d = new tmStraightenDialog(canvas, "Rotate/Straighten");
            slider = d->m_Slider;
            dialog.reset(d);
            break;
        }
        case kSharpenDialog:
        case kWideSharpenDialog: {
            auto* d = new tmSharpenDialog(canvas, "Sharpen");
            slider = d->RowOf("A").slider;
            offset = 100;
            dialog.reset(d);
            break;
        }
        }
        dialog->SetData(addOn, parameters, &doc->m_ImageHandler);
        if (which == kWideSharpenDialog)
            MoveSlider(static_cast<tmSharpenDialog*>(dialog.get())->RowOf("R").slider, 200);
        while (dialog->IsPreviewPending())
            wxTheApp->ProcessPendingEvents();
        canvas->Refresh(false);
        canvas->Update();
        WaitForServer();
        int step = 0;
        for (auto _ : state) {
            // Back and forth over 40 values, so no two neighbouring steps look alike.
            const int value = offset + ((step / 40) % 2 ? 40 - step % 40 : step % 40);
            ++step;
            MoveSlider(slider, value);
            // The preview waits for the next quiet moment of the event loop.
            while (dialog->IsPreviewPending())
                wxTheApp->ProcessPendingEvents();
            canvas->Update();
            WaitForServer();
        }
        state.counters["zoom%"] = double(zoom) * 100.0;
        dialog.release()->Destroy(); // a window ends its own life
    }
    doc->m_ImageViewer.SetPreviewActive(false);
    CloseAll();
}

// Resident memory (kB) of this process, from the kernel's own accounting.
long StatusKilobytes(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long value = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            value = std::strtol(line + length + 1, nullptr, 10);
    std::fclose(status);
    return value;
}

double Megabytes(std::size_t bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

// Where the resident bytes of a document go, each image counted once however many hold it:
// the loaded image, the edited one, the undo history's own images, and the preview kept for the
// display. What the process held before opening and these leave unexplained go to "rest_MB"
// (the canvas's bitmap of the visible area, the toolkit's and the allocator's own).
void CountImages(benchmark::State& state, tmDocument* doc, long startupKb) {
    std::vector<const wxObjectRefData*> seen;
    auto once = [&](const wxImage& image) -> std::size_t {
        if (!image.IsOk() || std::find(seen.begin(), seen.end(), image.GetRefData()) != seen.end())
            return 0;
        seen.push_back(image.GetRefData());
        return UndoCheckpoints::ImageBytes(image);
    };
    const std::size_t base = once(doc->m_ImageHandler.m_Base);
    const std::size_t current = once(doc->m_ImageHandler.m_Current);
    const UndoCheckpoints& kept = doc->m_CommandHandler.Checkpoints();
    std::size_t checkpoints = 0;
    for (int count : kept.Counts())
        checkpoints += once(*kept.At(count));
    const std::size_t preview = once(doc->m_ImageViewer.m_Preview);
    const double rss = double(StatusKilobytes("VmRSS")) / 1024.0;
    const double startup = double(startupKb) / 1024.0;
    state.counters["rss_MB"] = rss;
    state.counters["peak_rss_MB"] = double(StatusKilobytes("VmHWM")) / 1024.0;
    state.counters["kept_MB"] = Megabytes(kept.Bytes());
    state.counters["startup_MB"] = startup;
    state.counters["base_MB"] = Megabytes(base);
    state.counters["current_MB"] = Megabytes(current);
    state.counters["checkpoints_MB"] = Megabytes(checkpoints);
    state.counters["preview_MB"] = Megabytes(preview);
    state.counters["rest_MB"] = rss - startup - Megabytes(base + current + checkpoints + preview);
}

// Opening the photo and making ten changes (each kept for undo within the default budget).
// Meaningful as the first case of a fresh process: scripts/bench.sh runs it on its own.
void BM_MemoryOpenAndTenChanges24MP(benchmark::State& state) {
    const char* const operations[] = {"Negative",
                                      "Mirror Horizontal",
                                      "Blur Horizontal",
                                      "Tint Red",
                                      "Rotate 90 Clock Wise",
                                      "Blur Vertical",
                                      "Mirror Vertical",
                                      "Tint Green",
                                      "Negative",
                                      "Rotate 90 Counter Clock Wise"};
    PhotoPath(); // the picture is written before anything is counted
    const long startupKb = StatusKilobytes("VmRSS");
    for (auto _ : state) {
        tmDocument* doc = OpenPhoto();
        for (const char* label : operations) {
            cAddOnBase* addOn = AddOnNamed(label);
            if (!addOn) {
                state.SkipWithError("add-on not registered");
                return;
            }
            // Through the view's menu dispatch, as a user's choice: it also sets the preview the
            // display keeps.
            wxCommandEvent choice(wxEVT_MENU, kFirstAddOnId + addOn->m_Index);
            doc->GetFirstView()->ProcessEvent(choice);
            Pump();
        }
        ViewOf(doc)->Update();
        CountImages(state, doc, startupKb);
        state.PauseTiming();
        CloseAll();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_MemoryOpenAndTenChanges24MP)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_BrightnessContrastStep24MP)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SliderStep24MP)
    ->ArgsProduct({{kToneDialog, kBalanceDialog, kLevelsDialog, kSharpenDialog,
                    kHueSaturationDialog, kStraightenDialog, kWideSharpenDialog},
                   {100, 25, 0}})
    ->ArgNames({"dialog", "zoom"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CrosshairMove24MP)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_WheelNotch24MP)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// Arguments: what changed (as above), and whether the photo is tagged Adobe RGB (1).
BENCHMARK(BM_FitPaint24MP)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ZoomChangePaint24MP)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// Arguments: zoom in percent, and whether the picture changed before each repaint.
BENCHMARK(BM_FullRepaint)
    ->Args({100, 0})
    ->Args({25, 0})
    ->Args({10, 0})
    ->Args({100, 1})
    ->Args({25, 1})
    ->Args({10, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    // The editor's decoder helpers are this program started again in the hidden mode.
    if (decoder::IsHelperInvocation(argc, argv))
        return RunImageDecoderHelper(argc, argv);
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new tmApp);
    // An editor of its own, never handing the photo to an editor someone else runs.
    char newInstance[] = "--new-instance";
    int wxArgc = 2;
    char* wxArgv[] = {argv[0], newInstance, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "Cannot start the application (DISPLAY and the id_ID locale?)\n");
        return 1;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // A canvas about the size of a 1280 x 1024 screen.
    GetMainFrame()->SetSize(1280, 1024);
    Pump();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseAll();
    // The sideways copy first: made now, it would copy the photo.
    wxRemoveFile(SidewaysPhotoPath());
    wxRemoveFile(ProfiledPhotoPath());
    wxRemoveFile(PhotoPath());
    GetMainFrame()->Destroy();
    Pump();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
