#pragma once
#include <memory>
#include <vector>
#include <wx/object.h>

#include "addons/tmCommandBase.h"

class tmDocument;
class tmImage;

// A document's records of the changes in effect, in the order they were made. The image shown
// is always the loaded image with these records applied in turn.
class tmCommandHandler : public wxObject {
public:
    tmCommandHandler() = default;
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

    tmDocument* m_Document = nullptr;

private:
    std::vector<std::unique_ptr<tmCommandBase>> m_Records;
    int m_Count = 0;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tmCommandHandler);
};
