// make_heif_seeds <folder>: writes small HEIF and AVIF files made by libheif into <folder>, the
// seeds of fuzz_heif: plain, with alpha, turned, with a profile, a colour description and EXIF.
#include "ColourProfiles.h"
#include "HeifFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_heif_seeds <folder>\n");
        return 2;
    }
    const std::string root = argv[1];
    std::filesystem::create_directories(root);
    int n = 0;
    for (heif_compression_format format : {heif_compression_HEVC, heif_compression_AV1}) {
        for (int variant = 0; variant < 4; ++variant) {
            heiffiles::Recipe recipe;
            recipe.format = format;
            recipe.width = 24 + variant * 7;
            recipe.height = 16 + variant * 5;
            recipe.alpha = variant == 1;
            recipe.orientation =
                variant == 2 ? heif_orientation_rotate_90_cw : heif_orientation_normal;
            if (variant == 3)
                recipe.icc = testprofiles::DisplayP3();
            if (variant == 2) {
                recipe.nclxPrimaries = 12;
                recipe.nclxTransfer = 13;
            }
            recipe.exif = heiffiles::Exif("Seed", variant == 2 ? 6 : 1);
            const std::vector<unsigned char> bytes = heiffiles::Make(recipe);
            std::ofstream(root + "/seed" + std::to_string(n++), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
    return 0;
}
