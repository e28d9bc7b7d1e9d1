// The video path's hot spots, each beside its reference: JPEG to and from UYVY against
// libjpeg-turbo called directly on planes, UYVY to RGB against libjpeg-turbo's own YUV
// conversion, the pixel work of a door call's frame against copies of the bytes it writes.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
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

// A snapshot decoded into UYVY beside libjpeg-turbo's own decode of it into planes; the UYVY
// must be those planes interleaved, byte for byte.
void BM_JpegDecodeUyvyBesidePlanes(benchmark::State& state) {
    const auto jpeg = Jpeg();
    std::vector<std::uint8_t> out(kW * kH * 2);
    std::optional<JpegDecoded> ours;
    JpegUyvyDecoder dec;
    std::vector<std::uint8_t> y(kW * kH), u(kW * kH / 2), v(kW * kH / 2);
    std::array<unsigned char*, 3> p = {y.data(), u.data(), v.data()};
    std::array<int, 3> strides = {kW, kW / 2, kW / 2};
    int referenceResult = -1;
    tjhandle h = tjInitDecompress();
    SideBySide(
        state, [&] { ours = dec.decode(jpeg, {1, 1}, out); },
        [&] {
            referenceResult =
                tjDecompressToYUVPlanes(h, jpeg.data(), jpeg.size(), p.data(), kW, strides.data(), kH, 0);
        });
    tjDestroy(h);
    if (referenceResult != 0) {
        state.SkipWithError("libjpeg-turbo refused the JPEG");
        return;
    }
    if (!ours || ours->width != kW || ours->height != kH || ours->chroma != JpegChroma::k422) {
        state.SkipWithError("the decoder gave no 640 x 480 4:2:2 picture");
        return;
    }
    const Planes422 decoded(out, kW, kH);
    if (decoded.y != y || decoded.u != u || decoded.v != v)
        state.SkipWithError("the UYVY differs from libjpeg-turbo's planes");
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

// The pixel work of one frame of a door call, step by step: the camera draws its picture
// (720 x 480), the capture cuts its crop window (688 x 464) at the format's size, the resizer
// scales that to the full-screen window's 800 x 600, the shown 800 x 480 are copied into the
// display's buffer and converted into the video plane. Each beside a copy of the bytes it
// writes; `step` 0 is all of them.
void BM_CallFramePixelsBesideCopy(benchmark::State& state) {
    constexpr int kCamW = 720, kCamH = 480, kCropW = 688, kCropH = 464, kWinW = 800, kWinH = 600;
    constexpr std::ptrdiff_t kCropAt = 32 * kCamW * 2 + 16 * 2;
    std::vector<std::uint8_t> camera(kCamW * kCamH * 2), captured(kCropW * kCropH * 2),
        window(kWinW * kWinH * 2), shown(PF_SCREEN_PIXELS * 2), aside(kWinW * kWinH * 2);
    std::vector<std::uint32_t> plane(PF_SCREEN_PIXELS);
    unsigned frame = 0;
    struct Step {
        std::function<void()> ours;
        std::size_t bytes;
    };
    const Step steps[] = {
        {[&] {
             PixDrawTestPicture(camera.data(), kCamW, kCamH, kCamW * 2, ++frame, "DOOR STATION 1 CAMERA 1");
         },
         camera.size()},
        {[&] {
             PixScaleUyvy(camera.data() + kCropAt, kCropW, kCropH, kCamW * 2, captured.data(), kCropW, kCropH,
                          kCropW * 2);
         },
         captured.size()},
        {[&] {
             PixScaleUyvy(captured.data(), kCropW, kCropH, kCropW * 2, window.data(), kWinW, kWinH,
                          kWinW * 2);
         },
         window.size()},
        {[&] {
             PixCopyRect(window.data() + 60 * kWinW * 2, kWinW * 2, shown.data(), kWinW * 2, kWinW * 2,
                         PF_SCREEN_HEIGHT);
         },
         shown.size()},
        {[&] {
             PixUyvyToXrgb(shown.data(), kWinW * 2, plane.data(), PF_SCREEN_WIDTH, PF_SCREEN_WIDTH,
                           PF_SCREEN_HEIGHT);
         },
         plane.size() * 4},
    };
    const auto step = static_cast<std::size_t>(state.range(0));
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < std::size(steps); ++i)
        if (step == 0 || step == i + 1) bytes += steps[i].bytes;
    SideBySide(
        state,
        [&] {
            for (std::size_t i = 0; i < std::size(steps); ++i)
                if (step == 0 || step == i + 1) steps[i].ours();
            benchmark::DoNotOptimize(plane.data());
        },
        [&] {
            for (std::size_t done = 0; done < bytes; done += aside.size())
                std::memcpy(aside.data(), window.data(), std::min(aside.size(), bytes - done));
            benchmark::DoNotOptimize(aside.data());
        });
}
BENCHMARK(BM_CallFramePixelsBesideCopy)
    ->ArgName("step")
    ->DenseRange(0, 5)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
