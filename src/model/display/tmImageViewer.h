#pragma once
#include "model/display/PictureCache.h"
#include "model/display/PreviewPicture.h"
#include "model/display/ReducedPicture.h"
#include "model/display/ScreenColours.h"
#include "model/image/tmImage.h"

#include <cstdint>
#include <optional>
#include <wx/gdicmn.h>
#include <wx/object.h>

class cAddOnBase;
class tmAddOnCommandExtend;
class tmDocument;
class tmScrollArea;
class wxDC;

// How a document is shown: zoom factor, the preview that replaces the edited image while an
// add-on runs, the size of the canvas's scroll area, and the drawing itself.
class tmImageViewer : public wxObject {
public:
    tmImageViewer() = default;

    void Init(tmDocument* document, float zoom);
    float GetZoom() const { return m_Zoom; }
    // A zoom the user chose: the view stops following the window's size.
    short SetZoom(float zoom);

    // How the zoom follows the window: not at all once the user chose one, shrinking a picture
    // too large for it (as a picture opens), or fitting it exactly (Fit to Window).
    enum class Fit { kNone, kShrink, kWindow };
    Fit GetFit() const { return m_Fit; }
    // Fits the picture to the window from now on, until the user chooses a zoom.
    void FitToWindow(Fit fit);
    // The window changed size: a fitted picture is fitted again.
    void WindowResized();
    // Where the zoomed picture starts in the canvas's scroll area: centred along each side it
    // is smaller than the window, else at 0. Positions in the picture are scroll-area positions
    // less this.
    wxPoint PictureOrigin() const;

    // What the user sees of the picture: zoom, fit and the visible part, to come back to later.
    struct Placement {
        float zoom = 1.0f;
        Fit fit = Fit::kShrink;
        wxPoint start;
    };
    Placement GetPlacement() const;
    void SetPlacement(const Placement& placement);

    void SetPreviewActive(bool on);
    bool IsPreviewActive() const { return m_PreviewOn; }
    void SetPreviewImage(tmImage image);
    // The preview becomes `addOn`'s Apply of `source` with a copy of `record`, computed only
    // where it is drawn (see PreviewPicture). Replaces any preview image.
    void SetPreviewEffect(const tmImage& source, cAddOnBase* addOn,
                          const tmAddOnCommandExtend& record);
    void ClearPreviewImage();
    // The image the views show now: the preview while it is on, else the edited image. A
    // preview effect is computed in full for this; drawing never asks for it.
    const tmImage& GetShownImage() const;
    // The size of that image (empty when there is none), without computing it.
    wxSize GetShownSize() const;

    // The window the document is shown in, handed over by its view once the window exists and
    // taken back (null) before it goes; without one, sizing and zooming around a point only
    // change the zoom.
    void AttachScrollArea(tmScrollArea* area) { m_ScrollArea = area; }
    tmScrollArea* ScrollArea() const { return m_ScrollArea; }

    // Sizes the canvas's scroll area to the zoomed image, fitting it first while the zoom
    // follows the window. After a change of the image the view starts at the top-left corner;
    // after a change of the zoom alone it keeps the image point that was at the view's centre
    // there.
    void UpdateScrollArea();
    // Changes the zoom keeping the image point under `clientAnchor` (canvas client coordinates)
    // where it is on the screen.
    void ZoomAround(float zoom, const wxPoint& clientAnchor);

    // Draws the picture, the selection and the crosshair. `area` is the part of the DC to cover,
    // in unscaled logical pixels (a canvas passes what is visible); only that part is converted.
    // Everything is drawn moved by `at` (a canvas centres a small picture). Transparent parts
    // show a checkerboard.
    void Draw(wxDC& dc, const wxRect& area, const wxPoint& at = wxPoint());
    // For printing and other DCs without a scroll position: covers the whole DC, and
    // transparent parts show what the DC holds.
    void Draw(wxDC& dc);

    // The shown picture changed (new current image, preview or zoom); drop the cached bitmap.
    void PictureChanged() { ++m_PictureGeneration; }
    // The document's current image was replaced: the next sizing starts at the top-left again.
    void ImageChanged() {
        ++m_ImageGeneration;
        m_Reduced.Clear();
        PictureChanged();
    }
    std::uint64_t PictureGeneration() const { return m_PictureGeneration; }
    const PictureCache& GetCache() const { return m_Cache; }
    const ReducedPicture& GetReduced() const { return m_Reduced; }

    bool m_PreviewOn = false;
    tmDocument* m_Document = nullptr;
    float m_Zoom = 1.0f;
    tmImage m_Preview;

private:
    // Whether the views show the preview effect rather than an image.
    bool ShowsEffect() const { return m_PreviewOn && m_Effect.IsSet(); }
    void DrawPicture(wxDC& dc, const wxRect& area, const wxPoint& at,
                     PictureCache::Backdrop backdrop);
    // The pixels of the device rectangle `part` of the zoomed picture shown now, in the screen's
    // colours when `forScreen` (else as stored, for a printout's own DC).
    wxImage ShownPart(const wxRect& part, bool forScreen);

    PreviewPicture m_Effect;
    tmScrollArea* m_ScrollArea = nullptr;
    std::uint64_t m_PictureGeneration = 0;
    std::uint64_t m_ImageGeneration = 0;
    PictureCache m_Cache;
    // The halvings of the image shown, for the views below 100%.
    ReducedPicture m_Reduced;
    // From the document's colour profile to the screen's.
    ScreenConversion m_ToScreen;
    std::uint64_t m_DrawnForScreen = 0; // the screen's colours the kept picture was made for
    // What the scroll area was last sized for.
    bool m_Sized = false;
    std::uint64_t m_SizedImage = 0;
    float m_SizedZoom = 1.0f;
    std::optional<wxPoint> m_ZoomAnchor;
    // A new document's picture opens shrunk to its window when it is larger.
    Fit m_Fit = Fit::kShrink;

    wxDECLARE_DYNAMIC_CLASS(tmImageViewer);
};
