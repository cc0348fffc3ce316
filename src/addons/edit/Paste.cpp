#include "addons/edit/Paste.h"

#include "model/image/tmImage.h"
#include "model/image/tmImageHandler.h"
#include "model/tmDocument.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/msgdlg.h>

wxBitmap TakeClipboardBitmap() {
    wxBitmapDataObject data;
    wxBitmap bitmap;
    if (wxTheClipboard->Open()) {
        if (wxTheClipboard->GetData(data))
            bitmap = data.GetBitmap();
        wxTheClipboard->Close();
    }
    // A bitmap without pixels is no bitmap to paste.
    if (!bitmap.IsOk() || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0)
        return wxNullBitmap;
    return bitmap;
}

void ShowNoBitmapMessage(wxWindow* parent) {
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
    record->m_Bitmap = TakeClipboardBitmap();
    if (record->m_Bitmap.IsOk()) {
        SubmitCommand(images, record.release());
        return 0;
    }
    ShowNoBitmapMessage(document->GetDocumentWindow());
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
