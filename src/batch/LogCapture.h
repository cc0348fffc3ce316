#pragma once
// Keeps the toolkit's log messages of the calling thread while it lives, so a failure can be
// reported in one line with the file it belongs to instead of in a log of its own. On a worker
// thread it is that thread's own log target, so threads never share one.
#include <string>
#include <vector>
#include <wx/log.h>

namespace batch {

class LogCapture : public wxLog {
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The first error or warning kept; empty when there was none.
    std::string First() const { return m_Messages.empty() ? std::string() : m_Messages.front(); }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo& info) override;

private:
    std::vector<std::string> m_Messages;
    wxLog* m_Previous = nullptr;
    bool m_OnMainThread = true;
    bool m_WasEnabled = true;
};

} // namespace batch
