#include "model/display/tmSelectionHandler.h"

#include <utility>

wxIMPLEMENT_CLASS(tmSelectionHandler, wxObject);

void tmSelectionHandler::Normalize() {
    if (m_X2 < m_X1)
        std::swap(m_X1, m_X2);
    if (m_Y2 < m_Y1)
        std::swap(m_Y1, m_Y2);
}

wxRect tmSelectionHandler::UsableRect(int imageWidth, int imageHeight) const {
    if (!m_Selected || (m_X1 == m_X2 && m_Y1 == m_Y2))
        return wxRect();
    const wxRect selected(wxPoint(m_X1, m_Y1), wxPoint(m_X2, m_Y2));
    return selected.Intersect(wxRect(0, 0, imageWidth, imageHeight));
}
