#include "addons/tools/Rename.h"

#include "addons/common/DialogControls.h"
#include "addons/common/DialogKeyboard.h"
#include "base/Pictures.h"
#include "model/image/tmImageHandler.h"

#include <string>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/filefn.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// File names travel as the file system's bytes; the dialog shows and takes wxStrings.
bool ToFileSystem(const wxString& text, std::string& bytes) {
    const wxCharBuffer buffer = text.fn_str();
    bytes.assign(buffer.data(), buffer.length());
    // A text that does not convert comes back empty, and an empty source name would match
    // every file: refuse it instead.
    return text.empty() || !bytes.empty();
}

wxString FromFileSystem(const std::string& bytes) {
    wxString text(bytes.c_str(), *wxConvFileName);
    if (text.empty() && !bytes.empty())
        text = wxString::From8BitData(bytes.c_str(), bytes.size());
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// tmRename

tmRename::tmRename() {
    Init("Fast rename...", "Fast rename several files.", false);
}

short tmRename::Execute(tmImageHandler* images) {
    tmRenameDlg dialog(images ? images->GetParentWindow() : nullptr, "Rename");
    dialog.ShowModal();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// tmRenameDlg

wxBEGIN_EVENT_TABLE(tmRenameDlg, wxDialog)
    EVT_BUTTON(tmRenameDlg::ID_BTLISTFILE, tmRenameDlg::OnListFile)
    EVT_BUTTON(tmRenameDlg::ID_BTPREVIEW, tmRenameDlg::OnPreview)
    EVT_BUTTON(wxID_OK, tmRenameDlg::OnOK)
    EVT_BUTTON(tmRenameDlg::ID_BTDIRECTORY, tmRenameDlg::OnDirectory)
    EVT_CLOSE(tmRenameDlg::OnClose)
wxEND_EVENT_TABLE()

tmRenameDlg::tmRenameDlg(wxWindow* parent, const wxString& title)
    : wxDialog(parent, ID_DIALOG, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxDIALOG_NO_PARENT, "dialog") {
    CreateControls();
    m_SourceDirectory->SetValue(wxGetCwd());
    ListFiles(false);
}

tmRenameDlg::~tmRenameDlg() {
    wxLogNull quiet; // a folder removed meanwhile leaves the working folder where it is
    wxSetWorkingDirectory(m_StartDirectory);
}

void tmRenameDlg::CreateControls() {
    SetTitle("Rename");
    SetIcon(wxNullIcon);
    SetSize(8, 8, 373, 418);
    Centre(wxBOTH);

    // Created in its historical order; ArrangeDialogKeyboard then sets the reading order.
    m_ListFile = WithDialogFont(new wxButton(this, ID_BTLISTFILE, "List Files", wxPoint(96, 352),
                                             wxSize(75, 25), 0, wxDefaultValidator, "btListFile"));
    m_Cancel = WithDialogFont(NewLabelledButton(this, wxID_CANCEL, "Cancel", wxPoint(192, 352),
                                                wxSize(75, 25), "WxCancel"));
    m_Preview = WithDialogFont(new wxButton(this, ID_BTPREVIEW, "Preview", wxPoint(16, 352),
                                            wxSize(75, 25), 0, wxDefaultValidator, "btPreview"));
    m_OK = WithDialogFont(
        NewLabelledButton(this, wxID_OK, "OK", wxPoint(272, 352), wxSize(75, 25), "btOK"));

    m_List = WithDialogFont(
        new wxListCtrl(this, ID_LISTCTRL, wxPoint(30, 136), wxSize(300, 193), wxLC_REPORT));
    // The second column goes in front of the first.
    m_List->InsertColumn(0, "New Name", wxLIST_FORMAT_LEFT, 200);
    m_List->InsertColumn(0, "Old Name", wxLIST_FORMAT_LEFT, 150);

    m_RenameTo =
        WithDialogFont(new wxTextCtrl(this, ID_EDTRENAMETO, "NEWNAME", wxPoint(136, 104),
                                      wxSize(145, 19), 0, wxDefaultValidator, "edtRenameTo"));
    m_SourceName =
        WithDialogFont(new wxTextCtrl(this, ID_EDTSOURCENAME, "IMG", wxPoint(136, 72),
                                      wxSize(145, 19), 0, wxDefaultValidator, "edtSourceName"));
    m_RenameToLabel = WithDialogFont(new wxStaticText(
        this, ID_WXSTATICTEXT3, "Rename to:", wxPoint(40, 104), wxDefaultSize, 0, "WxStaticText3"));
    m_SourceNameLabel =
        WithDialogFont(new wxStaticText(this, ID_WXSTATICTEXT2, "Source Name:", wxPoint(40, 72),
                                        wxDefaultSize, 0, "WxStaticText2"));
    m_SourceDirectory = WithDialogFont(new wxTextCtrl(this, ID_EDTSOURCEDIRECTORY, "c:\\",
                                                      wxPoint(136, 40), wxSize(145, 19), 0,
                                                      wxDefaultValidator, "edtSourceDirectory"));
    m_DirectoryLabel = WithDialogFont(new wxStaticText(
        this, ID_WXSTATICTEXT1, "Directory:", wxPoint(40, 40), wxDefaultSize, 0, "WxStaticText1"));
    m_Directory = WithDialogFont(new wxBitmapButton(
        this, ID_BTDIRECTORY, wxBitmap(pictures::kFolderArrowXpm), wxPoint(288, 35), wxSize(30, 30),
        wxBU_AUTODRAW, wxDefaultValidator, "btDirectory"));
    m_Options = WithDialogFont(
        new wxStaticBox(this, ID_GROUPBOX, "Options", wxPoint(16, 16), wxSize(329, 329)));
    ArrangeDialogKeyboard(*this);
}

wxString tmRenameDlg::EnterDirectory() {
    const wxString typed = m_SourceDirectory->GetValue();
    bool entered = false;
    if (!typed.empty()) {
        wxLogNull quiet; // a directory that cannot be entered only resets the field
        entered = wxSetWorkingDirectory(typed);
    }
    // getcwd gives the absolute path of what was just entered, which is what the listing and
    // the renaming are given; they never look at the working directory themselves.
    const wxString absolute = wxGetCwd();
    if (!entered)
        m_SourceDirectory->SetValue(absolute);
    return absolute;
}

bool tmRenameDlg::ListFiles(bool preview) {
    std::string directory;
    ToFileSystem(EnterDirectory(), directory);
    const batchrename::Listing listing = batchrename::ListDirectory(directory);

    m_Plan = batchrename::Plan();
    m_List->Freeze();
    m_List->DeleteAllItems();
    // Every row goes in at the top, as the list has always shown them.
    auto addRow = [this](const std::string& oldName, const wxString& newName) {
        const long row = m_List->InsertItem(0, FromFileSystem(oldName), 0);
        m_List->SetItemData(row, 0);
        m_List->SetItem(row, 1, newName);
    };
    if (!preview) {
        for (const std::string& name : listing.files)
            addRow(name, "---");
    } else {
        std::string source, replacement;
        const bool convertible = ToFileSystem(m_SourceName->GetValue(), source) &&
                                 ToFileSystem(m_RenameTo->GetValue(), replacement);
        if (convertible)
            m_Plan = batchrename::PlanRename(listing, source, replacement);
        else
            m_Plan.status = batchrename::PlanStatus::BadText; // refused like a separator
        for (const batchrename::RenamePair& pair : m_Plan.pairs)
            addRow(pair.oldName, FromFileSystem(pair.newName));
    }
    m_List->Thaw();
    return preview && m_Plan.status == batchrename::PlanStatus::Taken;
}

bool tmRenameDlg::RenameFiles() {
    m_List->DeleteAllItems();
    const batchrename::RenameResult result = batchrename::RenameFiles(m_Plan);
    m_Plan = batchrename::Plan();
    m_Renamed = static_cast<int>(result.renamed);
    if (!result.allSucceeded())
        return false;
    wxMessageBox(wxString::Format(wxGetTranslation("%d files are renamed!"),
                                  static_cast<int>(result.renamed)),
                 wxGetTranslation("Rename Done"), wxOK | wxCENTRE);
    return true;
}

void tmRenameDlg::ShowRefusal() const {
    using batchrename::PlanStatus;
    const bool aboutOnePair = m_Plan.problem < m_Plan.pairs.size();
    const wxString oldName =
        aboutOnePair ? FromFileSystem(m_Plan.pairs[m_Plan.problem].oldName) : wxString();
    switch (m_Plan.status) {
    case PlanStatus::BadText:
        wxMessageBox(wxGetTranslation("The source name and the new text must not contain "
                                      "\"/\".\nNothing has been renamed."),
                     wxGetTranslation("Invalid Name"), wxOK | wxCENTRE);
        break;
    case PlanStatus::BadName:
        wxMessageBox(wxString::Format(wxGetTranslation("The new name of \"%s\" would be empty, "
                                                       "\".\" or \"..\".\nNothing has been "
                                                       "renamed."),
                                      oldName),
                     wxGetTranslation("Invalid Name"), wxOK | wxCENTRE);
        break;
    case PlanStatus::NameTooLong:
        wxMessageBox(wxString::Format(wxGetTranslation("The new name of \"%s\" would be too "
                                                       "long.\nNothing has been renamed."),
                                      oldName),
                     wxGetTranslation("Invalid Name"), wxOK | wxCENTRE);
        break;
    case PlanStatus::ListingFailed:
        wxMessageBox(wxGetTranslation("The directory cannot be read.\nNothing has been renamed."),
                     "Rename Error", wxOK | wxCENTRE);
        break;
    case PlanStatus::Taken: // told by the caller with its own message
    case PlanStatus::Ok:
        break;
    }
}

void tmRenameDlg::OnListFile(wxCommandEvent&) {
    ListFiles(false);
}

void tmRenameDlg::OnPreview(wxCommandEvent&) {
    ListFiles(true);
}

void tmRenameDlg::OnOK(wxCommandEvent& event) {
    if (ListFiles(true)) {
        wxMessageBox(wxGetTranslation("One or more new files exists! \nPlease move or delete the "
                                      "existing file(s) first\nbefore renaming."),
                     "File Name Exists!", wxOK | wxCENTRE);
        return;
    }
    if (!m_Plan.ok()) {
        // Refused before anything is renamed: the dialog stays open with the preview.
        ShowRefusal();
        return;
    }
    // A rename that stops part-way says how far it got: those files keep their new names.
    if (!RenameFiles())
        wxMessageBox(wxString::Format("Error: Renaming failed!\n%d files had already been renamed.",
                                      RenamedCount()),
                     "Rename Error", wxOK | wxCENTRE);
    // The dialog's own handling ends the modal loop with wxID_OK.
    event.Skip();
}

void tmRenameDlg::OnDirectory(wxCommandEvent&) {
    EnterDirectory();
    wxDirDialog chooser(this, wxGetTranslation("Choose a directory"), m_SourceDirectory->GetValue(),
                        wxDD_DEFAULT_STYLE, wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
    if (chooser.ShowModal() == wxID_OK) {
        m_SourceDirectory->SetValue(chooser.GetPath());
        wxLogNull quiet; // the next listing resets the field if the path cannot be entered
        wxSetWorkingDirectory(chooser.GetPath());
    }
    ListFiles(false);
}

void tmRenameDlg::OnClose(wxCloseEvent&) {
    // The dialog lives on the caller's stack: ending the loop is enough, destroying it here
    // would free it twice.
    if (IsModal()) {
        EndModal(wxID_CANCEL);
    } else {
        SetReturnCode(wxID_CANCEL);
        Hide();
    }
}
