/*
 * A file-local pointer holds the installed save feedback; nothing here owns it.
 */
#include "model/files/tmSaveFeedback.h"

namespace {
tmSaveFeedback* g_feedback = nullptr;
} // namespace

tmSaveFeedback* GetSaveFeedback() {
    return g_feedback;
}

void SetSaveFeedback(tmSaveFeedback* feedback) {
    g_feedback = feedback;
}
