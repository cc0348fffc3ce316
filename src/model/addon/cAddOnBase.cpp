#include "model/addon/cAddOnBase.h"

#include "model/records/tmCommand.h"
#include "model/records/tmCommandBase.h"
#include "model/tmDocument.h"

#include <memory>
#include <wx/cmdproc.h>

wxIMPLEMENT_DYNAMIC_CLASS(cAddOnBase, wxObject);

void cAddOnBase::Init(wxString name, wxString info, bool inPopupMenu) {
    m_Name = std::move(name);
    m_Info = std::move(info);
    m_InPopupMenu = inPopupMenu;
}

short cAddOnBase::Apply(tmImage*, tmCommandBase*) {
    return 0;
}

short cAddOnBase::Execute(tmImageHandler*) {
    return 0;
}

int cAddOnBase::Reach(const tmCommandBase*) const {
    return kWholeImage;
}

short cAddOnBase::SubmitCommand(tmAddOnCommand* record) {
    return Submit(record, tmCommandBase::kPlain);
}

short cAddOnBase::SubmitCommandExtend(tmAddOnCommandExtend* record) {
    return Submit(record, tmCommandBase::kExtended);
}

bool cAddOnBase::DocumentHasPicture() const {
    return m_Document && m_Document->m_ImageHandler.m_Current.IsOk();
}

short cAddOnBase::Submit(tmCommandBase* record, int type) {
    std::unique_ptr<tmCommandBase> owned(record);
    // Otherwise Exit would ask to save a change that no save can write.
    if (!DocumentHasPicture())
        return 0;
    owned->Set(GetName(), m_Index, type);
    // The command takes the record; the command processor takes the command.
    m_Document->GetCommandProcessor()->Submit(NewCommand(owned.release()), true);
    return 0;
}

tmCommand* cAddOnBase::NewCommand(tmCommandBase* record) {
    return new tmCommand(m_Name, record, m_Document, this);
}
