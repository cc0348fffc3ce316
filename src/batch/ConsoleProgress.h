#pragma once
// How a batch run tells the user how it goes. On a terminal: one bar line, redrawn, with files
// done of all, the rate and the time left, and a line of its own for each file that fails or
// lacks metadata its format could not hold.
// Elsewhere (a log, a pipe): one line per file. Both end with a summary line.
#include "batch/BatchRunner.h"

#include <chrono>
#include <ostream>

namespace batch {

class ConsoleProgress : public BatchProgress {
public:
    ConsoleProgress(std::ostream& out, bool terminal);

    void Begin(size_t total) override;
    void FileDone(const BatchJob& job, const FileOutcome& outcome) override;
    void Tick() override;
    void End(const BatchSummary& summary) override;

    // "3 of 4 files succeeded, 1 failed (2.5 s)."
    static std::string SummaryLine(const BatchSummary& summary);
    // The bar for `done` of `total` files after `seconds`, e.g.
    // "[#######-------]  12/40 files  2.5 files/s  0:11 left".
    static std::string BarLine(size_t done, size_t total, double seconds);

private:
    void DrawBar();
    void ClearBar();

    std::ostream& m_Out;
    bool m_Terminal;
    size_t m_Total = 0;
    size_t m_Done = 0;
    bool m_BarShown = false;
    std::chrono::steady_clock::time_point m_Start;
};

// A decimal with one digit after the point, whatever the locale.
std::string OneDecimal(double value);

} // namespace batch
