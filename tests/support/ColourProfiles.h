#pragma once
// Colour profiles made by lcms2 for the tests (Adobe RGB (1998) and Display P3 like ones, sRGB,
// a grey one), none read from any file.
#include <lcms2.h>
#include <string>
#include <vector>

namespace testprofiles {

inline std::vector<unsigned char> Saved(cmsHPROFILE profile) {
    std::vector<unsigned char> bytes;
    cmsUInt32Number size = 0;
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}

inline void Describe(cmsHPROFILE profile, const char* description) {
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
}

// Adobe RGB (1998): its primaries, D65 and gamma 2.2.
inline std::vector<unsigned char> AdobeRgb(const char* description = "Adobe RGB (1998)") {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    Describe(profile, description);
    return Saved(profile);
}

inline std::vector<unsigned char> Grey() {
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    cmsFreeToneCurve(gamma);
    Describe(profile, "Grey Gamma 2.2");
    return Saved(profile);
}

// Display P3, as phones tag their photos: the P3 primaries with sRGB's curve.
inline std::vector<unsigned char> DisplayP3() {
    const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
    const cmsFloat64Number srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsFreeToneCurve(curve);
    Describe(profile, "Display P3");
    return Saved(profile);
}

inline std::vector<unsigned char> Srgb() {
    return Saved(cmsCreate_sRGBProfile());
}

// sRGB with a private tag of 150 KB.
inline std::vector<unsigned char> LargeSrgb() {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    const std::vector<unsigned char> filler(150000, 0x3C);
    cmsWriteRawTag(profile, cmsTagSignature(0x74657374), filler.data(),
                   cmsUInt32Number(filler.size()));
    return Saved(profile);
}

} // namespace testprofiles
