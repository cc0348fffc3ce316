#include "addons/edit/Paste.h"

#include "model/files/ClipboardPng.h"
#include "model/image/ImageColours.h"
#include "model/image/tmImage.h"
#include "model/image/tmImageHandler.h"
#include "model/tmDocument.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/msgdlg.h>

#include <vector>

namespace {

// The bytes the clipboard holds in `format`; empty when it holds none.
std::vector<unsigned char> ClipboardBytes(const char* format) {
    wxCustomDataObject data{wxDataFormat(format)};
    std::vector<unsigned char> bytes;
    if (wxTheClipboard->IsSupported(data.GetFormat()) && wxTheClipboard->GetData(data)) {
        const auto* start = static_cast<const unsigned char*>(data.GetData());
        bytes.assign(start, start + data.GetSize());
    }
    return bytes;
}

} // namespace

wxImage TakeClipboardImage(wxString* refused, std::vector<unsigned char>* profile) {
    // Only the PNG bytes: the toolkit's bitmap object would decode them inside the editor,
    // unguarded, whatever program put them there. Our own copy of a profiled picture comes with
    // its stored values and profile, which are taken first.
    std::vector<unsigned char> png;
    if (wxTheClipboard->Open()) {
        png = ClipboardBytes(kClipboardOwnFormat);
        if (png.empty())
            png = ClipboardBytes(kClipboardPngFormat);
        wxTheClipboard->Close();
    }
    if (profile)
        profile->clear();
    wxImage image;
    if (png.empty() || !DecodeClipboardPng(png, image, refused, profile))
        return wxImage();
    return image;
}

void ShowNoBitmapMessage(wxWindow* parent, const wxString& refused) {
    if (!refused.empty()) {
        wxMessageBox(
            wxString::Format(wxGetTranslation("The picture on the clipboard cannot be pasted: %s."),
                             refused),
            "Paste Error", wxOK | wxCENTRE, parent);
        return;
    }
    wxMessageBox("Error: No bitmap data in the clipboard!", "Paste Error", wxOK | wxCENTRE, parent);
}

tmPaste::tmPaste() {
    Init("Paste\tCtrl-V", "Paste image at certain point.", true);
}

std::unique_ptr<tmCommandBase> tmPaste::NewRecord() const {
    return std::make_unique<tmPasteCmd>();
}

short tmPaste::Execute(tmImageHandler* images) {
    tmDocument* document = images ? images->m_Document : nullptr;
    if (!document)
        return 1;
    if (!HasPicture(images))
        return 0; // no picture to paste into; the clipboard is left unread
    auto record = std::make_unique<tmPasteCmd>();
    record->m_Point = document->m_Selection.FirstCorner();
    // The bitmap taken here is the record's own: the clipboard is read once, when chosen.
    wxString refused;
    std::vector<unsigned char> profile;
    wxImage pasted = TakeClipboardImage(&refused, &profile);
    // The document's pixels are in its own profile's terms; the clipboard's in theirs (sRGB
    // unless our own copy says otherwise).
    ConvertImageColours(pasted, profile, document->GetColourProfile());
    if (pasted.IsOk())
        record->m_Bitmap = wxBitmap(pasted);
    if (record->m_Bitmap.IsOk()) {
        SubmitCommand(images, record.release());
        return 0;
    }
    ShowNoBitmapMessage(document->GetDocumentWindow(), refused);
    return 1;
}

short tmPaste::Apply(tmImage* image, tmCommandBase* record) {
    const auto* paste = dynamic_cast<const tmPasteCmd*>(record);
    if (!paste || !image)
        return 0;
    // PasteBitmap copies red, green and blue only and leaves an invalid image alone.
    image->PasteBitmap(paste->m_Bitmap);
    return 0;
}
