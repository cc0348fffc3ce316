/*
 * Reaches the GTK notebook behind a wxMDIParentFrame's client window to show or hide its tab row
 * and to close tabs with the mouse. CloseTabsByMouse allocates one Closer shared by every handler.
 * It connects a middle-click handler and a page-added handler to the notebook, and wraps each
 * page's plain label into a box holding the label and a flat close button. A per-page tab-label
 * notification wraps the label again whenever the toolkit replaces it. Both ways of closing map
 * the GTK page back to its wxMDIChildFrame and defer the close through CallAfter. The queries find
 * the label and button through keys stored on the wrapping box.
 */
#include "ui/NotebookTabs.h"

#include <climits>
#include <cstdlib>
#include <gtk/gtk.h>
#include <utility>
#include <wx/intl.h>
#include <wx/mdi.h>
#include <wx/weakref.h>

namespace notebooktabs {
namespace {

// The tab's box is marked so that a box of ours is never wrapped again.
constexpr const char* kPageKey = "tm-tab-page";
// Stored on the wrapping box, pointing to its label and button; TabPart reads them back.
constexpr const char* kLabelKey = "tm-tab-label";
constexpr const char* kButtonKey = "tm-tab-button";

// The frame whose children are searched for a page's window, and what closes that window; shared
// by every handler of one notebook.
struct Closer {
    wxMDIParentFrame* frame;
    std::function<void(wxMDIChildFrame*)> close;
};

GtkNotebook* NotebookOf(wxMDIParentFrame& frame) {
    wxWindow* client = frame.GetClientWindow();
    auto* widget = client ? static_cast<GtkWidget*>(client->GetHandle()) : nullptr;
    // Null unless the client window's widget really is a GtkNotebook.
    return widget && GTK_IS_NOTEBOOK(widget) ? GTK_NOTEBOOK(widget) : nullptr;
}

GtkNotebook* NotebookOf(wxMDIChildFrame& child) {
    wxMDIParentFrame* parent = child.GetMDIParent();
    return parent ? NotebookOf(*parent) : nullptr;
}

// A page is the GTK widget of a child frame, so the child is found by comparing handles one by
// one.
wxMDIChildFrame* ChildOfPage(wxMDIParentFrame& frame, GtkWidget* page) {
    wxWindow* client = frame.GetClientWindow();
    if (!client)
        return nullptr;
    for (wxWindow* window : client->GetChildren()) {
        auto* child = dynamic_cast<wxMDIChildFrame*>(window);
        if (child && child->GetHandle() == page)
            return child;
    }
    return nullptr;
}

// Closing deletes the page's widgets: never from inside their own GTK handler.
void AskToClose(Closer* closer, GtkWidget* page) {
    // Weak, so a window destroyed before the deferred call runs is not closed.
    wxWeakRef<wxMDIChildFrame> child = ChildOfPage(*closer->frame, page);
    if (!child)
        return;
    closer->frame->CallAfter([closer, child] {
        if (child)
            closer->close(child.get());
    });
}

wxRect OnScreen(GtkWidget* widget) {
    // An unmapped widget gives an empty rectangle, which the middle-click search skips and the
    // queries report as hidden.
    if (!widget || !gtk_widget_get_mapped(widget))
        return wxRect();
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    // A widget without a window of its own is placed within its parent's window.
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    // A widget with its own window already has that window's origin as its top left, so its
    // allocation offset is dropped.
    if (gtk_widget_get_has_window(widget))
        allocation.x = allocation.y = 0;
    return wxRect(x + allocation.x, y + allocation.y, allocation.width, allocation.height);
}

void OnCloseClicked(GtkButton* button, gpointer data) {
    // The page was stored on the button when the tab was wrapped.
    auto* page = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(button), kPageKey));
    AskToClose(static_cast<Closer*>(data), page);
}

// The toolkit sets a plain label whenever the title changes ('*' for unsaved changes): it is
// wrapped again into a box with the label and a close button.
void WrapTabLabel(GtkNotebook* notebook, GtkWidget* page, Closer* closer) {
    GtkWidget* current = gtk_notebook_get_tab_label(notebook, page);
    // Only a plain label is wrapped. Setting the box below fires the tab-label notification again,
    // and this check is what ends that round.
    if (!current || !GTK_IS_LABEL(current))
        return;
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    // The new label copies the toolkit's text, including any '*'.
    GtkWidget* label = gtk_label_new(gtk_label_get_text(GTK_LABEL(current)));
    GtkWidget* button = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_MENU);
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    // Clicking the button leaves the keyboard focus where it was.
    gtk_widget_set_focus_on_click(button, FALSE);
    gtk_widget_set_tooltip_text(button, wxGetTranslation("Close").utf8_str());
    g_object_set_data(G_OBJECT(button), kPageKey, page);
    // Every button's handler shares the notebook's one Closer.
    g_signal_connect(button, "clicked", G_CALLBACK(OnCloseClicked), closer);
    gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
    g_object_set_data(G_OBJECT(box), kLabelKey, label);
    g_object_set_data(G_OBJECT(box), kButtonKey, button);
    // GTK creates widgets hidden, so the new box and its children are shown explicitly.
    gtk_widget_show_all(box);
    gtk_notebook_set_tab_label(notebook, page, box);
}

void OnTabLabelChanged(GtkWidget* page, GParamSpec*, gpointer data) {
    // A page whose parent is no longer a notebook is left alone.
    GtkWidget* parent = gtk_widget_get_parent(page);
    if (parent && GTK_IS_NOTEBOOK(parent))
        WrapTabLabel(GTK_NOTEBOOK(parent), page, static_cast<Closer*>(data));
}

void OnPageAdded(GtkNotebook* notebook, GtkWidget* page, guint, gpointer data) {
    auto* closer = static_cast<Closer*>(data);
    WrapTabLabel(notebook, page, closer);
    // Notifies each later change of this page's tab label, so the wrap is redone after every title
    // change.
    g_signal_connect(page, "child-notify::tab-label", G_CALLBACK(OnTabLabelChanged), closer);
}

// The tab under a middle click: the press comes on the notebook's own window over the tab row;
// the tab whose label lies nearest along the row is the one clicked.
gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer data) {
    // Only a single press of the middle button; double and triple presses arrive with other event
    // types and are ignored.
    if (event->type != GDK_BUTTON_PRESS || event->button != 2)
        return FALSE;
    gpointer owner = nullptr;
    gdk_window_get_user_data(event->window, &owner);
    // Presses delivered to windows of the pages inside the notebook are ignored; only the
    // notebook's own window, which holds the tab row, counts.
    if (owner != widget)
        return FALSE;
    GtkNotebook* notebook = GTK_NOTEBOOK(widget);
    GtkWidget* nearest = nullptr;
    int best = INT_MAX;
    for (int i = 0; i < gtk_notebook_get_n_pages(notebook); ++i) {
        GtkWidget* page = gtk_notebook_get_nth_page(notebook, i);
        const wxRect tab = OnScreen(gtk_notebook_get_tab_label(notebook, page));
        if (tab.IsEmpty())
            continue;
        const int x = int(event->x_root);
        // Zero inside the tab, otherwise the gap to its nearer edge: for a tab from 100 to 199, a
        // press at 250 gives 51 and one at 150 gives 0. With the strict comparison below, a tie
        // goes to the earlier tab.
        const int distance = x < tab.x ? tab.x - x : x > tab.GetRight() ? x - tab.GetRight() : 0;
        if (distance < best) {
            best = distance;
            nearest = page;
        }
    }
    if (!nearest)
        return FALSE;
    AskToClose(static_cast<Closer*>(data), nearest);
    // TRUE keeps GTK from handling the press any further.
    return TRUE;
}

GtkWidget* TabPart(wxMDIChildFrame& child, const char* key) {
    GtkNotebook* notebook = NotebookOf(child);
    if (!notebook)
        return nullptr;
    GtkWidget* tab =
        gtk_notebook_get_tab_label(notebook, static_cast<GtkWidget*>(child.GetHandle()));
    if (!tab)
        return nullptr;
    auto* part = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(tab), key));
    // A tab that was never wrapped has no keys, and the tab label itself is returned.
    return part ? part : tab;
}

} // namespace

bool TabsShown(wxMDIParentFrame& frame) {
    GtkNotebook* notebook = NotebookOf(frame);
    // False when there is no notebook.
    return notebook && gtk_notebook_get_show_tabs(notebook);
}

void ShowTabs(wxMDIParentFrame& frame, bool show) {
    if (GtkNotebook* notebook = NotebookOf(frame))
        gtk_notebook_set_show_tabs(notebook, show);
}

void CloseTabsByMouse(wxMDIParentFrame& frame, std::function<void(wxMDIChildFrame*)> close) {
    GtkNotebook* notebook = NotebookOf(frame);
    if (!notebook)
        return;
    // The Closer is allocated once and shared; the delete passed below frees it when the
    // button-press handler is disconnected.
    auto* closer = new Closer{&frame, std::move(close)};
    // The closer lives as long as the notebook's handler that owns it.
    g_signal_connect_data(
        notebook, "button-press-event", G_CALLBACK(OnButtonPress), closer,
        [](gpointer data, GClosure*) { delete static_cast<Closer*>(data); }, GConnectFlags(0));
    // This handler shares the Closer without freeing it.
    g_signal_connect(notebook, "page-added", G_CALLBACK(OnPageAdded), closer);
    // page-added only fires for later pages, so the pages already present are wrapped here.
    for (int i = 0; i < gtk_notebook_get_n_pages(notebook); ++i)
        OnPageAdded(notebook, gtk_notebook_get_nth_page(notebook, i), guint(i), closer);
}

wxRect TabLabelOnScreen(wxMDIChildFrame& child) {
    return OnScreen(TabPart(child, kLabelKey));
}

wxRect CloseButtonOnScreen(wxMDIChildFrame& child) {
    GtkWidget* button = TabPart(child, kButtonKey);
    // An unwrapped tab falls back to its label, which is no button, so the result is empty.
    return button && GTK_IS_BUTTON(button) ? OnScreen(button) : wxRect();
}

wxString TabText(wxMDIChildFrame& child) {
    GtkWidget* label = TabPart(child, kLabelKey);
    // An unwrapped tab falls back to the GtkLabel itself, so its text is still read.
    return label && GTK_IS_LABEL(label) ? wxString::FromUTF8(gtk_label_get_text(GTK_LABEL(label)))
                                        : wxString();
}

} // namespace notebooktabs
