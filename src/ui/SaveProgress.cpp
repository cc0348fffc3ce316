#include "ui/SaveProgress.h"

#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/utils.h>

namespace {

// The busy pointer and the status line for as long as it lives, so both go however the save
// ends.
class SaveInProgress {
public:
    SaveInProgress(wxWindow* window, const wxString& file) {
        wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
        m_Frame = top ? dynamic_cast<wxFrame*>(top) : nullptr;
        if (m_Frame && !m_Frame->GetStatusBar())
            m_Frame = nullptr;
        if (m_Frame)
            m_Frame->PushStatusText(
                wxString::Format(L"Saving %s\u2026", wxFileName(file).GetFullName()));
    }
    ~SaveInProgress() {
        if (m_Frame)
            m_Frame->PopStatusText();
    }
    SaveInProgress(const SaveInProgress&) = delete;
    SaveInProgress& operator=(const SaveInProgress&) = delete;

private:
    wxBusyCursor m_Busy;
    wxFrame* m_Frame = nullptr;
};

} // namespace

void RunShowingSaveProgress(wxWindow* window, const wxString& file,
                            const std::function<void()>& save) {
    SaveInProgress shown(window, file);
    save();
}
