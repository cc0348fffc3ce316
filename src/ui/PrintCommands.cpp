#include "ui/PrintCommands.h"

#include "model/tmDocument.h"

#include <algorithm>
#include <memory>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/docview.h>
#include <wx/log.h>
#include <wx/print.h>
#include <wx/printdlg.h>

namespace {

using print::PageOrientation;

wxSize PictureSize(const wxView* view) {
    const auto* doc = view ? dynamic_cast<const tmDocument*>(view->GetDocument()) : nullptr;
    if (!doc || !doc->m_ImageHandler.m_Current.IsOk())
        return wxSize();
    return doc->m_ImageHandler.m_Current.GetSize();
}

wxPrintOrientation ToToolkit(PageOrientation orientation) {
    return orientation == PageOrientation::kLandscape ? wxLANDSCAPE : wxPORTRAIT;
}

PageOrientation FromToolkit(wxPrintOrientation orientation) {
    return orientation == wxLANDSCAPE ? PageOrientation::kLandscape : PageOrientation::kPortrait;
}

// The zoom, in percent, at which the whole page fits the preview's canvas with a little room
// around it; the preview's own steps run from 10 to 200.
int ZoomToFit(wxPrintPreview* preview) {
    wxPrintout* printout = preview->GetPrintout();
    wxWindow* canvas = preview->GetCanvas();
    if (!printout || !canvas)
        return preview->GetZoom();
    int pageWidth = 0, pageHeight = 0, screenX = 0, screenY = 0, printerX = 0, printerY = 0;
    printout->GetPageSizePixels(&pageWidth, &pageHeight);
    printout->GetPPIScreen(&screenX, &screenY);
    printout->GetPPIPrinter(&printerX, &printerY);
    if (pageWidth <= 0 || pageHeight <= 0 || printerX <= 0 || printerY <= 0)
        return preview->GetZoom();
    // The page's size on the screen at 100 %.
    const double width = double(pageWidth) * screenX / printerX;
    const double height = double(pageHeight) * screenY / printerY;
    constexpr int kRoom = 40;
    const wxSize room = canvas->GetClientSize() - wxSize(kRoom, kRoom);
    const double fit = 100 * std::min(room.x / width, room.y / height);
    return std::clamp(int(fit), 10, 200);
}

// Zooms the preview to the largest of the zoom control's steps up to `fit`, so that the
// control names the zoom shown.
void ShowZoom(wxPreviewFrame* frame, wxPrintPreview* preview, int fit) {
    wxPreviewControlBar* bar = frame->GetControlBar();
    auto* choice = bar ? dynamic_cast<wxChoice*>(bar->FindWindow(wxID_PREVIEW_ZOOM)) : nullptr;
    int zoom = fit;
    if (choice) {
        int best = wxNOT_FOUND, bestZoom = 0;
        for (unsigned i = 0; i < choice->GetCount(); ++i) {
            long step = 0;
            if (choice->GetString(i).BeforeFirst('%').ToLong(&step) && step <= fit &&
                (best == wxNOT_FOUND || step > bestZoom)) {
                best = int(i);
                bestZoom = int(step);
            }
        }
        if (best != wxNOT_FOUND) {
            zoom = bestZoom;
            choice->SetSelection(best);
        }
    }
    preview->SetZoom(zoom);
}

} // namespace

wxPrintData tmPrintCommands::PrintDataFor(const wxView* view) const {
    wxPrintData data = m_Setup.GetPrintData();
    data.SetOrientation(ToToolkit(print::OrientationFor(PictureSize(view), m_Chosen)));
    return data;
}

void tmPrintCommands::Print(wxView* view) {
    std::unique_ptr<wxPrintout> printout(view ? view->OnCreatePrintout() : nullptr);
    if (!printout)
        return;
    wxPrintDialogData dialogData(PrintDataFor(view));
    wxPrinter printer(&dialogData);
    printer.Print(view->GetFrame(), printout.get(), true);
}

wxPreviewFrame* tmPrintCommands::Preview(wxView* view, wxWindow* parent) {
    wxPrintout* printout = view ? view->OnCreatePrintout() : nullptr;
    if (!printout)
        return nullptr;
    wxPrintDialogData dialogData(PrintDataFor(view));
    // One printout to show, one for the preview's Print button.
    auto* preview = new wxPrintPreview(printout, view->OnCreatePrintout(), &dialogData);
    if (!preview->IsOk()) {
        delete preview;
        wxLogError(wxGetTranslation("Print preview creation failed."));
        return nullptr;
    }
    auto* frame = new wxPreviewFrame(preview, parent, wxGetTranslation("Print Preview"));
    // Most of the screen the main window is on, so that a page is large enough to judge.
    const int index = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
    wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
    area.Deflate(area.width / 20, area.height / 20);
    // After Initialize, which sizes the frame to the page at the starting zoom.
    frame->Initialize();
    frame->SetSize(area);
    frame->Layout();
    frame->Show(true);
    ShowZoom(frame, preview, ZoomToFit(preview));
    return frame;
}

void tmPrintCommands::Setup(wxView* view, wxWindow* parent) {
    const PageOrientation shown = print::OrientationFor(PictureSize(view), m_Chosen);
    wxPageSetupDialogData data(m_Setup);
    data.GetPrintData().SetOrientation(ToToolkit(shown));
    wxPageSetupDialog dialog(parent, &data);
    if (dialog.ShowModal() != wxID_OK)
        return;
    m_Setup = dialog.GetPageSetupData();
    const PageOrientation result = FromToolkit(m_Setup.GetPrintData().GetOrientation());
    m_Chosen = print::ChoiceAfterSetup(m_Chosen, shown, result);
}
