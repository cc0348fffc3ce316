/*
 * Reports a batch run either as one bar line redrawn in place (terminal) or as one flushed line
 * per file, and in both cases ends with a summary line. Begin resets the count and the clock,
 * FileDone counts and prints, and Tick and End redraw the bar. BarLine and SummaryLine are static
 * and build their text from the numbers alone. m_BarShown tracks whether the bar is on screen, so
 * a message line can erase it first.
 */
#include "batch/ConsoleProgress.h"

#include <charconv>
#include <cmath>

namespace batch {

namespace {

constexpr int kBarWidth = 24;

std::string Clock(double seconds) {
    // Rounded to whole seconds before splitting, so 75.6 s becomes 76, shown as "1:16".
    const long long whole = std::llround(seconds);
    const long long minutes = whole / 60, rest = whole % 60;
    return std::to_string(minutes) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

} // namespace

std::string OneDecimal(double value) {
    char buffer[64];
    // std::to_chars ignores the locale, so the point is always '.'; 2.46 gives "2.5".
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

ConsoleProgress::ConsoleProgress(std::ostream& out, bool terminal)
    : m_Out(out), m_Terminal(terminal) {}

std::string ConsoleProgress::SummaryLine(const BatchSummary& summary) {
    const size_t total = summary.succeeded + summary.failed;
    std::string line = std::to_string(summary.succeeded) + " of " + std::to_string(total) +
                       (total == 1 ? " file" : " files") + " succeeded";
    if (summary.failed > 0)
        line += ", " + std::to_string(summary.failed) + " failed";
    return line + " (" + OneDecimal(summary.seconds) + " s).";
}

std::string ConsoleProgress::BarLine(size_t done, size_t total, double seconds) {
    // Integer scaling to 24 cells: 12 of 40 gives 12*24/40 = 7 '#' and 17 '-'. A total of zero
    // shows a full bar.
    const size_t filled = total ? done * kBarWidth / total : kBarWidth;
    std::string line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '-') +
                       "] " + std::to_string(done) + "/" + std::to_string(total) + " files";
    if (done > 0 && seconds > 0) {
        // The rate is averaged over the whole run: 12 files in 4.8 s is 2.5 files/s, and 28 left /
        // 2.5 = 11.2 s, shown as "0:11".
        const double rate = double(done) / seconds;
        line += "  " + OneDecimal(rate) + " files/s";
        if (done < total)
            line += "  " + Clock(double(total - done) / rate) + " left";
    }
    return line;
}

void ConsoleProgress::Begin(size_t total) {
    m_Total = total;
    m_Done = 0;
    m_Start = std::chrono::steady_clock::now();
    if (m_Terminal)
        DrawBar();
}

void ConsoleProgress::FileDone(const BatchJob& job, const FileOutcome& outcome) {
    ++m_Done;
    const std::string done = "done: " + job.input + " -> " + job.output +
                             (outcome.note.empty() ? "" : " (" + outcome.note + ")") + "\n";
    // On a terminal, a success without a note prints no line of its own; only the counter in the
    // bar moves.
    if (m_Terminal) {
        if (!outcome.ok) {
            ClearBar();
            m_Out << "failed: " << job.input << ": " << outcome.reason << "\n";
        } else if (!outcome.note.empty()) {
            ClearBar();
            m_Out << done;
        }
        DrawBar();
        return;
    }
    if (outcome.ok)
        m_Out << done;
    else
        m_Out << "failed: " << job.input << ": " << outcome.reason << "\n";
    // Flushed per file, so a log or pipe sees each result as soon as it is known.
    m_Out.flush();
}

void ConsoleProgress::Tick() {
    if (m_Terminal)
        DrawBar();
}

void ConsoleProgress::End(const BatchSummary& summary) {
    if (m_Terminal) {
        DrawBar();
        // Ends the bar line so the summary starts on a line of its own.
        m_Out << "\n";
    }
    m_Out << SummaryLine(summary) << "\n";
    m_Out.flush();
}

void ConsoleProgress::DrawBar() {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
    // \r and "erase to end of line" redraw the bar in place.
    m_Out << "\r\x1b[K" << BarLine(m_Done, m_Total, seconds);
    m_Out.flush();
    m_BarShown = true;
}

void ConsoleProgress::ClearBar() {
    // The flag is reset in both cases, so a second ClearBar writes nothing.
    if (m_BarShown)
        m_Out << "\r\x1b[K";
    m_BarShown = false;
}

} // namespace batch
