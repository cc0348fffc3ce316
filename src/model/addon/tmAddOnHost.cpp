/*
 * Holds the installed host in a process-wide pointer that stays null until set.
 */
#include "model/addon/tmAddOnHost.h"

namespace {
tmAddOnHost* g_host = nullptr;
} // namespace

tmAddOnHost* GetAddOnHost() {
    return g_host;
}

void SetAddOnHost(tmAddOnHost* host) {
    g_host = host;
}
