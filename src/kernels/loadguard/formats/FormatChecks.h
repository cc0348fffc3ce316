#pragma once
// The check of each format, one file each beside this header; CheckImageHeader (LoadGuard.cpp)
// decides from the signatures which of them a file gets. A new rule goes into the file of its
// format, with a case in tests/logic/loadguard/LoadGuardTest.cpp; a new format gets a file of its
// own, a declaration here and a line in CheckImageHeader. Internal to loadguard/.
#include "kernels/loadguard/formats/CheckCommon.h"

#include <cstdint>
#include <optional>

namespace loadguard::formats {

// BmpCheck.cpp: the bitmap header at `at` (a BMP file's at 14, or an icon image's, which stores
// twice its height).
Problem CheckDib(const Fields& f, std::uint64_t at, bool iconHeight, std::uint64_t limit);
// The picture data of a BMP file, against the amount its header promises.
Problem CheckBmpData(const Fields& f);

// AniCheck.cpp: RIFF files the toolkit's animated-cursor reader would take.
bool LooksLikeAni(const Fields& f);
Problem CheckAni();

// GifCheck.cpp
Problem CheckGif(const Fields& f, std::uint64_t limit);

// HeifCheck.cpp: HEIF and AVIF, by the brands of the ftyp box.
bool LooksLikeHeif(const Fields& f);
Problem CheckHeif(const Fields& f, std::uint64_t limit);

// IconCheck.cpp: ICO and CUR; PlausibleIcon tells whether the icon reader takes the file whole.
Problem CheckIcon(const Fields& f, std::uint64_t limit);
bool PlausibleIcon(const Fields& f);

// IffCheck.cpp
Problem CheckIff();

// JxlCheck.cpp: the bare codestream or the container.
bool LooksLikeJxl(const Fields& f);
Problem CheckJxl(const Fields& f, std::uint64_t limit);

// JpegCheck.cpp: `endsEarly` tells whether the file ends before the picture's end marker.
Problem CheckJpeg(const Fields& f, std::uint64_t limit, bool& endsEarly);

// PcxCheck.cpp
Problem CheckPcx(const Fields& f, std::uint64_t limit);

// PngCheck.cpp
Problem CheckPng(const Fields& f, std::uint64_t limit);

// PnmCheck.cpp: PnmTypeAt finds the type digit, or kPnmCommentNotText; CheckPnm reads the header
// after it.
// Leading comment lines hold bytes no text does: the reader's view of the file is unknowable.
inline constexpr std::uint64_t kPnmCommentNotText = ~std::uint64_t(0);
std::optional<std::uint64_t> PnmTypeAt(const Fields& f);
Problem CheckPnm(const Fields& f, std::uint64_t typeAt, std::uint64_t limit);

// TgaCheck.cpp: LooksLikeTga stands in for the signature TGA lacks.
bool LooksLikeTga(const Fields& f);
Problem CheckTga(const Fields& f, std::uint64_t limit);

// TiffCheck.cpp
Problem CheckTiff(const Fields& f, bool bigEndian, std::uint64_t limit);

// WebpCheck.cpp: a RIFF file of form WEBP.
Problem CheckWebp(const Fields& f, std::uint64_t limit);

// XpmCheck.cpp
Problem CheckXpm(const Fields& f, std::uint64_t limit);

} // namespace loadguard::formats
