/*
 * Installs a recording assert handler for each recorder's lifetime, chaining nested recorders
 * through g_Innermost. Recorders must be destroyed in reverse order of construction to restore
 * both the chain and the earlier handler.
 */
#include "model/files/ScopedAssertRecorder.h"

namespace {
ScopedAssertRecorder* g_Innermost = nullptr;
} // namespace

ScopedAssertRecorder::ScopedAssertRecorder()
    : m_Previous(wxSetAssertHandler(&ScopedAssertRecorder::Record)), m_Outer(g_Innermost) {
    g_Innermost = this;
}

ScopedAssertRecorder::~ScopedAssertRecorder() {
    g_Innermost = m_Outer;
    wxSetAssertHandler(m_Previous);
}

void ScopedAssertRecorder::Record(const wxString& file, int line, const wxString& func,
                                  const wxString& cond, const wxString& msg) {
    // Every recorder in force counts it; the handler in force before the outermost reports it.
    for (ScopedAssertRecorder* self = g_Innermost; self; self = self->m_Outer) {
        // m_First keeps the first assertion's condition and message; later ones only raise
        // m_Count.
        if (self->m_Count++ == 0)
            self->m_First = msg.empty() ? cond : cond + ": " + msg;
        if (self->m_Previous != &ScopedAssertRecorder::Record) {
            if (self->m_Previous)
                self->m_Previous(file, line, func, cond, msg);
            return;
        }
    }
}
