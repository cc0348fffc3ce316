/*
 * Keeps a LoadInProgress on the stack for exactly as long as `load` runs. Its constructor hooks
 * Escape on the top-level frame and starts a one-shot delay timer. When that timer fires, it
 * pushes a status line and puts a pulsing gauge and a Cancel button at the right of the status
 * bar's first field. The destructor stops both timers, unhooks Escape and removes whatever was
 * added. Timer and key events are only dispatched if `load` lets the event loop run, and weak
 * references cover windows that die meanwhile.
 */
#include "ui/LoadProgress.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/weakref.h>

namespace {

constexpr int kPulseMs = 100;
constexpr int kGaugeWidth = 90;
constexpr int kGap = 4;

// The status line, bar and button for as long as it lives, so all go however the load ends.
class LoadInProgress {
public:
    // m_Cancel refers to the caller's function; this object lives inside RunShowingLoadProgress,
    // so the reference outlives it.
    LoadInProgress(wxWindow* window, const wxString& file, const std::function<void()>& cancel)
        : m_File(wxFileName(file).GetFullName()), m_Cancel(cancel) {
        wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
        // A top-level window that is not a frame gives no Escape hook and no progress.
        m_Frame = top ? dynamic_cast<wxFrame*>(top) : nullptr;
        if (!m_Frame)
            return;
        // The hook sees keys before the focused window does, so Escape cancels wherever the
        // focus is, and the canvas's own Escape (clearing the selection) is not reached.
        m_Frame->Bind(wxEVT_CHAR_HOOK, &LoadInProgress::OnCharHook, this);
        // Bound before the timer starts, so the first expiry always reaches Show.
        m_Delay.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Show(); });
        m_Delay.StartOnce(kLoadProgressDelayMs);
    }

    ~LoadInProgress() {
        // Stopped first, so neither Show nor a pulse can run during teardown.
        m_Delay.Stop();
        m_Pulse.Stop();
        if (m_Frame)
            m_Frame->Unbind(wxEVT_CHAR_HOOK, &LoadInProgress::OnCharHook, this);
        if (m_Bar) {
            // A weak reference is null once the status bar has destroyed its children, so nothing
            // is destroyed twice.
            if (m_Gauge)
                m_Gauge->Destroy();
            if (m_Button)
                m_Button->Destroy();
            m_Bar->Unbind(wxEVT_SIZE, &LoadInProgress::OnBarSize, this);
            // Pops only the one line this object pushed.
            if (m_Pushed)
                m_Bar->PopStatusText();
        }
    }
    LoadInProgress(const LoadInProgress&) = delete;
    LoadInProgress& operator=(const LoadInProgress&) = delete;

private:
    void Show() {
        // The status bar is looked up only now; without one nothing is shown, but Escape still
        // cancels.
        m_Bar = m_Frame ? m_Frame->GetStatusBar() : nullptr;
        if (!m_Bar)
            return;
        m_Bar->PushStatusText(wxString::Format(L"Opening %s\u2026", m_File));
        m_Pushed = true;
        m_Gauge = new wxGauge(m_Bar.get(), wxID_ANY, 100, wxDefaultPosition, wxDefaultSize,
                              wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "loadProgress");
        m_Button =
            new wxButton(m_Bar.get(), wxID_CANCEL, wxGetTranslation("Cancel"), wxDefaultPosition,
                         wxDefaultSize, wxBU_EXACTFIT, wxDefaultValidator, "cancelLoad");
        // The button cancels exactly as Escape does.
        m_Button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_Cancel(); });
        m_Bar->Bind(wxEVT_SIZE, &LoadInProgress::OnBarSize, this);
        Place();
        m_Gauge->Pulse();
        m_Pulse.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            // The gauge may already be gone while the pulse timer still runs.
            if (m_Gauge)
                m_Gauge->Pulse();
        });
        m_Pulse.Start(kPulseMs);
    }

    // At the right end of the first field, which holds the line; the others keep describing
    // the active document.
    void Place() {
        if (!m_Bar || !m_Gauge || !m_Button)
            return;
        wxRect field;
        // Field 0 holds the status text; without its rectangle nothing is moved.
        if (!m_Bar->GetFieldRect(0, field))
            return;
        const wxSize button = m_Button->GetBestSize();
        const int height = std::min(button.y, field.height);
        // For example, a field ending at x 400 with a 60-pixel button puts the button at 336 and
        // the gauge at 336 - 4 - 90 = 242, 90 pixels wide.
        const int buttonX = field.GetRight() - button.x - kGap;
        m_Button->SetSize(buttonX, field.y + (field.height - height) / 2, button.x, height);
        // Half the field's height, at least 4: a field 22 high gives a gauge 11 high, placed 5
        // pixels down.
        const int gaugeHeight = std::max(4, field.height / 2);
        m_Gauge->SetSize(buttonX - kGap - kGaugeWidth, field.y + (field.height - gaugeHeight) / 2,
                         kGaugeWidth, gaugeHeight);
    }

    void OnBarSize(wxSizeEvent& event) {
        Place();
        // Skipped so the status bar still lays out its own fields.
        event.Skip();
    }

    void OnCharHook(wxKeyEvent& event) {
        // Escape with any modifier held goes on like any other key.
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers()) {
            m_Cancel();
            return;
        }
        // Every other key continues to the focused window as usual.
        event.Skip();
    }

    wxString m_File;
    const std::function<void()>& m_Cancel;
    wxWeakRef<wxFrame> m_Frame;
    wxWeakRef<wxStatusBar> m_Bar;
    wxWeakRef<wxGauge> m_Gauge;
    wxWeakRef<wxButton> m_Button;
    bool m_Pushed = false;
    wxTimer m_Delay;
    wxTimer m_Pulse;
};

} // namespace

void RunShowingLoadProgress(wxWindow* window, const wxString& file,
                            const std::function<void()>& load,
                            const std::function<void()>& cancel) {
    // Everything this object added is removed when it goes out of scope, whether `load` returns
    // normally or by an exception.
    LoadInProgress shown(window, file, cancel);
    load();
}
