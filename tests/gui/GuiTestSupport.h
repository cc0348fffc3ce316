#pragma once
// Shared pieces of the GUI tests: the running application, event pumping, captured log
// messages, and helpers to open documents and reach their windows.
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <wx/gdicmn.h>
#include <wx/msgdlg.h>
#include <wx/string.h>
#include <wx/testing.h>

class tmDocument;
class tmFrame;
class CMirovaView;
class wxDocManager;
class wxImage;
class wxMenu;
class wxMenuBar;
class wxWindow;

// Runs pending events for about `ms` milliseconds.
void PumpEvents(int ms = 50);
// Pumps events until `done` holds or `timeoutMs` passes; returns whether it holds.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Everything logged through the toolkit's log since the last ClearLog (no boxes appear).
const std::vector<wxString>& LoggedMessages();
void ClearLog();

wxDocManager* DocManager();
tmFrame* MainFrame();
// Opens a file as the user would (silently, without the Open dialog).
tmDocument* OpenDocument(const wxString& path);
// A new document as File > New makes it, without the template question.
tmDocument* NewDocument();
CMirovaView* ViewOf(tmDocument* doc);
// Closes every document without asking to save.
void CloseAllDocuments();
// Sends a menu command to the active document window (as choosing it in its menu bar does).
void ChooseMenu(int id);
// The active document window's menu bar, or the main frame's.
wxMenuBar* ActiveMenuBar();
// A menu's item labels in order, "-" for a separator.
std::vector<wxString> MenuLabels(wxMenu* menu);
// The scroll area a canvas was given (not widened to its window as GetVirtualSize is).
wxSize ScrollArea(wxWindow* canvas);
// Writes an image file into a fresh temporary folder and returns its path.
wxString WriteTempImage(const wxImage& image, const wxString& name);

// While allowed, modal dialogs run their real modal loop (a test then drives them from
// CallAfter); otherwise an unexpected dialog fails the test and is cancelled at once.
void AllowRealModalDialogs(bool allow);

// Drives a dialog of type D in place of its modal loop (inside wxTEST_DIALOG) and returns
// the button that ends it.
template <class D> class Drive : public wxExpectModalBase<D, Drive<D>> {
public:
    explicit Drive(std::function<int(D&)> steps) : m_Steps(std::move(steps)) {}

protected:
    int OnInvoked(D* dialog) const override { return m_Steps(*dialog); }

private:
    std::function<int(D&)> m_Steps;
};

// Stands in for the one message box a step shows: keeps its text, and its caption when asked,
// and closes it with OK.
class KeepMessage : public wxExpectModalBase<wxMessageDialog, KeepMessage> {
public:
    explicit KeepMessage(wxString* message, wxString* caption = nullptr)
        : m_Message(message), m_Caption(caption) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        *m_Message = dialog->GetMessage();
        if (m_Caption)
            *m_Caption = dialog->GetCaption();
        return wxID_OK;
    }

private:
    wxString* m_Message;
    wxString* m_Caption;
};

// Fixture for GUI tests: starts from a main frame without documents and a clean log, and
// closes whatever the test opened.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
