#include "model/display/ReducedPicture.h"

#include "kernels/pixels/AreaReduce.h"
#include "model/display/PictureCache.h"
#include "model/image/ImageBuffers.h"

#include <algorithm>
#include <cmath>

namespace {

// Past this many halvings every side is one pixel long.
constexpr int kMostHalvings = 31;

wxImage Reduce(const wxImage& pixels, const wxPoint& origin, const wxSize& pictureSize,
               double scale, const wxRect& part) {
    const kernels::MaskColour mask = MaskOf(pixels);
    tmImage out = NewImage(part.width, part.height, pixels.HasAlpha() || mask.enabled);
    if (!out.IsOk())
        return wxImage();
    kernels::ReduceArea area;
    area.scale = scale;
    area.x = part.x;
    area.y = part.y;
    area.pictureWidth = pictureSize.x;
    area.pictureHeight = pictureSize.y;
    area.originX = origin.x;
    area.originY = origin.y;
    if (!kernels::AreaReduce(ReadBuffer(pixels), mask, area, WriteBuffer(out)))
        return wxImage();
    return out;
}

// How many halvings a zoom below 100% starts from, and the scale left after them: the smallest
// halving still at least as large as the zoomed picture, so the rest of the way scales by more
// than one half.
int HalvingsFor(float zoom, double& scale) {
    int level = 0;
    scale = zoom;
    while (scale * 2 <= 1.0 && level < kMostHalvings) {
        scale *= 2;
        ++level;
    }
    return level;
}

tmImage Halved(const wxImage& from) {
    tmImage half =
        NewImage(kernels::HalvedSide(from.GetWidth()), kernels::HalvedSide(from.GetHeight()),
                 from.HasAlpha() || from.HasMask());
    if (!half.IsOk() || !kernels::HalvePicture(ReadBuffer(from), MaskOf(from), WriteBuffer(half)))
        return tmImage();
    return half;
}

wxSize HalvedSize(wxSize size, int times) {
    for (int i = 0; i < times; ++i)
        size = wxSize(kernels::HalvedSide(size.x), kernels::HalvedSide(size.y));
    return size;
}

} // namespace

void ReducedPicture::Clear() {
    m_Image = tmImage();
    m_Levels.clear();
}

const tmImage* ReducedPicture::Level(int level) {
    if (level == 0)
        return &m_Image;
    while (int(m_Levels.size()) < level) {
        tmImage half = Halved(m_Levels.empty() ? m_Image : m_Levels.back());
        if (!half.IsOk())
            return nullptr;
        ++m_Halvings;
        m_Levels.push_back(half);
    }
    return &m_Levels[size_t(level - 1)];
}

wxImage ReducedPicture::ZoomedPart(const tmImage& image, float zoom, const wxRect& part) {
    if (!image.IsOk() || part.IsEmpty() || zoom <= 0)
        return wxImage();
    if (zoom >= 1.0f)
        return PictureCache::ZoomedPart(image, wxPoint(0, 0), image.GetSize(), zoom, part);
    if (!m_Image.IsSameAs(image)) {
        // Another image (or the same one changed since): nothing kept fits it.
        Clear();
        m_Image = image;
    }
    double scale = zoom;
    const int level = HalvingsFor(zoom, scale);
    const tmImage* source = Level(level);
    if (!source)
        return wxImage(); // no memory for a halving
    return Reduce(*source, wxPoint(0, 0), source->GetSize(), scale, part);
}

wxImage ReducedPicture::PieceZoomedPart(const wxImage& pixels, const wxPoint& origin,
                                        const wxSize& pictureSize, float zoom, const wxRect& part) {
    if (!pixels.IsOk() || part.IsEmpty() || zoom <= 0)
        return wxImage();
    if (zoom >= 1.0f)
        return PictureCache::ZoomedPart(pixels, origin, pictureSize, zoom, part);
    double scale = zoom;
    const int level = HalvingsFor(zoom, scale);
    // The piece starts on a block of the halvings, so its halvings are parts of the picture's.
    wxImage piece = pixels;
    for (int i = 0; i < level; ++i) {
        piece = Halved(piece);
        if (!piece.IsOk())
            return wxImage();
    }
    const wxPoint start(origin.x >> std::min(level, 30), origin.y >> std::min(level, 30));
    return Reduce(piece, start, HalvedSize(pictureSize, level), scale, part);
}

wxRect ReducedPicture::PiecePixels(const wxSize& pictureSize, float zoom, const wxRect& part,
                                   int margin) {
    if (zoom >= 1.0f) {
        wxRect shown = PictureCache::ShownPixels(pictureSize, zoom, part);
        shown.Inflate(margin);
        return shown.Intersect(wxRect(pictureSize));
    }
    double scale = zoom;
    const long long block = 1LL << std::min(HalvingsFor(zoom, scale), 30);
    // Device pixel d covers the picture's [d / zoom, (d + 1) / zoom), and is made of the whole
    // blocks that area touches: each of their pixels needs its margin.
    const auto down = [&](long long p) { return p / block * block; };
    const auto up = [&](long long p) { return (p + block - 1) / block * block; };
    const auto first = [&](int d) {
        return std::max(0LL, down(down((long long)std::floor(double(d) / zoom)) - margin));
    };
    const auto end = [&](int d, int limit) {
        return std::min<long long>(limit,
                                   up(up((long long)std::ceil(double(d + 1) / zoom)) + margin));
    };
    const long long x0 = first(part.x), y0 = first(part.y);
    const long long x1 = end(part.GetRight(), pictureSize.x);
    const long long y1 = end(part.GetBottom(), pictureSize.y);
    if (x1 <= x0 || y1 <= y0)
        return wxRect();
    return wxRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}
