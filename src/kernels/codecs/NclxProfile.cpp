// An ICC profile made with lcms2 for the colours an nclx box describes, so the screen shows such a
// picture through the same profile path as one with an embedded ICC profile.
#include "kernels/codecs/HeifCodec.h"

#include <cmath>
#include <lcms2.h>
#include <optional>

namespace codecs::heif {

namespace {

// An H.273 transfer as the parameters of lcms2's curve type 4:
// Y = (aX + b)^g for X >= d, else cX.
struct Curve {
    double g, a, b, c, d;
};

std::optional<Curve> CurveOf(int transfer) {
    // Rec. 709's curve, shared by 601 and 2020: 1.099 L^0.45 - 0.099, 4.5 L below 0.018.
    constexpr Curve kRec709 = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
    constexpr Curve kSrgb = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    switch (transfer) {
    case 1:
    case 6:
    case 14:
    case 15:
        return kRec709;
    case 2:  // unspecified: taken as sRGB, as viewers do
    case 13: // sRGB
        return kSrgb;
    case 4:
        return Curve{2.2, 1, 0, 0, 0};
    case 5:
        return Curve{2.8, 1, 0, 0, 0};
    case 7: // SMPTE 240M
        return Curve{1 / 0.45, 1 / 1.1115, 0.1115 / 1.1115, 1 / 4.0, 0.0913};
    case 8:
        return Curve{1, 1, 0, 0, 0};
    default:
        // PQ, HLG and the logarithmic curves have no place in an 8-bit display profile.
        return std::nullopt;
    }
}

bool Near(float a, double b) {
    return std::fabs(double(a) - b) < 0.002;
}

bool IsSrgb(const NclxColours& n) {
    return (n.transfer == 13 || n.transfer == 2) && Near(n.red[0], 0.64) && Near(n.red[1], 0.33) &&
           Near(n.green[0], 0.30) && Near(n.green[1], 0.60) && Near(n.blue[0], 0.15) &&
           Near(n.blue[1], 0.06) && Near(n.white[0], 0.3127) && Near(n.white[1], 0.3290);
}

bool Plausible(const float xy[2]) {
    return xy[0] > 0 && xy[0] < 1 && xy[1] > 0 && xy[1] < 1;
}

} // namespace

std::vector<unsigned char> ProfileForNclx(const NclxColours& nclx) {
    const std::optional<Curve> curve = CurveOf(nclx.transfer);
    if (!curve || IsSrgb(nclx) || !Plausible(nclx.red) || !Plausible(nclx.green) ||
        !Plausible(nclx.blue) || !Plausible(nclx.white))
        return {};
    const cmsCIExyY white = {nclx.white[0], nclx.white[1], 1.0};
    const cmsCIExyYTRIPLE primaries = {{nclx.red[0], nclx.red[1], 1.0},
                                       {nclx.green[0], nclx.green[1], 1.0},
                                       {nclx.blue[0], nclx.blue[1], 1.0}};
    const cmsFloat64Number parameters[5] = {curve->g, curve->a, curve->b, curve->c, curve->d};
    cmsToneCurve* tone = cmsBuildParametricToneCurve(nullptr, 4, parameters);
    if (!tone)
        return {};
    cmsToneCurve* curves[3] = {tone, tone, tone};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(tone);
    if (!profile)
        return {};
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    if (text) {
        cmsMLUsetASCII(text, "en", "US", "HEIF colour description");
        cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
        cmsMLUfree(text);
    }
    std::vector<unsigned char> bytes;
    cmsUInt32Number size = 0;
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    cmsCloseProfile(profile);
    return bytes;
}

} // namespace codecs::heif
