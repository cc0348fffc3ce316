#pragma once
#include "model/addon/cAddOnHandler.h"
#include "model/addon/tmAddOnHost.h"
#include "model/files/tmLoadFeedback.h"
#include "model/files/tmSaveFeedback.h"
#include "ui/FullScreenMode.h"
#include "ui/FullScreenViews.h"
#include "ui/tmMainWindow.h"

#include <memory>
#include <vector>
#include <wx/aui/aui.h>
#include <wx/docmdi.h>
#include <wx/timer.h>

class tmDocument;
class tmInformationPanel;
class wxMenu;

// The main window: parent of every document window, owner of the add-on registry (which
// start-up fills) and of the canvas popup menu, with a docked tool bar and the About and
// Website commands. While it lives it is the add-ons' host and shows the documents' saves and
// loads.
class tmFrame : public wxDocMDIParentFrame,
                public tmMainWindow,
                public tmAddOnHost,
                public tmSaveFeedback,
                public tmLoadFeedback {
public:
    static constexpr int kWebsiteId = 20000;

    tmFrame(wxDocManager* manager, const wxString& title, const wxPoint& pos, const wxSize& size);
    ~tmFrame() override;

    cAddOnHandler* GetAddOnHandler() { return &m_AddOnHandler; }
    wxAuiManager& GetAuiManager() { return m_AuiManager; }

    wxMenu* CanvasPopupMenu() const override { return m_PopupMenu.get(); }
    wxStatusBar* DocumentStatusBar() const override { return GetStatusBar(); }

    // The framework's New without asking which template: null on failure.
    tmDocument* CreateNewDocument() override;
    void EnterFullScreen(int leaveCommandId) override;
    void LeaveFullScreen() override;
    tmFullScreenNotice& FullScreenNotice() { return m_FullScreen.Notice(); }

    // View > Image Information: the side panel beside the documents. The pictures fitted to
    // their windows are fitted again as it takes or gives back room.
    tmInformationPanel* InformationPanel() const { return m_Information; }
    void ShowInformationPanel(bool show);
    bool InformationPanelShown() const;

    void ShowWhileSaving(const wxDocument& document, const wxString& file,
                         const std::function<void()>& save) override;
    void ShowSaveError(const wxDocument& document, const wxString& message,
                       const wxString& caption) override;
    void ShowWhileLoading(const wxDocument& document, const wxString& file,
                          const std::function<void()>& load,
                          const std::function<void()>& cancel) override;

    wxAuiManager m_AuiManager;
    cAddOnHandler m_AddOnHandler;

private:
    void CreateMainToolBar();
    void CreateInformationPanel();
    void OnAbout(wxCommandEvent& event);
    void OnWebsite(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    // Whether a document is being saved or read; reads are asked to stop.
    bool AnyDocumentBusy(bool cancelReads) const;
    // Exit's question about each modified document not yet answered, all before any closes;
    // saves those answered Yes. False when the user cancelled or a save failed.
    bool AskAboutEveryModifiedDocument();

    std::unique_ptr<wxMenu> m_PopupMenu;
    tmFullScreenMode m_FullScreen;
    tmFullScreenViews m_FullScreenViews;
    tmInformationPanel* m_Information = nullptr;
    // Full screen hides the panel; it comes back on the way out when it was shown.
    bool m_InformationBeforeFullScreen = false;
    // Exit asked for while a document was being saved or read: the window closes once none is.
    wxTimer m_ExitAfterSave;
    // Documents the user chose not to save during the exit under way.
    std::vector<wxDocument*> m_DiscardOnExit;

    wxDECLARE_CLASS(tmFrame);
    wxDECLARE_EVENT_TABLE();
};

// The Help menu of the main window and of every document window.
wxMenu* CreateHelpMenu();

// The About box's text.
wxString AboutText();
