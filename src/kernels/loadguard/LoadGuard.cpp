// The one entry point: which formats a file's signature matches, and each of their checks
// (formats/, one file per format) in the order the toolkit could pick their readers.
#include "kernels/loadguard/LoadGuard.h"

#include "kernels/loadguard/formats/FormatChecks.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace loadguard {

std::size_t MemorySource::Read(std::uint64_t offset, void* out, std::size_t size) const {
    if (offset >= m_Size)
        return 0;
    const std::size_t n = std::min<std::uint64_t>(size, m_Size - offset);
    std::memcpy(out, m_Data + offset, n);
    return n;
}

namespace {

Verdict Refused(const char* format, std::string reason) {
    Verdict v;
    v.allowed = false;
    v.format = format;
    v.reason = std::move(reason);
    return v;
}

} // namespace

Verdict CheckImageHeader(const ByteSource& bytes, std::uint64_t pixelLimit) {
    using namespace formats;
    const Fields f(bytes);
    // Every reader whose signature matches is checked: which of them the toolkit picks depends
    // on the order its handlers were registered in.
    Verdict result;
    auto consider = [&](const char* format, bool matches, auto check) {
        if (!matches || !result.allowed)
            return;
        if (result.format.empty())
            result.format = format;
        if (Problem p = check())
            result = Refused(format, std::move(*p));
    };
    const std::uint64_t limit = pixelLimit;
    consider("BMP", f.StartsWith("BM"), [&] {
        Problem p = CheckDib(f, 14, false, limit);
        return p ? p : CheckBmpData(f);
    });
    consider("PNG", f.StartsWith("\x89PNG\r\n\x1a\n"), [&] { return CheckPng(f, limit); });
    bool jpegEndsEarly = false;
    consider("JPEG", f.StartsWith("\xFF\xD8"), [&] { return CheckJpeg(f, limit, jpegEndsEarly); });
    consider("JPEG XL", LooksLikeJxl(f), [&] { return CheckJxl(f, limit); });
    // The reader takes any version after "GIF".
    consider("GIF", f.StartsWith("GIF"), [&] { return CheckGif(f, limit); });
    const std::optional<std::uint64_t> pnmType = PnmTypeAt(f);
    consider("PNM", pnmType.has_value(), [&] {
        return *pnmType == kPnmCommentNotText ? Problem("its header is not plain text")
                                              : CheckPnm(f, *pnmType, limit);
    });
    consider("PCX", f.StartsWith("\x0A"), [&] { return CheckPcx(f, limit); });
    consider("TIFF", f.StartsWith("II*\0") || f.StartsWith("MM\0*"),
             [&] { return CheckTiff(f, f.StartsWith("MM"), limit); });
    consider("HEIF", LooksLikeHeif(f), [&] { return CheckHeif(f, limit); });
    consider("IFF", f.StartsWith("FORM") && f.StartsWith("ILBM", 8), [] { return CheckIff(); });
    // A WebP file goes to its own reader, never to the animated-cursor one.
    const bool webp = f.StartsWith("RIFF") && f.StartsWith("WEBP", 8);
    consider("WebP", webp, [&] {
        Problem p = CheckWebp(f, limit);
        return p ? Problem("WebP: " + *p) : p; // as the WebP reader's own reasons begin
    });
    consider("ANI", !webp && LooksLikeAni(f), [] { return CheckAni(); });
    // The toolkit takes a file as an icon only when it lists at least one image; an uncompressed
    // TGA starts with the same four bytes.
    std::uint32_t reserved = 1, iconType = 0, iconCount = 0;
    const bool icon = f.U16(0, false, reserved) && reserved == 0 && f.U16(2, false, iconType) &&
                      (iconType == 1 || iconType == 2) && f.U16(4, false, iconCount) &&
                      iconCount > 0;
    consider(iconType == 2 ? "CUR" : "ICO", icon, [&] { return CheckIcon(f, limit); });
    consider("XPM", f.StartsWith("/* XPM */"), [&] { return CheckXpm(f, limit); });
    // A file another reader fails on is offered to the next one: TGA comes last.
    // Behind a whole icon only a size beyond the limit counts: a cursor's hot spot reads as a TGA
    // width of 0, and the TGA reader only sees the file if the icon reader fails on it.
    const bool wholeIcon = icon && PlausibleIcon(f);
    consider("TGA", LooksLikeTga(f), [&] {
        Problem p = CheckTga(f, limit);
        if (p && wholeIcon && p->find("million pixels") == std::string::npos)
            return Problem();
        return p;
    });
    result.endsEarly = result.allowed && jpegEndsEarly;
    return result;
}

Verdict CheckImageHeader(const void* data, std::size_t size, std::uint64_t pixelLimit) {
    return CheckImageHeader(MemorySource(data, size), pixelLimit);
}

} // namespace loadguard
