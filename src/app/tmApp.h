#pragma once
#include <memory>
#include <wx/app.h>
#include <wx/docmdi.h>
#include <wx/intl.h>

class tmDocManager;
class tmFrame;

// The application: document manager, locale, the ten document templates and the main frame.
class tmApp : public wxApp {
public:
    tmApp();

    // Makes the window of a document, a tab of the main frame, with its menu bar; every new
    // view asks for one. Null when there is no main frame.
    static wxDocMDIChildFrame* CreateChildFrame(wxDocument* doc, wxView* view);

    bool OnInit() override;
    int OnExit() override;
    ~tmApp() override;

    std::unique_ptr<tmDocManager> m_DocManager;
    wxLocale m_Locale;
};

tmFrame* GetMainFrame();
