/*
 * Keeps the program's add-ons in one owning map keyed by registration index, plus a process-wide
 * pointer to the registry that replays records. Add numbers each add-on by the running count, so
 * index i is also its offset from kFirstAddOnId. CreateMenu builds one category's menu from those
 * indices and, in the same pass, moves popup-flagged add-ons into the popup menu. The destructor
 * clears the global pointer only when it still points at this registry.
 */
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

// Out of line, where an add-on is a complete type the owning map can destroy.
cAddOnHandler::cAddOnHandler() = default;

cAddOnHandler::~cAddOnHandler() {
    if (g_registry == this)
        g_registry = nullptr;
}

// The index and category are written into the add-on itself, so it carries its own menu identifier
// offset.
void cAddOnHandler::Add(cAddOnBase* addOn, int category) {
    m_AddOns[m_Count].reset(addOn);
    addOn->m_Category = category;
    addOn->m_Index = m_Count;
    ++m_Count;
}

cAddOnBase* cAddOnHandler::Get(int index) const {
    auto found = m_AddOns.find(index);
    return found == m_AddOns.end() ? nullptr : found->second.get();
}

// The map iterates in index order, so when two add-ons declare the same id, the first registered
// wins. Within one add-on, its main id is checked before its other ids.
cAddOnBase* cAddOnHandler::FindById(const std::string& id) const {
    if (id.empty())
        return nullptr;
    for (const auto& entry : m_AddOns) {
        const tmAddOnDeclaration& declaration = entry.second->Declaration();
        if (declaration.id == id)
            return entry.second.get();
        for (const tmAddOnDeclaration& other : declaration.otherIds)
            if (other.id == id)
                return entry.second.get();
    }
    return nullptr;
}

// Any other value, including 4, which the enum skips, gives an empty string.
wxString cAddOnHandler::CategoryName(int category) {
    switch (category) {
    case kEdit:
        return "Edit";
    case kEffect:
        return "Effect";
    case kImage:
        return "Image";
    case kView:
        return "View";
    case kTools:
        return "Tools";
    }
    return wxString();
}

// Popup entries depend on build order. The first call appends every flagged add-on, of any
// category, to the popup menu and clears its flag, so later calls add none. If no popup menu is
// set by then, the flag is still cleared and those add-ons never reach it.
wxMenu* cAddOnHandler::CreateMenu(int category) {
    if (m_Count == 0)
        return nullptr;
    auto* menu = new wxMenu(0);
    for (int i = 0; i < m_Count; ++i) {
        cAddOnBase* addOn = m_AddOns[i].get();
        const wxString label = addOn->GetName();
        if (addOn->m_Category == category) {
            // A label of "-" marks a separator, as tmDummyAddOn sets it.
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
