#include "batch/LogCapture.h"

#include "base/FileNames.h"

#include <wx/thread.h>

namespace batch {

LogCapture::LogCapture() : m_OnMainThread(wxThread::IsMain()) {
    m_WasEnabled = wxLog::EnableLogging(true);
    m_Previous = m_OnMainThread ? wxLog::SetActiveTarget(this) : wxLog::SetThreadActiveTarget(this);
}

LogCapture::~LogCapture() {
    if (m_OnMainThread)
        wxLog::SetActiveTarget(m_Previous);
    else
        wxLog::SetThreadActiveTarget(m_Previous);
    wxLog::EnableLogging(m_WasEnabled);
}

void LogCapture::DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) {
    if (level <= wxLOG_Warning)
        // A message may quote a file name: show its bytes as they are.
        m_Messages.push_back(FileNameBytes(text));
}

} // namespace batch
