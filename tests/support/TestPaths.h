#pragma once
#include <string>

// Folder of the shared test images: the TM_CORPUS_DIR environment variable when set, otherwise
// the TM_CORPUS_DIR CMake setting (by default ../shared/corpus beside the checkout). The images
// are read in place, never copied into the repository.
std::string CorpusDir();
// Folder of the PngSuite images inside it.
std::string PngSuiteDir();
// Empty when the PngSuite images are there; otherwise one line saying where they were looked for
// and which setting names the folder.
std::string MissingCorpusReason();
// Whether a missing corpus fails the tests that need it (TM_REQUIRE_CORPUS=1, as CI sets)
// instead of skipping them.
bool CorpusRequired();

// A fresh, empty temporary directory that lives until the test program ends.
std::string MakeTempDir(const std::string& tag);

// Opens a test that reads the shared images: skips it, with the reason, when they are missing,
// or fails it when they are required.
#define TM_NEEDS_CORPUS()                                                                          \
    do {                                                                                           \
        const std::string tmMissingCorpus = MissingCorpusReason();                                 \
        if (!tmMissingCorpus.empty()) {                                                            \
            if (CorpusRequired())                                                                  \
                FAIL() << tmMissingCorpus << " (required: TM_REQUIRE_CORPUS=1)";                   \
            GTEST_SKIP() << tmMissingCorpus;                                                       \
        }                                                                                          \
    } while (false)
