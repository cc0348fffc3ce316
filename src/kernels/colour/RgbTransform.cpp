#include "kernels/colour/RgbTransform.h"

#include "kernels/pixels/Parallel.h"

#include <lcms2.h>

namespace colour {

namespace {

// lcms2 reports a bad profile through its error handler; the open then fails, which is all the
// program needs to know. Without this it would print to stderr.
void QuietLcmsErrors(cmsContext, cmsUInt32Number, const char*) {}

struct ProfileCloser {
    void operator()(void* profile) const {
        if (profile)
            cmsCloseProfile(profile);
    }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

Profile OpenProfile(const std::vector<std::uint8_t>& icc) {
    static const bool quiet = [] {
        cmsSetLogErrorHandler(QuietLcmsErrors);
        return true;
    }();
    (void)quiet;
    if (icc.empty())
        return Profile(cmsCreate_sRGBProfile());
    return Profile(cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size())));
}

bool IsRgb(const Profile& profile) {
    return profile && cmsGetColorSpace(profile.get()) == cmsSigRgbData;
}

// Whether the transform leaves every value of a 17-step grid as it is (the 8-bit ends and the
// steps of 16 between), which is how two profiles of the same colours behave.
bool LeavesColoursAsTheyAre(cmsHTRANSFORM transform) {
    std::vector<std::uint8_t> grid;
    grid.reserve(17 * 17 * 17 * 3);
    for (int r = 0; r <= 256; r += 16)
        for (int g = 0; g <= 256; g += 16)
            for (int b = 0; b <= 256; b += 16) {
                grid.push_back(std::uint8_t(std::min(r, 255)));
                grid.push_back(std::uint8_t(std::min(g, 255)));
                grid.push_back(std::uint8_t(std::min(b, 255)));
            }
    std::vector<std::uint8_t> out(grid.size());
    cmsDoTransform(transform, grid.data(), out.data(), cmsUInt32Number(grid.size() / 3));
    return out == grid;
}

} // namespace

std::shared_ptr<const RgbTransform> RgbTransform::Make(const std::vector<std::uint8_t>& source,
                                                       const std::vector<std::uint8_t>& target) {
    if (source == target)
        return nullptr;
    const Profile from = OpenProfile(source);
    const Profile to = OpenProfile(target);
    if (!IsRgb(from) || !IsRgb(to))
        return nullptr;
    // No cache: the transform is shared by the threads that draw.
    cmsHTRANSFORM handle = cmsCreateTransform(from.get(), TYPE_RGB_8, to.get(), TYPE_RGB_8,
                                              INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    if (!handle)
        return nullptr;
    if (LeavesColoursAsTheyAre(handle)) {
        cmsDeleteTransform(handle);
        return nullptr;
    }
    return std::shared_ptr<const RgbTransform>(new RgbTransform(handle));
}

RgbTransform::~RgbTransform() {
    cmsDeleteTransform(m_Handle);
}

void RgbTransform::Apply(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const {
    // lcms2 counts pixels in 32 bits.
    constexpr std::size_t kMost = std::size_t(1) << 30;
    while (pixels > 0) {
        const std::size_t part = std::min(pixels, kMost);
        cmsDoTransform(m_Handle, in, out, cmsUInt32Number(part));
        in += part * 3;
        out += part * 3;
        pixels -= part;
    }
}

void RgbTransform::ApplyRows(const std::uint8_t* in, std::size_t inStride, std::uint8_t* out,
                             std::size_t outStride, int width, int rows) const {
    if (width <= 0 || rows <= 0)
        return;
    kernels::ParallelFor(std::size_t(rows), std::max<std::size_t>(1, 65536 / std::size_t(width)),
                         [&](std::size_t begin, std::size_t end) {
                             for (std::size_t y = begin; y < end; ++y)
                                 Apply(in + y * inStride, out + y * outStride, std::size_t(width));
                         });
}

bool IsRgbProfile(const std::vector<std::uint8_t>& icc) {
    return IsRgb(OpenProfile(icc));
}

const std::vector<std::uint8_t>& SrgbProfileBytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> icc;
        const Profile srgb = OpenProfile({});
        cmsUInt32Number size = 0;
        if (srgb && cmsSaveProfileToMem(srgb.get(), nullptr, &size) && size > 0) {
            icc.resize(size);
            if (!cmsSaveProfileToMem(srgb.get(), icc.data(), &size))
                icc.clear();
        }
        return icc;
    }();
    return bytes;
}

} // namespace colour
