/*
 * A file-local pointer holds the installed load feedback; nothing here owns it.
 */
#include "model/files/tmLoadFeedback.h"

namespace {
tmLoadFeedback* g_feedback = nullptr;
} // namespace

tmLoadFeedback* GetLoadFeedback() {
    return g_feedback;
}

void SetLoadFeedback(tmLoadFeedback* feedback) {
    g_feedback = feedback;
}
