// A file being read keeps the window usable: Escape stops it at once, and a read that takes a
// while shows what it reads, with a moving bar and a Cancel button, all gone once it ends.
#include "GuiTestSupport.h"

#include "model/files/RunWhileResponsive.h"
#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/LoadProgress.h"
#include "ui/tmCanvas.h"
#include "ui/tmFrame.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

namespace {

using namespace std::chrono_literals;

// A read that takes `longest` unless it is cancelled first, like a decoder being waited for.
struct SlowRead {
    std::atomic<bool> cancelled{false};
    std::chrono::milliseconds longest{5000};

    void operator()() const {
        RunWhileResponsive([this] {
            const auto end = std::chrono::steady_clock::now() + longest;
            while (!cancelled && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(5ms);
        });
    }
};

wxStatusBar* StatusBar() {
    return MainFrame()->GetStatusBar();
}

wxWindow* InStatusBar(const wxString& name) {
    return wxWindow::FindWindowByName(name, StatusBar());
}

// Keys go where a user's would: to the canvas of an open image, with the pointer over it.
void FocusACanvas() {
    tmDocument* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    tmCanvas* canvas = ViewOf(doc)->m_Canvas;
    canvas->SetFocus();
    wxUIActionSimulator().MouseMove(canvas->GetScreenRect().GetPosition() + wxPoint(20, 20));
    PumpEvents(50);
}

} // namespace

using LoadProgressTest = GuiTest;

TEST_F(LoadProgressTest, EscapeStopsTheReadWhereverTheFocusIs) {
    FocusACanvas();
    SlowRead read;
    // Sent before the progress shows: Escape works from the first moment.
    wxTheApp->CallAfter([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
    RunShowingLoadProgress(
        MainFrame(), "/photos/big.jpg", [&] { read(); }, [&] { read.cancelled = true; });
    EXPECT_TRUE(read.cancelled);
}

TEST_F(LoadProgressTest, ASlowReadShowsItsFileABarAndACancelButtonThatStopsIt) {
    const wxString before = StatusBar()->GetStatusText(0);
    SlowRead read;
    wxString shownText;
    bool barShown = false, buttonShown = false, buttonInField = false;
    wxTimer look;
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        auto* button = dynamic_cast<wxButton*>(InStatusBar("cancelLoad"));
        auto* bar = dynamic_cast<wxGauge*>(InStatusBar("loadProgress"));
        if (!button || !bar)
            return;
        look.Stop();
        shownText = StatusBar()->GetStatusText(0);
        barShown = bar->IsShown();
        buttonShown = button->IsShown();
        wxRect field;
        StatusBar()->GetFieldRect(0, field);
        buttonInField = field.Contains(button->GetRect());
        // A real click, as a user's: the button must be on screen where it says.
        wxUIActionSimulator mouse;
        mouse.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
        mouse.MouseClick();
    });
    look.Start(50);
    RunShowingLoadProgress(
        MainFrame(), "/photos/big.jpg", [&] { read(); }, [&] { read.cancelled = true; });
    look.Stop();
    PumpEvents(20);

    EXPECT_TRUE(read.cancelled);
    EXPECT_EQ(shownText, L"Opening big.jpg\u2026");
    EXPECT_TRUE(barShown);
    EXPECT_TRUE(buttonShown);
    EXPECT_TRUE(buttonInField);
    EXPECT_EQ(InStatusBar("cancelLoad"), nullptr);
    EXPECT_EQ(InStatusBar("loadProgress"), nullptr);
    EXPECT_EQ(StatusBar()->GetStatusText(0), before);
}

TEST_F(LoadProgressTest, AQuickReadShowsNothingAndLeavesEscapeToTheWindow) {
    SlowRead read;
    read.longest = std::chrono::milliseconds(kLoadProgressDelayMs / 2);
    bool buttonSeen = false;
    wxTimer look;
    look.Bind(wxEVT_TIMER,
              [&](wxTimerEvent&) { buttonSeen |= InStatusBar("cancelLoad") != nullptr; });
    look.Start(10);
    RunShowingLoadProgress(
        MainFrame(), "/photos/small.jpg", [&] { read(); }, [&] { read.cancelled = true; });
    look.Stop();
    EXPECT_FALSE(read.cancelled);
    EXPECT_FALSE(buttonSeen);

    // Once the read is over, Escape is the window's again and cancels nothing.
    int escapes = 0;
    auto count = [&](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            ++escapes;
        event.Skip();
    };
    FocusACanvas();
    MainFrame()->Bind(wxEVT_CHAR_HOOK, count);
    wxUIActionSimulator().Char(WXK_ESCAPE);
    WaitUntil([&] { return escapes > 0; }, 2000);
    MainFrame()->Unbind(wxEVT_CHAR_HOOK, count);
    EXPECT_EQ(escapes, 1);
    EXPECT_FALSE(read.cancelled);
}
