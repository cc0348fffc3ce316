#include "model/files/PhotoFormatHandlers.h"
#include "app/tmApp.h"

#include "app/ProgramLocale.h"
#include "app/SingleInstance.h"
#include "base/Pictures.h"
#include "base/Settings.h"
#include "kernels/decoder/DecoderProcess.h"
#include "kernels/metadata/MetadataLibrary.h"
#include "model/addon/cAddOnHandler.h"
#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/DocumentFrame.h"
#include "ui/tmDocManager.h"
#include "ui/tmDocTemplate.h"
#include "ui/tmFrame.h"
#include "ui/ScreenProfile.h"

#include <algorithm>
#include <cstdio>
#include <wx/accel.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>

namespace {

tmFrame* g_mainFrame = nullptr;

struct TemplateRow {
    const char* description;
    const char* filter;
    const char* extension;
    const char* docName;
    const char* viewName;
};

// The camera RAW formats LibRaw develops, by their usual extensions.
#define RAW_PATTERNS "*.dng;*.cr2;*.cr3;*.nef;*.arw;*.orf;*.raf;*.rw2;*.pef"
#define RAW_EXTENSIONS "dng;cr2;cr3;nef;arw;orf;raf;rw2;pef"

const TemplateRow kTemplates[] = {
    {"Bitmap",
     "*.bmp;*.cur;*.ico;*.gif;*.jpeg;*.jpg;*.pcx;*.png;*.pnm;*.tif;*.xpm;*.heic;*.heif;*.avif;"
     "*.webp;*.jxl;*.tiff;" RAW_PATTERNS,
     "bmp;cur;ico;gif;jpeg;jpg;pcx;png;pnm;tif;xpm;heic;heif;avif;webp;jxl;tiff;" RAW_EXTENSIONS,
     "All Supported Bitmap Doc", "All supported Bitmap View"},
    {"Windows bitmap", "*.bmp", "bmp", "Bmp Doc", "Bmp View"},
    {"Cursor bitmap", "*.cur", "cur", "Cur Doc", "Cur View"},
    {"GIF bitmap", "*.gif", "gif", "Gif Doc", "Gif View"},
    {"Icon bitmap", "*.ico", "ico", "Icon Doc", "Icon View"},
    {"JPEG image", "*.jpeg;*.jpg", "jpg", "JPEG Doc", "JPEG View"},
    {"PCX bitmap", "*.pcx", "pcx", "PCX Doc", "PCX View"},
    {"PNG bitmap", "*.png", "png", "PNG Doc", "PNG View"},
    {"TIFF bitmap", "*.tif;*.tiff", "tif", "TIFF Doc", "TIFF View"},
    {"XPM pixmap", "*.xpm", "xpm", "XPM Doc", "XPM View"},
    // Today's photo formats, after the ten rows users have always had.
    {"HEIF/AVIF image", "*.heic;*.heif;*.avif", "heic", "HEIF Doc", "HEIF View"},
    {"WebP image", "*.webp", "webp", "WebP Doc", "WebP View"},
    {"JPEG XL image", "*.jxl", "jxl", "JPEG XL Doc", "JPEG XL View"},
    {"Camera RAW image", RAW_PATTERNS, "dng", "Camera RAW Doc", "Camera RAW View"},
};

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

wxDocMDIChildFrame* tmApp::CreateChildFrame(wxDocument* doc, wxView* view) {
    tmFrame* frame = GetMainFrame();
    if (!frame)
        return nullptr;
    return CreateDocumentFrame(doc, view, frame, *frame->GetAddOnHandler());
}

tmApp::tmApp() {
    wxInitAllImageHandlers();
    RegisterPhotoFormatHandlers();
    // Before any save could run elsewhere: the metadata library's XMP set-up is not thread-safe.
    PrepareMetadataLibrary();
}

tmApp::~tmApp() = default;

bool tmApp::OnInit() {
    // wxApp::OnInit is not called on purpose: the arguments are only image paths.
    m_DocManager = std::make_unique<tmDocManager>();

    if (!InitProgramLocale(m_Locale)) {
        ReportMissingLocale();
        return false;
    }
    wxLocale::AddCatalogLookupPathPrefix(".");
    m_Locale.AddCatalog("id");

    // A file manager hands over every selected photo at once; each gets its own window. Made
    // absolute here, where the launch's working folder still means what the user meant.
    wxArrayString named = argv.GetArguments();
    if (!named.empty())
        named.RemoveAt(0);
    bool newInstance = false;
    wxArrayString files;
    for (const wxString& argument : named) {
        if (argument == kNewInstanceArgument) {
            newInstance = true;
            continue;
        }
        wxFileName file(argument);
        file.MakeAbsolute();
        files.push_back(file.GetFullPath());
    }
    if (!newInstance) {
        m_SingleInstance = std::make_unique<tmSingleInstance>();
        if (m_SingleInstance->HandOver(files)) {
            m_HandedOver = true;
            return true;
        }
    }

    // The decoder server prepares itself while the window opens, so the first open does not wait
    // for its start-up.
    decoder::StartDecoderServer();

    // The main window first: the views the templates make open their windows in it. The
    // document manager owns the templates.
    // About four fifths of the screen's work area, as a photo deserves room.
    const wxRect work = wxDisplay().GetClientArea();
    const wxSize size(std::max(640, work.width * 4 / 5), std::max(480, work.height * 4 / 5));
    // Pictures are shown in the screen's colours, as far as the desktop tells them.
    FollowScreenProfile();
    Bind(wxEVT_ACTIVATE_APP, [](wxActivateEvent& event) {
        if (event.GetActive())
            FollowScreenProfile();
        event.Skip();
    });
    g_mainFrame = new tmFrame(m_DocManager.get(), settings::kAppTitle, work.GetPosition(), size);
    RegisterAddOns(*g_mainFrame->GetAddOnHandler());
    g_mainFrame->SetIcon(wxIcon(pictures::kDocIconXpm));
    for (const TemplateRow& row : kTemplates)
        new tmDocTemplate(m_DocManager.get(), row.description, row.filter, "", row.extension,
                          row.docName, row.viewName, wxCLASSINFO(tmDocument),
                          wxCLASSINFO(CMirovaView), wxTEMPLATE_VISIBLE, &tmApp::CreateChildFrame);

    auto* file = new wxMenu;
    file->Append(wxID_NEW, "&New...\tCtrl-N");
    file->Append(wxID_OPEN, wxGetTranslation("&Open...\tCtrl-O"));
    file->AppendSeparator();
    file->Append(wxID_EXIT, wxGetTranslation("E&xit\tAlt-X"))
        ->AddExtraAccel(wxAcceleratorEntry(wxACCEL_CTRL, 'Q', wxID_EXIT));
    m_DocManager->FileHistoryUseMenu(file);

    auto* menuBar = new wxMenuBar;
    menuBar->Append(file, wxGetTranslation("&File"));
    menuBar->Append(CreateHelpMenu(), wxGetTranslation("&Help"));
    g_mainFrame->SetMenuBar(menuBar);

    g_mainFrame->Centre(wxBOTH);
    g_mainFrame->Show(true);
    SetTopWindow(g_mainFrame);

    if (m_SingleInstance)
        m_SingleInstance->Listen(
            [manager = m_DocManager.get()](const wxArrayString& later) {
                manager->OpenNamedFiles(later);
            },
            [] {
                if (tmFrame* frame = GetMainFrame()) {
                    frame->Iconize(false);
                    frame->Show(true);
                    frame->Raise();
                }
            });
    m_DocManager->OpenNamedFiles(files);
    return true;
}

int tmApp::OnRun() {
    return m_HandedOver ? 0 : wxApp::OnRun();
}

int tmApp::OnExit() {
    m_SingleInstance.reset();
    m_DocManager.reset();
    g_mainFrame = nullptr;
    return 0;
}
