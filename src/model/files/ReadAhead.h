#pragma once
// Reading the next photo of a folder while the user still looks at the current one, so that the
// step to it shows at once. One read at a time, on a worker thread of its own, through the same
// decoder helper as every open. Nothing here touches a window or an image of the toolkit: the
// caller makes the image from what it takes, as after any decode.
#include "kernels/decoder/DecoderProcess.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>
#include <wx/string.h>

class ReadAhead {
public:
    ReadAhead() = default;
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    // Stops a read that still runs (its helper is killed) and waits for the thread.
    ~ReadAhead();

    // Starts reading the photo after (`forward`) or before `current` in its folder, among files
    // with one of `extensions` (see NeighbourInFolder). A read started before is dropped.
    void StartNeighbour(const wxString& current, bool forward,
                        const std::vector<std::string>& extensions);
    // Starts reading `path` itself. A read started before is dropped.
    void StartFile(const wxString& path);

    // The picture of `path` when it is the one read ahead, it decoded, and the file is still the
    // one that was read (same file, size and modification time): true with `out` filled, after
    // waiting for the read to end if it still runs. While waiting, `cancel` (when given) is
    // looked at; once set, the read is stopped and false returned. False in every other case:
    // the caller then reads the file itself. What was read ahead is given out once. May run on
    // a worker thread while the owner's thread waits for it; every other member belongs to the
    // owner's thread.
    bool Take(const wxString& path, decoder::Decoded& out,
              const std::atomic<bool>* cancel = nullptr);

    // Drops whatever was read or is being read.
    void Drop();

    // The file the last read went to (empty before a read or when no neighbour was found). Tests.
    wxString Target() const;

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        bool operator==(const Identity& other) const;
    };
    static bool IdentityOf(const struct stat& info, Identity& out);
    void Start(const wxString& current, bool forward, const std::vector<std::string>& extensions,
               bool neighbour);
    void Work(wxString current, bool forward, std::vector<std::string> extensions, bool neighbour);

    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
    mutable std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Running = false;
    bool m_Finished = false;
    std::string m_Target; // UTF-8 of the path read
    Identity m_Identity;
    decoder::Decoded m_Decoded;
};
