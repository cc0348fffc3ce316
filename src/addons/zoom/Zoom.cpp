#include "addons/zoom/Zoom.h"

#include "model/display/tmScrollArea.h"
#include "model/tmDocument.h"

tmViewZoom::tmViewZoom(const char* label, const char* info, float factor, bool inPopupMenu)
    : m_Factor(factor) {
    Init(label, info, inPopupMenu);
}

short tmViewZoom::Execute(tmImageHandler*) {
    if (!m_Document)
        return 0;
    tmImageViewer& viewer = m_Document->m_ImageViewer;
    viewer.SetZoom(m_Factor);
    viewer.UpdateScrollArea();
    m_Document->UpdateAllViews(nullptr, nullptr);
    // The crosshair belongs under the pointer, whatever pixel is there at the new scale.
    if (tmScrollArea* area = viewer.ScrollArea())
        area->TrackPointer();
    return 0;
}
