/*
 * Shows a dark popup with one line of white text, centred near the top of the display that holds
 * the given window. A timer then counts it down: kWholeTicks at full opacity, kFadeTicks of
 * falling alpha, then hidden. m_Shown keeps it to once until Forget. The weak references turn null
 * if the popup goes with its parent.
 */
#include "ui/FullScreenNotice.h"

#include <wx/display.h>
#include <wx/intl.h>
#include <wx/popupwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

constexpr int kMargin = 14;
constexpr int kFromTop = 40;

} // namespace

tmFullScreenNotice::tmFullScreenNotice() {
    m_Timer.Bind(wxEVT_TIMER, &tmFullScreenNotice::OnTick, this);
}

tmFullScreenNotice::~tmFullScreenNotice() {
    m_Timer.Stop();
    if (m_Window)
        m_Window->Destroy();
}

bool tmFullScreenNotice::IsShown() const {
    return m_Window && m_Window->IsShown();
}

void tmFullScreenNotice::ShowOnce(wxWindow* over) {
    if (m_Shown || !over)
        return;
    m_Shown = true;
    if (!m_Window) {
        // A popup takes no focus and has no frame: the keys stay with the picture.
        m_Window = new wxPopupWindow(over, wxBORDER_NONE);
        m_Window->SetBackgroundColour(wxColour(32, 32, 32));
        m_Text =
            new wxStaticText(m_Window.get(), wxID_ANY,
                             wxGetTranslation("Press Escape, F11 or Ctrl+F to leave full screen"),
                             wxDefaultPosition, wxDefaultSize, 0, "fullScreenNotice");
        m_Text->SetForegroundColour(*wxWHITE);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_Text.get(), 0, wxALL, kMargin);
        m_Window->SetSizerAndFit(sizer);
    }
    // Centred near the top of the screen the window fills.
    const int index = wxDisplay::GetFromWindow(over);
    // A window on no display gets display 0.
    const wxRect screen = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetGeometry();
    const wxSize size = m_Window->GetSize();
    // A 1920 pixel wide screen and a 400 pixel notice give x = 760.
    m_Window->SetPosition(wxPoint(screen.x + (screen.width - size.x) / 2, screen.y + kFromTop));
    // A notice shown again after Forget may still carry the last fade's transparency.
    m_Window->SetTransparent(wxALPHA_OPAQUE);
    m_Window->Show();
    m_Ticks = 0;
    m_Timer.Start(kTickMs);
}

void tmFullScreenNotice::Hide() {
    m_Timer.Stop();
    if (m_Window && m_Window->IsShown())
        m_Window->Hide();
}

void tmFullScreenNotice::OnTick(wxTimerEvent&) {
    ++m_Ticks;
    // At 50 ms a tick, the notice goes at tick 76, about 3.8 seconds after it appears.
    if (!m_Window || m_Ticks >= kWholeTicks + kFadeTicks) {
        Hide();
        return;
    }
    // Without a compositor the notice cannot fade and simply goes at the end.
    if (m_Ticks > kWholeTicks && m_Window->CanSetTransparent()) {
        // At tick 68, left is 8 and the alpha 255 × 8 / 16 = 127.
        const int left = kWholeTicks + kFadeTicks - m_Ticks;
        m_Window->SetTransparent(wxByte(wxALPHA_OPAQUE * left / kFadeTicks));
    }
}
