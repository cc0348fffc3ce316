#pragma once
#include "model/image/tmImage.h"

#include <vector>
#include <wx/gdicmn.h>

// The pixels a zoomed view shows. From 100% up each image pixel is a crisp square (picked as
// PictureCache::ZoomedPart picks it); below 100% each screen pixel is the mean of the stored
// values it covers. The mean comes from the nearest of the picture's halvings at or above the
// zoom, made when first needed and kept until another image is shown, scaled the rest of the way
// for the part on view alone: a zoom change or a scroll then reads a picture at most four times
// the size of what it shows, never the whole image.
class ReducedPicture {
public:
    // The pixels of the device rectangle `part` of `image` zoomed by `zoom`. Alpha comes along;
    // below 100% a mask colour becomes transparency in the alpha plane.
    wxImage ZoomedPart(const tmImage& image, float zoom, const wxRect& part);
    // Forgets the halvings kept.
    void Clear();

    // The same from `pixels`, which hold the picture (of `pictureSize`) from `origin` on and
    // cover PiecePixels(part): computed as from the whole picture's halvings, so a piece of an
    // image gives exactly the pixels the image itself gives.
    static wxImage PieceZoomedPart(const wxImage& pixels, const wxPoint& origin,
                                   const wxSize& pictureSize, float zoom, const wxRect& part);
    // The picture pixels the device rectangle `part` shows at `zoom`, with `margin` more on each
    // side, widened to whole blocks of the halvings used, and cut at the picture's edges.
    static wxRect PiecePixels(const wxSize& pictureSize, float zoom, const wxRect& part,
                              int margin);

    // Number of halvings made so far (lets tests see they are kept).
    int HalvingsMade() const { return m_Halvings; }

private:
    // Halving `level` of the image (0: the image itself), made when missing; null when memory
    // runs out.
    const tmImage* Level(int level);

    tmImage m_Image;
    std::vector<tmImage> m_Levels; // m_Levels[k] is halving k + 1
    int m_Halvings = 0;
};
