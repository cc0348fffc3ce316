#pragma once
// One running editor per user and display. A second launch hands its files to the first, which
// opens them as new tabs and comes to the front, and then ends. The two meet through a socket in
// the user's own runtime folder ($XDG_RUNTIME_DIR); without that folder every launch is an
// editor of its own.
#include <functional>
#include <memory>
#include <wx/arrstr.h>
#include <wx/ipc.h>
#include <wx/string.h>

class wxSingleInstanceChecker;

class tmSingleInstance {
public:
    tmSingleInstance();
    ~tmSingleInstance();
    tmSingleInstance(const tmSingleInstance&) = delete;
    tmSingleInstance& operator=(const tmSingleInstance&) = delete;

    // True when another editor runs for this user and display and took `files` (absolute
    // paths): this launch has nothing more to do. False when this launch is the editor.
    bool HandOver(const wxArrayString& files);

    // Once this launch is the editor: later launches' files are passed to `open`, after which
    // `raise` brings the window to the front.
    void Listen(const std::function<void(const wxArrayString&)>& open,
                const std::function<void()>& raise);

    // The socket's path, empty without a runtime folder.
    const wxString& SocketPath() const { return m_SocketPath; }

private:
    wxString m_SocketPath;
    std::unique_ptr<wxSingleInstanceChecker> m_Checker;
    std::unique_ptr<wxServer> m_Server;
};

// The argument that skips all this (tests, and any check that starts the editor as a child).
inline constexpr const char* kNewInstanceArgument = "--new-instance";
