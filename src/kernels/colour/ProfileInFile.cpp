/*
 * Reads and writes the ICC profile inside JPEG, PNG and TIFF files through Exiv2, with PNG writes
 * done by PutPngProfile instead. Reading checks the magic bytes first so that only those formats
 * reach the library, then passes whatever profile it finds through UsableRgbProfile. Writing opens
 * the bytes in memory, replaces or clears the profile, and copies the rewritten buffer back only
 * when all of it could be read. Every Exiv2 call sits inside a try, so an exception becomes an
 * empty or false result.
 */
#include "kernels/colour/ProfileInFile.h"

#include "kernels/colour/ColourProfile.h"
#include "kernels/colour/PngProfileChunk.h"
#include "kernels/metadata/MetadataLibrary.h"

#include <cstring>
#include <exiv2/exiv2.hpp>

namespace {

// Only the formats that carry profiles this program reads go to the library.
bool CarriesProfiles(const unsigned char* data, std::size_t size) {
    static const unsigned char kJpeg[] = {0xFF, 0xD8};
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const unsigned char kTiffLittle[] = {'I', 'I', 42, 0};
    static const unsigned char kTiffBig[] = {'M', 'M', 0, 42};
    auto startsWith = [&](const unsigned char* magic, std::size_t length) {
        return size >= length && std::memcmp(data, magic, length) == 0;
    };
    return startsWith(kJpeg, sizeof kJpeg) || startsWith(kPng, sizeof kPng) ||
           startsWith(kTiffLittle, sizeof kTiffLittle) || startsWith(kTiffBig, sizeof kTiffBig);
}

} // namespace

std::vector<unsigned char> ReadColourProfile(const unsigned char* data, std::size_t size) {
    // The cap keeps the size within a 32-bit signed long before it is passed to Exiv2.
    if (!data || size > std::size_t(0x7fffffff) || !CarriesProfiles(data, size))
        return {};
    PrepareMetadataLibrary();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(data, long(size));
        if (!image.get())
            return {};
        image->readMetadata();
        if (!image->iccProfileDefined())
            return {};
        const Exiv2::DataBuf* icc = image->iccProfile();
        // A zero or negative size_ counts as no profile.
        if (!icc || icc->size_ <= 0)
            return {};
        return UsableRgbProfile(icc->pData_, std::size_t(icc->size_));
    } catch (...) {
        // A profile that cannot be read is as good as none.
    }
    return {};
}

namespace {

// Writes `icc` into the file of `type` (the JPEG's APP2 segments, the TIFF's profile tag) in place
// of any there; an empty one removes it.
bool WriteProfile(std::vector<unsigned char>& file, const std::vector<unsigned char>& icc,
                  int type) {
    PrepareMetadataLibrary();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(file.data(), long(file.size()));
        if (!image.get() || image->imageType() != type)
            return false;
        // Whatever metadata the file already holds is read so that it is written back with it.
        image->readMetadata();
        if (icc.empty()) {
            image->clearIccProfile();
        } else {
            Exiv2::DataBuf profile(icc.data(), long(icc.size()));
            image->setIccProfile(profile, true);
        }
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        // If the in-memory io cannot be reopened, written stays 0 and the check below returns
        // false with `file` unchanged.
        const long written = io.open() == 0 ? io.size() : 0;
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf bytes = io.read(written);
        io.close();
        // A short read also fails, so a partial buffer never replaces the file.
        if (written <= 0 || bytes.size_ != written)
            return false;
        file.assign(bytes.pData_, bytes.pData_ + written);
        return true;
    } catch (...) {
        return false;
    }
}

// Used for every format, not only JPEG: it bounds the file for the conversion to long and the
// profile by kMaxColourProfileBytes.
bool FitsAJpeg(const std::vector<unsigned char>& file, const std::vector<unsigned char>& icc) {
    return !file.empty() && file.size() <= std::size_t(0x7fffffff) &&
           icc.size() <= kMaxColourProfileBytes;
}

} // namespace

bool EmbedColourProfile(std::vector<unsigned char>& file, const std::vector<unsigned char>& icc) {
    // An empty profile leaves the file as it is here, whereas ReplaceJpegColourProfile removes the
    // existing one.
    if (icc.empty())
        return true;
    if (!FitsAJpeg(file, icc))
        return false;
    // PutPngProfile returns false without touching a non-PNG file, so control falls through to
    // JPEG and then TIFF, each of which WriteProfile rejects on an image type mismatch.
    if (PutPngProfile(file, icc))
        return true;
    return WriteProfile(file, icc, Exiv2::ImageType::jpeg) ||
           WriteProfile(file, icc, Exiv2::ImageType::tiff);
}

bool ReplaceJpegColourProfile(std::vector<unsigned char>& file,
                              const std::vector<unsigned char>& icc) {
    return FitsAJpeg(file, icc) && WriteProfile(file, icc, Exiv2::ImageType::jpeg);
}
