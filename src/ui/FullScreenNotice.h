#pragma once
#include <wx/timer.h>
#include <wx/weakref.h>

class wxPopupWindow;
class wxStaticText;
class wxWindow;

// The few words that tell how to leave full screen: shown over the top of the screen the first
// time full screen is entered, then fading away by themselves. Never a box to click away.
class tmFullScreenNotice {
public:
    // The timer's step, and how many steps the notice stays whole and then takes to fade.
    static constexpr int kTickMs = 50;
    static constexpr int kWholeTicks = 60;
    static constexpr int kFadeTicks = 16;

    tmFullScreenNotice();
    ~tmFullScreenNotice();
    tmFullScreenNotice(const tmFullScreenNotice&) = delete;
    tmFullScreenNotice& operator=(const tmFullScreenNotice&) = delete;

    // Shows the notice over `over`'s screen unless it was shown before in this run.
    void ShowOnce(wxWindow* over);
    // Takes the notice away at once (full screen is left).
    void Hide();
    // The next ShowOnce shows it again.
    void Forget() { m_Shown = false; }

    bool IsShown() const;
    wxPopupWindow* Window() const { return m_Window.get(); }
    wxStaticText* Text() const { return m_Text.get(); }
    // The timer that fades the notice; each notification is one step.
    wxTimer& Timer() { return m_Timer; }

private:
    void OnTick(wxTimerEvent& event);

    wxWeakRef<wxPopupWindow> m_Window;
    wxWeakRef<wxStaticText> m_Text;
    wxTimer m_Timer;
    int m_Ticks = 0;
    bool m_Shown = false;
};
