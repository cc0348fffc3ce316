#pragma once
// The named temporary files of saves in progress, listed where a signal handler can find them.
//
// A save that must give its temporary file a name (where the system offers no nameless file)
// claims a slot for it first; a handler for SIGINT, SIGTERM or SIGHUP calls
// RemovePendingTemporaryFiles() before letting the signal end the program, so an interrupted run
// leaves no half-written hidden file behind. The slots are a fixed table of plain atomics, so the
// handler takes no lock and allocates nothing.

// One temporary name while it may exist on disk. Construct it before the file is made; the file
// must be renamed or removed before it is destroyed.
class PendingTemporaryFile {
public:
    // `folder` is a descriptor of the folder that will hold `name` (at most 63 bytes); it must
    // stay open as long as this object lives. When every slot is taken the file is made without
    // one, which only means an interrupted run might leave it.
    PendingTemporaryFile(int folder, const char* name);
    ~PendingTemporaryFile();
    PendingTemporaryFile(const PendingTemporaryFile&) = delete;
    PendingTemporaryFile& operator=(const PendingTemporaryFile&) = delete;

    // Call right before making the file. False when the program is being stopped by a signal: the
    // handler may already have looked at this slot, so the file must not be made at all.
    bool MayCreate();
    // Call once the attempt to make the file has returned, whether or not it succeeded.
    void Created();

private:
    int m_Slot = -1;
};

// Removes every listed temporary file and makes every later MayCreate() refuse. Async-signal-safe;
// meant for a handler of a signal that ends the program.
void RemovePendingTemporaryFiles();
