#pragma once
// Images kept along the undo history so that an undo replays a few records instead of all.
//
// Entry k is the loaded image with the first k records applied. Entries are shares of images the
// replay or the undoable command produced; since no add-on writes into pixels another image still
// shares, a share stays valid for as long as it is kept. Their memory is held to a budget; when
// over it, the entry whose loss costs the least replay time (weighted towards recent history,
// where undos happen) goes first, and the image before the last change goes last, so that
// undoing that change never replays anything.
#include "model/image/tmImage.h"

#include <cstddef>
#include <map>
#include <vector>

class UndoCheckpoints {
public:
    explicit UndoCheckpoints(std::size_t budgetBytes) : m_Budget(budgetBytes) {}

    void SetBudget(std::size_t bytes) { m_Budget = bytes; }

    // The entry with the largest count not above `count`: its count, and the image in `image`.
    // -1 when there is none.
    int Nearest(int count, tmImage& image) const;
    // The entry after exactly `count` records, or null.
    const tmImage* At(int count) const;

    void Put(int count, const tmImage& image);
    // Forgets the entries after more than `count` records (those records are gone).
    void DropAbove(int count);
    void Clear() { m_Images.clear(); }

    // Drops entries until the kept pixels fit the budget. The entry sharing `shown` is never
    // dropped (it costs nothing while it is shown); the entry just below the newest goes only
    // when nothing else is left. recordCost[i] is what applying record i
    // costs (any unit); records without a measurement count as 1.
    void Fit(const tmImage& shown, const std::vector<double>& recordCost);

    // Pixel bytes the entries hold, each shared image counted once.
    std::size_t Bytes() const;
    int Size() const { return int(m_Images.size()); }
    std::vector<int> Counts() const;

    static std::size_t ImageBytes(const wxImage& image);

private:
    std::map<int, tmImage> m_Images;
    std::size_t m_Budget;
};
