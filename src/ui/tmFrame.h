#pragma once
#include "model/addon/cAddOnHandler.h"

#include <wx/aui/aui.h>
#include <wx/docmdi.h>
#include <wx/timer.h>

class tmDocument;
class wxMenu;

// The main window: parent of every document window, owner of the add-on registry and of the
// canvas popup menu, with a docked tool bar and the About and Website commands.
class tmFrame : public wxDocMDIParentFrame {
public:
    static constexpr int kWebsiteId = 20000;

    tmFrame(wxDocManager* manager, const wxString& title, const wxPoint& pos, const wxSize& size);
    ~tmFrame() override;

    cAddOnHandler* GetAddOnHandler() { return &m_AddOnHandler; }
    wxAuiManager& GetAuiManager() { return m_AuiManager; }

    // The framework's New without asking which template: null on failure.
    tmDocument* CreateNewDocument();

    wxAuiManager m_AuiManager;
    wxMenu* m_PopupMenu = nullptr;
    cAddOnHandler m_AddOnHandler;

private:
    void CreateToolBar2();
    void OnAbout(wxCommandEvent& event);
    void OnWebsite(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    bool AnyDocumentSaving() const;

    // Exit asked for while a document was being saved: the window closes once no save runs.
    wxTimer m_ExitAfterSave;

    wxDECLARE_CLASS(tmFrame);
    wxDECLARE_EVENT_TABLE();
};

// The About box's text.
wxString AboutText();
