#pragma once
#include <functional>

class wxDocument;
class wxString;

// What a document's save shows the user. The windows belong to the user interface, which
// installs itself here; a program without one (the batch command, headless tests) installs
// nothing, and a save then shows no progress and reports a failure in a plain message box.
class tmSaveFeedback {
public:
    // Runs `save`, which writes `document` to `file` while the windows go on handling events,
    // and shows meanwhile that it runs.
    virtual void ShowWhileSaving(const wxDocument& document, const wxString& file,
                                 const std::function<void()>& save) = 0;
    // Tells over the document's window that its save failed.
    virtual void ShowSaveError(const wxDocument& document, const wxString& message,
                               const wxString& caption) = 0;

protected:
    // Never deleted through this interface: the window ends its own life.
    ~tmSaveFeedback() = default;
};

// The installed feedback, or null.
tmSaveFeedback* GetSaveFeedback();
void SetSaveFeedback(tmSaveFeedback* feedback);
