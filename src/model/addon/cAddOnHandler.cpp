#include "model/addon/cAddOnHandler.h"

#include "model/addon/cAddOnBase.h"

#include <wx/menu.h>

wxIMPLEMENT_DYNAMIC_CLASS(cAddOnHandler, wxObject);

namespace {
cAddOnHandler* g_registry = nullptr;
}

cAddOnHandler* GetAddOnRegistry() {
    return g_registry;
}

void SetAddOnRegistry(cAddOnHandler* registry) {
    g_registry = registry;
}

cAddOnHandler::~cAddOnHandler() {
    for (int i = 0; i < m_Count; ++i)
        delete m_AddOns[i];
    m_AddOns.clear();
    if (g_registry == this)
        g_registry = nullptr;
}

void cAddOnHandler::Add(cAddOnBase* addOn, int category) {
    m_AddOns[m_Count] = addOn;
    addOn->m_Category = category;
    addOn->m_Index = m_Count;
    ++m_Count;
}

cAddOnBase* cAddOnHandler::Get(int index) const {
    auto found = m_AddOns.find(index);
    return found == m_AddOns.end() ? nullptr : found->second;
}

wxMenu* cAddOnHandler::CreateMenu(int category) {
    if (m_Count == 0)
        return nullptr;
    auto* menu = new wxMenu(0);
    for (int i = 0; i < m_Count; ++i) {
        cAddOnBase* addOn = m_AddOns[i];
        const wxString label = addOn->GetName();
        if (addOn->m_Category == category) {
            if (label == "-")
                menu->AppendSeparator();
            else
                menu->Append(kFirstAddOnId + i, label, wxString());
        }
        if (addOn->m_InPopupMenu) {
            if (m_PopupMenu)
                m_PopupMenu->Append(kFirstAddOnId + i, label, wxString());
            addOn->m_InPopupMenu = false;
        }
    }
    return menu;
}
