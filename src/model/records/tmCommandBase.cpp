/*
 * Fills and copies the fields every stored record shares; the record without parameters clones
 * itself by making a new record and copying those fields into it.
 */
#include "model/records/tmCommandBase.h"

wxIMPLEMENT_ABSTRACT_CLASS(tmCommandBase, wxObject);

void tmCommandBase::Set(wxString name, int addOnIndex, int type) {
    m_Name = std::move(name);
    m_AddOnIndex = addOnIndex;
    m_Type = type;
}

void tmCommandBase::CopyFrom(const tmCommandBase& other) {
    m_Name = other.m_Name;
    m_AddOnIndex = other.m_AddOnIndex;
    m_Type = other.m_Type;
}

tmAddOnCommand* tmAddOnCommand::Clone() const {
    auto* copy = new tmAddOnCommand;
    copy->CopyFrom(*this);
    return copy;
}

tmAddOnCommandExtend::~tmAddOnCommandExtend() = default;
