#pragma once
// Colour profiles made by lcms2 for the tests: an Adobe RGB (1998) like one, a grey one, and a
// CMYK-tagged one, none read from any file.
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

// sRGB with a private tag of 150 KB.
inline std::vector<unsigned char> LargeSrgb() {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    const std::vector<unsigned char> filler(150000, 0x3C);
    cmsWriteRawTag(profile, cmsTagSignature(0x74657374), filler.data(),
                   cmsUInt32Number(filler.size()));
    return Saved(profile);
}

} // namespace testprofiles
