#include "addons/edit/PasteAsNew.h"

#include "addons/edit/Paste.h"
#include "model/addon/tmAddOnHost.h"
#include "model/image/tmImage.h"
#include "model/image/tmImageHandler.h"
#include "model/tmDocument.h"

tmPasteAsNew::tmPasteAsNew() {
    Init("Paste As New", "Paste image from clipboard as new document.", false);
}

short tmPasteAsNew::Execute(tmImageHandler* images) {
    wxString refused;
    std::vector<unsigned char> profile;
    const tmImage image(TakeClipboardImage(&refused, &profile));
    if (!image.IsOk()) {
        tmDocument* document = images ? images->m_Document : nullptr;
        ShowNoBitmapMessage(document ? document->GetDocumentWindow() : nullptr, refused);
        return 0;
    }

    tmAddOnHost* host = GetAddOnHost();
    tmDocument* doc = host ? host->CreateNewDocument() : nullptr;
    if (!doc)
        return 0;
    doc->m_ImageHandler.SetLoaded(image);
    // Our own copy keeps its stored values and the profile they belong to.
    doc->SetColourProfile(profile);
    doc->MarkAsOnlyInMemory();
    // The canvas was sized for the blank start image: size it for the pasted one and show it
    // now rather than at the next change.
    doc->m_ImageViewer.UpdateScrollArea();
    doc->UpdateAllViews(nullptr, nullptr);
    return 0;
}
