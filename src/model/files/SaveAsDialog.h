#pragma once
// The file dialog of Save As, with the JPEG quality to save at. GTK's file chooser tells a
// customize hook nothing when the file type changes, so the choice is always there; the caller
// applies it only where the chosen file type has a quality (SaveTypeHasQuality).
#include <vector>
#include <wx/filedlg.h>
#include <wx/filedlgcustomize.h>

class SaveQualityChoice : public wxFileDialogCustomizeHook {
public:
    // `current`: the quality the document saves at now, chosen to begin with.
    explicit SaveQualityChoice(int current);

    // The qualities offered, best first: 100, 95, 90, 85, 80, 75 and `current` among them.
    const std::vector<int>& Offered() const { return m_Offered; }
    int Chosen() const { return m_Chosen; }
    // Whether the user picked a quality rather than leaving the one offered first.
    bool Picked() const { return m_Picked; }
    // What a pick in the list does; false for a quality not offered.
    bool Choose(int quality);

    void AddCustomControls(wxFileDialogCustomize& customizer) override;
    void TransferDataFromCustomControls() override;

private:
    void TakeSelection();

    std::vector<int> m_Offered;
    int m_Chosen;
    bool m_Picked = false;
    wxFileDialogChoice* m_Choice = nullptr; // while the dialog shows it
};

class tmSaveAsDialog : public wxFileDialog {
public:
    tmSaveAsDialog(wxWindow* parent, const wxString& directory, const wxString& name,
                   const wxString& wildcard, int quality);

    SaveQualityChoice& Quality() { return m_Quality; }

private:
    SaveQualityChoice m_Quality;
};
