// What the user reads while a batch runs.
#include "batch/ConsoleProgress.h"

#include <gtest/gtest.h>
#include <sstream>

using batch::ConsoleProgress;

// The bar has 24 cells, filled in proportion: 1/4 fills 6, 30/40 fills 18, 40/400 fills 2. The
// rate is files divided by seconds (30/12 = 2.5), and the time left is the remaining files divided
// by the rate (360/0.32 = 1125 s, shown as 18:45). Neither the rate nor the time left shows at 0
// files done, and the time left is dropped once every file is done.
TEST(ConsoleProgressTest, BarShowsFilesRateAndTimeLeft) {
    struct Row {
        size_t done, total;
        double seconds;
        const char* line;
    } rows[] = {
        {0, 4, 0.0, "[------------------------] 0/4 files"},
        {1, 4, 2.0, "[######------------------] 1/4 files  0.5 files/s  0:06 left"},
        {30, 40, 12.0, "[##################------] 30/40 files  2.5 files/s  0:04 left"},
        {40, 400, 125.0, "[##----------------------] 40/400 files  0.3 files/s  18:45 left"},
        {4, 4, 1.25, "[########################] 4/4 files  3.2 files/s"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ConsoleProgress::BarLine(row.done, row.total, row.seconds), row.line);
}

// The seconds are rounded to one decimal (2.04 → 2.0, 0.26 → 0.3). "file" is singular for a total
// of one, and the ", N failed" part appears only when something failed.
TEST(ConsoleProgressTest, SummarySaysHowManySucceeded) {
    struct Row {
        size_t ok, failed;
        double seconds;
        const char* line;
    } rows[] = {
        {3, 0, 2.04, "3 of 3 files succeeded (2.0 s)."},
        {1, 0, 0.26, "1 of 1 file succeeded (0.3 s)."},
        {39, 1, 61.0, "39 of 40 files succeeded, 1 failed (61.0 s)."},
        {0, 2, 0.0, "0 of 2 files succeeded, 2 failed (0.0 s)."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ConsoleProgress::SummaryLine({row.ok, row.failed, row.seconds}), row.line);
}

// Terminal mode: each redraw starts with a carriage return and ESC [K to clear the line. The three
// newlines are the failure's, the one ending the last bar before the summary, and the summary's
// own.
TEST(ConsoleProgressTest, TerminalRedrawsOneLineAndGivesFailuresTheirOwn) {
    std::ostringstream out;
    ConsoleProgress progress(out, true);
    progress.Begin(2);
    progress.FileDone({"a.jpg", "out/a.jpg"}, {true, "", ""});
    progress.FileDone({"b.jpg", "out/b.jpg"}, {false, "Unknown image data format.", ""});
    progress.End({1, 1, 0.5});
    const std::string text = out.str();
    // Only the failure and the summary end lines; the bar is redrawn in place.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    // The failure's line first clears the partly drawn bar, and the bar is then drawn again below
    // it.
    EXPECT_NE(text.find("\r\x1b[Kfailed: b.jpg: Unknown image data format.\n"), std::string::npos);
    EXPECT_NE(text.find("\r\x1b[K[############------------] 1/2 files"), std::string::npos);
    EXPECT_NE(text.find("2/2 files"), std::string::npos);
    EXPECT_EQ(text.find("a.jpg"), std::string::npos) << "a success has no line of its own";
    EXPECT_NE(text.find("\n1 of 2 files succeeded, 1 failed (0.5 s).\n"), std::string::npos);
}

// Without a terminal, Tick prints nothing, and each file gets a plain line: "done: in -> out" or
// "failed: in: reason".
TEST(ConsoleProgressTest, WithoutTerminalOneLinePerFileAndNoControlCharacters) {
    std::ostringstream out;
    ConsoleProgress progress(out, false);
    progress.Begin(2);
    progress.Tick();
    progress.FileDone({"a.jpg", "out/a.jpg"}, {true, "", ""});
    progress.FileDone({"b.jpg", "out/b.jpg"}, {false, "disk full", ""});
    progress.End({1, 1, 0.5});
    EXPECT_EQ(out.str(), "done: a.jpg -> out/a.jpg\n"
                         "failed: b.jpg: disk full\n"
                         "1 of 2 files succeeded, 1 failed (0.5 s).\n");
}

// A file written without some of its metadata gets a line of its own either way, saying what.
TEST(ConsoleProgressTest, FileWrittenWithoutSomeMetadataSaysWhichInItsLine) {
    const std::string note = "saved without the EXIF maker notes: too large for this file format";
    const std::string line = "done: a.jpg -> out/a.jpg (" + note + ")\n";
    for (const bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "terminal" : "log");
        std::ostringstream out;
        ConsoleProgress progress(out, terminal);
        progress.Begin(2);
        progress.FileDone({"a.jpg", "out/a.jpg"}, {true, "", note});
        progress.FileDone({"b.jpg", "out/b.jpg"}, {true, "", ""});
        progress.End({2, 0, 0.5});
        const std::string text = out.str();
        // In terminal mode the noted success clears the bar first, and b.jpg, which has no note,
        // never appears. In log mode "b.jpg ->" starts 6 characters after "done: ", the length of
        // that prefix.
        EXPECT_NE(text.find(terminal ? "\r\x1b[K" + line : line), std::string::npos) << text;
        EXPECT_EQ(text.find("b.jpg ->"),
                  terminal ? std::string::npos : text.find("done: b.jpg") + 6);
    }
}
