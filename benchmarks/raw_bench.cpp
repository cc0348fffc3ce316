// Developing a 24-megapixel camera DNG: our reader into the picture's own memory, against a
// plain LibRaw call into RGB with the same settings, and the whole open through the decoder
// helper. `dcraw_emu -w` on the same file is timed from the shell for the table.
#include "kernels/codecs/RawCodec.h"
#include "kernels/pixels/PixelAlloc.h"
#include "model/files/OpenImage.h"

#include "DngFiles.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <libraw/libraw.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::vector<unsigned char>& Dng24MP() {
    static const std::vector<unsigned char> file = [] {
        dngfiles::DngRecipe recipe;
        recipe.width = 6000;
        recipe.height = 4000;
        return dngfiles::MakeDng(recipe);
    }();
    return file;
}

// The same file on disk, removed at the end; TM_BENCH_KEEP_DNG names a path to keep it at (for
// timing dcraw_emu on it).
struct DngOnDisk {
    std::string path;
    bool keep = false;
    DngOnDisk() {
        const char* kept = std::getenv("TM_BENCH_KEEP_DNG");
        keep = kept && *kept;
        path = keep ? kept : "/tmp/tm-bench-raw-" + std::to_string(::getpid()) + ".dng";
        const std::vector<unsigned char>& bytes = Dng24MP();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ~DngOnDisk() {
        if (!keep)
            std::remove(path.c_str());
    }
};

const std::string& DngPath() {
    static const DngOnDisk file;
    return file.path;
}

class FreshPixels : public decoder::PixelSink {
public:
    kernels::ImageBuffer Take(const decoder::PictureInfo& info) override {
        m_Rgb.reset(kernels::AllocPixels(std::size_t(info.width) * std::size_t(info.height) * 3));
        kernels::ImageBuffer buffer;
        buffer.rgb = m_Rgb.get();
        buffer.width = info.width;
        buffer.height = info.height;
        return buffer;
    }

private:
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t, Free> m_Rgb;
};

void BM_Raw24MP_Ours(benchmark::State& state) {
    const std::vector<unsigned char>& file = Dng24MP();
    for (auto _ : state) {
        FreshPixels sink;
        const decoder::DecodeOutcome outcome =
            codecs::raw::Decode(file.data(), file.size(), 100000000, sink);
        if (!outcome.decoded)
            state.SkipWithError(outcome.reason.c_str());
    }
}

// The least a program can do with LibRaw to get the same RGB picture.
void BM_Raw24MP_LibRawDirect(benchmark::State& state) {
    const std::vector<unsigned char>& file = Dng24MP();
    for (auto _ : state) {
        auto raw = std::make_unique<LibRaw>();
        raw->imgdata.params.use_camera_wb = 1;
        raw->imgdata.params.output_bps = 8;
        raw->imgdata.params.output_color = 1;
        int error = 0;
        if (raw->open_buffer(const_cast<unsigned char*>(file.data()), file.size()) != 0 ||
            raw->unpack() != 0 || raw->dcraw_process() != 0) {
            state.SkipWithError("LibRaw failed");
            break;
        }
        libraw_processed_image_t* image = raw->dcraw_make_mem_image(&error);
        benchmark::DoNotOptimize(image);
        LibRaw::dcraw_clear_mem(image);
    }
}

void BM_Raw24MP_Helper(benchmark::State& state) {
    const wxString path = wxString::FromUTF8(DngPath());
    for (auto _ : state) {
        OpenedImage opened;
        if (!OpenImageFile(path, opened))
            state.SkipWithError(opened.reason.utf8_string().c_str());
    }
}

} // namespace

BENCHMARK(BM_Raw24MP_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Raw24MP_LibRawDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Raw24MP_Helper)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
