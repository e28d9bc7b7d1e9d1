// A detail-page snapshot (480 x 360 UYVY) turned into a bitmap, beside a plain copy of its bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "osa_mem.h"
#include "side_by_side.h"
#include "yuv2rgb.h"

namespace {

// Times the conversion and the copy through SideBySide on one synthetic frame that both read, so
// neither depends on a camera.
constexpr short kWidth = 480, kHeight = 360;

void BM_YUV422ToBitmapBesideCopy(benchmark::State& state) {
    InitMemManage();
    // UYVY takes two bytes per pixel, so the frame is 480 * 360 * 2 = 345600 bytes.
    std::vector<unsigned char> frame(static_cast<std::size_t>(kWidth) * kHeight * 2);
    // The cast wraps modulo 256; as 7 is odd, each run of 256 bytes holds every byte value once.
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<unsigned char>(i * 7);
    std::vector<unsigned char> copy(frame.size());
    BITMAP bmp{};
    SideBySide(
        state,
        [&] {
            YUV422ToBitmap(frame.data(), kWidth, kHeight, &bmp);
            benchmark::DoNotOptimize(bmp.bmBits);
        },
        [&] {
            std::memcpy(copy.data(), frame.data(), frame.size());
            benchmark::DoNotOptimize(copy.data());
        });
    UnloadBitmap(&bmp);
    DeInitMemManage();
}
BENCHMARK(BM_YUV422ToBitmapBesideCopy)->UseManualTime();

}  // namespace
