// How a run shares the cores: one file per core while there are files enough, the spare cores
// going to the changes inside each file when there are fewer files than cores.
#include "batch/BatchPlan.h"

#include <gtest/gtest.h>

TEST(BatchParallelismTest, FilesPerCoreAndSpareCoresToTheChanges) {
    struct Row {
        size_t files;
        int jobs, cores;
        int workers, kernelThreads;
    } rows[] = {
        {40, 0, 2, 2, 1}, // many files: two at a time, each change on one core
        {1, 0, 2, 1, 2},  // one file: its changes use both cores
        {3, 0, 8, 3, 2},  // fewer files than cores: the rest shared out
        {40, 1, 2, 1, 2}, // -j 1: one file at a time, changes on both cores
        {40, 4, 2, 4, 1}, // more jobs than cores is the user's choice
        {2, 6, 4, 2, 2},  // never more workers than files
        {5, 0, 0, 1, 1},  // an unknown core count counts as one
    };
    for (const Row& row : rows) {
        int workers = 0, threads = 0;
        batch::ChooseParallelism(row.files, row.jobs, row.cores, workers, threads);
        EXPECT_EQ(workers, row.workers) << row.files << " files, -j " << row.jobs;
        EXPECT_EQ(threads, row.kernelThreads) << row.files << " files, -j " << row.jobs;
    }
}
