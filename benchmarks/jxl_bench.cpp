// JPEG XL and TIFF at 24 megapixels: our JPEG XL reader against a minimal direct libjxl decode to
// RGB with as many threads, the same reader through the decoder helper, and the lossless saves.
#include "kernels/codecs/JxlCodec.h"
#include "kernels/pixels/Parallel.h"
#include "kernels/pixels/PixelAlloc.h"
#include "model/files/ImageFormats.h"
#include "model/files/OpenImage.h"
#include "model/files/SafeImageWriter.h"

#include "BenchPhoto.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <jxl/decode.h>
#include <jxl/decode_cxx.h>
#include <jxl/thread_parallel_runner.h>
#include <jxl/thread_parallel_runner_cxx.h>
#include <memory>
#include <string>
#include <vector>
#include <wx/filename.h>

namespace {

// AllocPixels memory is released with std::free, which this deleter hands to unique_ptr.
struct FreeDeleter {
    void operator()(std::uint8_t* p) const { std::free(p); }
};

// Wraps the image's RGB data with no alpha plane and leaves every other request field at its
// default.
codecs::EncodeRequest PhotoRequest(const wxImage& image) {
    codecs::EncodeRequest request;
    request.picture =
        kernels::ConstImageBuffer(image.GetData(), nullptr, image.GetWidth(), image.GetHeight());
    return request;
}

// The photo as a lossless JPEG XL file of ours, written once.
const std::vector<unsigned char>& JxlPhoto() {
    // Encoded on the first call and then kept, so every decode case reads the same bytes.
    static const std::vector<unsigned char> bytes = [] {
        const wxImage image = BenchPhoto();
        return codecs::jxl::Encode(PhotoRequest(image)).bytes;
    }();
    return bytes;
}

struct TempFile {
    std::string path;
    ~TempFile() { std::remove(path.c_str()); }
};

const std::string& JxlPhotoFile() {
    // CreateTempFileName makes an empty file under a unique name. That file is removed and the
    // name with .jxl added is used instead. The static TempFile deletes the file at program exit,
    // and the path is returned even if the write failed.
    static TempFile file = [] {
        const wxString base = wxFileName::CreateTempFileName("tm-bench-jxl");
        wxRemoveFile(base);
        TempFile made{std::string((base + ".jxl").fn_str())};
        const std::vector<unsigned char>& bytes = JxlPhoto();
        if (FILE* f = std::fopen(made.path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return made;
    }();
    return file.path;
}

// Fresh pixel memory per picture, as the helper takes it.
class FreshPixels : public decoder::PixelSink {
public:
    // Each call replaces, and so frees, the previous buffer of width * height * 3 bytes, counted
    // in size_t.
    kernels::ImageBuffer Take(const decoder::PictureInfo& info) override {
        const std::size_t pixels = std::size_t(info.width) * std::size_t(info.height);
        rgb.reset(kernels::AllocPixels(pixels * 3));
        kernels::ImageBuffer b;
        b.rgb = rgb.get();
        b.width = info.width;
        b.height = info.height;
        return b;
    }
    std::unique_ptr<std::uint8_t, FreeDeleter> rgb;
};

void BM_JxlDecode24MP_Ours(benchmark::State& state) {
    const std::vector<unsigned char>& file = JxlPhoto();
    for (auto _ : state) {
        // The sink is made inside the loop, so each iteration pays for fresh pixel memory.
        FreshPixels sink;
        if (!codecs::jxl::Decode(file.data(), file.size(), std::uint64_t(1) << 40, sink).decoded) {
            state.SkipWithError("the photo did not decode");
            break;
        }
        benchmark::DoNotOptimize(sink.rgb.get());
    }
}

// The least a caller of libjxl can do: one RGB buffer, the same threads, no colour or metadata.
void BM_JxlDecode24MP_Direct(benchmark::State& state) {
    const std::vector<unsigned char>& file = JxlPhoto();
    for (auto _ : state) {
        // Decoder and runner are built inside the loop, so their setup is timed. The runner is
        // sized by kernels::ThreadCount(), the same count the reader runs with.
        JxlDecoderPtr dec = JxlDecoderMake(nullptr);
        JxlThreadParallelRunnerPtr runner =
            JxlThreadParallelRunnerMake(nullptr, std::size_t(kernels::ThreadCount()));
        JxlDecoderSetParallelRunner(dec.get(), JxlThreadParallelRunner, runner.get());
        // The whole file is given and the input closed. Running short of data therefore ends in
        // the default branch instead of a wait for more.
        JxlDecoderSubscribeEvents(dec.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE);
        JxlDecoderSetInput(dec.get(), file.data(), file.size());
        JxlDecoderCloseInput(dec.get());
        // Alignment 0 means no row padding. The size libjxl reports below then fits the xsize *
        // ysize * 3 bytes allocated at BASIC_INFO.
        const JxlPixelFormat format = {3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
        std::unique_ptr<std::uint8_t, FreeDeleter> rgb;
        bool done = false;
        while (!done) {
            // BASIC_INFO allocates, NEED_IMAGE_OUT_BUFFER hands that buffer over, and FULL_IMAGE
            // ends the loop. Any other status, an error included, skips the case.
            switch (JxlDecoderProcessInput(dec.get())) {
            case JXL_DEC_BASIC_INFO: {
                JxlBasicInfo info;
                JxlDecoderGetBasicInfo(dec.get(), &info);
                rgb.reset(kernels::AllocPixels(std::size_t(info.xsize) * info.ysize * 3));
                break;
            }
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
                std::size_t size = 0;
                JxlDecoderImageOutBufferSize(dec.get(), &format, &size);
                JxlDecoderSetImageOutBuffer(dec.get(), &format, rgb.get(), size);
                break;
            }
            case JXL_DEC_FULL_IMAGE:
                done = true;
                break;
            default:
                state.SkipWithError("libjxl did not decode the photo");
                return;
            }
        }
        benchmark::DoNotOptimize(rgb.get());
    }
}

void BM_JxlOpen24MP_Helper(benchmark::State& state) {
    const std::string& path = JxlPhotoFile();
    // The server runs across all iterations, so only the opens are timed. A failed open breaks out
    // of the loop and still reaches the stop.
    decoder::StartDecoderServer();
    for (auto _ : state) {
        OpenedImage opened;
        if (!OpenImageFile(path, opened)) {
            state.SkipWithError("the photo did not open");
            break;
        }
        benchmark::DoNotOptimize(opened.image.GetData());
    }
    decoder::StopDecoderServer();
}

void BM_JxlSave24MP_Effort3(benchmark::State& state) {
    // The MB counter, bytes / 1e6, is written over each iteration, so it shows the last file's
    // size.
    const wxImage image = BenchPhoto();
    for (auto _ : state) {
        const codecs::Encoded file = codecs::jxl::Encode(PhotoRequest(image));
        if (file.bytes.empty()) {
            state.SkipWithError("the photo was not encoded");
            break;
        }
        state.counters["MB"] = double(file.bytes.size()) / 1e6;
    }
}

void BM_TiffSave24MP_Deflate(benchmark::State& state) {
    wxImage image = BenchPhoto();
    // The image gets options for 90, while WriteImageSafely gets a default SaveOptions{}. The same
    // .tif path is written over each iteration and removed after the loop, also when the loop
    // broke out.
    SetSaveOptions(image, wxBITMAP_TYPE_TIFF, 90);
    const wxString base = wxFileName::CreateTempFileName("tm-bench-tiff");
    wxRemoveFile(base);
    const wxString path = base + ".tif";
    for (auto _ : state) {
        if (!WriteImageSafely(image, path, wxBITMAP_TYPE_TIFF, SaveOptions{}).saved) {
            state.SkipWithError("the photo was not saved");
            break;
        }
    }
    wxRemoveFile(path);
}

} // namespace

BENCHMARK(BM_JxlDecode24MP_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_JxlDecode24MP_Direct)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_JxlOpen24MP_Helper)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_JxlSave24MP_Effort3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TiffSave24MP_Deflate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
