#pragma once
// Everything a batch run will do, checked before any file is touched: a run either has a plan in
// which every input is readable as a file, every output name is free and writable and no two
// files collide, or it is refused with one line saying which argument is wrong and why.
#include "batch/BatchFileIO.h"
#include "batch/BatchOperations.h"

#include <optional>
#include <string>
#include <vector>

class cAddOnHandler;

namespace batch {

// A plan's quality when each output keeps its input's (a JPEG's own, 100 for others).
inline constexpr int kOwnQuality = 0;

// What the command line asked for, before any checks.
struct BatchRequest {
    std::string outputDir; // empty when -o was not given
    std::string extension; // empty when -x was not given; with or without the dot
    // JPEG quality of the outputs; without it, each JPEG keeps the quality it was saved with
    // and a picture from another format is written at 100.
    std::optional<int> quality;
    bool inPlace = false;
    bool overwrite = false;
    int jobs = 0; // files at a time; 0 for one per core
    std::vector<std::string> operations;
    std::vector<std::string> files;
};

struct BatchJob {
    std::string input;
    std::string output;
};

struct BatchPlan {
    std::vector<Operation> operations;
    std::vector<BatchJob> jobs;
    int quality = kOwnQuality;
    // ReplaceFile with --overwrite, RewriteTarget with --in-place.
    OutputMode outputMode = OutputMode::NewFile;
    int workers = 1;       // files processed at the same time
    int kernelThreads = 1; // threads each change may use inside one file
};

// The plan for the request on a machine with `cores` cores, its operations found among the
// registry's add-ons (which must outlive the plan), or false with the refusal.
bool MakePlan(const BatchRequest& request, const cAddOnHandler& registry, int cores,
              BatchPlan& plan, std::string& refusal);

// Files at a time and threads per change: one file per core while there are files enough, the
// cores left over shared out to the changes inside each file.
void ChooseParallelism(size_t files, int jobs, int cores, int& workers, int& kernelThreads);

} // namespace batch
