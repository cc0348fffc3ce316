/*
 * Builds the four document fields of the main window's status bar and writes them into fields 1 to
 * 4, leaving field 0 to the toolkit. ShowDocumentStatus reads the size, zoom, pointer and
 * selection from the document, DocumentStatusTexts formats them, and only changed fields are
 * written.
 */
#include "ui/DocumentStatus.h"

#include "model/tmDocument.h"
#include "ui/tmMainWindow.h"

#include <cmath>
#include <wx/statusbr.h>

namespace {

// Formatted as integers only: the program runs under a locale whose decimal separator differs.
wxString Size(int w, int h) {
    return wxString::Format(L"%d \u00D7 %d", w, h);
}

} // namespace

std::array<wxString, 4> DocumentStatusTexts(const wxSize& imageSize, float zoom,
                                            const tmPointer& pointer,
                                            const tmSelectionHandler& selection) {
    std::array<wxString, 4> texts;
    // With no image every text stays empty, so pointer and selection are not shown either.
    if (imageSize.x <= 0 || imageSize.y <= 0)
        return texts;
    texts[0] = Size(imageSize.x, imageSize.y);
    // A zoom of 1.25 gives "125%"; 0.333 gives 33.3, rounded to "33%".
    texts[1] = wxString::Format("%ld%%", std::lround(double(zoom) * 100.0));
    if (pointer.IsVisible())
        texts[2] = wxString::Format("%d, %d", pointer.m_X, pointer.m_Y);
    if (selection.m_Selected) {
        const wxRect r = selection.Bounds();
        texts[3] = Size(r.width, r.height);
    }
    return texts;
}

void ShowDocumentStatus(tmMainWindow* window, const tmDocument* doc) {
    wxStatusBar* bar = window ? window->DocumentStatusBar() : nullptr;
    // A bar with too few fields has no room for fields 1 to 4.
    if (!bar || bar->GetFieldsCount() < kStatusFields)
        return;
    std::array<wxString, 4> texts;
    if (doc) {
        const tmImage& image = doc->m_ImageHandler.m_Current;
        texts = DocumentStatusTexts(image.IsOk() ? image.GetSize() : wxSize(),
                                    doc->m_ImageViewer.GetZoom(), doc->m_Pointer, doc->m_Selection);
    }
    // Text i goes to field i + 1, past the toolkit's field 0.
    for (int i = 0; i < 4; ++i)
        if (bar->GetStatusText(i + 1) != texts[size_t(i)])
            bar->SetStatusText(texts[size_t(i)], i + 1);
}
