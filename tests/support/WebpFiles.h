#pragma once
// WebP files made with libwebp's own encoders for the tests: still pictures lossy or lossless,
// with or without alpha, animations, and chunks (ICCP, EXIF, XMP) added with WebPMux.
#include <cstdint>
#include <string>
#include <vector>
#include <webp/encode.h>
#include <webp/mux.h>

namespace webpfiles {

using Bytes = std::vector<unsigned char>;

// RGBA where every pixel differs from its neighbours, smooth enough for a lossy encoder; alpha
// runs from 1 to 255 across the columns (never 0, under which encoders drop the colours).
inline Bytes Pattern(int width, int height, int seed = 0) {
    Bytes rgba(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            p[0] = static_cast<unsigned char>(x * 255 / (width > 1 ? width - 1 : 1));
            p[1] = static_cast<unsigned char>(y * 255 / (height > 1 ? height - 1 : 1));
            p[2] = static_cast<unsigned char>((seed * 60 + x + y) & 255);
            p[3] = static_cast<unsigned char>(1 + x * 254 / (width > 1 ? width - 1 : 1));
        }
    return rgba;
}

// A still picture from `rgba`; without `alpha` only its colours are encoded.
inline Bytes Still(const Bytes& rgba, int width, int height, bool lossless, bool alpha,
                   float quality = 90) {
    uint8_t* out = nullptr;
    std::size_t size = 0;
    if (alpha) {
        size = lossless ? WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out)
                        : WebPEncodeRGBA(rgba.data(), width, height, width * 4, quality, &out);
    } else {
        Bytes rgb(std::size_t(width) * std::size_t(height) * 3);
        for (std::size_t i = 0, n = std::size_t(width) * std::size_t(height); i < n; ++i)
            for (int c = 0; c < 3; ++c)
                rgb[i * 3 + std::size_t(c)] = rgba[i * 4 + std::size_t(c)];
        size = lossless ? WebPEncodeLosslessRGB(rgb.data(), width, height, width * 3, &out)
                        : WebPEncodeRGB(rgb.data(), width, height, width * 3, quality, &out);
    }
    Bytes file(out, out + size);
    WebPFree(out);
    return file;
}

// An animation of `frames` lossless frames of width x height, each a Pattern with its own seed.
inline Bytes Animation(int width, int height, int frames) {
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    for (int i = 0; i < frames; ++i) {
        const Bytes rgba = Pattern(width, height, i);
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.width = width;
        picture.height = height;
        picture.use_argb = 1;
        WebPPictureImportRGBA(&picture, rgba.data(), width * 4);
        WebPAnimEncoderAdd(encoder, &picture, i * 100, &config);
        WebPPictureFree(&picture);
    }
    WebPAnimEncoderAdd(encoder, nullptr, frames * 100, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    Bytes file(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return file;
}

// `file` with the chunks given (empty ones left out), put together by WebPMux.
inline Bytes WithChunks(const Bytes& file, const Bytes& icc, const Bytes& exif,
                        const std::string& xmp = {}) {
    const WebPData in = {file.data(), file.size()};
    WebPMux* mux = WebPMuxCreate(&in, 1);
    auto set = [&](const char* id, const unsigned char* bytes, std::size_t size) {
        if (size == 0)
            return;
        const WebPData chunk = {bytes, size};
        WebPMuxSetChunk(mux, id, &chunk, 1);
    };
    set("ICCP", icc.data(), icc.size());
    set("EXIF", exif.data(), exif.size());
    set("XMP ", reinterpret_cast<const unsigned char*>(xmp.data()), xmp.size());
    WebPData out;
    WebPDataInit(&out);
    WebPMuxAssemble(mux, &out);
    Bytes result(out.bytes, out.bytes + out.size);
    WebPDataClear(&out);
    WebPMuxDelete(mux);
    return result;
}

// The bytes of chunk `id` in `file` (the first one), empty when it has none.
inline Bytes ChunkOf(const Bytes& file, const char* id) {
    const WebPData in = {file.data(), file.size()};
    WebPMux* mux = WebPMuxCreate(&in, 0);
    Bytes bytes;
    WebPData chunk;
    if (mux && WebPMuxGetChunk(mux, id, &chunk) == WEBP_MUX_OK)
        bytes.assign(chunk.bytes, chunk.bytes + chunk.size);
    WebPMuxDelete(mux);
    return bytes;
}

// A little-endian TIFF structure with the camera's make, as the EXIF chunk holds it.
inline Bytes TiffWithMake(const std::string& make) {
    Bytes t = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0};
    const uint32_t count = uint32_t(make.size() + 1);
    const uint32_t valueAt = 8 + 2 + 12 + 4;
    const unsigned char entry[12] = {0x0f,
                                     0x01,
                                     2,
                                     0,
                                     uint8_t(count),
                                     uint8_t(count >> 8),
                                     0,
                                     0,
                                     uint8_t(valueAt),
                                     uint8_t(valueAt >> 8),
                                     0,
                                     0};
    t.insert(t.end(), entry, entry + 12);
    t.insert(t.end(), {0, 0, 0, 0});
    t.insert(t.end(), make.begin(), make.end());
    t.push_back(0);
    return t;
}

} // namespace webpfiles
