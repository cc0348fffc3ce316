#pragma once
#include <wx/debug.h>
#include <wx/string.h>

// Counts the toolkit's assertions while it lives and hands each one on to the handler that was
// in force before (which reports it), so a caller can treat work during which the toolkit found
// itself in an impossible state as failed. Scopes nest; GUI thread only.
class ScopedAssertRecorder {
public:
    ScopedAssertRecorder();
    ~ScopedAssertRecorder();
    ScopedAssertRecorder(const ScopedAssertRecorder&) = delete;
    ScopedAssertRecorder& operator=(const ScopedAssertRecorder&) = delete;

    int Count() const { return m_Count; }
    // "condition: message" of the first assertion; empty when none fired.
    const wxString& First() const { return m_First; }

private:
    // Public only so that the chain of nested recorders can recognise itself.
    static void Record(const wxString& file, int line, const wxString& func, const wxString& cond,
                       const wxString& msg);

    wxAssertHandler_t m_Previous;
    ScopedAssertRecorder* m_Outer;
    int m_Count = 0;
    wxString m_First;
};
