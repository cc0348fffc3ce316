#include "addons/edit/Paste.h"

#include "model/image/tmImage.h"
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

short tmPaste::Execute(tmImageHandler*) {
    if (!m_Document)
        return 1;
    if (!DocumentHasPicture())
        return 0; // no picture to paste into; the clipboard is left unread
    m_Record = new tmPasteCmd;
    m_Record->m_Point = m_Document->m_Selection.FirstCorner();
    // The bitmap taken here is the record's own: the clipboard is read once, when chosen.
    m_Record->m_Bitmap = TakeClipboardBitmap();
    if (m_Record->m_Bitmap.IsOk()) {
        tmPasteCmd* record = m_Record;
        m_Record = nullptr;
        SubmitCommandExtend(record);
        return 0;
    }
    ShowNoBitmapMessage(m_Document->GetDocumentWindow());
    delete m_Record;
    m_Record = nullptr;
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
