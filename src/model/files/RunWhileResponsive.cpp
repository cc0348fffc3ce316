#include "model/files/RunWhileResponsive.h"

#include <condition_variable>
#include <mutex>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/thread.h>
#include <wx/timer.h>

namespace {

class WorkerThread : public wxThread {
public:
    explicit WorkerThread(const std::function<void()>& work)
        : wxThread(wxTHREAD_JOINABLE), m_Work(work) {}

    bool Finished() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Finished;
    }

    bool WaitFinished(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, limit, [this] { return m_Finished; });
    }

protected:
    ExitCode Entry() override {
        m_Work();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Finished = true;
        }
        m_Changed.notify_all();
        return nullptr;
    }

private:
    const std::function<void()>& m_Work;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Finished = false;
};

// How often the nested loop looks whether the worker is done: far below what a person notices,
// far above what would cost anything.
constexpr int kPollMs = 10;

} // namespace

void RunWhileResponsive(const std::function<void()>& work, std::chrono::milliseconds quickWait) {
    WorkerThread worker(work);
    if (worker.Run() != wxTHREAD_NO_ERROR) {
        work();
        return;
    }
    // Without a GUI (a headless run) there are no events to keep handling.
    // wxAppConsole: a headless program has no wxApp to cast to.
    const wxAppConsole* app = wxAppConsole::GetInstance();
    const bool gui = app && app->IsGUI();
    if (gui && !worker.WaitFinished(quickWait)) {
        wxGUIEventLoop loop;
        wxTimer poll;
        // The loop may only leave when it is the innermost one: a dialog opened meanwhile has
        // its own loop running above ours, and ours ends after that one closes.
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (worker.Finished() && wxEventLoopBase::GetActive() == &loop && loop.IsRunning())
                loop.Exit();
        });
        poll.Start(kPollMs);
        loop.Run();
        poll.Stop();
    }
    worker.Wait();
}
