#include "kernels/files/PendingTemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A slot goes Free -> Filling (its name is being copied in) -> Creating (the file may appear any
// moment) -> Present -> Free.
enum State : int { kFree, kFilling, kCreating, kPresent };

struct Slot {
    std::atomic<int> state{kFree};
    int folder = -1;
    char name[64] = {};
};

// More than the files a batch ever writes at the same time.
constexpr int kSlots = 128;
Slot g_Slots[kSlots];
std::atomic<bool> g_Stopping{false};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

} // namespace

PendingTemporaryFile::PendingTemporaryFile(int folder, const char* name) {
    const size_t length = std::strlen(name);
    if (length >= sizeof(Slot::name))
        return;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (g_Slots[i].state.compare_exchange_strong(expected, kFilling)) {
            g_Slots[i].folder = folder;
            std::memcpy(g_Slots[i].name, name, length + 1);
            m_Slot = i;
            return;
        }
    }
}

PendingTemporaryFile::~PendingTemporaryFile() {
    if (m_Slot >= 0)
        g_Slots[m_Slot].state.store(kFree);
}

bool PendingTemporaryFile::MayCreate() {
    // The slot is marked before the stop is looked at, and the handler marks the stop before it
    // looks at the slots: one of the two always sees the other.
    if (m_Slot >= 0)
        g_Slots[m_Slot].state.store(kCreating);
    return !g_Stopping.load();
}

void PendingTemporaryFile::Created() {
    if (m_Slot >= 0)
        g_Slots[m_Slot].state.store(kPresent);
}

void RemovePendingTemporaryFiles() {
    const int savedErrno = errno;
    g_Stopping.store(true);
    for (Slot& slot : g_Slots) {
        int state = slot.state.load();
        // Another thread is making this file right now, having seen no stop: give it a moment to
        // finish, or the file would appear after we looked. When the handler runs on that very
        // thread the wait is in vain but short, and the file is never made: the program ends
        // before the thread goes on.
        for (int waited = 0; state == kCreating && waited < 100; ++waited) {
            const timespec pause{0, 1000000};
            nanosleep(&pause, nullptr);
            state = slot.state.load();
        }
        if (state == kCreating || state == kPresent)
            unlinkat(slot.folder, slot.name, 0);
    }
    errno = savedErrno;
}
