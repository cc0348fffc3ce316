#pragma once
#include <wx/app.h>
#include <wx/docmdi.h>
#include <wx/intl.h>

class tmFrame;
class wxDocManager;

// The application: document manager, locale, the ten document templates and the main frame.
class tmApp : public wxApp {
public:
    tmApp();

    bool OnInit() override;
    int OnExit() override;

    // Makes the window of a document with its menu bar. Never returns null.
    static wxDocMDIChildFrame* CreateChildFrame(wxDocument* doc, wxView* view);

    wxDocManager* m_DocManager = nullptr;
    wxLocale m_Locale;
};

tmFrame* GetMainFrame();

// The position the next document window opens at; advances by (30, 20) and wraps after x 420.
wxPoint TakeNextChildFramePosition();
