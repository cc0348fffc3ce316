#include "app/SingleInstance.h"

#include "base/FileNames.h"
#include "kernels/handover/HandOver.h"

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <wx/ipc.h>
#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

namespace {

constexpr const char* kTopic = "open";
constexpr const char* kRaiseItem = "raise";

// The user's runtime folder, if it is there and is the user's own, reachable by nobody else.
wxString RuntimeFolder() {
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (!folder || folder[0] != '/')
        return wxString();
    struct stat info;
    if (::stat(folder, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0)
        return wxString();
    return FileNameString(folder);
}

class HandOverConnection : public wxConnection {
public:
    HandOverConnection(const std::function<void(const wxArrayString&)>& open,
                       const std::function<void()>& raise)
        : m_Open(open), m_Raise(raise) {}

    bool OnExecute(const wxString&, const void* data, size_t size, wxIPCFormat) override {
        std::vector<std::string> paths;
        if (!handover::Unpack(data, size, paths))
            return false;
        wxArrayString files;
        for (const std::string& path : paths)
            files.push_back(FileNameString(path));
        // After this exchange has ended: opening may show message boxes, which must not run
        // inside the socket's handler.
        wxTheApp->CallAfter([open = m_Open, raise = m_Raise, files] {
            if (!files.empty())
                open(files);
            raise();
        });
        return true;
    }

    bool OnPoke(const wxString&, const wxString& item, const void*, size_t, wxIPCFormat) override {
        if (item != kRaiseItem)
            return false;
        wxTheApp->CallAfter([raise = m_Raise] { raise(); });
        return true;
    }

private:
    std::function<void(const wxArrayString&)> m_Open;
    std::function<void()> m_Raise;
};

class HandOverServer : public wxServer {
public:
    HandOverServer(const std::function<void(const wxArrayString&)>& open,
                   const std::function<void()>& raise)
        : m_Open(open), m_Raise(raise) {}

    wxConnectionBase* OnAcceptConnection(const wxString& topic) override {
        if (topic != kTopic)
            return nullptr;
        return new HandOverConnection(m_Open, m_Raise);
    }

private:
    std::function<void(const wxArrayString&)> m_Open;
    std::function<void()> m_Raise;
};

} // namespace

tmSingleInstance::tmSingleInstance() {
    const wxString folder = RuntimeFolder();
    if (folder.empty())
        return;
    const char* display = std::getenv("DISPLAY");
    const std::string name = handover::InstanceName(unsigned(::getuid()), display ? display : "");
    m_SocketPath = folder + "/" + wxString::FromUTF8(name) + ".socket";
    m_Checker = std::make_unique<wxSingleInstanceChecker>();
    if (!m_Checker->Create(wxString::FromUTF8(name) + ".lock", folder)) {
        m_Checker.reset();
        m_SocketPath.clear();
    }
}

tmSingleInstance::~tmSingleInstance() {
    // The server removes its socket as it goes.
    m_Server.reset();
}

bool tmSingleInstance::HandOver(const wxArrayString& files) {
    if (!m_Checker || !m_Checker->IsAnotherRunning())
        return false;
    std::vector<std::string> paths;
    for (const wxString& file : files)
        paths.push_back(FileNameBytes(file));
    std::string message;
    if (!handover::Pack(paths, message))
        return false;
    wxLogNull quiet; // a running editor that does not answer is no error: this one starts
    wxClient client;
    std::unique_ptr<wxConnectionBase> connection(
        client.MakeConnection("localhost", m_SocketPath, kTopic));
    if (!connection)
        return false;
    // The toolkit's exchange cannot carry an empty message: a launch without files only asks
    // for the window.
    const bool sent = message.empty()
                          ? connection->Poke(kRaiseItem, kRaiseItem, std::strlen(kRaiseItem))
                          : connection->Execute(message.data(), message.size(), wxIPC_PRIVATE);
    connection->Disconnect();
    return sent;
}

void tmSingleInstance::Listen(const std::function<void(const wxArrayString&)>& open,
                              const std::function<void()>& raise) {
    // Only the first editor listens; one started while another runs (it did not answer, or
    // came with the argument that skips all this) stays an editor of its own.
    if (!m_Checker || m_Checker->IsAnotherRunning())
        return;
    auto server = std::make_unique<HandOverServer>(open, raise);
    wxLogNull quiet;
    if (server->Create(m_SocketPath))
        m_Server = std::move(server);
}
