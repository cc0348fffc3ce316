#pragma once
// The batch rename tool: the Tools menu add-on and its dialog. The dialog only gathers the
// directory and the two texts and shows results; listing, planning and renaming live in
// kernels/rename/BatchRename.h, which works on absolute paths only.

#include "kernels/rename/BatchRename.h"
#include "model/addon/cAddOnBase.h"

#include <wx/dialog.h>
#include <wx/filefn.h>

class wxBitmapButton;
class wxButton;
class wxCloseEvent;
class wxCommandEvent;
class wxListCtrl;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;

// Tools > "Fast rename...": opens the rename dialog; never touches the document.
class tmRename : public cAddOnBase {
public:
    tmRename();
    short Execute(tmImageHandler* images) override;
};

class tmRenameDlg : public wxDialog {
public:
    enum {
        ID_DIALOG = 1,
        ID_BTDIRECTORY = 1001,
        ID_WXSTATICTEXT1 = 1002,
        ID_EDTSOURCEDIRECTORY = 1003,
        ID_WXSTATICTEXT2 = 1004,
        ID_WXSTATICTEXT3 = 1005,
        ID_EDTSOURCENAME = 1006,
        ID_EDTRENAMETO = 1007,
        ID_LISTCTRL = 1008,
        ID_GROUPBOX = 1009,
        ID_BTPREVIEW = 1011,
        ID_BTLISTFILE = 1013,
    };

    tmRenameDlg(wxWindow* parent, const wxString& title);
    // Gives the program back the working folder it had: a later Print to File or relative path
    // must not land in the folder that was renamed.
    ~tmRenameDlg() override;

    // Lists the directory's plain files with "---" as new names or, with `preview`, only the
    // files that would be renamed with their new names. With `preview` it also keeps the plan
    // that RenameFiles carries out and returns whether some new name is taken.
    bool ListFiles(bool preview);
    // Renames the files of the plan made by the last ListFiles(true), reports the count, and
    // returns whether every rename succeeded; RenamedCount() then tells how many were done.
    bool RenameFiles();
    int RenamedCount() const { return m_Renamed; }

    wxButton* m_ListFile = nullptr;
    wxButton* m_Cancel = nullptr;
    wxButton* m_Preview = nullptr;
    wxButton* m_OK = nullptr;
    wxListCtrl* m_List = nullptr;
    wxTextCtrl* m_RenameTo = nullptr;
    wxTextCtrl* m_SourceName = nullptr;
    wxStaticText* m_RenameToLabel = nullptr;
    wxStaticText* m_SourceNameLabel = nullptr;
    wxTextCtrl* m_SourceDirectory = nullptr;
    wxStaticText* m_DirectoryLabel = nullptr;
    wxBitmapButton* m_Directory = nullptr;
    wxStaticBox* m_Options = nullptr;

private:
    // The dialog enters the folders it lists (typed paths are relative to the last one).
    const wxString m_StartDirectory = wxGetCwd();

    void CreateControls();
    wxString EnterDirectory();
    // Tells the user why a plan that is not ok cannot be carried out.
    void ShowRefusal() const;

    void OnListFile(wxCommandEvent& event);
    void OnPreview(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnDirectory(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    batchrename::Plan m_Plan;
    int m_Renamed = 0;

    wxDECLARE_EVENT_TABLE();
};
