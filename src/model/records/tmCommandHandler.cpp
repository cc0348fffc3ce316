/*
 * Keeps the records in effect and rebuilds images from them, caching intermediate images as
 * checkpoints. Add and RemoveLast trim the records, their measured costs and the checkpoints above
 * the new count together, so the three stay aligned. Rebuild starts from the nearest checkpoint or
 * the base image, applies and times each submitted record, and offers every step as a checkpoint.
 * Replay and NoteApplied pass the shown image in, so Fit spares the entry sharing it.
 */
#include "model/records/tmCommandHandler.h"

#include "base/Settings.h"
#include "base/Status.h"
#include "model/addon/cAddOnBase.h"
#include "model/addon/cAddOnHandler.h"
#include "model/image/tmImage.h"
#include "model/records/tmCommandBase.h"
#include "model/tmDocument.h"

#include <chrono>

wxIMPLEMENT_DYNAMIC_CLASS(tmCommandHandler, wxObject);

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

tmCommandHandler::tmCommandHandler() : m_Checkpoints(settings::UndoCacheBudgetBytes()) {}

tmCommandHandler::~tmCommandHandler() {
    Clear();
}

short tmCommandHandler::Add(wxObject* record) {
    std::unique_ptr<wxObject> owned(record);
    if (!owned || !owned->IsKindOf(wxCLASSINFO(tmCommandBase)))
        return status::kNotARecord;
    // Cuts the list to m_Count before appending, so the new record lands at index m_Count;
    // checkpoints above the count showed the cut records applied.
    m_Records.resize(size_t(m_Count));
    m_Checkpoints.DropAbove(m_Count);
    m_Records.push_back(
        std::unique_ptr<tmCommandBase>(static_cast<tmCommandBase*>(owned.release())));
    ++m_Count;
    // A new record has no measured time yet; Fit counts a zero cost as 1.
    m_Cost.resize(size_t(m_Count));
    m_Cost.back() = 0;
    return status::kOk;
}

short tmCommandHandler::RemoveLast() {
    if (m_Count <= 0)
        return status::kNothingToRemove;
    --m_Count;
    m_Records.resize(size_t(m_Count));
    m_Cost.resize(size_t(m_Count));
    m_Checkpoints.DropAbove(m_Count);
    if (m_Count == 0 && m_Document)
        m_Document->Modify(false);
    return status::kOk;
}

const tmCommandBase* tmCommandHandler::GetRecord(int position) const {
    if (position < 0 || position >= m_Count)
        return nullptr;
    return m_Records[size_t(position)].get();
}

void tmCommandHandler::CheckCacheSource() const {
    const tmImage& base = m_Document->m_ImageHandler.m_Base;
    cAddOnHandler* registry = GetAddOnRegistry();
    // Compared by shared image data, not by pixels: a newly loaded base makes every checkpoint
    // built on the old one go.
    if (!m_CacheBase.IsSameAs(base) || m_CacheRegistry != registry) {
        m_Checkpoints.Clear();
        m_CacheBase = base;
        m_CacheRegistry = registry;
    }
}

bool tmCommandHandler::IsImageAfter(int count, const tmImage& image) const {
    if (count == 0)
        return image.IsSameAs(m_Document->m_ImageHandler.m_Base);
    const tmImage* kept = m_Checkpoints.At(count);
    return kept && kept->IsSameAs(image);
}

bool tmCommandHandler::Rebuild(int count, tmImage& result) const {
    if (!m_Document)
        return false;
    if (count > m_Count)
        count = m_Count;
    CheckCacheSource();
    tmImage work;
    // Nearest gives -1 when no checkpoint is at or below count, for example after all were
    // dropped; replay then starts from the base.
    int start = m_Checkpoints.Nearest(count, work);
    if (start < 0) {
        start = 0;
        work = m_Document->m_ImageHandler.m_Base;
    }
    cAddOnHandler* registry = GetAddOnRegistry();
    for (int i = start; i < count; ++i) {
        tmCommandBase* record = m_Records[size_t(i)].get();
        if (record->IsSubmitted()) {
            cAddOnBase* addOn = registry ? registry->Get(record->m_AddOnIndex) : nullptr;
            // A missing add-on fails the rebuild; checkpoints already put for earlier steps stay.
            if (!addOn)
                return false;
            const auto begun = std::chrono::steady_clock::now();
            addOn->Apply(&work, record);
            m_Cost[size_t(i)] = SecondsSince(begun);
        }
        // Each step is a candidate; the budget decides which stay, and this replay's own
        // result is protected while it is the newest.
        m_Checkpoints.Put(i + 1, work);
        m_Checkpoints.Fit(work, m_Cost);
    }
    result = work;
    return true;
}

short tmCommandHandler::Replay() {
    if (m_Count < 0)
        return status::kNegativeCount;
    tmImage rebuilt;
    if (Rebuild(m_Count, rebuilt)) {
        m_Document->m_ImageHandler.SetCurrent(rebuilt);
        m_Checkpoints.Fit(rebuilt, m_Cost);
    }
    return status::kOk;
}

void tmCommandHandler::NoteApplied(const tmImage& before, const tmImage& after, double seconds) {
    if (!m_Document || m_Count <= 0)
        return;
    CheckCacheSource();
    m_Cost[size_t(m_Count - 1)] = seconds;
    // before must be the image after the previous records, checked by identity against the base or
    // a checkpoint; otherwise after may differ from what a replay would make.
    if (!IsImageAfter(m_Count - 1, before))
        return; // the shown image is not known to be the replay's: keep nothing of it
    m_Checkpoints.Put(m_Count, after);
    m_Checkpoints.Fit(after, m_Cost);
}

void tmCommandHandler::SetCheckpointBudget(std::size_t bytes) {
    m_Checkpoints.SetBudget(bytes);
    // A smaller budget takes effect at once, sparing the image currently shown.
    if (m_Document)
        m_Checkpoints.Fit(m_Document->m_ImageHandler.m_Current, m_Cost);
}

void tmCommandHandler::Clear() {
    m_Records.clear();
    m_Cost.clear();
    m_Checkpoints.Clear();
    m_Count = 0;
}
