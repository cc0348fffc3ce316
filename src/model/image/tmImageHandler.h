#pragma once
#include "model/image/tmImage.h"

#include <cstdint>
#include <wx/object.h>

class cAddOnBase;
class tmAddOnCommandExtend;
class tmDocument;
class wxWindow;

// A document's two images: the image as loaded (the start of every replay) and the image as
// edited (shown, saved, printed). It is what every add-on's Execute receives.
class tmImageHandler : public wxObject {
public:
    tmImageHandler() = default;

    wxWindow* GetParentWindow();
    short SetPreview(const wxImage& image);
    // Previews `addOn`'s Apply of the current image with `record` (copied), computing only what
    // the views draw of it.
    short SetPreviewEffect(cAddOnBase* addOn, const tmAddOnCommandExtend& record);
    short ClearPreview();
    short UpdateViews();

    // Every change of m_Current goes through here so the views know their picture is stale.
    void SetCurrent(const tmImage& image);
    // Sets both images to one new image (loading, New, paste as new).
    void SetLoaded(const tmImage& image);

    tmDocument* m_Document = nullptr;
    tmImage m_Base;
    tmImage m_Current;

private:
    wxDECLARE_DYNAMIC_CLASS(tmImageHandler);
};
