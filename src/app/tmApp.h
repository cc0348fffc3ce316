#pragma once
#include <memory>
#include <wx/app.h>
#include <wx/intl.h>

class tmDocManager;
class tmFrame;

// The application: document manager, locale, the ten document templates and the main frame.
class tmApp : public wxApp {
public:
    tmApp();

    bool OnInit() override;
    int OnExit() override;
    ~tmApp() override;

    std::unique_ptr<tmDocManager> m_DocManager;
    wxLocale m_Locale;
};

tmFrame* GetMainFrame();
