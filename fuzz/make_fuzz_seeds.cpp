// make_fuzz_seeds <folder>: writes the seed corpora of the fuzz targets into <folder>/load,
// <folder>/rename_plan and <folder>/resize_field.
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <wx/image.h>
#include <wx/init.h>

namespace {

// The temporary stream truncates the file and closes at the end of the statement; if it cannot be
// opened, nothing is written and no error is shown.
void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Two bytes, low byte first: Le16(2) gives 02 00.
std::string Le16(unsigned v) {
    return std::string{char(v & 0xFF), char(v >> 8)};
}

} // namespace

// Returns 2 when the folder argument is missing or there are extra ones.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <folder>\n");
        return 2;
    }
    // The toolkit must be initialised and the image handlers registered before SaveFile can find a
    // writer for each format.
    wxInitializer toolkit;
    wxInitAllImageHandlers();
    const std::string root = argv[1];
    // The empty suffix creates the root first, since mkdir makes one level at a time; failures are
    // ignored, so existing folders are fine.
    for (const char* sub : {"", "/load", "/rename_plan", "/resize_field"})
        ::mkdir((root + sub).c_str(), 0755);

    // A small picture with alpha in every format the toolkit writes.
    wxImage picture(9, 7);
    // Adds the alpha plane; formats that cannot store alpha drop it when saving.
    picture.InitAlpha();
    // RGB bytes sit interleaved, three per pixel, and alpha has one per pixel; the casts wrap
    // modulo 256, e.g. pixel 9 gets red 261 mod 256 = 5.
    for (int i = 0; i < 9 * 7; ++i) {
        picture.GetData()[3 * i] = static_cast<unsigned char>(i * 29);
        picture.GetData()[3 * i + 1] = static_cast<unsigned char>(i * 7);
        picture.GetData()[3 * i + 2] = static_cast<unsigned char>(255 - i);
        picture.GetAlpha()[i] = static_cast<unsigned char>(i * 4);
    }
    const struct {
        const char* name;
        wxBitmapType type;
    } formats[] = {{"a.bmp", wxBITMAP_TYPE_BMP},  {"a.png", wxBITMAP_TYPE_PNG},
                   {"a.jpg", wxBITMAP_TYPE_JPEG}, {"a.pcx", wxBITMAP_TYPE_PCX},
                   {"a.pnm", wxBITMAP_TYPE_PNM},  {"a.tif", wxBITMAP_TYPE_TIFF},
                   {"a.xpm", wxBITMAP_TYPE_XPM},  {"a.tga", wxBITMAP_TYPE_TGA},
                   {"a.ico", wxBITMAP_TYPE_ICO},  {"a.cur", wxBITMAP_TYPE_CUR}};
    // A format that cannot be written is reported and skipped; the other seeds are still made.
    for (const auto& f : formats)
        if (!picture.SaveFile(root + "/load/" + f.name, f.type))
            std::fprintf(stderr, "could not write %s\n", f.name);
    // The toolkit writes neither GIF nor IFF nor grey PNM: those are made by hand.
    Write(root + "/load/a.gif", "GIF89a" + Le16(2) + Le16(2) + std::string("\x80\0\0", 3) +
                                    std::string("\0\0\0\xFF\xFF\xFF", 6) + "\x2c" + Le16(0) +
                                    Le16(0) + Le16(2) + Le16(2) + std::string(1, '\0') +
                                    std::string("\x02\x02\x84\x51\x00\x3b", 6));
    // Netpbm by hand: P5 is binary grey with a comment line, P3 is ASCII colour with a maximum of
    // 65535, so samples take 16 bits, and P4 is a packed bitmap, one byte per 8-pixel row.
    Write(root + "/load/a.pgm", std::string("P5\n# grey\n3 2\n255\n") + "\x01\x02\x03\x04\x05\x06");
    Write(root + "/load/a.ppm", "P3\n2 1\n65535\n0 0 65535 65535 0 0\n");
    Write(root + "/load/a.pbm", "P4\n8 2\n\xAA\x55");
    Write(root + "/load/a.iff", "FORM" + std::string("\0\0\0\x2E", 4) + "ILBMBMHD" +
                                    std::string("\0\0\0\x14", 4) + std::string("\0\x02\0\x02", 4) +
                                    std::string(4, '\0') + std::string("\x01\0\0\0", 4) +
                                    std::string(8, '\0') + "BODY" + std::string("\0\0\0\x04", 4) +
                                    std::string("\x40\0\x80\0", 4));

    // Rename planner: two texts of up to 40 bytes, a name limit, names.
    Write(root + "/rename_plan/defaults", "IMG\x03NEWNAME\x07"
                                          "d\x05IMG_0001.JPG\x0cIMG_0002.JPG");
    Write(root + "/rename_plan/empty_source", std::string("\0", 1) + "x\x01"
                                                                     "a.txt\x05"
                                                                     "b.txt");
    // Resize field: two sides of the image, then the text typed.
    Write(root + "/resize_field/plain", std::string(8, '\x10') + "400");
    Write(root + "/resize_field/letters", std::string(8, '\x7f') + "20x");
    Write(root + "/resize_field/negative", std::string(8, '\x01') + "-5");
    Write(root + "/resize_field/huge", std::string(8, '\x33') + "99999999999");
    return 0;
}
