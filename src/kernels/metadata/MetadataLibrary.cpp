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

// The library's log handler is one for the whole process while files are parsed on many
// threads: each thread counts its own complaints.
thread_local unsigned long t_Complaints = 0;

void CountComplaint(int, const char*) {
    ++t_Complaints;
}

} // namespace

void PrepareMetadataLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
        Exiv2::LogMsg::setHandler(CountComplaint);
        // The XMP toolkit is not thread-safe by itself and its set-up must happen exactly once.
        Exiv2::XmpParser::initialize(LockXmp, nullptr);
        // HEIF, AVIF, JPEG XL and CR3 keep their metadata in ISO media boxes, which the library
        // reads only when asked to.
        Exiv2::enableBMFF(true);
    });
}

MetadataComplaints::MetadataComplaints() : m_Start(t_Complaints) {
    PrepareMetadataLibrary();
}

MetadataComplaints::~MetadataComplaints() = default;

int MetadataComplaints::Count() const {
    return int(t_Complaints - m_Start);
}

void MetadataComplaints::Reset() {
    m_Start = t_Complaints;
}
