// The video path's hot spots, each beside its reference: JPEG to and from UYVY against
// libjpeg-turbo called directly on planes, UYVY to RGB against libjpeg-turbo's own YUV
// conversion.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <vector>

#include "jpeg_uyvy.h"
#include "pf_display.h"
#include "side_by_side.h"
#include "video_pixels.h"

namespace {

constexpr int kW = 640, kH = 480;

std::vector<std::uint8_t> Picture(int w, int h) {
    std::vector<std::uint8_t> v(static_cast<std::size_t>(w) * h * 2);
    PixDrawTestPicture(v.data(), w, h, w * 2, 7, "DOOR 1 CAMERA 1");
    return v;
}

// The picture as the 4:2:2 planes libjpeg-turbo takes.
struct Planes422 {
    std::vector<std::uint8_t> y, u, v;
    explicit Planes422(const std::vector<std::uint8_t>& uyvy, int w, int h)
        : y(static_cast<std::size_t>(w) * h), u(y.size() / 2), v(y.size() / 2) {
        for (std::size_t p = 0; p < u.size(); ++p) {
            u[p] = uyvy[4 * p];
            y[2 * p] = uyvy[4 * p + 1];
            v[p] = uyvy[4 * p + 2];
            y[2 * p + 1] = uyvy[4 * p + 3];
        }
    }
};

std::vector<std::uint8_t> Jpeg() {
    const auto pic = Picture(kW, kH);
    std::vector<std::uint8_t> out(JpegMaxEncodedBytes(kW, kH));
    JpegUyvyEncoder enc;
    out.resize(enc.encode(pic.data(), kW, kH, kW * 2, 97, out));
    return out;
}

// The camera's picture encoded from UYVY beside libjpeg-turbo encoding it from the planes it
// takes, into a buffer of its own that it keeps; both must give the same bytes.
void BM_JpegEncodeUyvyBesidePlanes(benchmark::State& state) {
    const auto pic = Picture(kW, kH);
    const Planes422 planes(pic, kW, kH);
    const std::array<const unsigned char*, 3> p = {planes.y.data(), planes.u.data(), planes.v.data()};
    const std::array<int, 3> strides = {kW, kW / 2, kW / 2};
    std::vector<std::uint8_t> out(JpegMaxEncodedBytes(kW, kH));
    std::size_t ours = 0;
    JpegUyvyEncoder enc;
    tjhandle h = tjInitCompress();
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    SideBySide(
        state, [&] { ours = enc.encode(pic.data(), kW, kH, kW * 2, 97, out); },
        [&] {
            std::array<const unsigned char*, 3> pp = p;
            tjCompressFromYUVPlanes(h, pp.data(), kW, strides.data(), kH, TJSAMP_422, &buf, &size, 97, 0);
        });
    if (ours != size || !std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(ours), buf))
        state.SkipWithError("the JPEGs differ");
    tjFree(buf);
    tjDestroy(h);
}
BENCHMARK(BM_JpegEncodeUyvyBesidePlanes)->UseManualTime()->Unit(benchmark::kMillisecond);

// A snapshot decoded into UYVY beside libjpeg-turbo's own decode of it into planes.
void BM_JpegDecodeUyvyBesidePlanes(benchmark::State& state) {
    const auto jpeg = Jpeg();
    std::vector<std::uint8_t> out(kW * kH * 2);
    JpegUyvyDecoder dec;
    std::vector<std::uint8_t> y(kW * kH), u(kW * kH / 2), v(kW * kH / 2);
    std::array<unsigned char*, 3> p = {y.data(), u.data(), v.data()};
    std::array<int, 3> strides = {kW, kW / 2, kW / 2};
    tjhandle h = tjInitDecompress();
    SideBySide(
        state,
        [&] {
            benchmark::DoNotOptimize(dec.decode(jpeg, {1, 1}, out));
        },
        [&] {
            benchmark::DoNotOptimize(
                tjDecompressToYUVPlanes(h, jpeg.data(), jpeg.size(), p.data(), kW, strides.data(), kH, 0));
        });
    tjDestroy(h);
}
BENCHMARK(BM_JpegDecodeUyvyBesidePlanes)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UyvyToXrgbScreen(benchmark::State& state) {
    const auto pic = Picture(PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT);
    std::vector<std::uint32_t> out(PF_SCREEN_PIXELS);
    for (auto _ : state) {
        PixUyvyToXrgb(pic.data(), PF_SCREEN_WIDTH * 2, out.data(), PF_SCREEN_WIDTH, PF_SCREEN_WIDTH,
                      PF_SCREEN_HEIGHT);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_UyvyToXrgbScreen)->Unit(benchmark::kMicrosecond);

void BM_UyvyToRgbxTurbo(benchmark::State& state) {
    const Planes422 planes(Picture(PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT), PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT);
    const std::array<const unsigned char*, 3> p = {planes.y.data(), planes.u.data(), planes.v.data()};
    const std::array<int, 3> strides = {PF_SCREEN_WIDTH, PF_SCREEN_WIDTH / 2, PF_SCREEN_WIDTH / 2};
    std::vector<std::uint8_t> out(PF_SCREEN_PIXELS * 4);
    tjhandle h = tjInitDecompress();
    for (auto _ : state) {
        std::array<const unsigned char*, 3> pp = p;
        tjDecodeYUVPlanes(h, pp.data(), strides.data(), TJSAMP_422, out.data(), PF_SCREEN_WIDTH, 0,
                          PF_SCREEN_HEIGHT, TJPF_BGRX, 0);
        benchmark::DoNotOptimize(out.data());
    }
    tjDestroy(h);
}
BENCHMARK(BM_UyvyToRgbxTurbo)->Unit(benchmark::kMicrosecond);

}  // namespace
