/*
 * Sets one fixed zoom factor on the document behind the given image handler, resizes the canvas
 * scroll area to match, and redraws every view.
 */
#include "addons/zoom/Zoom.h"

#include "model/display/tmScrollArea.h"
#include "model/image/tmImageHandler.h"
#include "model/tmDocument.h"

tmViewZoom::tmViewZoom(const char* label, const char* info, float factor, bool inPopupMenu)
    : m_Factor(factor) {
    Init(label, info, inPopupMenu);
}

short tmViewZoom::Execute(tmImageHandler* images) {
    tmDocument* document = images ? images->m_Document : nullptr;
    // No image handler or document means nothing to zoom; this still returns 0, as on success.
    if (!document)
        return 0;
    tmImageViewer& viewer = document->m_ImageViewer;
    viewer.SetZoom(m_Factor);
    viewer.UpdateScrollArea();
    document->UpdateAllViews(nullptr, nullptr);
    // The crosshair belongs under the pointer, whatever pixel is there at the new scale.
    if (tmScrollArea* area = viewer.ScrollArea())
        area->TrackPointer();
    return 0;
}
