// Each parameter add-on's Apply on a 6000 x 4000 photo-like image, as a change or a preview runs
// it (result allocation included). Medians of a few repetitions:
//
//   BUILD_DIR=build-bench scripts/build.sh benchmarks &&
//   build-bench/benchmarks/benchmarks --benchmark_filter=Effect
#include "addons/tmImage.h"
#include "effects/Blur.h"
#include "effects/BrightnessContrast.h"
#include "effects/ImageBuffers.h"
#include "effects/Resize.h"
#include "effects/Threshold.h"
#include "effects/WhiteBalance.h"
#include "effects/kernels/PointOps.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kW = 6000, kH = 4000;

// Smooth gradients, soft noise and a few hard edges, built once (in huge-page memory, as the
// editor's own images are).
const tmImage& Photo() {
    static const tmImage photo = [] {
        tmImage img = NewImage(kW, kH, false);
        unsigned char* p = img.GetData();
        std::mt19937 rng(42);
        std::uniform_int_distribution<int> noise(-8, 8);
        auto clamp = [](int v) { return (unsigned char)(v < 0 ? 0 : (v > 255 ? 255 : v)); };
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x, p += 3) {
                const bool edge = ((x / 700) + (y / 500)) % 3 == 0;
                p[0] = clamp(x * 255 / kW + noise(rng) + (edge ? 40 : 0));
                p[1] = clamp(y * 255 / kH + noise(rng));
                p[2] = clamp(128 + ((x - y) % 200) / 2 + noise(rng) - (edge ? 50 : 0));
            }
        return img;
    }();
    return photo;
}

// Runs Apply on a share of the photo, as the preview and the undoable change do.
void RunApply(benchmark::State& state, cAddOnBase& addOn, tmCommandBase& record) {
    const tmImage& photo = Photo();
    for (auto _ : state) {
        tmImage work = photo;
        addOn.Apply(&work, &record);
        benchmark::DoNotOptimize(work.GetData());
    }
}

void BM_EffectBlur(benchmark::State& state) {
    tmBlur addOn;
    tmBlurCmd record;
    record.m_Radius = int(state.range(0));
    RunApply(state, addOn, record);
}
BENCHMARK(BM_EffectBlur)
    ->Arg(1)
    ->Arg(10)
    ->Arg(255)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_EffectBrightnessContrast(benchmark::State& state) {
    tmBrightnessContrast addOn;
    tmBrightnessContrastCmd record;
    kernels::BuildToneTable(20, 30, record.m_Table);
    RunApply(state, addOn, record);
}
BENCHMARK(BM_EffectBrightnessContrast)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_EffectThreshold(benchmark::State& state) {
    tmThresshold addOn;
    tmThressholdCmd record;
    RunApply(state, addOn, record);
}
BENCHMARK(BM_EffectThreshold)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_EffectWhiteBalance(benchmark::State& state) {
    tmWhiteBalance addOn;
    tmWhiteBalanceCmd record;
    record.m_Temperature = 40;
    RunApply(state, addOn, record);
}
BENCHMARK(BM_EffectWhiteBalance)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Argument: the new width in per cent of the old (the height follows).
void BM_EffectResize(benchmark::State& state) {
    tmResize addOn;
    tmResizeCmd record;
    record.m_Width = int(kW * state.range(0) / 100);
    record.m_Height = int(kH * state.range(0) / 100);
    RunApply(state, addOn, record);
}
BENCHMARK(BM_EffectResize)
    ->Arg(50)
    ->Arg(150)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
