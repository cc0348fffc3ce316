#include "model/records/UndoCheckpoints.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <set>

std::size_t UndoCheckpoints::ImageBytes(const wxImage& image) {
    if (!image.IsOk())
        return 0;
    const std::size_t pixels = std::size_t(image.GetWidth()) * std::size_t(image.GetHeight());
    return pixels * (image.HasAlpha() ? 4 : 3);
}

int UndoCheckpoints::Nearest(int count, tmImage& image) const {
    auto it = m_Images.upper_bound(count);
    if (it == m_Images.begin())
        return -1;
    --it;
    image = it->second;
    return it->first;
}

const tmImage* UndoCheckpoints::At(int count) const {
    auto it = m_Images.find(count);
    return it == m_Images.end() ? nullptr : &it->second;
}

void UndoCheckpoints::Put(int count, const tmImage& image) {
    m_Images[count] = image;
}

void UndoCheckpoints::DropAbove(int count) {
    m_Images.erase(m_Images.upper_bound(count), m_Images.end());
}

std::size_t UndoCheckpoints::Bytes() const {
    std::set<const wxObjectRefData*> seen;
    std::size_t total = 0;
    for (const auto& entry : m_Images)
        if (seen.insert(entry.second.GetRefData()).second)
            total += ImageBytes(entry.second);
    return total;
}

std::vector<int> UndoCheckpoints::Counts() const {
    std::vector<int> counts;
    for (const auto& entry : m_Images)
        counts.push_back(entry.first);
    return counts;
}

void UndoCheckpoints::Fit(const tmImage& shown, const std::vector<double>& recordCost) {
    auto cost = [&](int from, int to) { // replaying records [from, to)
        double sum = 0;
        for (int i = from; i < to; ++i)
            sum += (i >= 0 && std::size_t(i) < recordCost.size() && recordCost[size_t(i)] > 0)
                       ? recordCost[size_t(i)]
                       : 1.0;
        return sum;
    };
    while (Bytes() > m_Budget) {
        const int top = m_Images.rbegin()->first;
        // The entry just below the newest is what undoing the last change starts from: it goes
        // only when nothing else is left to drop.
        const auto beforeTop = m_Images.size() > 1 ? std::prev(m_Images.end(), 2) : m_Images.end();
        auto victim = m_Images.end();
        double best = std::numeric_limits<double>::infinity();
        for (auto it = m_Images.begin(); it != m_Images.end(); ++it) {
            if (it->second.IsSameAs(shown) || it == beforeTop)
                continue;
            // Without this entry, a target between its neighbours replays from the one before.
            // The square root favours recent history without leaving the old part of a long one
            // with no entry at all: stepping back past the last of them replays from the start.
            const int previous = it == m_Images.begin() ? 0 : std::prev(it)->first;
            const auto after = std::next(it);
            const int next = after == m_Images.end() ? it->first + 1 : after->first;
            const double score = cost(previous, next) / std::sqrt(double(top - it->first + 1));
            if (score < best) {
                best = score;
                victim = it;
            }
        }
        if (victim == m_Images.end() && beforeTop != m_Images.end() &&
            !beforeTop->second.IsSameAs(shown))
            victim = beforeTop;
        if (victim == m_Images.end())
            return; // only the shown image is left
        m_Images.erase(victim);
    }
}
