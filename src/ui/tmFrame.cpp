/*
 * Builds the main MDI window: a toolbar and a hidden information pane laid out by the AUI manager,
 * a status bar, a file drop target, and tabs that close by mouse. The frame registers itself as
 * the add-on host and as the save and load feedback, and the destructor clears each role only
 * while the frame still holds it. Closing runs through OnCloseWindow. While documents read or save
 * it vetoes the close, and a 50 ms timer calls Close again. Before any image closes it asks about
 * every modified one, keeping the No answers in m_DiscardOnExit. Full screen hides the information
 * pane and shows it again on leaving.
 */
#include "ui/tmFrame.h"

#include "base/Pictures.h"
#include "base/Settings.h"
#include "model/tmDocument.h"
#include "ui/DocumentStatus.h"
#include "ui/InformationPanel.h"
#include "ui/LoadProgress.h"
#include "ui/NotebookTabs.h"
#include "ui/SaveErrorBox.h"
#include "ui/SaveProgress.h"
#include "ui/ViewCommands.h"
#include "ui/tmFileDropTarget.h"

#include <algorithm>
#include <vector>
#include <wx/app.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

wxIMPLEMENT_CLASS(tmFrame, wxDocMDIParentFrame);

wxBEGIN_EVENT_TABLE(tmFrame, wxDocMDIParentFrame)
    EVT_MENU(wxID_ABOUT, tmFrame::OnAbout)
    EVT_MENU(tmFrame::kWebsiteId, tmFrame::OnWebsite)
wxEND_EVENT_TABLE()

wxString AboutText() {
    // The version is joined in from the TM_VERSION_STRING macro by literal concatenation.
    return "Tavrin Mirova version " TM_VERSION_STRING "\n"
           "Written by the Tavrin Mirova developers\n"
           "Home page: " +
           wxString(settings::kWebsiteUrl) +
           "\n"
           "Sources and issues: https://tavrin-mirova.example.org/code\n"
           "Copyright (c) 2026\n"
           "Free to use, copy and change; comes with no warranty.";
}

tmFrame::tmFrame(wxDocManager* manager, const wxString& title, const wxPoint& pos,
                 const wxSize& size)
    : wxDocMDIParentFrame(manager, nullptr, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE,
                          "tmFrame"),
      m_AuiManager(nullptr, wxAUI_MGR_DEFAULT), m_PopupMenu(std::make_unique<wxMenu>(0)),
      m_FullScreen(*this, m_AuiManager) {
    // The manager gets its window before the toolbar and information panes are added to it below.
    m_AuiManager.SetManagedWindow(this);
    SetAddOnRegistry(&m_AddOnHandler);
    SetAddOnHost(this);
    SetSaveFeedback(this);
    SetLoadFeedback(this);
    CreateMainToolBar();
    CreateInformationPanel();
    m_AddOnHandler.SetPopupMenu(m_PopupMenu.get());
    // The window takes the drop target and deletes it along with itself.
    SetDropTarget(new tmFileDropTarget(this));
    // Field 0 is the toolkit's menu and tool help; the rest describe the active document.
    CreateStatusBar(kStatusFields);
    // Field 0 gets -1, so it takes whatever width is left; the others are fixed in pixels.
    const int widths[kStatusFields] = {-1, 110, 60, 100, 110};
    SetStatusWidths(kStatusFields, widths);
    // Lays out the panes added above; added panes take no effect until Update.
    m_AuiManager.Update();
    // A tab closes as File > Close closes its document, asking about unsaved changes.
    notebooktabs::CloseTabsByMouse(*this, [this](wxMDIChildFrame* child) {
        auto* frame = dynamic_cast<wxDocMDIChildFrame*>(child);
        wxDocument* doc = frame ? frame->GetDocument() : nullptr;
        if (doc && GetDocumentManager())
            GetDocumentManager()->CloseDocument(doc);
    });
    Bind(wxEVT_CLOSE_WINDOW, &tmFrame::OnCloseWindow, this);
    // Polls until no document reads or saves; then it stops and calls Close again, which re-enters
    // OnCloseWindow and asks about modified images.
    m_ExitAfterSave.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (AnyDocumentBusy(false))
            return;
        m_ExitAfterSave.Stop();
        Close();
    });
}

tmFrame::~tmFrame() {
    // Each role is cleared only if it still points here, so a frame that took the role later keeps
    // it.
    if (GetAddOnHost() == this)
        SetAddOnHost(nullptr);
    if (GetSaveFeedback() == this)
        SetSaveFeedback(nullptr);
    if (GetLoadFeedback() == this)
        SetLoadFeedback(nullptr);
    // Detaches the manager from the frame before the frame's windows are destroyed.
    m_AuiManager.UnInit();
    m_AddOnHandler.SetPopupMenu(nullptr);
}

wxMenu* CreateHelpMenu() {
    auto* help = new wxMenu;
    // The text after the tab is the item's accelerator.
    help->Append(tmFrame::kWebsiteId, wxGetTranslation("&Tavrin Mirova Website\tCtrl-U"));
    help->AppendSeparator();
    help->Append(wxID_ABOUT, wxGetTranslation("&About\tF1"));
    return help;
}

void tmFrame::CreateMainToolBar() {
    // The toolbar lives in an AUI pane, so the frame is left with no toolbar of its own to lay
    // out.
    SetToolBar(nullptr);
    auto* toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxTB_FLAT | wxTB_NODIVIDER, "toolbar");
    toolBar->SetToolBitmapSize(wxSize(16, 15));
    toolBar->AddTool(wxID_OPEN, "Open", wxBitmap(pictures::kOpenXpm), wxNullBitmap, wxITEM_NORMAL,
                     wxGetTranslation("Open an image file"),
                     wxGetTranslation("Click here to open your desired image"));
    toolBar->AddTool(wxID_SAVE, wxGetTranslation("Save"), wxBitmap(pictures::kSaveXpm),
                     wxNullBitmap, wxITEM_NORMAL, "Save the edited image", wxString());
    toolBar->AddTool(wxID_PRINT, wxGetTranslation("Print"), wxBitmap(pictures::kPrintXpm),
                     wxNullBitmap, wxITEM_NORMAL,
                     wxGetTranslation("Print the current image to the printer"), wxString());
    toolBar->AddTool(wxID_ABOUT, wxGetTranslation("Help"), wxBitmap(pictures::kHelpXpm),
                     wxNullBitmap, wxITEM_NORMAL, wxGetTranslation("About Tavrin Mirova"),
                     wxString());
    toolBar->Realize();

    // Docked in the top row; it can move between the top and bottom edges or float, but cannot be
    // closed.
    m_AuiManager.AddPane(toolBar, wxAuiPaneInfo()
                                      .Name("tb2")
                                      .Caption("Main Menu")
                                      .ToolbarPane()
                                      .Top()
                                      .Row(1)
                                      .LeftDockable(false)
                                      .RightDockable(false)
                                      .TopDockable(true)
                                      .BottomDockable(true)
                                      .Floatable(true)
                                      .Movable(true)
                                      .PaneBorder(true)
                                      .CloseButton(false));
}

void tmFrame::CreateInformationPanel() {
    m_Information = new tmInformationPanel(this, GetDocumentManager());
    // Starts hidden and docks on the right with a preferred width of 330 and a minimum of 240
    // pixels.
    m_AuiManager.AddPane(m_Information, wxAuiPaneInfo()
                                            .Name("information")
                                            .Caption(wxGetTranslation("Image Information"))
                                            .Right()
                                            .Layer(1)
                                            .BestSize(330, -1)
                                            .MinSize(240, -1)
                                            .CloseButton(true)
                                            .Floatable(false)
                                            .Hide());
    // The menu command toggles the pane, and does nothing in full screen.
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            // Full screen shows the picture alone.
            if (!IsFullScreen())
                ShowInformationPanel(!InformationPanelShown());
        },
        kImageInformationId);
    // The menu item is checked while the pane shows and disabled in full screen, matching the
    // toggle's refusal there.
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) {
            event.Check(InformationPanelShown());
            event.Enable(!IsFullScreen());
        },
        kImageInformationId);
}

bool tmFrame::InformationPanelShown() const {
    // The pane's own close button hides it too.
    return m_Information && m_Information->IsShown();
}

void tmFrame::ShowInformationPanel(bool show) {
    wxAuiPaneInfo& pane = m_AuiManager.GetPane(m_Information);
    // Returns early when the pane is missing or already in the asked state, so no needless layout
    // runs.
    if (!pane.IsOk() || pane.IsShown() == show)
        return;
    pane.Show(show);
    // The document windows change size: fitted pictures follow through their canvases' size.
    m_AuiManager.Update();
    // Only a panel that is shown is pointed at the front document.
    if (show)
        m_Information->FollowFrontDocument();
}

void tmFrame::OnAbout(wxCommandEvent&) {
    wxMessageBox(AboutText(), "About Tavrin Mirova " TM_VERSION_STRING, wxOK | wxCENTRE, nullptr);
}

void tmFrame::OnWebsite(wxCommandEvent&) {
    // Without a browser the toolkit logs its own error; nothing more to say here.
    wxLaunchDefaultBrowser(settings::kWebsiteUrl);
}

// With cancelReads, a cancel is sent to every loading document, not only the first one, because
// the loop runs through all documents. Documents that are not tmDocument never count as busy.
bool tmFrame::AnyDocumentBusy(bool cancelReads) const {
    wxDocManager* manager = GetDocumentManager();
    if (!manager)
        return false;
    bool busy = false;
    for (wxObject* object : manager->GetDocuments()) {
        auto* doc = dynamic_cast<tmDocument*>(object);
        if (!doc)
            continue;
        if (doc->IsLoading() && cancelReads)
            doc->CancelLoad();
        // A document still counts as busy in this call if IsLoading stays true after its cancel.
        busy = busy || doc->IsSaving() || doc->IsLoading();
    }
    return busy;
}

// Asks once about each modified document that is not already in m_DiscardOnExit. A Yes is queued
// for saving and a No is added to m_DiscardOnExit. Cancel, or a failed save, clears the list and
// returns false. For example, with A, B and C modified, the answers Yes, No, Cancel save nothing
// and veto the close.
bool tmFrame::AskAboutEveryModifiedDocument() {
    wxDocManager* manager = GetDocumentManager();
    if (!manager)
        return true;
    std::vector<wxDocument*> save;
    for (wxObject* object : manager->GetDocuments()) {
        auto* doc = static_cast<wxDocument*>(object);
        if (!doc->IsModified() ||
            std::find(m_DiscardOnExit.begin(), m_DiscardOnExit.end(), doc) != m_DiscardOnExit.end())
            continue;
        // The document manager's own question, as closing one image asks it.
        const int answer = wxMessageBox(
            wxString::Format(wxGetTranslation("Do you want to save changes to %s?"),
                             doc->GetUserReadableName()),
            wxTheApp->GetAppDisplayName(), wxYES_NO | wxCANCEL | wxICON_QUESTION | wxCENTRE,
            doc->GetDocumentWindow());
        if (answer == wxCANCEL) {
            m_DiscardOnExit.clear();
            return false;
        }
        (answer == wxYES ? save : m_DiscardOnExit).push_back(doc);
    }
    // Saves start only after every question is answered, so a Cancel on a later image saves
    // nothing.
    for (wxDocument* doc : save) {
        if (!doc->Save()) {
            m_DiscardOnExit.clear();
            return false;
        }
    }
    return true;
}

void tmFrame::OnCloseWindow(wxCloseEvent& event) {
    // Closing the documents now would delete one under its running save or read: wait for it
    // instead. A read is stopped (the half-read picture is of no use); a save is let finish.
    if (event.CanVeto() && AnyDocumentBusy(true)) {
        event.Veto();
        // The timer repeats every 50 ms; the IsRunning check keeps a second close request from
        // restarting it.
        if (!m_ExitAfterSave.IsRunning())
            m_ExitAfterSave.Start(50);
        return;
    }
    // Every modified image is asked about before any closes, so that a Cancel keeps them all;
    // those to be saved stay open until their saves are done.
    if (event.CanVeto()) {
        if (!AskAboutEveryModifiedDocument()) {
            event.Veto();
            return;
        }
        // A save started above may still be running, so the close waits for it the same way.
        if (AnyDocumentBusy(false)) {
            event.Veto();
            if (!m_ExitAfterSave.IsRunning())
                m_ExitAfterSave.Start(50);
            return;
        }
        // The rest were answered No: the document manager closes them without asking again.
        const wxList& open = GetDocumentManager()->GetDocuments();
        for (wxDocument* doc : m_DiscardOnExit)
            if (open.Find(doc))
                doc->Modify(false);
    }
    // Emptied here so that a later close starts with no remembered answers; Skip lets the default
    // handling close the documents and the frame.
    m_DiscardOnExit.clear();
    event.Skip();
}

void tmFrame::EnterFullScreen(int leaveCommandId) {
    // Records whether the panel was shown, so LeaveFullScreen restores it only in that case.
    m_InformationBeforeFullScreen = InformationPanelShown();
    // Hidden before the full screen's own docking update, which then lays out once.
    if (m_InformationBeforeFullScreen)
        m_AuiManager.GetPane(m_Information).Hide();
    if (GetDocumentManager())
        m_FullScreenViews.Enter(*GetDocumentManager());
    m_FullScreen.Enter(leaveCommandId);
}

void tmFrame::LeaveFullScreen() {
    // Full screen is left before the panel returns, so the panel is laid out in the normal frame.
    m_FullScreen.Leave();
    if (m_InformationBeforeFullScreen) {
        m_InformationBeforeFullScreen = false;
        ShowInformationPanel(true);
    }
    if (GetDocumentManager())
        m_FullScreenViews.Leave(*GetDocumentManager());
}

void tmFrame::ShowWhileSaving(const wxDocument& document, const wxString& file,
                              const std::function<void()>& save) {
    // Not GetDocumentWindow(): without a view it asks the application for its top window.
    wxView* view = document.GetFirstView();
    RunShowingSaveProgress(view ? view->GetFrame() : nullptr, file, save);
}

void tmFrame::ShowSaveError(const wxDocument& document, const wxString& message,
                            const wxString& caption) {
    ShowSaveErrorBox(document.GetDocumentWindow(), message, caption);
}

void tmFrame::ShowWhileLoading(const wxDocument& document, const wxString& file,
                               const std::function<void()>& load,
                               const std::function<void()>& cancel) {
    RunShowingLoadProgress(document.GetDocumentWindow(), file, load, cancel);
}

tmDocument* tmFrame::CreateNewDocument() {
    wxDocManager* manager = GetDocumentManager();
    wxList& templates = manager->GetTemplates();
    if (templates.empty())
        return nullptr;
    auto* docTemplate = static_cast<wxDocTemplate*>(templates.GetFirst()->GetData());
    wxList& docs = manager->GetDocuments();
    // When the open documents reach the manager's limit, the oldest (first in the list) is closed
    // without forcing, so it may ask about changes; a refusal means no new document.
    if (int(docs.GetCount()) >= manager->GetMaxDocsOpen()) {
        auto* oldest = static_cast<wxDocument*>(docs.GetFirst()->GetData());
        if (!manager->CloseDocument(oldest, false))
            return nullptr;
    }
    // Always built from the first template in the manager's list.
    wxDocument* created = docTemplate->CreateDocument("", wxDOC_NEW);
    auto* doc = dynamic_cast<tmDocument*>(created);
    if (!doc)
        return nullptr;
    doc->SetDocumentName(docTemplate->GetDocumentName());
    doc->SetDocumentTemplate(docTemplate);
    // If the new document cannot initialise, its views are deleted and null is returned.
    if (!doc->OnNewDocument()) {
        doc->DeleteAllViews();
        return nullptr;
    }
    return doc;
}
