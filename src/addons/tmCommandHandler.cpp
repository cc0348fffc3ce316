/*
 * Keeps a document's change records as an owned, ordered list and rebuilds the edited image from
 * them. Rebuild copies the base image and lets each record's add-on, found by its registry index,
 * apply the record in order. Replay makes that result the current image. Add, RemoveLast and Clear
 * keep m_Count equal to the vector's size.
 */
#include "addons/tmCommandHandler.h"

#include "addons/Status.h"
#include "addons/cAddOnBase.h"
#include "addons/cAddOnHandler.h"
#include "addons/tmCommandBase.h"
#include "addons/tmImage.h"
#include "document/tmDocument.h"

wxIMPLEMENT_DYNAMIC_CLASS(tmCommandHandler, wxObject);

tmCommandHandler::~tmCommandHandler() {
    Clear();
}

short tmCommandHandler::Add(wxObject* record) {
    if (!record || !record->IsKindOf(wxCLASSINFO(tmCommandBase))) {
        // Rejected objects are deleted as well, so the caller never keeps ownership.
        delete record;
        return status::kNotARecord;
    }
    m_Records.resize(size_t(m_Count));
    m_Records.emplace_back(static_cast<tmCommandBase*>(record));
    ++m_Count;
    return status::kOk;
}

short tmCommandHandler::RemoveLast() {
    if (m_Count <= 0)
        return status::kNothingToRemove;
    --m_Count;
    m_Records.resize(size_t(m_Count));
    // With no records left the image equals the base again, so the document counts as unmodified.
    if (m_Count == 0 && m_Document)
        m_Document->Modify(false);
    return status::kOk;
}

const tmCommandBase* tmCommandHandler::GetRecord(int position) const {
    if (position < 0 || position >= m_Count)
        return nullptr;
    return m_Records[size_t(position)].get();
}

bool tmCommandHandler::Rebuild(int count, tmImage& result) const {
    if (!m_Document)
        return false;
    tmImage work = m_Document->m_ImageHandler.m_Base;
    cAddOnHandler* registry = GetAddOnRegistry();
    // The count is capped at m_Count: 5 with 3 records applies records 0 to 2, and 0 gives the
    // base image.
    for (int i = 0; i < count && i < m_Count; ++i) {
        tmCommandBase* record = m_Records[size_t(i)].get();
        if (record->m_Type != tmCommandBase::kPlain && record->m_Type != tmCommandBase::kExtended)
            continue;
        cAddOnBase* addOn = registry ? registry->Get(record->m_AddOnIndex) : nullptr;
        // A missing add-on returns false and leaves result untouched.
        if (!addOn)
            return false;
        addOn->Apply(&work, record);
    }
    result = work;
    return true;
}

short tmCommandHandler::Replay() {
    if (m_Count < 0)
        return status::kNegativeCount;
    tmImage rebuilt;
    if (Rebuild(m_Count, rebuilt))
        m_Document->m_ImageHandler.SetCurrent(rebuilt);
    return status::kOk;
}

void tmCommandHandler::Clear() {
    m_Records.clear();
    m_Count = 0;
}
