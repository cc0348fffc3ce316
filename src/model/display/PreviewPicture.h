#pragma once
#include "model/display/ReducedPicture.h"
#include "model/image/tmImage.h"

#include <memory>
#include <wx/gdicmn.h>

class cAddOnBase;
class tmAddOnCommandExtend;

// An effect's live preview of an image, computed only where it is looked at. A slider step on
// a 24-megapixel photo must be drawn in a few tens of milliseconds, and the canvas shows at
// most a screenful of it: so the effect runs on the pixels on view (an effect that looks only
// at each pixel itself) or on the part on view with the margin the effect reaches into (a
// blur). From 100% up each pixel shown equals that pixel of the full Apply, since Apply itself
// computes it from the same source pixels. Below 100% the view shows means of the pixels each
// screen pixel covers: an effect on each pixel alone then works on the means on view themselves
// (close to the means of its result, and a screenful of work at any zoom), one with a reach
// shows the means of its result's pixels. An effect that can compute just the pixels on view of its
// result does so (a turn by any angle, a sharpen, whose reach at a small zoom spans most of the
// picture); one that reaches further and cannot is computed in full, once.
class PreviewPicture {
public:
    PreviewPicture();
    ~PreviewPicture();
    PreviewPicture(const PreviewPicture&) = delete;
    PreviewPicture& operator=(const PreviewPicture&) = delete;

    // The preview is `addOn`'s Apply of `source` with a copy of `record`. Pixels taken from the
    // source for the last preview stay for the next one while the source is the same image.
    void Set(const tmImage& source, cAddOnBase* addOn, const tmAddOnCommandExtend& record);
    void Clear();
    bool IsSet() const { return m_AddOn != nullptr; }

    // The size of the previewed picture.
    wxSize GetSize() const;
    // The whole previewed picture, computed on the first call after Set.
    const tmImage& Full() const;
    // The pixels of the device rectangle `part` of the preview zoomed by `zoom`, as
    // ReducedPicture::ZoomedPart takes them from Full(), but computed from the source pixels they
    // depend on alone where the effect allows (and, below 100%, from the source's means for an
    // effect on each pixel alone).
    wxImage ZoomedPart(float zoom, const wxRect& part) const;

private:
    // The source pixels a part is computed from: the zoomed pixels on view themselves, or the
    // pixels on view with their margin.
    enum class Piece { kNone, kZoomed, kWithMargin };

    tmImage m_Source;
    cAddOnBase* m_AddOn = nullptr;
    std::unique_ptr<tmAddOnCommandExtend> m_Record;
    int m_Reach = 0;
    // The result's size when the add-on computes picked pixels of it (see
    // cAddOnBase::ApplyPicked); empty otherwise.
    wxSize m_PickedSize;

    mutable tmImage m_Full;
    // Halvings of the source (an effect on each pixel alone) or of Full() (an effect on the whole
    // image), for the views below 100%.
    mutable ReducedPicture m_Reduced;
    mutable Piece m_PieceKind = Piece::kNone;
    mutable tmImage m_Piece;
    // For a zoomed piece the zoom and device part it shows; for a piece with margin the source
    // pixels it holds.
    mutable float m_PieceZoom = 0;
    mutable wxRect m_PieceRect;
};
