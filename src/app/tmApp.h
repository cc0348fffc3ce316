#pragma once
#include <memory>
#include <wx/app.h>
#include <wx/docmdi.h>
#include <wx/intl.h>

class tmDocManager;
class tmFrame;
class tmSingleInstance;

// The application: document manager, locale, the ten document templates and the main frame.
class tmApp : public wxApp {
public:
    tmApp();

    // Makes the window of a document, a tab of the main frame, with its menu bar; every new
    // view asks for one. Null when there is no main frame.
    static wxDocMDIChildFrame* CreateChildFrame(wxDocument* doc, wxView* view);

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    ~tmApp() override;

    std::unique_ptr<tmDocManager> m_DocManager;
    wxLocale m_Locale;

private:
    std::unique_ptr<tmSingleInstance> m_SingleInstance;
    // Another editor took this launch's files: there is nothing to run.
    bool m_HandedOver = false;
};

tmFrame* GetMainFrame();
