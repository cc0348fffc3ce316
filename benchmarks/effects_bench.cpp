// Each parameter add-on's Apply on a 6000 x 4000 photo-like image, as a change or a preview runs
// it (result allocation included). Medians of a few repetitions:
//
//   BUILD_DIR=build-bench scripts/build.sh benchmarks &&
//   build-bench/benchmarks/benchmarks --benchmark_filter=Effect
#include "addons/adjust/BrightnessContrast.h"
#include "addons/adjust/Resize.h"
#include "addons/adjust/Threshold.h"
#include "addons/adjust/WhiteBalance.h"
#include "addons/effects/Blur.h"
#include "kernels/pixels/PointOps.h"
#include "model/image/ImageBuffers.h"
#include "model/image/tmImage.h"

#include "BenchPhoto.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kW = kBenchWidth, kH = kBenchHeight;

const tmImage& Photo() {
    return BenchPhoto();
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
