#include "app/tmApp.h"

#include "model/addon/cAddOnHandler.h"
#include "app/ProgramLocale.h"
#include "base/Settings.h"
#include "ui/tmDocManager.h"
#include "ui/tmFrame.h"
#include "ui/CMirovaView.h"
#include "model/tmDocument.h"
#include "kernels/metadata/MetadataLibrary.h"
#include "base/Pictures.h"

#include <cstdio>
#include <wx/cmdproc.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>

namespace {

tmFrame* g_mainFrame = nullptr;
int g_nextChildX = 0;
int g_nextChildY = 0;

struct TemplateRow {
    const char* description;
    const char* filter;
    const char* extension;
    const char* docName;
    const char* viewName;
};

const TemplateRow kTemplates[] = {
    {"Bitmap", "*.bmp;*.cur;*.ico;*.gif;*.jpeg;*.jpg;*.pcx;*.png;*.pnm;*.tif;*.xpm",
     "bmp;cur;ico;gif;jpeg;jpg;pcx;png;pnm;tif;xpm", "All Supported Bitmap Doc",
     "All supported Bitmap View"},
    {"Windows bitmap", "*.bmp", "bmp", "Bmp Doc", "Bmp View"},
    {"Cursor bitmap", "*.cur", "cur", "Cur Doc", "Cur View"},
    {"GIF bitmap", "*.gif", "gif", "Gif Doc", "Gif View"},
    {"Icon bitmap", "*.ico", "ico", "Icon Doc", "Icon View"},
    {"JPEG image", "*.jpeg;*.jpg", "jpg", "JPEG Doc", "JPEG View"},
    {"PCX bitmap", "*.pcx", "pcx", "PCX Doc", "PCX View"},
    {"PNG bitmap", "*.png", "png", "PNG Doc", "PNG View"},
    {"TIFF bitmap", "*.tif", "tif", "TIFF Doc", "TIFF View"},
    {"XPM pixmap", "*.xpm", "xpm", "XPM Doc", "XPM View"},
};

wxMenu* CreateHelpMenu() {
    auto* help = new wxMenu;
    help->Append(tmFrame::kWebsiteId, wxGetTranslation("&Tavrin Mirova Website\tCtrl-U"));
    help->AppendSeparator();
    help->Append(wxID_ABOUT, wxGetTranslation("&About\tF1"));
    return help;
}

void ReportMissingLocale() {
    const char* text =
        "Tavrin Mirova needs the Indonesian locale id_ID.UTF-8, which this system does not "
        "provide.\nGenerate it (as root): sed -i 's/^# *id_ID.UTF-8/id_ID.UTF-8/' "
        "/etc/locale.gen && locale-gen\n(scripts/setup.sh does this for you.)\n";
    std::fputs(text, stderr);
    wxLogError("%s", text);
}

} // namespace

tmFrame* GetMainFrame() {
    return g_mainFrame;
}

wxPoint TakeNextChildFramePosition() {
    const wxPoint position(g_nextChildX, g_nextChildY);
    g_nextChildX += 30;
    g_nextChildY += 20;
    if (g_nextChildX > 420) {
        g_nextChildX = 0;
        g_nextChildY = 0;
    }
    return position;
}

tmApp::tmApp() {
    wxInitAllImageHandlers();
    // Before any save could run elsewhere: the metadata library's XMP set-up is not thread-safe.
    PrepareMetadataLibrary();
}

bool tmApp::OnInit() {
    // wxApp::OnInit is not called on purpose: the arguments are only image paths.
    m_DocManager = new tmDocManager;

    if (!InitProgramLocale(m_Locale)) {
        ReportMissingLocale();
        return false;
    }
    wxLocale::AddCatalogLookupPathPrefix(".");
    m_Locale.AddCatalog("id");

    for (const TemplateRow& row : kTemplates)
        new wxDocTemplate(m_DocManager, row.description, row.filter, "", row.extension, row.docName,
                          row.viewName, wxCLASSINFO(tmDocument), wxCLASSINFO(CMirovaView),
                          wxTEMPLATE_VISIBLE);

    g_mainFrame = new tmFrame(m_DocManager, settings::kAppTitle, wxPoint(0, 0), wxSize(800, 600));
    g_mainFrame->SetIcon(wxIcon(pictures::kDocIconXpm));

    auto* file = new wxMenu;
    file->Append(wxID_NEW, "&New...\tCtrl-N");
    file->Append(wxID_OPEN, wxGetTranslation("&Open...\tCtrl-O"));
    file->AppendSeparator();
    file->Append(wxID_EXIT, wxGetTranslation("E&xit\tAlt-X"));
    m_DocManager->FileHistoryUseMenu(file);

    auto* menuBar = new wxMenuBar;
    menuBar->Append(file, wxGetTranslation("&File"));
    menuBar->Append(CreateHelpMenu(), wxGetTranslation("&Help"));
    g_mainFrame->SetMenuBar(menuBar);

    g_mainFrame->Centre(wxBOTH);
    g_mainFrame->Show(true);
    SetTopWindow(g_mainFrame);

    // A file manager hands over every selected photo at once; each gets its own window.
    wxArrayString named = argv.GetArguments();
    if (!named.empty())
        named.RemoveAt(0);
    static_cast<tmDocManager*>(m_DocManager)->OpenNamedFiles(named);
    return true;
}

int tmApp::OnExit() {
    delete m_DocManager;
    m_DocManager = nullptr;
    g_mainFrame = nullptr;
    return 0;
}

namespace {

// GTK gives a standard item whose label names no shortcut the stock one (Close would show and
// take Ctrl+W, which is White Balance's). Appended under a neutral id the item gets none; it then
// takes its standard id, by which the document manager handles and enables it.
void AppendWithoutStockShortcut(wxMenu* menu, int id, const wxString& label) {
    constexpr int kNeutralId = wxID_HIGHEST + 1;
    menu->Append(kNeutralId, label)->SetId(id);
}

} // namespace

wxDocMDIChildFrame* tmApp::CreateChildFrame(wxDocument* doc, wxView* view) {
    auto* frame = new wxDocMDIChildFrame(doc, view, GetMainFrame(), wxID_ANY, "Child Frame",
                                         TakeNextChildFramePosition(), wxSize(700, 500),
                                         wxDEFAULT_FRAME_STYLE | wxFULL_REPAINT_ON_RESIZE, "frame");
    frame->SetIcon(wxIcon(pictures::kMirovaIconXpm));

    auto* file = new wxMenu;
    file->Append(wxID_OPEN, wxGetTranslation("&Open...\tCtrl-O"));
    AppendWithoutStockShortcut(file, wxID_CLOSE, wxGetTranslation("&Close"));
    file->Append(wxID_SAVE, wxGetTranslation("&Save\tCtrl-S"));
    AppendWithoutStockShortcut(file, wxID_SAVEAS, wxGetTranslation("Save &As..."));
    file->AppendSeparator();
    file->Append(wxID_PRINT, wxGetTranslation("&Print...\tCtrl-P"));
    AppendWithoutStockShortcut(file, wxID_PRINT_SETUP, wxGetTranslation("Print &Setup..."));
    AppendWithoutStockShortcut(file, wxID_PREVIEW, wxGetTranslation("Print Pre&view"));
    file->AppendSeparator();
    file->Append(wxID_EXIT, wxGetTranslation("E&xit\tAlt-X"));

    auto* menuBar = new wxMenuBar;
    menuBar->Append(file, wxGetTranslation("&File"));

    cAddOnHandler* registry = GetMainFrame()->GetAddOnHandler();
    wxMenu* edit = registry->CreateMenu(cAddOnHandler::kEdit);
    if (!edit)
        edit = new wxMenu;
    edit->Insert(0, wxID_UNDO, wxGetTranslation("&Undo\tCtrl-Z"));
    edit->Insert(1, wxID_REDO, wxGetTranslation("&Redo\tCtrl-Y"));
    doc->GetCommandProcessor()->SetEditMenu(edit);
    doc->GetCommandProcessor()->SetMenuStrings();

    wxMenu* viewMenu = registry->CreateMenu(cAddOnHandler::kView);
    if (viewMenu)
        viewMenu->Append(kFitToWindowId, wxGetTranslation("Fit to &Window\tCtrl-0"));
    wxMenu* effect = registry->CreateMenu(cAddOnHandler::kEffect);
    wxMenu* image = registry->CreateMenu(cAddOnHandler::kImage);
    wxMenu* tools = registry->CreateMenu(cAddOnHandler::kTools);

    menuBar->Append(edit, wxGetTranslation("&Edit"));
    if (viewMenu)
        menuBar->Append(viewMenu, wxGetTranslation("&View"));
    if (image)
        menuBar->Append(image, wxGetTranslation("&Image"));
    if (effect)
        menuBar->Append(effect, wxGetTranslation("&Effect"));
    if (tools)
        menuBar->Append(tools, "&Tools");
    menuBar->Append(CreateHelpMenu(), wxGetTranslation("&Help"));
    frame->SetMenuBar(menuBar);
    return frame;
}
