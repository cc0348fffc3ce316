// Runs the GUI tests inside the real application (main frame, document manager, registry) on
// the X display given by the environment (CI starts Xvfb). No main loop: tests pump events.
#include "kernels/decoder/DecoderHelper.h"
#include "model/files/ImageDecode.h"
#include "GuiTestSupport.h"

#include "app/tmApp.h"
#include "base/FileNames.h"
#include "TestPaths.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <cstdio>
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>

void RecordLogMessage(const wxString& message);

namespace {

// Set while a test drives a dialog through its own modal loop (from CallAfter).
bool g_AllowRealModal = false;

// Collects log messages instead of showing them in boxes.
class CapturingLog : public wxLog {
protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { RecordLogMessage(msg); }
};

// Any modal dialog that a test did not expect fails that test instead of hanging the run.
class UnexpectedDialogHook : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override {
        if (g_AllowRealModal)
            return wxID_NONE;
        ADD_FAILURE() << "Unexpected modal dialog: " << dialog->GetClassInfo()->GetClassName()
                      << " \"" << dialog->GetTitle() << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// A test that waits for a window that never reacts would otherwise hang the whole run until
// CTest's limit; this names it and ends the run after a few minutes instead.
class HangWatchdog : public ::testing::EmptyTestEventListener {
public:
    HangWatchdog() {
        std::thread([this] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::seconds(5));
                std::lock_guard<std::mutex> lock(m_Mutex);
                if (!m_Current.empty() &&
                    std::chrono::steady_clock::now() - m_Started > std::chrono::minutes(3)) {
                    std::fprintf(stderr, "\n%s has run for over three minutes: stopping.\n",
                                 m_Current.c_str());
                    std::fflush(stderr);
                    std::_Exit(3);
                }
            }
        }).detach();
    }
    void OnTestStart(const ::testing::TestInfo& test) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Current = std::string(test.test_suite_name()) + "." + test.name();
        m_Started = std::chrono::steady_clock::now();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Current.clear();
    }

private:
    std::mutex m_Mutex;
    std::string m_Current;
    std::chrono::steady_clock::time_point m_Started;
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str(), line)
        << "wx assertion in " << func << ": " << cond << " " << msg;
}

} // namespace

void AllowRealModalDialogs(bool allow) {
    g_AllowRealModal = allow;
}

int main(int argc, char** argv) {
    // The editor's decoder helpers are this program started again in the hidden mode.
    if (decoder::IsHelperInvocation(argc, argv))
        return RunImageDecoderHelper(argc, argv);
    // As the editor's own main does, before any path is converted.
    KeepFileNameBytes();
    ::testing::InitGoogleTest(&argc, argv);
    // Keep the desktop's settings and recently-used list of whoever runs the tests untouched.
    const std::string home = MakeTempDir("xdg");
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    wxSetAssertHandler(FailOnAssert);

    wxApp::SetInstance(new tmApp);
    // An editor of its own: the suites run side by side and must never hand files to each other.
    char newInstance[] = "--new-instance";
    int wxArgc = 2;
    char* wxArgv[] = {argv[0], newInstance, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "Cannot start the toolkit (is DISPLAY set?)\n");
        return 1;
    }
    delete wxLog::SetActiveTarget(new CapturingLog);
    if (!wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "The application refused to start\n");
        wxEntryCleanup();
        return 1;
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new HangWatchdog);
    UnexpectedDialogHook safetyNet;
    safetyNet.Register();

    const int result = RUN_ALL_TESTS();

    CloseAllDocuments();
    safetyNet.Unregister();
    if (wxWindow* top = wxTheApp->GetTopWindow())
        top->Destroy();
    PumpEvents(50);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
