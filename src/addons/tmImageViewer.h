#pragma once
#include "addons/PictureCache.h"
#include "addons/tmImage.h"

#include <cstdint>
#include <wx/gdicmn.h>
#include <wx/object.h>

class tmDocument;
class wxDC;

// How a document is shown: zoom factor, the preview that replaces the edited image while an
// add-on runs, the size of the canvas's scroll area, and the drawing itself.
class tmImageViewer : public wxObject {
public:
    tmImageViewer() = default;

    void Init(tmDocument* document, float zoom);
    float GetZoom() const { return m_Zoom; }
    short SetZoom(float zoom);

    void SetPreviewActive(bool on);
    bool IsPreviewActive() const { return m_PreviewOn; }
    void SetPreviewImage(tmImage image);
    void ClearPreviewImage();
    // The image the views show now: the preview while it is on, else the edited image.
    const tmImage& GetShownImage() const;

    void UpdateScrollArea();

    // Draws the picture, the selection and the crosshair. `area` is the part of the DC to cover,
    // in unscaled logical pixels (a canvas passes what is visible); only that part is converted.
    void Draw(wxDC& dc, const wxRect& area);
    // For printing and other DCs without a scroll position: covers the whole DC.
    void Draw(wxDC& dc);

    // The shown picture changed (new current image, preview or zoom); drop the cached bitmap.
    void PictureChanged() { ++m_PictureGeneration; }
    std::uint64_t PictureGeneration() const { return m_PictureGeneration; }
    const PictureCache& GetCache() const { return m_Cache; }

    bool m_PreviewOn = false;
    tmDocument* m_Document = nullptr;
    float m_Zoom = 1.0f;
    tmImage m_Preview;

private:
    std::uint64_t m_PictureGeneration = 0;
    PictureCache m_Cache;

    wxDECLARE_DYNAMIC_CLASS(tmImageViewer);
};
