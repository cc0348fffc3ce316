// The add-on registry as the running program holds it, checked against the add-on catalogue:
// order, labels, descriptions, categories, menu identifiers, the popup menu, and the menu bars
// that the main frame and every document window show.
#include "AddOnCatalogue.h"
#include "GuiTestSupport.h"

#include "model/addon/cAddOnBase.h"
#include "model/addon/cAddOnHandler.h"
#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/tmFrame.h"

#include <dlfcn.h>

#include <set>
#include <wx/accel.h>
#include <vector>
#include <wx/docmdi.h>
#include <wx/image.h>
#include <wx/menu.h>

namespace {

using addoncatalogue::kAddOns;

// A menu as "-" for separators and "id label" for items, so order, identifiers and texts are
// compared in one go.
std::vector<wxString> Items(wxMenu* menu) {
    std::vector<wxString> items;
    if (!menu)
        return items;
    for (wxMenuItem* item : menu->GetMenuItems())
        items.push_back(item->IsSeparator()
                            ? wxString("-")
                            : wxString::Format("%d ", item->GetId()) + item->GetItemLabel());
    return items;
}

wxString Item(int id, const wxString& label) {
    return wxString::Format("%d ", id) + label;
}

// The menu of one category as the catalogue says the registry builds it.
std::vector<wxString> ExpectedCategoryMenu(int category) {
    std::vector<wxString> items;
    for (const addoncatalogue::AddOn* row : addoncatalogue::InMenu(category))
        items.push_back(row->IsSeparator() ? wxString("-") : Item(row->MenuId(), row->label));
    return items;
}

std::vector<wxString> ExpectedPopup() {
    std::vector<wxString> items;
    for (const addoncatalogue::AddOn& row : kAddOns)
        if (row.popup)
            items.push_back(Item(row.MenuId(), row.label));
    return items;
}

std::vector<wxString> Titles(wxMenuBar* bar) {
    std::vector<wxString> titles;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        titles.push_back(bar->GetMenuLabel(i));
    return titles;
}

wxMenu* MenuTitled(wxMenuBar* bar, const wxString& title) {
    const int at = bar->FindMenu(title);
    return at == wxNOT_FOUND ? nullptr : bar->GetMenu(size_t(at));
}

const std::vector<wxString> kHelpMenu = {Item(20000, "&Tavrin Mirova Website\tCtrl-U"), "-",
                                         Item(wxID_ABOUT, "&About\tF1")};

// How many keyboard shortcuts GTK has attached to a menu item; a standard item whose label names
// none could otherwise carry GTK's stock one (Close with Ctrl+W). Looked up at run time so the
// tests need no GTK headers; the toolkit has loaded GTK already.
int ShortcutsOf(wxMenuItem* item) {
    using List = void* (*)(void*);
    using Length = unsigned (*)(void*);
    using Free = void (*)(void*);
    static auto list =
        reinterpret_cast<List>(dlsym(RTLD_DEFAULT, "gtk_widget_list_accel_closures"));
    static auto length = reinterpret_cast<Length>(dlsym(RTLD_DEFAULT, "g_list_length"));
    static auto release = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "g_list_free"));
    if (!list || !length || !release || !item->GetMenuItem())
        return -1;
    void* closures = list(item->GetMenuItem());
    const int count = int(length(closures));
    release(closures);
    return count;
}

tmDocument* OpenSmallPicture(const char* name) {
    wxImage image(12, 9);
    return OpenDocument(WriteTempImage(image, name));
}

wxMenuBar* MenuBarOf(tmDocument* doc) {
    CMirovaView* view = ViewOf(doc);
    return view && view->m_Frame ? view->m_Frame->GetMenuBar() : nullptr;
}

} // namespace

using RegistryTableTest = GuiTest;

TEST_F(RegistryTableTest, EveryAddOnInOrderWithItsTextsAndCategory) {
    cAddOnHandler* registry = MainFrame()->GetAddOnHandler();
    ASSERT_EQ(registry->GetCount(), addoncatalogue::kCount);
    std::set<cAddOnBase*> separators;
    for (const addoncatalogue::AddOn& row : kAddOns) {
        SCOPED_TRACE(row.index);
        cAddOnBase* addOn = registry->Get(row.index);
        ASSERT_TRUE(addoncatalogue::IsOf(row, addOn));
        EXPECT_EQ(addOn->m_Index, row.index);
        EXPECT_EQ(addOn->GetName(), row.label);
        EXPECT_EQ(addOn->m_Info, row.info);
        EXPECT_EQ(addOn->m_Category, row.category);
        if (row.IsSeparator())
            separators.insert(addOn);
    }
    // Every separator row is an instance of its own.
    EXPECT_EQ(separators.size(), 8u);
    EXPECT_EQ(registry->Get(addoncatalogue::kCount), nullptr);
}

TEST_F(RegistryTableTest, DocumentWindowMenusCarryTheTableWithIdentifiersFromFifteenThousand) {
    tmDocument* doc = OpenSmallPicture("registry.png");
    ASSERT_NE(doc, nullptr);
    wxMenuBar* bar = MenuBarOf(doc);
    ASSERT_NE(bar, nullptr);

    EXPECT_EQ(Titles(bar), (std::vector<wxString>{"&File", "&Edit", "&View", "&Image", "&Effect",
                                                  "&Tools", "&Help"}));
    EXPECT_EQ(Items(MenuTitled(bar, "&File")),
              (std::vector<wxString>{
                  Item(wxID_OPEN, "&Open...\tCtrl-O"), Item(wxID_CLOSE, "&Close\tCtrl-F4"),
                  Item(wxID_SAVE, "&Save\tCtrl-S"), Item(wxID_SAVEAS, "Save &As..."),
                  Item(wxID_REVERT, "&Revert"), Item(20042, "Move to &Trash\tDel"), "-",
                  Item(wxID_PRINT, "&Print...\tCtrl-P"), Item(wxID_PRINT_SETUP, "Print &Setup..."),
                  Item(wxID_PREVIEW, "Print Pre&view"), "-", Item(wxID_EXIT, "E&xit\tAlt-X")}));
    EXPECT_EQ(Items(MenuTitled(bar, "&Help")), kHelpMenu);
    // Only the shortcuts the labels name, and Ctrl+Q besides for Exit: Ctrl+W stays White
    // Balance's.
    for (wxMenuItem* item : MenuTitled(bar, "&File")->GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        const int extra = item->GetId() == wxID_EXIT ? 1 : 0;
        EXPECT_EQ(ShortcutsOf(item), (item->GetItemLabel().Contains("\t") ? 1 : 0) + extra)
            << item->GetItemLabel();
    }
    const wxVector<wxAcceleratorEntry>& quit = bar->FindItem(wxID_EXIT)->GetExtraAccels();
    ASSERT_EQ(quit.size(), 1u);
    EXPECT_EQ(quit[0].GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(quit[0].GetKeyCode(), 'Q');

    // Undo and Redo lead the Edit menu; the command processor owns their texts from then on.
    wxMenu* edit = MenuTitled(bar, "&Edit");
    ASSERT_NE(edit, nullptr);
    std::vector<wxString> editItems = Items(edit);
    ASSERT_GE(editItems.size(), 2u);
    EXPECT_EQ(edit->FindItemByPosition(0)->GetId(), wxID_UNDO);
    EXPECT_EQ(edit->FindItemByPosition(1)->GetId(), wxID_REDO);
    EXPECT_TRUE(edit->FindItemByPosition(0)->GetItemLabelText().StartsWith("Undo"));
    EXPECT_TRUE(edit->FindItemByPosition(1)->GetItemLabelText().StartsWith("Redo"));
    editItems.erase(editItems.begin(), editItems.begin() + 2);
    // The view's selection commands follow the registry's Edit items, after a separator.
    ASSERT_GE(editItems.size(), 3u);
    const std::vector<wxString> selection(editItems.end() - 3, editItems.end());
    editItems.resize(editItems.size() - 3);
    EXPECT_EQ(editItems, ExpectedCategoryMenu(cAddOnHandler::kEdit));
    EXPECT_EQ(selection[0], "-");
    EXPECT_EQ(selection[1], Item(20015, "Select &All\tCtrl-A"));
    wxMenuItem* ratios = edit->FindItemByPosition(edit->GetMenuItemCount() - 1);
    EXPECT_EQ(ratios->GetItemLabel(), "Selection &Ratio");
    ASSERT_TRUE(ratios->IsSubMenu());
    EXPECT_EQ(Items(ratios->GetSubMenu()),
              (std::vector<wxString>{Item(20004, "Free"), Item(20005, "Original"),
                                     Item(20006, "1:1"), Item(20007, "3:2"), Item(20008, "2:3"),
                                     Item(20009, "4:3"), Item(20010, "3:4"), Item(20011, "16:9"),
                                     Item(20012, "9:16"), Item(20013, "4:5"), Item(20014, "5:4")}));
    for (wxMenuItem* item : ratios->GetSubMenu()->GetMenuItems())
        EXPECT_EQ(item->GetKind(), wxITEM_RADIO) << item->GetItemLabel();

    // The view's own zoom commands follow the registry's View items, after a separator.
    std::vector<wxString> view = ExpectedCategoryMenu(cAddOnHandler::kView);
    view.insert(view.end(),
                {"-", Item(20002, "Zoom &In\tCtrl-+"), Item(20003, "Zoom &Out\tCtrl--"),
                 Item(20001, "Fit to &Window\tCtrl-0"), "-", Item(20040, "&Next Image\tSpace"),
                 Item(20041, "&Previous Image\tBack"), "-",
                 Item(20043, "Image &Information\tCtrl-I")});
    EXPECT_EQ(Items(MenuTitled(bar, "&View")), view);
    EXPECT_EQ(Items(MenuTitled(bar, "&Image")), ExpectedCategoryMenu(cAddOnHandler::kImage));
    EXPECT_EQ(Items(MenuTitled(bar, "&Effect")), ExpectedCategoryMenu(cAddOnHandler::kEffect));
    EXPECT_EQ(Items(MenuTitled(bar, "&Tools")), ExpectedCategoryMenu(cAddOnHandler::kTools));
    // Looked up by identifier, each item gives its label with its accelerator; a separator's
    // identifier names no item.
    for (const addoncatalogue::AddOn& row : kAddOns) {
        if (row.IsSeparator()) {
            EXPECT_EQ(bar->FindItem(row.MenuId()), nullptr) << row.index;
        } else {
            EXPECT_EQ(bar->GetLabel(row.MenuId()), row.label);
        }
    }
}

TEST_F(RegistryTableTest, NoShortcutIsTakenTwiceOrTakenFromTheCanvasOrTheInputMethod) {
    tmDocument* doc = OpenSmallPicture("shortcuts.png");
    ASSERT_NE(doc, nullptr);
    wxMenuBar* bar = MenuBarOf(doc);
    ASSERT_NE(bar, nullptr);
    // Keys the canvas, GTK or the input method handle themselves, and the extra ones of items
    // (Exit's Ctrl+Q).
    std::set<wxString> taken = {"Ctrl-Q", "F11", "Ctrl-PgUp", "Ctrl-PgDn", "Ctrl-Shift-U"};
    // Submenus' items too.
    std::vector<wxMenu*> menus;
    for (size_t m = 0; m < bar->GetMenuCount(); ++m)
        menus.push_back(bar->GetMenu(m));
    for (size_t m = 0; m < menus.size(); ++m)
        for (wxMenuItem* item : menus[m]->GetMenuItems()) {
            if (item->IsSubMenu())
                menus.push_back(item->GetSubMenu());
            const wxString shortcut = item->GetItemLabel().AfterFirst('\t');
            if (item->IsSeparator() || shortcut.empty())
                continue;
            EXPECT_TRUE(taken.insert(shortcut).second)
                << shortcut << " of " << item->GetItemLabel() << " is taken already";
        }
    for (const char* added : {"Ctrl-Shift-L", "Ctrl-H", "Ctrl-R", "Ctrl-A"})
        EXPECT_EQ(taken.count(added), 1u) << added;
}

TEST_F(RegistryTableTest, PopupHoldsTheSixFlaggedCommandsHoweverManyWindowsOpen) {
    wxMenu* popup = MainFrame()->CanvasPopupMenu();
    ASSERT_NE(popup, nullptr);
    std::vector<tmDocument*> docs;
    for (const char* name : {"popup1.png", "popup2.png", "popup3.png"}) {
        docs.push_back(OpenSmallPicture(name));
        ASSERT_NE(docs.back(), nullptr);
        EXPECT_EQ(Items(popup), ExpectedPopup()) << "after opening " << name;
    }
    EXPECT_EQ(ExpectedPopup().size(), 6u);
    // Every window gets its own menus with the same identifiers.
    for (tmDocument* doc : docs)
        EXPECT_EQ(Items(MenuTitled(MenuBarOf(doc), "&Image")),
                  ExpectedCategoryMenu(cAddOnHandler::kImage));
    EXPECT_NE(MenuBarOf(docs[0]), MenuBarOf(docs[1]));
    // The flags have done their work at the first build.
    cAddOnHandler* registry = MainFrame()->GetAddOnHandler();
    for (int i = 0; i < registry->GetCount(); ++i)
        EXPECT_FALSE(registry->Get(i)->m_InPopupMenu) << i;
}

TEST_F(RegistryTableTest, MainFrameShowsFileAndHelpOnly) {
    wxMenuBar* bar = MainFrame()->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Titles(bar), (std::vector<wxString>{"&File", "&Help"}));
    // Files opened earlier in the run follow these items as the recent-files list.
    std::vector<wxString> file = Items(MenuTitled(bar, "&File"));
    ASSERT_GE(file.size(), 4u);
    file.resize(4);
    EXPECT_EQ(file, (std::vector<wxString>{Item(wxID_NEW, "&New...\tCtrl-N"),
                                           Item(wxID_OPEN, "&Open...\tCtrl-O"), "-",
                                           Item(wxID_EXIT, "E&xit\tAlt-X")}));
    EXPECT_EQ(Items(MenuTitled(bar, "&Help")), kHelpMenu);
}

TEST_F(RegistryTableTest, CloseChosenInTheFileMenuClosesTheWindow) {
    tmDocument* doc = OpenSmallPicture("close.png");
    ASSERT_NE(doc, nullptr);
    wxMenuItem* close = MenuBarOf(doc)->FindItem(wxID_CLOSE);
    ASSERT_NE(close, nullptr);
    // Activated as GTK does when the user picks it, so the command carries the item's id as the
    // toolkit reads it at that moment.
    using Activate = void (*)(void*);
    auto activate = reinterpret_cast<Activate>(dlsym(RTLD_DEFAULT, "gtk_menu_item_activate"));
    ASSERT_NE(activate, nullptr);
    const size_t before = DocManager()->GetDocuments().GetCount();
    activate(close->GetMenuItem());
    PumpEvents(50);
    EXPECT_EQ(DocManager()->GetDocuments().GetCount(), before - 1);
}
