#include "ui/FullScreenViews.h"

#include "model/tmDocument.h"
#include "ui/CMirovaView.h"
#include "ui/tmCanvas.h"

#include <algorithm>
#include <wx/docview.h>

namespace {

tmCanvas* CanvasOf(tmDocument* doc) {
    auto* view = doc ? dynamic_cast<CMirovaView*>(doc->GetFirstView()) : nullptr;
    return view ? view->m_Canvas : nullptr;
}

tmDocument* DocumentOf(const tmCanvas* canvas) {
    return canvas && canvas->m_View ? canvas->m_View->GetImageDocument() : nullptr;
}

// Long enough for a window manager to give the window its old size back.
constexpr int kWaitForOldSizeMs = 2000;

} // namespace

tmFullScreenViews::tmFullScreenViews() {
    m_StopWaiting.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { StopWaiting(); });
}

void tmFullScreenViews::Enter(wxDocManager& manager) {
    StopWaiting();
    m_Kept.clear();
    for (wxObject* object : manager.GetDocuments()) {
        auto* doc = dynamic_cast<tmDocument*>(object);
        tmCanvas* canvas = CanvasOf(doc);
        if (!canvas)
            continue;
        m_Kept.push_back({canvas, doc->m_ImageViewer.GetPlacement(), canvas->GetClientSize()});
        canvas->SetBackgroundColour(tmCanvas::FullScreenBackgroundColour());
        // Fitted again as the window grows to the screen.
        if (doc->m_ImageHandler.m_Current.IsOk())
            doc->m_ImageViewer.FitToWindow(tmImageViewer::Fit::kWindow);
        canvas->Refresh(false);
    }
}

void tmFullScreenViews::Leave(wxDocManager& manager) {
    StopWaiting();
    // Pictures opened while in full screen go back to the normal background too.
    for (wxObject* object : manager.GetDocuments())
        if (tmCanvas* canvas = CanvasOf(dynamic_cast<tmDocument*>(object))) {
            canvas->SetBackgroundColour(tmCanvas::BackgroundColour());
            canvas->Refresh(false);
        }
    for (Kept& kept : m_Kept) {
        if (!DocumentOf(kept.canvas))
            continue;
        Restore(kept);
        // The window shrinks back later: a scroll position is only whole at the old size.
        if (kept.canvas->GetClientSize() != kept.size) {
            kept.canvas->Bind(wxEVT_SIZE, &tmFullScreenViews::OnCanvasSize, this);
            m_Waiting.push_back(kept);
        }
    }
    m_Kept.clear();
    if (!m_Waiting.empty())
        m_StopWaiting.StartOnce(kWaitForOldSizeMs);
}

void tmFullScreenViews::Restore(const Kept& kept) {
    tmDocument* doc = DocumentOf(kept.canvas);
    if (!doc)
        return;
    doc->m_ImageViewer.SetPlacement(kept.placement);
    doc->UpdateAllViews(nullptr, nullptr);
}

void tmFullScreenViews::OnCanvasSize(wxSizeEvent& event) {
    event.Skip();
    auto* canvas = dynamic_cast<tmCanvas*>(event.GetEventObject());
    // After the canvas's own handling of the size, which fits a fitted picture.
    CallAfter([this, canvas] {
        const auto it = std::find_if(m_Waiting.begin(), m_Waiting.end(),
                                     [&](const Kept& kept) { return kept.canvas == canvas; });
        if (it == m_Waiting.end() || !it->canvas)
            return;
        Restore(*it);
        if (it->canvas->GetClientSize() == it->size) {
            it->canvas->Unbind(wxEVT_SIZE, &tmFullScreenViews::OnCanvasSize, this);
            m_Waiting.erase(it);
        }
    });
}

void tmFullScreenViews::StopWaiting() {
    m_StopWaiting.Stop();
    for (Kept& kept : m_Waiting)
        if (kept.canvas)
            kept.canvas->Unbind(wxEVT_SIZE, &tmFullScreenViews::OnCanvasSize, this);
    m_Waiting.clear();
}
