/*
 * Forwards preview and view requests to the owning document's viewer and views. It also tells the
 * viewer each time the current image changes.
 */
#include "model/image/tmImageHandler.h"

#include "model/tmDocument.h"

wxIMPLEMENT_DYNAMIC_CLASS(tmImageHandler, wxObject);

wxWindow* tmImageHandler::GetParentWindow() {
    // Without a document there is no parent window.
    return m_Document ? m_Document->GetDocumentWindow() : nullptr;
}

short tmImageHandler::SetPreview(const wxImage& image) {
    // Like the other forwarding calls, this needs m_Document to be set.
    m_Document->m_ImageViewer.SetPreviewImage(tmImage(image));
    return 0;
}

short tmImageHandler::SetPreviewEffect(cAddOnBase* addOn, const tmAddOnCommandExtend& record) {
    m_Document->m_ImageViewer.SetPreviewEffect(m_Current, addOn, record);
    return 0;
}

short tmImageHandler::ClearPreview() {
    m_Document->m_ImageViewer.ClearPreviewImage();
    return 0;
}

short tmImageHandler::UpdateViews() {
    m_Document->UpdateAllViews(nullptr, nullptr);
    return 0;
}

void tmImageHandler::SetCurrent(const tmImage& image) {
    m_Current = image;
    if (m_Document)
        m_Document->m_ImageViewer.ImageChanged();
}

void tmImageHandler::SetLoaded(const tmImage& image) {
    m_Base = image;
    // The base image is set first; SetCurrent then notifies the viewer.
    SetCurrent(image);
}
