#pragma once
#include <functional>

class wxDocument;
class wxString;

// What a document shows while its file is read. The windows belong to the user interface, which
// installs itself here; a program without one installs nothing, and a load then runs plainly.
class tmLoadFeedback {
public:
    // Runs `load`, which reads `file` into `document` while the windows go on handling events.
    // When it takes more than a moment it shows that it runs, with a way to stop it: `cancel` is
    // called then (it only asks; `load` still returns as usual).
    virtual void ShowWhileLoading(const wxDocument& document, const wxString& file,
                                  const std::function<void()>& load,
                                  const std::function<void()>& cancel) = 0;

protected:
    // Never deleted through this interface: the window ends its own life.
    ~tmLoadFeedback() = default;
};

// The installed feedback, or null.
tmLoadFeedback* GetLoadFeedback();
void SetLoadFeedback(tmLoadFeedback* feedback);
