// platform/display/pf_display.cpp — plane storage and composition.
#include "pf_display.h"

#include <emmintrin.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "pf_atomic_file.h"
#include "pf_screen_share.h"

namespace {
// Levels above 7 count as opaque.
constexpr int LevelOfNibble(int nibble) {
    return std::min<int>(nibble, PF_BLEND_OPAQUE);
}
// The left pixel of a pair lives in the high nibble.
constexpr int LeftLevel(int byte) {
    return LevelOfNibble(byte >> 4);
}
constexpr int RightLevel(int byte) {
    return LevelOfNibble(byte & 0x0F);
}

// What an attribute byte asks of its two pixels.
enum class Mix : std::uint8_t { Video, Gui, Blend };
constexpr std::array<Mix, 256> kMixOfByte = [] {
    std::array<Mix, 256> mix{};
    for (int b = 0; b < 256; ++b) {
        const int left = LeftLevel(b), right = RightLevel(b);
        mix[static_cast<std::size_t>(b)] = left == 0 && right == 0                               ? Mix::Video
                                           : left == PF_BLEND_OPAQUE && right == PF_BLEND_OPAQUE ? Mix::Gui
                                                                                                 : Mix::Blend;
    }
    return mix;
}();

// Pixels in a row that ask the same of their attribute bytes. The planes' lines have no
// padding, so a run goes on from the end of one line into the next.
struct Run {
    int first, pixels;  // the first pixel's index (its attribute byte's is half of it), even
    Mix mix;
};

// One object of static storage, whose planes start zeroed without being written: the pages of a
// plane nothing has drawn into yet (the video plane, until a call) take no memory and no time.
struct Planes {
    PF_PlanesMutex guard;
    std::array<std::uint32_t, PF_SCREEN_PIXELS> video;
    std::array<std::uint32_t, PF_SCREEN_PIXELS> gui;
    std::array<std::uint8_t, PF_ATTR_BYTES> attr;
    bool pointerShown = false;
    int pointerX = 0, pointerY = 0;
    bool lit = true;
    // The attribute plane's runs, found again only after it changed: a screen's attributes
    // change far less often than it is composed.
    std::vector<Run> runs;
    bool runsKnown = false;
    Planes() { attr.fill(PF_BLEND_OPAQUE * 0x11); }
};
Planes& planes() {
    static Planes p;
    return p;
}

// x / 7 as the high half of x * 9363: exact for every sum a blend can make (at most 255 * 7).
constexpr std::uint32_t kDiv7Mul = 9363;
constexpr bool Div7IsExact() {
    for (std::uint32_t x = 0; x <= 255 * PF_BLEND_OPAQUE; ++x)
        if ((x * kDiv7Mul) >> 16 != x / PF_BLEND_OPAQUE) return false;
    return true;
}
static_assert(Div7IsExact());

// Per attribute byte, the weights of the GUI and of the video in the eight 16-bit lanes of its
// two pixels (blue, green, red, top byte; left pixel first). The top bytes weigh nothing, so
// they come out 0.
struct BlendWeights {
    alignas(16) std::array<std::uint16_t, 8> gui;
    alignas(16) std::array<std::uint16_t, 8> video;
};
constexpr std::array<BlendWeights, 256> kWeightsOfByte = [] {
    std::array<BlendWeights, 256> w{};
    for (int b = 0; b < 256; ++b) {
        const int level[2] = {LeftLevel(b), RightLevel(b)};
        for (int lane = 0; lane < 8; ++lane) {
            const bool colour = lane % 4 != 3;
            const int l = level[lane / 4];
            w[static_cast<std::size_t>(b)].gui[static_cast<std::size_t>(lane)] =
                static_cast<std::uint16_t>(colour ? l : 0);
            w[static_cast<std::size_t>(b)].video[static_cast<std::size_t>(lane)] =
                static_cast<std::uint16_t>(colour ? PF_BLEND_OPAQUE - l : 0);
        }
    }
    return w;
}();

__m128i Load(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
__m128i LoadWeights(const std::array<std::uint16_t, 8>& w) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(w.data()));
}

// Eight lanes of two pixels blended by their weights: gui * wg + video * wv, then / 7.
__m128i BlendLanes(__m128i gui, __m128i video, const BlendWeights& w) {
    const __m128i sum =
        _mm_add_epi16(_mm_mullo_epi16(gui, LoadWeights(w.gui)), _mm_mullo_epi16(video, LoadWeights(w.video)));
    return _mm_mulhi_epu16(sum, _mm_set1_epi16(static_cast<short>(kDiv7Mul)));
}

// out = gui * level / 7 + video * (7 - level) / 7 per colour, for the two pixels of each
// attribute byte; four pixels a step.
void BlendPairs(const std::uint8_t* attr, int bytes, const std::uint32_t* gui, const std::uint32_t* video,
                std::uint32_t* out) {
    const __m128i zero = _mm_setzero_si128();
    int b = 0;
    for (; b + 2 <= bytes; b += 2) {
        const __m128i g = Load(gui + 2 * b), v = Load(video + 2 * b);
        const __m128i left =
            BlendLanes(_mm_unpacklo_epi8(g, zero), _mm_unpacklo_epi8(v, zero), kWeightsOfByte[attr[b]]);
        const __m128i right =
            BlendLanes(_mm_unpackhi_epi8(g, zero), _mm_unpackhi_epi8(v, zero), kWeightsOfByte[attr[b + 1]]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * b), _mm_packus_epi16(left, right));
    }
    if (b < bytes) {
        const __m128i g = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(gui + 2 * b));
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(video + 2 * b));
        const __m128i pair =
            BlendLanes(_mm_unpacklo_epi8(g, zero), _mm_unpacklo_epi8(v, zero), kWeightsOfByte[attr[b]]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * b), _mm_packus_epi16(pair, zero));
    }
}

// The end of the run from `begin` of bytes that ask of their pixels what `first` (the byte at
// `begin`) asks; runs of one repeated byte (the usual screen) are passed over sixteen bytes or
// more at a time.
int RunEnd(const std::uint8_t* line, int begin, int end, std::uint8_t first) {
    const Mix mix = kMixOfByte[first];
    const __m128i repeated = _mm_set1_epi8(static_cast<char>(first));
    const auto same16 = [&](int at) { return _mm_cmpeq_epi8(Load(line + at), repeated); };
    int e = begin + 1;
    while (e + 64 <= end &&
           _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(same16(e), same16(e + 16)),
                                           _mm_and_si128(same16(e + 32), same16(e + 48)))) == 0xFFFF)
        e += 64;
    while (e < end) {
        if (e + 16 <= end) {
            const auto same = static_cast<unsigned>(_mm_movemask_epi8(same16(e)));
            if (same == 0xFFFF) {
                e += 16;
                continue;
            }
            e += std::countr_one(same);
        }
        if (kMixOfByte[line[e]] != mix) break;
        ++e;
    }
    return e;
}

}  // namespace

std::span<std::uint32_t, PF_SCREEN_PIXELS> PF_VideoPlane() {
    return planes().video;
}
std::span<std::uint32_t, PF_SCREEN_PIXELS> PF_GuiPlane() {
    return planes().gui;
}
std::span<std::uint8_t, PF_ATTR_BYTES> PF_AttrPlane() {
    return planes().attr;
}
PF_PlanesMutex& PF_DisplayMutex() {
    return planes().guard;
}

void PF_PlanesMutex::unlock() {
    const bool changed = changed_;
    mutex_.unlock();
    if (changed) PF_NoteScreenChange();
}

int PF_AttrLevel(int x, int y) {
    if (x < 0 || y < 0 || x >= PF_SCREEN_WIDTH || y >= PF_SCREEN_HEIGHT) return PF_BLEND_OPAQUE;
    const std::uint8_t byte = planes().attr[y * PF_ATTR_LINE_BYTES + x / 2];
    return (x % 2 == 0) ? LeftLevel(byte) : RightLevel(byte);
}

void PF_AttrPlaneChanged() {
    planes().runsKnown = false;
}

namespace {
// The runs of the whole attribute plane, as one line: lines of one kind make one run.
void FindRuns(Planes& p) {
    p.runs.clear();
    const std::uint8_t* attr = p.attr.data();
    for (int b = 0; b < PF_ATTR_BYTES;) {
        const int e = RunEnd(attr, b, PF_ATTR_BYTES, attr[b]);
        p.runs.push_back({2 * b, 2 * (e - b), kMixOfByte[attr[b]]});
        b = e;
    }
    p.runsKnown = true;
}
// The pointer: an arrow 12 pixels high with its tip at the point, black edges, white inside.
void DrawPointer(const Planes& p, std::span<std::uint32_t, PF_SCREEN_PIXELS> out) {
    constexpr int kHeight = 12;
    constexpr std::uint32_t kEdge = 0x000000, kFill = 0xFFFFFF;
    for (int r = 0; r < kHeight; ++r) {
        const int width = r * 2 / 3 + 1;
        for (int c = 0; c < width; ++c) {
            const int x = p.pointerX + c, y = p.pointerY + r;
            if (x >= PF_SCREEN_WIDTH || y >= PF_SCREEN_HEIGHT) continue;
            const bool edge = c == 0 || c == width - 1 || r == kHeight - 1;
            out[static_cast<std::size_t>(y * PF_SCREEN_WIDTH + x)] = edge ? kEdge : kFill;
        }
    }
}
}  // namespace

void PF_ComposeScreen(std::span<std::uint32_t, PF_SCREEN_PIXELS> out) {
    auto& p = planes();
    std::lock_guard lock(p.guard.ForReading());
    if (!p.lit) {
        std::fill(out.begin(), out.end(), 0u);
        return;
    }
    if (!p.runsKnown) FindRuns(p);
    // Opaque and transparent runs are copies of one plane's bytes, blended runs read both.
    const auto bytes = [](const Run& r) {
        return static_cast<std::size_t>(r.pixels) * sizeof(std::uint32_t);
    };
    for (const Run& r : p.runs) {
        std::uint32_t* to = out.data() + r.first;
        switch (r.mix) {
            case Mix::Gui:
                std::memcpy(to, p.gui.data() + r.first, bytes(r));
                break;
            case Mix::Video:
                std::memcpy(to, p.video.data() + r.first, bytes(r));
                break;
            case Mix::Blend:
                BlendPairs(p.attr.data() + r.first / 2, r.pixels / 2, p.gui.data() + r.first,
                           p.video.data() + r.first, to);
                break;
        }
    }
    if (p.pointerShown) DrawPointer(p, out);
}

void PF_SetPanelLit(bool lit) {
    auto& p = planes();
    std::lock_guard lock(p.guard);
    p.lit = lit;
}

void PF_SetPointer(bool shown, int x, int y) {
    auto& p = planes();
    std::lock_guard lock(p.guard);
    p.pointerShown = shown;
    p.pointerX = x;
    p.pointerY = y;
}

std::vector<std::uint32_t> PF_ComposeScreen() {
    std::vector<std::uint32_t> out(PF_SCREEN_PIXELS);
    PF_ComposeScreen(std::span<std::uint32_t, PF_SCREEN_PIXELS>(out.data(), PF_SCREEN_PIXELS));
    return out;
}

std::string PF_EncodePng(std::span<const std::uint32_t> pixels, int width, int height) {
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height) return {};
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return {};
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    // libpng reports errors by longjmp; nothing with a destructor is created below this point.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t px = pixels[static_cast<std::size_t>(y) * width + x];
            row[x * 3] = static_cast<png_byte>(px >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(px >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(px);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

bool PF_WriteScreenPng(const std::string& path) {
    const auto screen = PF_ComposeScreen();
    const std::string png = PF_EncodePng(screen, PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT);
    return !png.empty() && PF_WriteFileAtomic(path, png, 0644);
}
