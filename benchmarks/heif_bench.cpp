// HEIC and AVIF files of the 6000 x 4000 photo: our reader (libheif's decode, the rows copied
// into fresh huge-page pixel memory as the decoder helper does, profile and metadata) against a
// bare libheif decode to interleaved RGB, the open through the decoder helper, and the AVIF save.
// Each reports the median of its runs.
//
//   scripts/build.sh benchmarks && build/benchmarks/benchmarks --benchmark_filter=Heif
#include "kernels/codecs/HeifCodec.h"
#include "kernels/decoder/DecoderProcess.h"
#include "kernels/pixels/PixelAlloc.h"
#include "model/files/OpenImage.h"

#include "BenchPhoto.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <libheif/heif.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Points an encode request at BenchPhoto's RGB rows, with no alpha plane (nullptr) and the given
// quality. The AVIF file uses 90, and the save case passes its argument.
codecs::EncodeRequest PhotoRequest(int quality) {
    const tmImage& photo = BenchPhoto();
    codecs::EncodeRequest request;
    request.picture =
        kernels::ConstImageBuffer(photo.GetData(), nullptr, photo.GetWidth(), photo.GetHeight());
    request.quality = quality;
    return request;
}

// The photo as HEIC, made once with libheif's HEVC encoder.
const Bytes& HeicPhoto() {
    // Built on the first call only, and every HEIC case reads these same bytes. If any libheif
    // step below fails, the lambda returns an empty vector rather than stopping.
    static const Bytes file = [] {
        Bytes bytes;
        const tmImage& photo = BenchPhoto();
        heif_context* context = heif_context_alloc();
        heif_encoder* encoder = nullptr;
        heif_image* image = nullptr;
        heif_image_handle* handle = nullptr;
        // The && chain stops at the first failure. An HEVC encoder must be found, then an RGB
        // image of the photo's size created, then one interleaved 8-bit plane added; only then is
        // anything filled or encoded.
        if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code ==
                heif_error_Ok &&
            heif_image_create(photo.GetWidth(), photo.GetHeight(), heif_colorspace_RGB,
                              heif_chroma_interleaved_RGB, &image)
                    .code == heif_error_Ok &&
            heif_image_add_plane(image, heif_channel_interleaved, photo.GetWidth(),
                                 photo.GetHeight(), 8)
                    .code == heif_error_Ok) {
            heif_encoder_set_lossy_quality(encoder, 90);
            // libheif picks the plane's stride, which may be wider than a row. So each row of
            // width * 3 bytes is copied on its own to plane + y * stride, which is 18000 bytes per
            // row for a 6000-wide photo.
            int stride = 0;
            std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
            for (int y = 0; y < photo.GetHeight(); ++y)
                std::copy_n(photo.GetData() + std::size_t(y) * photo.GetWidth() * 3,
                            std::size_t(photo.GetWidth()) * 3, plane + std::size_t(y) * stride);
            if (heif_context_encode_image(context, image, encoder, nullptr, &handle).code ==
                heif_error_Ok) {
                // The callback is a captureless lambda, so it converts to the plain function
                // pointer libheif takes. It appends each chunk to the Bytes given as the last
                // argument of heif_context_write.
                heif_writer writer = {
                    1, [](heif_context*, const void* data, size_t size, void* out) {
                        auto* to = static_cast<Bytes*>(out);
                        to->insert(to->end(), static_cast<const unsigned char*>(data),
                                   static_cast<const unsigned char*>(data) + size);
                        return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                    }};
                heif_context_write(context, &writer, &bytes);
            }
        }
        // The releases run after success and failure alike, in the reverse order of creation.
        heif_image_handle_release(handle);
        heif_image_release(image);
        heif_encoder_release(encoder);
        heif_context_free(context);
        return bytes;
    }();
    return file;
}

const Bytes& AvifPhoto() {
    // Made with the program's own AVIF encoder at quality 90, while HeicPhoto goes straight to
    // libheif.
    static const Bytes file = codecs::heif::EncodeAvif(PhotoRequest(90)).bytes;
    return file;
}

std::string Written(const Bytes& bytes, const char* name) {
    // Each format gets one fixed name, written over on every call. The path is returned even when
    // the file could not be opened; the open then fails and the case is skipped.
    const std::string path = std::string("/tmp/tm-bench-") + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

// Fresh pixel memory per picture, as the helper's.
class FreshSink : public decoder::PixelSink {
public:
    // Each call replaces, and so frees, the previous buffer. The size is counted in size_t: 6000 x
    // 4000 x 3 = 72,000,000 bytes.
    kernels::ImageBuffer Take(const decoder::PictureInfo& info) override {
        const std::size_t pixels = std::size_t(info.width) * std::size_t(info.height);
        m_Rgb.reset(kernels::AllocPixels(pixels * 3));
        kernels::ImageBuffer b;
        b.rgb = m_Rgb.get();
        b.width = info.width;
        b.height = info.height;
        return b;
    }

private:
    // AllocPixels memory goes back with std::free, so the owning pointer needs this deleter.
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t, Free> m_Rgb;
};

// The least a program can do: read, decode to interleaved RGB, release.
bool DirectDecode(const Bytes& file) {
    // The bytes are read without a copy, so they must outlive the context. The static files do.
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    const bool ok =
        heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr)
                .code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
        heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr)
                .code == heif_error_Ok;
    int stride = 0;
    // Only the plane pointer reaches DoNotOptimize, and no pixel is copied.
    if (ok)
        benchmark::DoNotOptimize(
            heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride));
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(context);
    return ok;
}

// Keeps each iteration's wall time so that a median can be reported. A failed run skips the case
// and returns at once, with no median counter set.
template <typename Run> void Timed(benchmark::State& state, Run run) {
    std::vector<double> walls;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        if (!run()) {
            state.SkipWithError("the picture did not decode");
            return;
        }
        walls.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count());
    }
    // nth_element puts the middle value at size / 2 without a full sort. With five iterations that
    // is index 2, the third fastest; with an even count it is the upper middle value.
    std::nth_element(walls.begin(), walls.begin() + long(walls.size() / 2), walls.end());
    state.counters["median_ms"] = walls[walls.size() / 2];
}

// A fresh sink per call makes every decode pay for new pixel memory. The codec is picked from the
// bytes, and a null codec counts as a failure.
bool OursDecode(const Bytes& file) {
    FreshSink sink;
    const codecs::PhotoCodec* codec = codecs::CodecForBytes(file.data(), file.size());
    return codec && codec->decode(file.data(), file.size(), std::uint64_t(1) << 30, sink).decoded;
}

void BM_HeifDecode24MP_Ours(benchmark::State& state) {
    Timed(state, [] { return OursDecode(HeicPhoto()); });
}
void BM_HeifDecode24MP_Direct(benchmark::State& state) {
    Timed(state, [] { return DirectDecode(HeicPhoto()); });
}
void BM_HeifAvifDecode24MP_Ours(benchmark::State& state) {
    Timed(state, [] { return OursDecode(AvifPhoto()); });
}
void BM_HeifAvifDecode24MP_Direct(benchmark::State& state) {
    Timed(state, [] { return DirectDecode(AvifPhoto()); });
}

void OpenThroughHelper(benchmark::State& state, const std::string& path) {
    // The server starts before Timed and stops after it, so neither cost is timed. Timed returns
    // normally even on failure, so the stop always runs.
    decoder::StartDecoderServer();
    Timed(state, [&] {
        OpenedImage opened;
        return OpenImageFile(path, opened);
    });
    decoder::StopDecoderServer();
}
void BM_HeifOpen24MP_Helper(benchmark::State& state) {
    OpenThroughHelper(state, Written(HeicPhoto(), "photo.heic"));
}
void BM_HeifAvifOpen24MP_Helper(benchmark::State& state) {
    OpenThroughHelper(state, Written(AvifPhoto(), "photo.avif"));
}

void BM_HeifAvifSave24MP(benchmark::State& state) {
    // A zero-byte result counts as a failure. The bytes counter shows the size from the last
    // iteration.
    const codecs::EncodeRequest request = PhotoRequest(int(state.range(0)));
    std::size_t bytes = 0;
    Timed(state, [&] {
        bytes = codecs::heif::EncodeAvif(request).bytes.size();
        return bytes > 0;
    });
    state.counters["bytes"] = double(bytes);
}

} // namespace

// Five runs put the median at the third fastest. The saves' three runs put it at the second.
BENCHMARK(BM_HeifDecode24MP_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_HeifDecode24MP_Direct)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_HeifOpen24MP_Helper)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_HeifAvifDecode24MP_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_HeifAvifDecode24MP_Direct)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_HeifAvifOpen24MP_Helper)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_HeifAvifSave24MP)
    ->Arg(90)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
