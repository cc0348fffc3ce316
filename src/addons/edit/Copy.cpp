#include "addons/edit/Copy.h"

#include "kernels/colour/ProfileInFile.h"
#include "model/files/ClipboardPng.h"
#include "model/image/ImageColours.h"
#include "model/image/tmImageHandler.h"
#include "model/tmDocument.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <vector>

tmCopy::tmCopy() {
    Init(wxGetTranslation("Copy\tCtrl-C"), wxGetTranslation("Copy image with selected rectangle."),
         true);
}

wxRect tmCopy::AreaToCopy(const tmSelectionHandler& selection, int imageWidth, int imageHeight,
                          bool& whole) {
    const wxRect usable = selection.UsableRect(imageWidth, imageHeight);
    whole = usable.IsEmpty();
    return whole ? wxRect(0, 0, imageWidth, imageHeight) : usable;
}

namespace {

void ShowCopyError() {
    wxMessageBox("Failed to copy bitmap to clipboard", "Copy Error!", wxOK | wxCENTRE, nullptr);
}

void ShowEncodeError(tmDocument* document, const wxString& why) {
    wxMessageBox(wxString::Format(wxGetTranslation("The image cannot be copied: %s."), why),
                 "Copy Error!", wxOK | wxCENTRE, document->GetDocumentWindow());
}

} // namespace

short tmCopy::Execute(tmImageHandler* images) {
    tmDocument* document = images ? images->m_Document : nullptr;
    if (!document)
        return 0;
    const tmImage& image = images->m_Current;
    // A document without a picture has nothing to copy; an empty bitmap must not reach the
    // clipboard.
    if (!image.IsOk()) {
        ShowCopyError();
        return 0;
    }

    bool whole = false;
    const wxRect area =
        AreaToCopy(document->m_Selection, image.GetWidth(), image.GetHeight(), whole);
    if (whole) {
        wxMessageBox(wxGetTranslation(
                         "The area has not been selected!\nAutomatically copy the whole image."),
                     wxGetTranslation("Copy the whole image"), wxOK | wxCENTRE,
                     document->GetDocumentWindow());
    }

    wxImage part = image.GetSubImage(area);
    // A picture with a profile of its own also goes as its stored values with that profile, for
    // this program's pastes; other programs take the clipboard's picture as sRGB.
    const std::vector<unsigned char>& profile = document->GetColourProfile();
    std::vector<unsigned char> own;
    wxString why;
    if (!profile.empty()) {
        // The part is a picture of its own: encoded first, then converted in place.
        if (!EncodeClipboardPng(part, own, &why) || !EmbedColourProfile(own, profile)) {
            ShowEncodeError(document, why);
            return 0;
        }
        ConvertImageColours(part, profile, {});
    }
    // Encoded once, off the GUI thread, as the PNG every program reads; the toolkit's bitmap
    // object would encode it on this thread, after a conversion of its own.
    std::vector<unsigned char> png;
    if (!EncodeClipboardPng(part, png, &why)) {
        ShowEncodeError(document, why);
        return 0;
    }
    auto* data = new wxDataObjectComposite;
    auto* everyone = new wxCustomDataObject(wxDataFormat(kClipboardPngFormat));
    everyone->SetData(png.size(), png.data());
    data->Add(everyone, true);
    if (!own.empty()) {
        auto* ours = new wxCustomDataObject(wxDataFormat(kClipboardOwnFormat));
        ours->SetData(own.size(), own.data());
        data->Add(ours);
    }

    // The clipboard owns the data object once it is handed over, whether or not it took it.
    bool copied = false;
    if (wxTheClipboard->Open()) {
        copied = wxTheClipboard->SetData(data);
        wxTheClipboard->Close();
    } else {
        delete data;
    }
    if (!copied)
        ShowCopyError();
    return 0;
}
