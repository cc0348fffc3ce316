#pragma once
#include <map>
#include <memory>
#include <string>
#include <wx/object.h>
#include <wx/string.h>

class cAddOnBase;
class wxMenu;

// Menu identifier of the add-on at registry index i is kFirstAddOnId + i; the views dispatch
// the whole range up to kLastAddOnId, passing on identifiers that name no add-on.
inline constexpr int kFirstAddOnId = 15000;
inline constexpr int kLastAddOnId = 25000;

// The registry of add-ons: owns them, numbers them in registration order and builds the
// category menus of every document window.
class cAddOnHandler : public wxObject {
public:
    enum Category { kEdit = 1, kEffect = 2, kImage = 3, kView = 5, kTools = 6 };

    cAddOnHandler();
    ~cAddOnHandler() override;

    // Takes ownership of the add-on, which lives as long as the registry.
    void Add(cAddOnBase* addOn, int category);
    cAddOnBase* Get(int index) const;
    int GetCount() const { return m_Count; }
    // The add-on that declares this batch id, as its id or one of its other ids; null for none
    // (and for the empty id).
    cAddOnBase* FindById(const std::string& id) const;

    // The title of a category's menu, without its mnemonic: "Image" for kImage.
    static wxString CategoryName(int category);

    // A new menu of the category's add-ons, owned by the caller; null when nothing is registered.
    // Add-ons flagged for the popup menu are appended to it at the first build, then unflagged.
    wxMenu* CreateMenu(int category);

    // The canvas popup menu that flagged add-ons go to (owned by the main frame).
    void SetPopupMenu(wxMenu* popupMenu) { m_PopupMenu = popupMenu; }

private:
    int m_Count = 0;
    std::map<int, std::unique_ptr<cAddOnBase>> m_AddOns;
    wxMenu* m_PopupMenu = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(cAddOnHandler);
};

// Registers every add-on of the program, in menu order.
void RegisterAddOns(cAddOnHandler& registry);

// The registry that replays records: the main frame's, or one a test installs.
cAddOnHandler* GetAddOnRegistry();
void SetAddOnRegistry(cAddOnHandler* registry);
