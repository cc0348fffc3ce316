/*
 * Backs the GUI test helpers with the running application. Log messages recorded through
 * RecordLogMessage go into one list that LoggedMessages reads and ClearLog empties. No main loop
 * runs, so PumpEvents and WaitUntil drive the event queue with wxYield between short sleeps. The
 * document and menu helpers go through the application's document manager and main frame, then
 * pump briefly so that frames, views and follow-up events exist before the caller looks at them.
 * GuiTest closes every document in both SetUp and TearDown, so each test starts and ends with none
 * open; SetUp also empties the log.
 */
#include "GuiTestSupport.h"

#include "app/tmApp.h"
#include "model/tmDocument.h"
#include "TestPaths.h"
#include "ui/CMirovaView.h"
#include "ui/tmCanvas.h"
#include "ui/tmDocManager.h"
#include "ui/tmFrame.h"

#include <chrono>
#include <wx/app.h>
#include <wx/cmdproc.h>
#include <wx/docmdi.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/utils.h>

namespace {
// A function-local static is built on first use, so the list exists before the first message
// whatever order other statics are set up in.
std::vector<wxString>& Log() {
    static std::vector<wxString> messages;
    return messages;
}
} // namespace

void RecordLogMessage(const wxString& message) {
    Log().push_back(message);
}

const std::vector<wxString>& LoggedMessages() {
    return Log();
}

void ClearLog() {
    Log().clear();
}

void PumpEvents(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // A do-while yields at least once, even when ms is zero or negative.
    do {
        wxYield();
        wxMilliSleep(2);
    } while (std::chrono::steady_clock::now() < end);
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // done is tested again after every yield, including the last one before the deadline, so a
    // condition that becomes true during the final pump still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxYield();
        wxMilliSleep(2);
    }
    return true;
}

wxDocManager* DocManager() {
    return wxDocManager::GetDocumentManager();
}

tmFrame* MainFrame() {
    return GetMainFrame();
}

tmDocument* OpenDocument(const wxString& path) {
    auto* manager = dynamic_cast<tmDocManager*>(DocManager());
    // When the manager is not the application's own class, nothing is opened and the result is
    // null.
    wxDocument* doc = manager ? manager->OpenSilently(path) : nullptr;
    PumpEvents(20);
    // The result is null for a failed open or for a document of another class.
    return dynamic_cast<tmDocument*>(doc);
}

tmDocument* NewDocument() {
    tmDocument* doc = MainFrame()->CreateNewDocument();
    PumpEvents(20);
    return doc;
}

CMirovaView* ViewOf(tmDocument* doc) {
    // This is null for a null document or when the first view is not a CMirovaView.
    return doc ? dynamic_cast<CMirovaView*>(doc->GetFirstView()) : nullptr;
}

void CloseAllDocuments() {
    wxDocManager* manager = DocManager();
    if (!manager)
        return;
    for (wxList::compatibility_iterator node = manager->GetDocuments().GetFirst(); node;
         node = node->GetNext()) {
        auto* doc = static_cast<wxDocument*>(node->GetData());
        // Both the document's flag and its command history are cleared, since a wxDocument counts
        // as modified if either says so; CloseDocuments(true) then closes each one without a
        // question.
        doc->Modify(false);
        doc->GetCommandProcessor()->MarkAsSaved();
    }
    manager->CloseDocuments(true);
    PumpEvents(30);
}

void ChooseMenu(int id) {
    wxWindow* target = MainFrame();
    // The active document window gets the command first, as its own menu bar would send it; the
    // main frame gets it only when no child is active.
    if (auto* child = MainFrame()->GetActiveChild())
        target = child;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(target);
    // ProcessEvent runs the handler synchronously; the short pump afterwards lets events it posted
    // run before the caller checks.
    target->GetEventHandler()->ProcessEvent(event);
    PumpEvents(20);
}

wxMenuBar* ActiveMenuBar() {
    if (auto* child = MainFrame()->GetActiveChild())
        return child->GetMenuBar();
    return MainFrame()->GetMenuBar();
}

std::vector<wxString> MenuLabels(wxMenu* menu) {
    std::vector<wxString> labels;
    for (wxMenuItem* item : menu->GetMenuItems())
        labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabel());
    return labels;
}

wxSize ScrollArea(wxWindow* window) {
    auto* canvas = dynamic_cast<tmCanvas*>(window);
    // Any window that is not a tmCanvas, including null, gives an empty size.
    return canvas ? canvas->ScrollArea() : wxSize();
}

wxString WriteTempImage(const wxImage& image, const wxString& name) {
    const wxString dir = MakeTempDir("gui");
    const wxString path = dir + "/" + name;
    wxImage copy = image;
    // A failed save is a non-fatal failure here; the path is still returned.
    EXPECT_TRUE(copy.SaveFile(path)) << path;
    return path;
}

void GuiTest::SetUp() {
    // Closing documents first means a test that ended badly leaves nothing behind for the next
    // one.
    CloseAllDocuments();
    ClearLog();
}

void GuiTest::TearDown() {
    CloseAllDocuments();
}
