// The parameterless operations as the editor runs them (Apply on a share of the current image,
// so every result gets fresh pixel memory), and undo by replay with 10 and 50 changes in the
// history of a document without a view. 6000 x 4000 photo-like picture, all cores.
//
//   BUILD_DIR=build-bench scripts/build.sh benchmarks &&
//   build-bench/benchmarks/benchmarks --benchmark_filter='AddOn|Undo'
#include "model/addon/cAddOnBase.h"
#include "model/addon/cAddOnHandler.h"
#include "model/records/tmCommandBase.h"
#include "model/tmDocument.h"

#include "BenchPhoto.h"

#include <benchmark/benchmark.h>

#include <wx/cmdproc.h>
#include <wx/image.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The toolkit and the program's registry, set up once for every case.
cAddOnHandler& Registry() {
    static cAddOnHandler* registry = [] {
        auto* r = new cAddOnHandler;
        RegisterAddOns(*r);
        SetAddOnRegistry(r);
        return r;
    }();
    return *registry;
}

cAddOnBase* AddOnNamed(const char* label) {
    cAddOnHandler& registry = Registry();
    for (int i = 0; i < registry.GetCount(); ++i)
        if (registry.Get(i)->m_Name == label)
            return registry.Get(i);
    return nullptr;
}

const char* const kOperations[] = {"Negative",
                                   "Mirror Horizontal",
                                   "Mirror Vertical",
                                   "Rotate 90 Clock Wise",
                                   "Rotate 90 Counter Clock Wise",
                                   "Blur Horizontal",
                                   "Blur Vertical",
                                   "Tint Red",
                                   "Tint Green",
                                   "Tint Blue"};

const tmImage& Photo() {
    return BenchPhoto();
}

void AddOnApply(benchmark::State& state, const char* label) {
    cAddOnBase* addOn = AddOnNamed(label);
    if (!addOn) {
        state.SkipWithError("add-on not registered");
        return;
    }
    const tmImage current = Photo();
    tmAddOnCommand record;
    for (auto _ : state) {
        tmImage work = current; // a share, as the undoable command passes it
        addOn->Apply(&work, &record);
        benchmark::DoNotOptimize(work.GetData());
        state.PauseTiming();
        work = tmImage(); // releasing the result is not part of the operation
        state.ResumeTiming();
    }
}

class BenchDocument : public tmDocument {
public:
    BenchDocument() { SetCommandProcessor(OnCreateCommandProcessor()); }
};

// Undo of the last of `changes` changes (the ten operations in turn): a replay of the others
// from the loaded image. Redo, untimed, brings the history back for the next round.
void UndoWithHistory(benchmark::State& state) {
    const int changes = int(state.range(0));
    Registry();
    BenchDocument doc;
    doc.m_ImageHandler.SetLoaded(Photo());
    for (int i = 0; i < changes; ++i) {
        cAddOnBase* addOn = AddOnNamed(kOperations[i % 10]);
        addOn->Execute(&doc.m_ImageHandler);
    }
    wxCommandProcessor* processor = doc.GetCommandProcessor();
    for (auto _ : state) {
        if (!processor->Undo()) {
            state.SkipWithError("undo failed");
            break;
        }
        state.PauseTiming();
        processor->Redo();
        state.ResumeTiming();
    }
    state.counters["records"] = double(doc.m_CommandHandler.GetCount());
    state.counters["kept_MB"] = double(doc.m_CommandHandler.Checkpoints().Bytes()) / (1 << 20);
}

// Undoing the last ten of `changes` changes one after another, as a user stepping back does:
// each undo after the first replays from whatever the history kept. Time is per undo; the
// slowest of the ten is reported beside the mean.
void UndoStepsWithHistory(benchmark::State& state) {
    const int changes = int(state.range(0));
    Registry();
    BenchDocument doc;
    doc.m_ImageHandler.SetLoaded(Photo());
    for (int i = 0; i < changes; ++i) {
        cAddOnBase* addOn = AddOnNamed(kOperations[i % 10]);
        addOn->Execute(&doc.m_ImageHandler);
    }
    wxCommandProcessor* processor = doc.GetCommandProcessor();
    double slowest = 0;
    for (auto _ : state) {
        const auto begun = std::chrono::steady_clock::now();
        if (!processor->Undo()) {
            state.SkipWithError("undo failed");
            break;
        }
        slowest = std::max(slowest, std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - begun)
                                        .count());
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["kept_MB"] = double(doc.m_CommandHandler.Checkpoints().Bytes()) / (1 << 20);
}

[[maybe_unused]] const bool g_registered = [] {
    for (const char* label : kOperations)
        benchmark::RegisterBenchmark((std::string("AddOnApply/") + label).c_str(), AddOnApply,
                                     label)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
    return true;
}();

} // namespace

BENCHMARK(UndoWithHistory)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(UndoStepsWithHistory)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
