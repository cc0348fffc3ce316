#include "model/display/PreviewPicture.h"

#include "model/addon/cAddOnBase.h"
#include "model/display/PictureCache.h"
#include "model/records/tmCommandBase.h"

#include <algorithm>
#include <vector>

PreviewPicture::PreviewPicture() = default;
PreviewPicture::~PreviewPicture() = default;

void PreviewPicture::Set(const tmImage& source, cAddOnBase* addOn,
                         const tmAddOnCommandExtend& record) {
    std::unique_ptr<tmAddOnCommandExtend> copy(record.Clone());
    if (!addOn || !copy || !source.IsOk()) {
        Clear();
        return;
    }
    if (!m_Source.IsSameAs(source)) {
        m_PieceKind = Piece::kNone;
        m_Piece = tmImage();
    }
    m_Source = source;
    m_AddOn = addOn;
    m_Record = std::move(copy);
    m_Reach = addOn->Reach(m_Record.get());
    m_PickedSize = addOn->PickedResultSize(m_Record.get(), source.GetSize());
    m_Full = tmImage();
}

void PreviewPicture::Clear() {
    m_Source = tmImage();
    m_AddOn = nullptr;
    m_Record.reset();
    m_PickedSize = wxSize();
    m_Full = tmImage();
    m_Reduced.Clear();
    m_PieceKind = Piece::kNone;
    m_Piece = tmImage();
}

wxSize PreviewPicture::GetSize() const {
    if (!IsSet())
        return wxSize();
    if (m_PickedSize.x > 0 && m_PickedSize.y > 0)
        return m_PickedSize;
    if (m_Reach == cAddOnBase::kWholeImage) {
        const tmImage& full = Full();
        return full.IsOk() ? full.GetSize() : wxSize();
    }
    return m_Source.GetSize();
}

const tmImage& PreviewPicture::Full() const {
    if (IsSet() && !m_Full.IsOk()) {
        // A share: Apply never writes into pixels that the source still holds.
        m_Full = m_Source;
        m_AddOn->Apply(&m_Full, m_Record.get());
    }
    return m_Full;
}

wxImage PreviewPicture::ZoomedPart(float zoom, const wxRect& part) const {
    if (!IsSet())
        return wxImage();
    if (m_PickedSize.x > 0 && m_PickedSize.y > 0 && !part.IsEmpty()) {
        // Only the result pixels the zoomed part shows, picked as PictureCache::ZoomedPart
        // picks them from a whole result.
        std::vector<int> columns(size_t(part.width)), rows(size_t(part.height));
        for (int i = 0; i < part.width; ++i)
            columns[size_t(i)] = std::clamp(
                PictureCache::SourceIndex(part.x + i, zoom, m_PickedSize.x), 0, m_PickedSize.x - 1);
        for (int j = 0; j < part.height; ++j)
            rows[size_t(j)] = std::clamp(
                PictureCache::SourceIndex(part.y + j, zoom, m_PickedSize.y), 0, m_PickedSize.y - 1);
        tmImage picked;
        if (m_AddOn->ApplyPicked(m_Source, m_Record.get(), columns, rows, picked))
            return picked;
    }
    if (m_Reach == cAddOnBase::kWholeImage) {
        return m_Reduced.ZoomedPart(Full(), zoom, part);
    }
    const wxSize size = m_Source.GetSize();
    if (m_Reach == 0) {
        // The effect maps each pixel on its own: from 100% up zooming picks pixels, and the
        // effect of the picked pixels is the pick of the effect.
        if (m_PieceKind != Piece::kZoomed || m_PieceZoom != zoom || m_PieceRect != part) {
            m_Piece = m_Reduced.ZoomedPart(m_Source, zoom, part);
            m_PieceKind = Piece::kZoomed;
            m_PieceZoom = zoom;
            m_PieceRect = part;
        }
        tmImage work = m_Piece;
        m_AddOn->Apply(&work, m_Record.get());
        return work;
    }
    // Every pixel on view with all the pixels it depends on; where the margin meets the
    // picture's edge the piece ends there too, so the effect treats that edge as its own.
    const wxRect needed = ReducedPicture::PiecePixels(size, zoom, part, m_Reach);
    if (m_PieceKind != Piece::kWithMargin || m_PieceRect != needed) {
        m_Piece = needed == wxRect(size) ? m_Source : tmImage(m_Source.GetSubImage(needed));
        m_PieceKind = Piece::kWithMargin;
        m_PieceRect = needed;
    }
    tmImage work = m_Piece;
    m_AddOn->Apply(&work, m_Record.get());
    return ReducedPicture::PieceZoomedPart(work, needed.GetPosition(), size, zoom, part);
}
