/*
 * Builds ICC profiles with lcms2 and returns their bytes: Adobe RGB and Display P3 from primaries,
 * a D65 white and one curve for all channels, plus grey and built-in sRGB, each serialised and
 * closed by SaveProfile.
 */
#pragma once
// RGB profiles made with lcms2 from their published primaries, as ICC bytes, so the tests need
// no profile files.
#include <cstdint>
#include <lcms2.h>
#include <vector>

namespace fixtures {

// Asks lcms2 for the size, then writes into a buffer of that size; a null profile or failed query
// gives an empty vector, and any non-null profile is closed.
inline std::vector<std::uint8_t> SaveProfile(cmsHPROFILE profile) {
    std::vector<std::uint8_t> icc;
    cmsUInt32Number size = 0;
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size)) {
        icc.resize(size);
        cmsSaveProfileToMem(profile, icc.data(), &size);
    }
    if (profile)
        cmsCloseProfile(profile);
    return icc;
}

inline std::vector<std::uint8_t> RgbProfile(const cmsCIExyYTRIPLE& primaries,
                                            cmsToneCurve* curve) {
    cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    std::vector<std::uint8_t> icc = SaveProfile(cmsCreateRGBProfile(&d65, &primaries, curves));
    cmsFreeToneCurve(curve);
    return icc;
}

// Adobe RGB (1998): gamma 563/256.
inline std::vector<std::uint8_t> AdobeRgb() {
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
    return RgbProfile(primaries, cmsBuildGamma(nullptr, 563.0 / 256.0));
}

// Display P3: the P3 primaries with sRGB's curve.
inline std::vector<std::uint8_t> DisplayP3() {
    const cmsCIExyYTRIPLE primaries = {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
    // Parametric type 4 takes gamma 2.4, a, b, the linear slope 1/12.92 and the threshold 0.04045.
    const cmsFloat64Number srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return RgbProfile(primaries, cmsBuildParametricToneCurve(nullptr, 4, srgbCurve));
}

inline std::vector<std::uint8_t> Grey() {
    cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    std::vector<std::uint8_t> icc = SaveProfile(cmsCreateGrayProfile(&d65, curve));
    cmsFreeToneCurve(curve);
    return icc;
}

inline std::vector<std::uint8_t> Srgb() {
    return SaveProfile(cmsCreate_sRGBProfile());
}

} // namespace fixtures
