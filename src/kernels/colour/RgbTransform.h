#pragma once
// Converting 8-bit RGB pixels from the colour space of one ICC profile to another's with lcms2:
// relative colorimetric, without black-point compensation, as a colour-managed viewer shows a
// photo on its screen. No toolkit here.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace colour {

class RgbTransform {
public:
    // The conversion from `source` to `target` (ICC bytes; empty means sRGB), or null when there
    // is nothing to convert: both describe the same colours (sRGB to sRGB, say), either is not an
    // RGB profile, or lcms2 refuses one of them. The caller shows the pixels as they are then.
    static std::shared_ptr<const RgbTransform> Make(const std::vector<std::uint8_t>& source,
                                                    const std::vector<std::uint8_t>& target);
    ~RgbTransform();
    RgbTransform(const RgbTransform&) = delete;
    RgbTransform& operator=(const RgbTransform&) = delete;

    // Converts `pixels` packed RGB triples from `in` to `out` (which may be `in`). Safe from
    // several threads at once.
    void Apply(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const;
    // The same on rows of `width` pixels, `stride` bytes apart in both, split across the cores.
    void ApplyRows(const std::uint8_t* in, std::size_t inStride, std::uint8_t* out,
                   std::size_t outStride, int width, int rows) const;

private:
    explicit RgbTransform(void* handle) : m_Handle(handle) {}
    void* m_Handle; // cmsHTRANSFORM
};

// Whether `icc` is a profile lcms2 reads whose colour space is RGB (an empty one counts: sRGB).
bool IsRgbProfile(const std::vector<std::uint8_t>& icc);

// sRGB as lcms2 builds it, as ICC bytes: what copies and prints are converted to.
const std::vector<std::uint8_t>& SrgbProfileBytes();

} // namespace colour
