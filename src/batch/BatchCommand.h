#pragma once
// The batch command from its arguments to its exit status, without any window: the program's
// second executable is this and nothing else.
#include <ostream>
#include <string>
#include <vector>

namespace batch {

inline constexpr const char* kProgramName = "tavrin-mirova-batch";

// Exit statuses.
inline constexpr int kAllWritten = 0;
inline constexpr int kSomeFailed = 1;
inline constexpr int kRefused = 2;

// Runs the command for `args` (program name first). --help and --version print to `out`; progress,
// failures, the summary and a refusal go to `err`, drawn as a progress bar when `terminal`.
int RunBatchCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    bool terminal);

} // namespace batch
