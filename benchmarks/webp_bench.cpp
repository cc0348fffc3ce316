// A 24-megapixel WebP: our reader (straight into huge-page memory, as the decoder helper's sink
// is) against the plainest libwebp call, the whole open through the helper, and our writer.
#include "kernels/codecs/WebpCodec.h"
#include "kernels/decoder/DecoderProcess.h"
#include "kernels/pixels/PixelAlloc.h"
#include "model/files/OpenImage.h"

#include "BenchPhoto.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <webp/decode.h>
#include <wx/filename.h>

namespace {

// AllocPixels memory is released with std::free.
struct FreeDeleter {
    void operator()(std::uint8_t* p) const { std::free(p); }
};

// The request points at the photo's own pixels with no alpha plane, so it stays valid only as long
// as BenchPhoto does.
codecs::EncodeRequest BenchRequest() {
    const tmImage& photo = BenchPhoto();
    codecs::EncodeRequest request;
    request.picture =
        kernels::ConstImageBuffer(photo.GetData(), nullptr, photo.GetWidth(), photo.GetHeight());
    request.quality = 90;
    return request;
}

// Encoded once on first use; the decode benchmarks and WebpFile all read these bytes.
const std::vector<unsigned char>& BenchWebp() {
    static const std::vector<unsigned char> bytes = codecs::webp::Encode(BenchRequest()).bytes;
    return bytes;
}

// The file on disk for the helper's open, removed at the end.
struct WebpFile {
    std::string path;
    WebpFile() {
        // The temporary file is deleted, and only its name is reused with .webp appended.
        const wxString base = wxFileName::CreateTempFileName("tm-bench-webp");
        wxRemoveFile(base);
        path = std::string(base.fn_str()) + ".webp";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(BenchWebp().data()),
                   std::streamsize(BenchWebp().size()));
    }
    ~WebpFile() { std::remove(path.c_str()); }
};

// Take allocates 3 bytes per pixel for RGB, plus 1 per pixel for alpha only when the picture has
// it. A 6000 x 4000 picture gives 72,000,000 RGB bytes. reset frees any buffers from an earlier
// Take.
class HugePageSink : public decoder::PixelSink {
public:
    kernels::ImageBuffer Take(const decoder::PictureInfo& info) override {
        const std::size_t pixels = std::size_t(info.width) * std::size_t(info.height);
        m_Rgb.reset(kernels::AllocPixels(pixels * 3));
        m_Alpha.reset(info.alpha ? kernels::AllocPixels(pixels) : nullptr);
        return {m_Rgb.get(), m_Alpha.get(), info.width, info.height};
    }
    // Public so the benchmark can read the pixels after decoding. The sink is rebuilt each
    // iteration, so allocation and freeing fall inside the timing.
    std::unique_ptr<std::uint8_t, FreeDeleter> m_Rgb, m_Alpha;
};

void BM_OpenWebp24MP_Ours(benchmark::State& state) {
    const std::vector<unsigned char>& file = BenchWebp();
    for (auto _ : state) {
        HugePageSink sink;
        const decoder::DecodeOutcome outcome =
            codecs::webp::Decode(file.data(), file.size(), std::uint64_t(1) << 30, sink);
        if (!outcome.decoded) {
            state.SkipWithError(outcome.reason.c_str());
            break;
        }
        benchmark::DoNotOptimize(sink.m_Rgb.get());
    }
    // The encoded size in millions of bytes.
    state.counters["file_MB"] = double(file.size()) / 1e6;
}

void BM_OpenWebp24MP_DirectWebPDecodeRGB(benchmark::State& state) {
    const std::vector<unsigned char>& file = BenchWebp();
    for (auto _ : state) {
        int width = 0, height = 0;
        // libwebp allocates its own buffer here, freed with WebPFree each iteration.
        std::uint8_t* rgb = WebPDecodeRGB(file.data(), file.size(), &width, &height);
        if (!rgb) {
            state.SkipWithError("libwebp did not decode it");
            break;
        }
        benchmark::DoNotOptimize(rgb);
        WebPFree(rgb);
    }
}

void BM_OpenWebp24MP_Helper(benchmark::State& state) {
    // The file is written on the first run. The server is started before the loop and stopped
    // after it, so every iteration times a full open through the helper.
    static const WebpFile file;
    decoder::StartDecoderServer();
    for (auto _ : state) {
        OpenedImage opened;
        if (!OpenImageFile(wxString(file.path), opened)) {
            state.SkipWithError("the file did not open");
            break;
        }
        benchmark::DoNotOptimize(opened.image.GetData());
    }
    decoder::StopDecoderServer();
}

void BM_SaveWebp24MP(benchmark::State& state) {
    // The request is built outside the loop, so only encoding is timed.
    const codecs::EncodeRequest request = BenchRequest();
    for (auto _ : state) {
        const codecs::Encoded encoded = codecs::webp::Encode(request);
        if (encoded.bytes.empty()) {
            state.SkipWithError(encoded.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(encoded.bytes.data());
    }
}

} // namespace

// Fixed iteration counts: ten per decode benchmark and three for the encode.
BENCHMARK(BM_OpenWebp24MP_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_OpenWebp24MP_DirectWebPDecodeRGB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_OpenWebp24MP_Helper)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_SaveWebp24MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
