#pragma once
// The colours of the screen the pictures are shown on. The windows tell the model the screen's
// ICC profile (empty means sRGB); each view converts what it draws from its picture's profile to
// that one. The pixels of a document are never converted.
#include "kernels/colour/RgbTransform.h"

#include <cstdint>
#include <memory>
#include <vector>

void SetScreenColourProfile(const std::vector<std::uint8_t>& icc);
const std::vector<std::uint8_t>& ScreenColourProfile();
// Changes whenever the screen's profile does: a kept conversion made before is stale.
std::uint64_t ScreenColourGeneration();

// The conversion from one picture profile to the screen's, made again only when either changes.
// Null when there is nothing to convert (see colour::RgbTransform::Make).
class ScreenConversion {
public:
    const colour::RgbTransform* For(const std::vector<std::uint8_t>& pictureProfile);

private:
    bool m_Made = false;
    std::uint64_t m_Generation = 0;
    std::vector<std::uint8_t> m_PictureProfile;
    std::shared_ptr<const colour::RgbTransform> m_Transform;
};
