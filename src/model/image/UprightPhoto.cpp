/*
 * Reads the EXIF orientation from the file's bytes and rebuilds the picture upright into a new
 * image, with width and height swapped when the orientation turns it a quarter. The mask and
 * resolution are then carried across before the caller's image is replaced.
 */
#include "model/image/UprightPhoto.h"

#include "base/FileNames.h"
#include "kernels/metadata/ExifOrientation.h"
#include "kernels/pixels/Orientation.h"
#include "model/image/ImageBuffers.h"

void ApplyExifOrientation(const wxString& path, wxImage& image) {
    if (image.IsOk())
        TurnUpright(image, ReadExifOrientation(FileNameBytes(path)));
}

void TurnUpright(wxImage& image, int orientation) {
    // Orientation 1 is already upright.
    if (!image.IsOk() || orientation == 1 || !kernels::IsValidOrientation(orientation))
        return;
    const bool swap = kernels::OrientationSwapsSides(orientation);
    // An orientation that swaps sides turns a 4000 x 3000 picture into a 3000 x 4000 one.
    tmImage upright = NewImage(swap ? image.GetHeight() : image.GetWidth(),
                               swap ? image.GetWidth() : image.GetHeight(), image.HasAlpha());
    // On failure the caller's image is left unchanged.
    if (!upright.IsOk() ||
        !kernels::OrientUpright(ReadBuffer(image), WriteBuffer(upright), orientation))
        return;
    CopyImageProperties(image, upright);
    // The resolution describes the upright picture's axes too.
    // The option names are wxString temporaries: keep the strings themselves, never a pointer
    // into one.
    const wxString x = swap ? wxIMAGE_OPTION_RESOLUTIONY : wxIMAGE_OPTION_RESOLUTIONX;
    // When sides swap, the old Y resolution becomes the new X one, and the reverse.
    const wxString y = swap ? wxIMAGE_OPTION_RESOLUTIONX : wxIMAGE_OPTION_RESOLUTIONY;
    if (image.HasOption(x))
        upright.SetOption(wxIMAGE_OPTION_RESOLUTIONX, image.GetOption(x));
    if (image.HasOption(y))
        upright.SetOption(wxIMAGE_OPTION_RESOLUTIONY, image.GetOption(y));
    if (image.HasOption(wxIMAGE_OPTION_RESOLUTIONUNIT))
        upright.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT,
                          image.GetOption(wxIMAGE_OPTION_RESOLUTIONUNIT));
    // The image is replaced only at the end, so any earlier return keeps the original.
    image = upright;
}
