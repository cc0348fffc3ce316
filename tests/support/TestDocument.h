#pragma once
// A document as the framework creates it (with its own command processor), minus the view: for
// tests that make, undo and replay changes without any window.
#include "model/tmDocument.h"

#include <wx/image.h>

class TestDocument : public tmDocument {
public:
    TestDocument() { SetCommandProcessor(OnCreateCommandProcessor()); }
    explicit TestDocument(const wxImage& image) : TestDocument() {
        m_ImageHandler.SetLoaded(image);
    }
};
