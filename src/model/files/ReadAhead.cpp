/*
 * Reads one file ahead on a thread of its own and hands its decoded picture to a later Take for
 * that same, unchanged file. Start drops any earlier read, joining its thread, before launching
 * Work. Work picks the file, decodes it and publishes path, identity and result under m_Mutex.
 * Take waits for that, checks the file and clears the result either way, so a read is given out at
 * most once.
 */
#include "model/files/ReadAhead.h"

#include "base/Settings.h"
#include "kernels/files/FileDescriptor.h"
#include "model/files/FolderSteps.h"

#include <chrono>
#include <fcntl.h>
#include <utility>

ReadAhead::~ReadAhead() {
    Drop();
}

bool ReadAhead::Identity::operator==(const Identity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

bool ReadAhead::IdentityOf(const struct stat& info, Identity& out) {
    if (!S_ISREG(info.st_mode))
        return false;
    out.device = info.st_dev;
    out.inode = info.st_ino;
    out.size = info.st_size;
    out.modified = info.st_mtim;
    return true;
}

void ReadAhead::Drop() {
    // m_Stop is set before the join and is passed to the decode as its stop flag. A running decode
    // can then be cut short rather than finishing before the join returns.
    m_Stop = true;
    if (m_Thread.joinable())
        m_Thread.join();
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Running = false;
    m_Finished = false;
    m_Target.clear();
    m_Decoded = decoder::Decoded();
}

void ReadAhead::StartNeighbour(const wxString& current, bool forward,
                               const std::vector<std::string>& extensions) {
    Start(current, forward, extensions, true);
}

void ReadAhead::StartFile(const wxString& path) {
    Start(path, true, {}, false);
}

void ReadAhead::Start(const wxString& current, bool forward,
                      const std::vector<std::string>& extensions, bool neighbour) {
    Drop();
    // Cleared only after Drop has joined the old thread, so the old read's stop request cannot
    // carry over into the new one.
    m_Stop = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Running = true;
    }
    // The folder is listed on the worker too: the step that starts this must not wait for it.
    m_Thread = std::thread(&ReadAhead::Work, this, current, forward, extensions, neighbour);
}

void ReadAhead::Work(wxString current, bool forward, std::vector<std::string> extensions,
                     bool neighbour) {
    const wxString path = neighbour ? NeighbourInFolder(current, forward, extensions) : current;
    decoder::Decoded decoded;
    Identity identity;
    bool known = false;
    if (!path.empty() && !m_Stop) {
        // The identity below comes from this descriptor, not the name, so it describes the very
        // file that is decoded even if the name is replaced meanwhile.
        FileDescriptor fd(::open(path.fn_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat info {};
        if (fd.get() >= 0 && ::fstat(fd.get(), &info) == 0 && IdentityOf(info, identity)) {
            known = true;
            decoded = decoder::DecodeFileInHelper(fd.get(), settings::MaxImagePixels(), &m_Stop);
        }
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The path is kept only when the file opened and was a regular file; an empty target makes the
    // next Take return false.
    m_Target = known ? std::string(path.utf8_string()) : std::string();
    m_Identity = identity;
    m_Decoded = std::move(decoded);
    m_Running = false;
    m_Finished = true;
    m_Done.notify_all();
}

bool ReadAhead::Take(const wxString& path, decoder::Decoded& out, const std::atomic<bool>* cancel) {
    // No join here: this may run on a worker of the caller's, and only the owner's thread starts
    // and joins the reading thread.
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (m_Running) {
        if (cancel && *cancel) {
            m_Stop = true; // the helper is killed; the thread ends on its own
            return false;
        }
        // The timeout exists because nothing notifies when `cancel` is set: the flag is looked at
        // every 20 ms while the read runs.
        m_Done.wait_for(lock, std::chrono::milliseconds(20));
    }
    const bool same = m_Finished && !m_Target.empty() && m_Target == path.utf8_string() &&
                      m_Decoded.outcome == decoder::Outcome::Decoded;
    Identity now;
    struct stat info {};
    // The file is looked up again by name; a save between the read and the take changes its
    // identity and the decoded copy is thrown away.
    const bool unchanged =
        same && ::stat(path.fn_str(), &info) == 0 && IdentityOf(info, now) && now == m_Identity;
    if (unchanged)
        out = std::move(m_Decoded);
    m_Decoded = decoder::Decoded();
    m_Target.clear();
    m_Finished = false;
    return unchanged;
}

wxString ReadAhead::Target() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return wxString::FromUTF8(m_Target.c_str());
}
