#pragma once
// What the batch does when it is told to stop (Ctrl+C, kill, a closed terminal): the hidden
// temporary files of the saves under way are removed, then the signal ends the program as it
// would have. A file already in place stays, whole; a nameless temporary file needs no removal.

namespace batch {

// While it lives, SIGINT, SIGTERM and SIGHUP are handled so; the handlers found before come back
// when it ends.
class RemoveTemporariesOnStop {
public:
    RemoveTemporariesOnStop();
    ~RemoveTemporariesOnStop();
    RemoveTemporariesOnStop(const RemoveTemporariesOnStop&) = delete;
    RemoveTemporariesOnStop& operator=(const RemoveTemporariesOnStop&) = delete;
};

} // namespace batch
