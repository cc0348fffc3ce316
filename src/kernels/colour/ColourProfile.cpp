#include "kernels/colour/ColourProfile.h"

#include <cstdint>
#include <cstring>
#include <lcms2.h>
#include <memory>

namespace {

struct CloseProfile {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, CloseProfile>;

Profile OpenProfile(const unsigned char* data, std::size_t size) {
    if (!data || size == 0 || size > kMaxColourProfileBytes)
        return Profile();
    return Profile(cmsOpenProfileFromMem(data, cmsUInt32Number(size)));
}

std::uint32_t BigEndian32(const unsigned char* at) {
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 |
           std::uint32_t(at[3]);
}

// The ICC header: the profile's size first, its colour space at 16, "acsp" at 36.
constexpr std::size_t kHeaderBytes = 128;

} // namespace

std::vector<unsigned char> UsableRgbProfile(const unsigned char* data, std::size_t size) {
    // lcms2 accepts a declared size below the real one; the header check keeps the two equal,
    // so that what is kept is exactly the profile.
    if (!LooksLikeRgbProfile(data, size))
        return {};
    const Profile profile = OpenProfile(data, size);
    if (!profile || cmsGetColorSpace(profile.get()) != cmsSigRgbData)
        return {};
    // lcms2 reads tags only when asked: a transform to sRGB reads those the screen will need, so
    // that a profile with broken ones goes now rather than when the picture is shown.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM check = srgb ? cmsCreateTransform(profile.get(), TYPE_RGB_8, srgb, TYPE_RGB_8,
                                                    INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE)
                               : nullptr;
    if (srgb)
        cmsCloseProfile(srgb);
    if (!check)
        return {};
    cmsDeleteTransform(check);
    return std::vector<unsigned char>(data, data + size);
}

bool LooksLikeRgbProfile(const unsigned char* data, std::size_t size) {
    return data && size >= kHeaderBytes && size <= kMaxColourProfileBytes &&
           BigEndian32(data) == size && BigEndian32(data + 16) == std::uint32_t(cmsSigRgbData) &&
           BigEndian32(data + 36) == std::uint32_t(cmsMagicNumber);
}

std::string ColourProfileName(const std::vector<unsigned char>& icc) {
    if (icc.empty())
        return "sRGB";
    const Profile profile = OpenProfile(icc.data(), icc.size());
    std::string name;
    if (profile) {
        char text[256] = {};
        if (cmsGetProfileInfoASCII(profile.get(), cmsInfoDescription, "en", "US", text,
                                   sizeof text - 1) > 0)
            name.assign(text, strnlen(text, sizeof text));
    }
    // Printable ASCII only, trimmed: the description is the file's, not ours.
    std::string clean;
    for (const char c : name)
        if (c >= 0x20 && c < 0x7f)
            clean += c;
    const std::size_t first = clean.find_first_not_of(' ');
    const std::size_t last = clean.find_last_not_of(' ');
    if (first == std::string::npos)
        return "Unnamed profile";
    return clean.substr(first, last - first + 1);
}
