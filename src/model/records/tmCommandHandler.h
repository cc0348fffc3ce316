#pragma once
#include <memory>
#include <vector>
#include <wx/object.h>

#include "model/image/tmImage.h"
#include "model/records/tmCommandBase.h"
#include "model/records/UndoCheckpoints.h"

class cAddOnHandler;
class tmDocument;

// A document's records of the changes in effect, in the order they were made. The image shown
// is always the loaded image with these records applied in turn. Images after chosen records are
// kept (within the undo memory budget) so a rebuild starts from the nearest one, not the base.
class tmCommandHandler : public wxObject {
public:
    tmCommandHandler();
    ~tmCommandHandler() override;

    // Takes ownership. Returns 16391 (and deletes the object) when it is not a record.
    short Add(wxObject* record);
    // Returns 16392 when there is nothing to remove.
    short RemoveLast();
    // Rebuilds the document's current image from its base image. Returns 2002 on a broken count.
    short Replay();
    void Clear();

    int GetCount() const { return m_Count; }
    const tmCommandBase* GetRecord(int position) const;

    // The base image with the first `count` records applied. False when a record names no add-on.
    bool Rebuild(int count, tmImage& result) const;

    // Tells the list that `after` is `before` with the last added record applied, taking
    // `seconds`. Kept as the image after that record when `before` is known to be the image
    // after the records before it.
    void NoteApplied(const tmImage& before, const tmImage& after, double seconds);

    void SetCheckpointBudget(std::size_t bytes);
    const UndoCheckpoints& Checkpoints() const { return m_Checkpoints; }

    tmDocument* m_Document = nullptr;

private:
    std::vector<std::unique_ptr<tmCommandBase>> m_Records;
    int m_Count = 0;

    // Forgets every kept image when the base image or the registry the records name changed.
    void CheckCacheSource() const;
    bool IsImageAfter(int count, const tmImage& image) const;

    mutable UndoCheckpoints m_Checkpoints;
    mutable std::vector<double> m_Cost; // seconds record i took to apply, last time it ran
    mutable tmImage m_CacheBase;
    mutable cAddOnHandler* m_CacheRegistry = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tmCommandHandler);
};
