#include "kernels/metadata/MetadataLibrary.h"

#include <exiv2/exiv2.hpp>
#include <mutex>

namespace {

std::mutex& XmpMutex() {
    static std::mutex mutex;
    return mutex;
}

void LockXmp(void*, bool lock) {
    if (lock)
        XmpMutex().lock();
    else
        XmpMutex().unlock();
}

} // namespace

void PrepareMetadataLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::LogMsg::setHandler(nullptr);
        // The XMP toolkit is not thread-safe by itself and its set-up must happen exactly once.
        Exiv2::XmpParser::initialize(LockXmp, nullptr);
    });
}
