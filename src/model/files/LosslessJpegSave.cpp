#include "model/files/LosslessJpegSave.h"

#include "kernels/colour/ProfileInFile.h"
#include "kernels/files/FileDescriptor.h"
#include "kernels/jpeg/LosslessTurn.h"
#include "kernels/metadata/CameraMetadata.h"
#include "kernels/pixels/Orientation.h"
#include "model/addon/cAddOnBase.h"
#include "model/addon/cAddOnHandler.h"
#include "model/records/tmCommandHandler.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A JPEG beyond this is no photo this program turns in memory.
constexpr std::int64_t kLargestSource = std::int64_t(512) << 20;

// The whole file, when it is still the one that was opened.
bool ReadUnchanged(const LosslessSource& source, std::vector<unsigned char>& bytes) {
    FileDescriptor fd(::open(source.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info;
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const std::int64_t modified =
        std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    if (source.from.size < 0 || info.st_size != source.from.size ||
        modified != source.from.modifiedNs || info.st_size > kLargestSource)
        return false;
    bytes.resize(std::size_t(info.st_size));
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

} // namespace

int RightAngleTurnOfRecords(const tmCommandHandler& records) {
    const cAddOnHandler* registry = GetAddOnRegistry();
    if (!registry)
        return 0;
    int turn = 1;
    for (int i = 0; i < records.GetCount(); ++i) {
        const tmCommandBase* record = records.GetRecord(i);
        const cAddOnBase* addOn = record ? registry->Get(record->m_AddOnIndex) : nullptr;
        const int step = addOn ? addOn->RightAngleTurn() : 0;
        if (step == 0)
            return 0;
        turn = kernels::ComposeOrientations(turn, step);
    }
    return turn;
}

LosslessJpeg MakeLosslessJpeg(const LosslessSource& source, int width, int height,
                              const CameraMetadata& metadata, std::vector<unsigned char>& file) {
    file.clear();
    const int stored = source.from.orientation;
    if (source.turn == 0 || source.from.jpegQuality <= 0 || !kernels::IsValidOrientation(stored))
        return LosslessJpeg::Unavailable;
    // The copied EXIF must be rewritten to say "upright"; without readable metadata a turned
    // file would keep an orientation that no longer holds.
    if (metadata.Empty() && stored != 1)
        return LosslessJpeg::Unavailable;
    std::vector<unsigned char> original;
    if (!ReadUnchanged(source, original))
        return LosslessJpeg::Unavailable;
    // The picture was turned upright on reading, and then by the user.
    const int turn = kernels::ComposeOrientations(stored, source.turn);
    std::vector<unsigned char> turned;
    switch (kernels::TurnJpegLosslessly(original.data(), original.size(), turn, turned)) {
    case kernels::TurnResult::Done:
        break;
    case kernels::TurnResult::Imperfect:
        return LosslessJpeg::Imperfect;
    case kernels::TurnResult::Failed:
        return LosslessJpeg::Unavailable;
    }
    // The markers were copied, the file's own profile among them, which the document may not
    // have kept (a grey one, say).
    if (!ReplaceJpegColourProfile(turned, source.colourProfile))
        return LosslessJpeg::Unavailable;
    if (metadata.Empty()) {
        file = std::move(turned);
        return LosslessJpeg::Made;
    }
    CarriedMetadata carried = metadata.CarryInto(turned.data(), turned.size(), width, height);
    // Whatever of the metadata could not be rewritten would still describe the stored picture.
    if (carried.file.empty() || !carried.leftOut.empty())
        return LosslessJpeg::Unavailable;
    file = std::move(carried.file);
    return LosslessJpeg::Made;
}
