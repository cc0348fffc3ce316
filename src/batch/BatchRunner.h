#pragma once
// Runs a batch plan: every file through load, the changes and save, several files at a time.
#include "batch/BatchPlan.h"
#include "batch/BatchSteps.h"

#include <string>

namespace batch {

struct FileOutcome {
    bool ok = false;
    std::string reason; // why the file failed
    std::string note;   // what a written file lacks (metadata its format cannot hold)
};

struct BatchSummary {
    size_t succeeded = 0;
    size_t failed = 0;
    double seconds = 0;
};

// Told of the run's course, always on the thread that called RunBatch.
class BatchProgress {
public:
    virtual ~BatchProgress() = default;
    virtual void Begin(size_t total) = 0;
    virtual void FileDone(const BatchJob& job, const FileOutcome& outcome) = 0;
    // Called a few times a second while files are in work, so time estimates can move on.
    virtual void Tick() = 0;
    virtual void End(const BatchSummary& summary) = 0;
};

// One file from reading to writing on the calling thread. A failure at any step leaves the
// output as it was and says why; nothing of one file reaches another.
FileOutcome ProcessFile(const BatchJob& job, const BatchPlan& plan);

// Every file of the plan, `plan.workers` at a time; a file that fails does not stop the others.
BatchSummary RunBatch(const BatchPlan& plan, BatchProgress& progress);

} // namespace batch
