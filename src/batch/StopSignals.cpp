#include "batch/StopSignals.h"

#include "kernels/files/PendingTemporaryFiles.h"

#include <csignal>

namespace batch {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_Previous[sizeof kStopSignals / sizeof kStopSignals[0]];

void OnStop(int signal) {
    RemovePendingTemporaryFiles();
    // SA_RESETHAND has put the default action back; the signal stays blocked until the handler
    // returns, and then ends the program with the status a shell expects of it.
    raise(signal);
}

} // namespace

RemoveTemporariesOnStop::RemoveTemporariesOnStop() {
    struct sigaction action = {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    for (int signal : kStopSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (size_t i = 0; i < sizeof kStopSignals / sizeof kStopSignals[0]; ++i) {
        sigaction(kStopSignals[i], nullptr, &g_Previous[i]);
        // A signal ignored when the batch started (nohup) stays ignored.
        if (g_Previous[i].sa_handler != SIG_IGN)
            sigaction(kStopSignals[i], &action, nullptr);
    }
}

RemoveTemporariesOnStop::~RemoveTemporariesOnStop() {
    for (size_t i = 0; i < sizeof kStopSignals / sizeof kStopSignals[0]; ++i)
        sigaction(kStopSignals[i], &g_Previous[i], nullptr);
}

} // namespace batch
