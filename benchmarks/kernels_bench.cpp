// Pixel kernels on a 6000 x 4000 photo-like image. Each case includes allocating its result
// buffer (AllocPixels, huge pages) as the editor does for every change. The argument is the
// number of threads (1, or 0 for all cores). The Reference cases run hand-written loops for the
// same jobs under the same conditions (fresh result buffer, same workers), so that each kernel's
// cost can be read against theirs in one table.
//
//   BUILD_DIR=build-bench scripts/build.sh benchmarks &&
//   build-bench/benchmarks/benchmarks --benchmark_filter=Kernel
#include "kernels/pixels/AutoLevels.h"
#include "kernels/pixels/BoxBlur.h"
#include "kernels/pixels/Geometry.h"
#include "kernels/pixels/Levels.h"
#include "kernels/pixels/HueSaturation.h"
#include "kernels/pixels/Orientation.h"
#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/PixelAlloc.h"
#include "kernels/pixels/PointOps.h"
#include "kernels/pixels/Resample.h"
#include "kernels/pixels/Sharpen.h"
#include "kernels/pixels/SharpenPicked.h"
#include "kernels/pixels/RotateAngle.h"
#include "PhotoToolLoops.h"
#include "ReferenceLoops.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kW = 6000, kH = 4000;
constexpr size_t kPixels = size_t(kW) * kH;

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};
using Pixels = std::unique_ptr<uint8_t, FreeDeleter>;

// Smooth gradients, soft noise and a few hard edges: runs of similar pixels as in a photograph,
// generated once and shared by all cases.
const uint8_t* PhotoRgb() {
    static const Pixels rgb = [] {
        Pixels p(kernels::AllocPixels(kPixels * 3));
        std::mt19937 rng(42);
        std::uniform_int_distribution<int> noise(-8, 8);
        auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); };
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint8_t* px = p.get() + (size_t(y) * kW + x) * 3;
                const bool edge = ((x / 700) + (y / 500)) % 3 == 0;
                px[0] = clamp(x * 255 / kW + noise(rng) + (edge ? 40 : 0));
                px[1] = clamp(y * 255 / kH + noise(rng));
                px[2] = clamp(128 + ((x - y) % 200) / 2 + noise(rng) - (edge ? 50 : 0));
            }
        return p;
    }();
    return rgb.get();
}

const uint8_t* PhotoAlpha() {
    static const Pixels alpha = [] {
        Pixels p(kernels::AllocPixels(kPixels));
        for (size_t i = 0; i < kPixels; ++i)
            p.get()[i] = uint8_t((i * 7 / kW) & 255);
        return p;
    }();
    return alpha.get();
}

// Runs `op(dst)` each iteration on a fresh result buffer.
template <typename Op> void Run(benchmark::State& state, size_t dstBytes, Op op) {
    PhotoRgb();
    kernels::SetThreadCount(int(state.range(0)));
    for (auto _ : state) {
        Pixels dst(kernels::AllocPixels(dstBytes));
        op(dst.get());
        benchmark::DoNotOptimize(dst.get()[dstBytes - 1]);
        benchmark::ClobberMemory();
    }
    kernels::SetThreadCount(0);
    state.counters["ns/px"] =
        benchmark::Counter(double(kPixels), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

kernels::ConstImageBuffer Source() {
    return {PhotoRgb(), nullptr, kW, kH};
}

void KernelAllocOnly(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) { d[0] = 1; });
}

void KernelNegate(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) { kernels::Negate(PhotoRgb(), d, kPixels); });
}

void KernelToneTable(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) {
        uint8_t table[256];
        kernels::BuildToneTable(20, 35, table);
        kernels::ApplyToneTable(PhotoRgb(), d, kPixels, table);
    });
}

void KernelWhiteBalance(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) { kernels::WhiteBalance(PhotoRgb(), d, kPixels, 40); });
}

void KernelTintRed(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) {
        kernels::Tint(PhotoRgb(), d, kPixels, kernels::TintColour::Red, kernels::MaskColour{});
    });
}

void KernelTintBlueMasked(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) {
        kernels::Tint(PhotoRgb(), d, kPixels, kernels::TintColour::Blue,
                      kernels::MaskColour{true, 255, 0, 255});
    });
}

void KernelThreshold(benchmark::State& state) {
    Run(state, kPixels * 3,
        [](uint8_t* d) { kernels::Threshold(PhotoRgb(), d, kPixels, 128, kernels::MaskColour{}); });
}

void KernelMirrorHorizontal(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) {
        kernels::MirrorHorizontal(Source(), kernels::ImageBuffer{d, nullptr, kW, kH});
    });
}

void KernelMirrorVertical(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) {
        kernels::MirrorVertical(Source(), kernels::ImageBuffer{d, nullptr, kW, kH});
    });
}

void KernelRotate90(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) {
        kernels::Rotate90(Source(), kernels::ImageBuffer{d, nullptr, kH, kW}, true);
    });
}

// A phone photo stored sideways (EXIF orientation 6 turns it a quarter clockwise on opening).
void KernelOrientUpright6(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) {
        kernels::OrientUpright(Source(), kernels::ImageBuffer{d, nullptr, kH, kW}, 6);
    });
}

void KernelRotate90Alpha(benchmark::State& state) {
    PhotoAlpha();
    Run(state, kPixels * 4, [](uint8_t* d) {
        kernels::Rotate90({PhotoRgb(), PhotoAlpha(), kW, kH},
                          kernels::ImageBuffer{d, d + kPixels * 3, kH, kW}, false);
    });
}

void KernelBlurRows10(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) {
        kernels::BlurRows(Source(), kernels::ImageBuffer{d, nullptr, kW, kH}, 10);
    });
}

void KernelBlurColumns10(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) {
        kernels::BlurColumns(Source(), kernels::ImageBuffer{d, nullptr, kW, kH}, 10);
    });
}

void KernelBlur2D(benchmark::State& state) {
    const int radius = int(state.range(1));
    Run(state, kPixels * 3, [radius](uint8_t* d) {
        kernels::Blur2D(Source(), kernels::ImageBuffer{d, nullptr, kW, kH}, radius);
    });
}

void KernelBlur2DAlpha10(benchmark::State& state) {
    PhotoAlpha();
    Run(state, kPixels * 4, [](uint8_t* d) {
        kernels::Blur2D({PhotoRgb(), PhotoAlpha(), kW, kH},
                        kernels::ImageBuffer{d, d + kPixels * 3, kW, kH}, 10);
    });
}

// Levels as the add-on applies them: the three tables built, then every pixel looked up.
const kernels::LevelsPoints kLevelsRgb{12, 240, 130, 5, 250}, kLevelsRed{20, 230, 90, 0, 255};

void KernelLevels(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) {
        uint8_t red[256], green[256], blue[256];
        kernels::BuildLevelsTables(kLevelsRgb, kLevelsRed, {}, {}, red, green, blue);
        kernels::ApplyChannelTables(PhotoRgb(), d, kPixels, red, green, blue);
    });
}

// What the Levels dialog counts once as it opens, and the information panel after every change
// to the picture (on a thread of its own), for a 24 MP photo.
void KernelHistograms(benchmark::State& state) {
    PhotoRgb();
    kernels::SetThreadCount(int(state.range(0)));
    for (auto _ : state) {
        kernels::Histograms histograms;
        kernels::CountHistograms(PhotoRgb(), kPixels, histograms);
        benchmark::DoNotOptimize(histograms.luminance[128]);
    }
    kernels::SetThreadCount(0);
}

// Arguments: threads, and the radius in tenths.
void KernelSharpen(benchmark::State& state) {
    const int radius = int(state.range(1));
    Run(state, kPixels * 3, [radius](uint8_t* d) {
        kernels::UnsharpMask(Source(), kernels::ImageBuffer{d, nullptr, kW, kH}, 150, radius, 2);
    });
}

void Threads(benchmark::internal::Benchmark* b) {
    b->Arg(1)
        ->Arg(0)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

// Resizing as the toolkit's high quality does it: box averaging to half the size, bicubic to
// one and a half times. ns/px counts the source photo's pixels.
void KernelResizeDown2(benchmark::State& state) {
    Run(state, size_t(kW / 2) * (kH / 2) * 3, [](uint8_t* d) {
        kernels::Resample(Source(), kernels::ImageBuffer{d, nullptr, kW / 2, kH / 2});
    });
}
void KernelResizeUp15(benchmark::State& state) {
    Run(state, size_t(kW * 3 / 2) * (kH * 3 / 2) * 3, [](uint8_t* d) {
        kernels::Resample(Source(), kernels::ImageBuffer{d, nullptr, kW * 3 / 2, kH * 3 / 2});
    });
}

void ReferenceNegate(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) { reference::Negate(PhotoRgb(), d, kPixels); });
}

void ReferenceToneTable(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) {
        uint8_t table[256];
        kernels::BuildToneTable(20, 35, table);
        reference::ToneTable(PhotoRgb(), d, kPixels, table);
    });
}

void ReferenceThreshold(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) { reference::Threshold(PhotoRgb(), d, kPixels, 128); });
}

void ReferenceMirrorHorizontal(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) { reference::MirrorHorizontal(PhotoRgb(), d, kW, kH); });
}

void ReferenceMirrorVertical(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) { reference::MirrorVertical(PhotoRgb(), d, kW, kH); });
}

void ReferenceRotate90(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) { reference::Rotate90(PhotoRgb(), d, kW, kH); });
}

// Like Blur2D, the intermediate image is a fresh buffer each time.
void ReferenceBlur2D(benchmark::State& state) {
    const int radius = int(state.range(1));
    Run(state, kPixels * 3, [radius](uint8_t* d) {
        Pixels mid(kernels::AllocPixels(kPixels * 3));
        reference::Blur2D(PhotoRgb(), mid.get(), d, kW, kH, radius);
    });
}

void ReferenceLevels(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) {
        uint8_t red[256], green[256], blue[256];
        kernels::BuildLevelsTables(kLevelsRgb, kLevelsRed, {}, {}, red, green, blue);
        reference::ChannelTables(PhotoRgb(), d, kPixels, red, green, blue);
    });
}

// The same box radii as the kernel; the two intermediate images are fresh buffers each time,
// as the kernel's are.
void ReferenceSharpen(benchmark::State& state) {
    const kernels::BoxRadii radii = kernels::GaussianBoxRadii(int(state.range(1)));
    Run(state, kPixels * 3, [&radii](uint8_t* d) {
        Pixels blur(kernels::AllocPixels(kPixels * 3));
        Pixels scratch(kernels::AllocPixels(kPixels * 3));
        reference::UnsharpMask(PhotoRgb(), blur.get(), scratch.get(), d, kW, kH, radii.radius, 150,
                               2);
    });
}

void ReferenceResizeDown2(benchmark::State& state) {
    Run(state, size_t(kW / 2) * (kH / 2) * 3,
        [](uint8_t* d) { reference::HalfSize(PhotoRgb(), d, kW, kH); });
}

// Auto levels as the add-on runs it: count, then map through the three tables.
void KernelAutoLevels(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) {
        uint8_t red[256], green[256], blue[256];
        kernels::BuildAutoLevelTables(PhotoRgb(), kPixels, red, green, blue);
        kernels::ApplyChannelTables(PhotoRgb(), d, kPixels, red, green, blue);
    });
}

void ReferenceAutoLevels(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) { reference::AutoLevels(PhotoRgb(), d, kPixels); });
}

void KernelHueSaturation(benchmark::State& state) {
    Run(state, kPixels * 3, [](uint8_t* d) {
        kernels::HueSaturation(PhotoRgb(), d, kPixels, {30, 40, -10});
    });
}

void ReferenceHueSaturation(benchmark::State& state) {
    Run(state, kPixels * 3,
        [](uint8_t* d) { reference::HueSaturation(PhotoRgb(), d, kPixels, 30, 40, -10); });
}

// A straightened horizon: 3.5 degrees, cropped to fit.
const kernels::RotationPlan& StraightenPlan() {
    static const kernels::RotationPlan plan = kernels::PlanRotation(kW, kH, 3.5, false);
    return plan;
}

void KernelRotateAngle(benchmark::State& state) {
    const kernels::RotationPlan& plan = StraightenPlan();
    Run(state, size_t(plan.width) * size_t(plan.height) * 3, [&plan](uint8_t* d) {
        kernels::Rotate(Source(), plan, {},
                        kernels::ImageBuffer{d, nullptr, plan.width, plan.height});
    });
}

void ReferenceRotateAngle(benchmark::State& state) {
    const kernels::RotationPlan& plan = StraightenPlan();
    Run(state, size_t(plan.width) * size_t(plan.height) * 3, [&plan](uint8_t* d) {
        reference::RotateBicubic(PhotoRgb(), kW, kH, 3.5, d, plan.width, plan.height);
    });
}

// The pixels a preview on a 1280 x 900 canvas picks: at zoom 1 a block of the photo, at the zoom
// that fits the photo (21.3%) one pixel in about every fifth row and column.
struct Picks {
    std::vector<int> columns, rows;
};
Picks PreviewPicks(int fitZoom, int width, int height) {
    const double zoom = fitZoom ? 1280.0 / width : 1.0;
    const int shownW = std::min(1280, int(width * zoom)),
              shownH = std::min(900, int(height * zoom));
    const int startX = fitZoom ? 0 : (width - shownW) / 2,
              startY = fitZoom ? 0 : (height - shownH) / 2;
    Picks picks;
    for (int d = 0; d < shownW; ++d)
        picks.columns.push_back(std::min(width - 1, startX + int(d / zoom)));
    for (int d = 0; d < shownH; ++d)
        picks.rows.push_back(std::min(height - 1, startY + int(d / zoom)));
    return picks;
}

// What a Sharpen slider step computes. Arguments: threads, radius in tenths, and 1 for the fit
// zoom (0 for zoom 1).
void KernelSharpenPreview(benchmark::State& state) {
    const int radius = int(state.range(1));
    const Picks picks = PreviewPicks(int(state.range(2)), kW, kH);
    const int cw = int(picks.columns.size()), rh = int(picks.rows.size());
    Run(state, size_t(cw) * size_t(rh) * 3, [&](uint8_t* d) {
        kernels::UnsharpMaskPicked(Source(), picks.columns.data(), cw, picks.rows.data(), rh, 150,
                                   radius, 2, kernels::ImageBuffer{d, nullptr, cw, rh});
    });
}

// What a Rotate/Straighten slider step computes (3.5 degrees, cropped). Arguments: threads and
// 1 for the fit zoom.
void KernelRotatePreview(benchmark::State& state) {
    const kernels::RotationPlan& plan = StraightenPlan();
    const Picks picks = PreviewPicks(int(state.range(1)), plan.width, plan.height);
    const int cw = int(picks.columns.size()), rh = int(picks.rows.size());
    Run(state, size_t(cw) * size_t(rh) * 3, [&](uint8_t* d) {
        kernels::RotatePicked(Source(), plan, picks.columns.data(), cw, picks.rows.data(), rh, {},
                              kernels::ImageBuffer{d, nullptr, cw, rh});
    });
}

} // namespace

BENCHMARK(KernelSharpenPreview)
    ->ArgsProduct({{1, 0}, {10, 200}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(KernelRotatePreview)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(KernelAutoLevels)->Apply(Threads);
BENCHMARK(KernelHueSaturation)->Apply(Threads);
BENCHMARK(KernelRotateAngle)->Apply(Threads);
BENCHMARK(ReferenceAutoLevels)->Apply(Threads);
BENCHMARK(ReferenceHueSaturation)->Apply(Threads);
BENCHMARK(ReferenceRotateAngle)->Apply(Threads);
BENCHMARK(KernelResizeDown2)->Apply(Threads);
BENCHMARK(KernelResizeUp15)->Apply(Threads);
BENCHMARK(KernelAllocOnly)->Apply(Threads);
BENCHMARK(KernelNegate)->Apply(Threads);
BENCHMARK(KernelToneTable)->Apply(Threads);
BENCHMARK(KernelWhiteBalance)->Apply(Threads);
BENCHMARK(KernelTintRed)->Apply(Threads);
BENCHMARK(KernelTintBlueMasked)->Apply(Threads);
BENCHMARK(KernelThreshold)->Apply(Threads);
BENCHMARK(KernelMirrorHorizontal)->Apply(Threads);
BENCHMARK(KernelMirrorVertical)->Apply(Threads);
BENCHMARK(KernelRotate90)->Apply(Threads);
BENCHMARK(KernelRotate90Alpha)->Apply(Threads);
BENCHMARK(KernelOrientUpright6)->Apply(Threads);
BENCHMARK(KernelBlurRows10)->Apply(Threads);
BENCHMARK(KernelBlurColumns10)->Apply(Threads);
BENCHMARK(KernelBlur2D)
    ->ArgsProduct({{1, 0}, {1, 10, 255}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(KernelBlur2DAlpha10)->Apply(Threads);
BENCHMARK(KernelLevels)->Apply(Threads);
BENCHMARK(KernelHistograms)->Apply(Threads);
BENCHMARK(KernelSharpen)
    ->ArgsProduct({{1, 0}, {10, 200}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK(ReferenceResizeDown2)->Apply(Threads);
BENCHMARK(ReferenceNegate)->Apply(Threads);
BENCHMARK(ReferenceToneTable)->Apply(Threads);
BENCHMARK(ReferenceThreshold)->Apply(Threads);
BENCHMARK(ReferenceMirrorHorizontal)->Apply(Threads);
BENCHMARK(ReferenceMirrorVertical)->Apply(Threads);
BENCHMARK(ReferenceRotate90)->Apply(Threads);
BENCHMARK(ReferenceLevels)->Apply(Threads);
BENCHMARK(ReferenceSharpen)
    ->ArgsProduct({{1, 0}, {10, 200}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(ReferenceBlur2D)
    ->ArgsProduct({{1, 0}, {10, 255}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
