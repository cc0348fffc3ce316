/*
 * Keeps the quality list and the chosen value behind the Save As dialog's customize hook, in step
 * with the choice control while the dialog shows it. The selection is read on each change and
 * again when the dialog hands values over, after which the control pointer is dropped.
 */
#include "model/files/SaveAsDialog.h"

#include <algorithm>
#include <wx/intl.h>

namespace {

constexpr int kOffered[] = {100, 95, 90, 85, 80, 75};

} // namespace

SaveQualityChoice::SaveQualityChoice(int current)
    : m_Offered(std::begin(kOffered), std::end(kOffered)), m_Chosen(std::clamp(current, 1, 100)) {
    if (std::find(m_Offered.begin(), m_Offered.end(), m_Chosen) == m_Offered.end()) {
        m_Offered.push_back(m_Chosen);
        std::sort(m_Offered.begin(), m_Offered.end(), std::greater<int>());
    }
}

bool SaveQualityChoice::Choose(int quality) {
    const auto at = std::find(m_Offered.begin(), m_Offered.end(), quality);
    if (at == m_Offered.end())
        return false;
    m_Chosen = quality;
    m_Picked = true;
    // With no control shown, only the values change.
    if (m_Choice)
        m_Choice->SetSelection(int(at - m_Offered.begin()));
    return true;
}

void SaveQualityChoice::AddCustomControls(wxFileDialogCustomize& customizer) {
    customizer.AddStaticText(wxGetTranslation("Quality:"));
    wxArrayString labels;
    for (const int quality : m_Offered)
        labels.Add(wxString::Format("%d", quality));
    // m_Offered always holds at least the six fixed qualities, so labels is never empty here.
    m_Choice = customizer.AddChoice(labels.size(), &labels[0]);
    m_Choice->SetSelection(
        int(std::find(m_Offered.begin(), m_Offered.end(), m_Chosen) - m_Offered.begin()));
    // Taken at once as well: the dialog may end without handing the controls' values over.
    m_Choice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        TakeSelection();
        m_Picked = true;
    });
}

void SaveQualityChoice::TransferDataFromCustomControls() {
    TakeSelection();
    m_Choice = nullptr;
}

void SaveQualityChoice::TakeSelection() {
    if (!m_Choice)
        return;
    const int selected = m_Choice->GetSelection();
    if (selected >= 0 && size_t(selected) < m_Offered.size())
        m_Chosen = m_Offered[size_t(selected)];
}

tmSaveAsDialog::tmSaveAsDialog(wxWindow* parent, const wxString& directory, const wxString& name,
                               const wxString& wildcard, int quality)
    : wxFileDialog(parent, wxGetTranslation("Save As"), directory, name, wildcard,
                   wxFD_SAVE | wxFD_OVERWRITE_PROMPT),
      m_Quality(quality) {
    SetCustomizeHook(m_Quality);
}
