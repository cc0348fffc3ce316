// Batch rename on a directory of 10,000 files: listing, preview (listing and planning) and the
// renames themselves, with a bare renameat loop for comparison. Report medians.
#include "kernels/rename/BatchRename.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The number of files in the bench directory; every listing and plan is checked against it.
constexpr int kFiles = 10000;
// A directory of 10,000 files, made on first use and removed when the program ends.
struct BenchDirectory {
    std::string path;
    // The error_code overload of remove_all reports failure through ec instead of throwing, so a
    // failed cleanup at program exit is silently ignored.
    ~BenchDirectory() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Declared ahead because BenchDir's static initialiser calls it before its definition.
std::string MakeDirectory();

// The function-local static is built on the first call from any benchmark, so the 10,000 files are
// made once per program. Its destructor runs at exit and removes the directory.
const std::string& BenchDir() {
    static BenchDirectory dir{MakeDirectory()};
    return dir.path;
}

// mkdtemp rewrites the trailing XXXXXX in place, so the pattern is copied into a writable,
// nul-terminated buffer first. Any failure here ends the program.
std::string MakeDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tm-rename-bench-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    std::string dir = buf.data();
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/IMG_%05d.JPG", i);
        // O_EXCL makes creation fail on an existing name, and any failed create or short write
        // exits.
        int fd = ::open((dir + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 || ::write(fd, name, 16) != 16) {
            std::perror("create");
            std::exit(1);
        }
        ::close(fd);
    }
    return dir;
}

// Each iteration times one complete listing. A wrong file count marks the run as an error instead
// of reporting a time.
void BM_List(benchmark::State& state) {
    for (auto _ : state) {
        batchrename::Listing listing = batchrename::ListDirectory(BenchDir());
        if (listing.files.size() != kFiles)
            state.SkipWithError("unexpected listing");
        benchmark::DoNotOptimize(listing);
    }
}

// What the Preview button does: one listing, then every new name planned and checked.
void BM_Preview(benchmark::State& state) {
    for (auto _ : state) {
        batchrename::Plan plan =
            batchrename::PlanRename(batchrename::ListDirectory(BenchDir()), "IMG", "NEWNAME");
        if (!plan.ok() || plan.pairs.size() != kFiles)
            state.SkipWithError("unexpected plan");
        benchmark::DoNotOptimize(plan);
    }
}

// The listing is made once before the loop, so only planning is timed. Comparing it with
// BM_Preview gives the listing's share.
void BM_PlanOnly(benchmark::State& state) {
    batchrename::Listing listing = batchrename::ListDirectory(BenchDir());
    for (auto _ : state) {
        batchrename::Plan plan = batchrename::PlanRename(listing, "IMG", "NEWNAME");
        benchmark::DoNotOptimize(plan);
    }
}

// Renames all files, alternately IMG -> NEWNAME and back, so every run does the full work.
void BM_Rename(benchmark::State& state) {
    // The flag persists across this benchmark's repetitions. After a forward pass the files carry
    // NEWNAME, so the next repetition plans NEWNAME -> IMG.
    static bool forward = true;
    for (auto _ : state) {
        // Listing and planning are excluded from the time; only RenameFiles is measured.
        state.PauseTiming();
        batchrename::Plan plan =
            batchrename::PlanRename(batchrename::ListDirectory(BenchDir()),
                                    forward ? "IMG" : "NEWNAME", forward ? "NEWNAME" : "IMG");
        state.ResumeTiming();
        batchrename::RenameResult result = batchrename::RenameFiles(plan);
        if (!result.allSucceeded() || result.renamed != kFiles)
            state.SkipWithError("rename failed");
        forward = !forward;
    }
}

// The floor: the same renames as plain renameat calls with names prepared beforehand.
void BM_BareRenameatLoop(benchmark::State& state) {
    // The directory is opened once per repetition, outside the timed loop, and both names passed
    // to renameat are resolved relative to it.
    static bool forward = true;
    int dirFd = ::open(BenchDir().c_str(), O_RDONLY | O_DIRECTORY);
    for (auto _ : state) {
        state.PauseTiming();
        batchrename::Plan plan =
            batchrename::PlanRename(batchrename::ListDirectory(BenchDir()),
                                    forward ? "IMG" : "NEWNAME", forward ? "NEWNAME" : "IMG");
        state.ResumeTiming();
        for (const batchrename::RenamePair& p : plan.pairs) {
            if (::renameat(dirFd, p.oldName.c_str(), dirFd, p.newName.c_str()) != 0)
                state.SkipWithError("renameat failed");
        }
        forward = !forward;
    }
    ::close(dirFd);
}

} // namespace

// Each benchmark runs 15 times, timed by wall clock, and only the aggregates are reported, the
// median among them.
BENCHMARK(BM_List)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Preview)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PlanOnly)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
// Iterations(1) because each pass renames every file; the next pass must plan from the new names.
BENCHMARK(BM_Rename)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareRenameatLoop)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
