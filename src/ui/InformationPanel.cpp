/*
 * Builds a label and value grid from the labels ImageInformationRows gives for no document, with
 * the histogram below it. On every idle event it compares the front document with the Source
 * snapshot the rows were made from. Only a changed snapshot refills the rows, and only a different
 * image restarts the worker's count. Grid row i and rows[i] are matched by position, so both calls
 * must list rows in the same order.
 */
#include "ui/InformationPanel.h"

#include "model/tmDocument.h"
#include "ui/InformationHistogram.h"
#include "ui/ImageInformation.h"

#include <wx/docview.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

tmInformationPanel::tmInformationPanel(wxWindow* parent, wxDocManager* documents)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxVSCROLL | wxTAB_TRAVERSAL, "information"),
      m_Documents(documents), m_Histogram(nullptr),
      m_Worker([this](const kernels::Histograms& counted) {
          // A count that arrives after the panel stopped following a document clears the histogram
          // rather than showing it.
          if (m_Source.doc)
              m_Histogram->SetHistograms(counted);
          else
              m_Histogram->Clear();
      }) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, wxSize(10, 4));
    grid->AddGrowableCol(1, 1);
    // Only the labels are used; for null every value is kNoValue.
    for (const tmInformationRow& row : ImageInformationRows(nullptr)) {
        auto* label = new wxStaticText(this, wxID_ANY, row.label);
        // Long values (a deep folder, a damaged file's camera name) are cut in the middle; the
        // whole text is in the tool tip.
        auto* value = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                       wxST_ELLIPSIZE_MIDDLE | wxST_NO_AUTORESIZE);
        value->SetLabelText(row.value);
        label->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
        grid->Add(label, wxSizerFlags().Top());
        grid->Add(value, wxSizerFlags(1).Expand());
        m_Labels.push_back(label);
        m_Values.push_back(value);
    }
    m_Histogram = new tmInformationHistogram(this);
    column->Add(grid, wxSizerFlags().Expand().Border(wxALL, 8));
    column->Add(new wxStaticText(this, wxID_ANY, "Histogram"),
                wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, 8));
    column->Add(m_Histogram, wxSizerFlags().Expand().Border(wxALL, 8));
    SetSizer(column);
    // Vertical scrolling only, in steps of 10 pixels.
    SetScrollRate(0, 10);
    // Sets the scrollable size to the sizer's minimum, so a short panel gets a scroll bar.
    FitInside();

    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        // Skipped so other idle handlers still run.
        event.Skip();
        FollowFrontDocument();
    });
}

// First row whose label text matches, by a linear search.
wxString tmInformationPanel::ValueOf(const wxString& label) const {
    for (size_t i = 0; i < m_Labels.size(); ++i)
        if (m_Labels[i]->GetLabelText() == label)
            return m_Values[i]->GetLabelText();
    return wxString();
}

void tmInformationPanel::FollowFrontDocument() {
    // Hidden, it holds on to no picture and counts nothing; it looks again once shown.
    if (!IsShown()) {
        // Following null releases the held image and resets the rows and histogram, so a panel
        // shown again starts from nothing.
        if (m_Source.doc || m_Source.image.IsOk())
            Follow(nullptr);
        return;
    }
    wxDocument* front = m_Documents ? m_Documents->GetCurrentDocument() : nullptr;
    // A document of any other type yields null and is shown like no document.
    Follow(dynamic_cast<const tmDocument*>(front));
}

void tmInformationPanel::Follow(const tmDocument* doc) {
    Source now;
    if (doc) {
        now.doc = doc;
        now.file = doc->GetFilename();
        now.modified = doc->IsModified();
        now.metadata = doc->m_CameraMetadata.Exif();
        now.image = doc->m_ImageHandler.m_Current;
    }
    // Compared before m_Source is replaced, because the result decides below whether a new count
    // is needed.
    const bool sameImage = now.image.IsSameAs(m_Source.image);
    if (now.doc == m_Source.doc && now.file == m_Source.file && now.modified == m_Source.modified &&
        now.metadata == m_Source.metadata && sameImage)
        return;
    m_Source = now;
    ShowRows(doc);
    // A change of name, modified state or metadata alone refreshes the rows but keeps the
    // histogram already counted.
    if (sameImage)
        return;
    if (now.image.IsOk()) {
        // The result arrives later through the callback set in the constructor.
        m_Worker.Count(now.image);
    } else {
        m_Worker.Forget();
        m_Histogram->Clear();
    }
}

void tmInformationPanel::ShowRows(const tmDocument* doc) {
    const std::vector<tmInformationRow> rows = ImageInformationRows(doc);
    // Bounded by both sizes, so a row list longer or shorter than the grid never indexes past
    // either.
    for (size_t i = 0; i < rows.size() && i < m_Values.size(); ++i) {
        // As text: a '&' in a file name is no mnemonic.
        if (m_Values[i]->GetLabelText() == rows[i].value)
            continue;
        m_Values[i]->SetLabelText(rows[i].value);
        // A missing value gets no tool tip.
        m_Values[i]->SetToolTip(rows[i].value == kNoValue ? wxString() : rows[i].value);
    }
    // Changed texts can change the sizes, so the layout and the scrollable size are both
    // recomputed.
    Layout();
    FitInside();
}
