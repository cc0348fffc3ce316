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

wxImage TakeClipboardImage(wxString* refused) {
    // Only the PNG bytes: the toolkit's bitmap object would decode them inside the editor,
    // unguarded, whatever program put them there.
    wxCustomDataObject data{wxDataFormat(kClipboardPngFormat)};
    std::vector<unsigned char> png;
    if (wxTheClipboard->Open()) {
        if (wxTheClipboard->IsSupported(data.GetFormat()) && wxTheClipboard->GetData(data)) {
            const auto* bytes = static_cast<const unsigned char*>(data.GetData());
            png.assign(bytes, bytes + data.GetSize());
        }
        wxTheClipboard->Close();
    }
    wxImage image;
    if (png.empty() || !DecodeClipboardPng(png, image, refused))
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
    wxImage pasted = TakeClipboardImage(&refused);
    // The clipboard's picture is sRGB; the document's pixels are in its own profile's terms.
    ConvertImageColours(pasted, {}, document->GetColourProfile());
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
