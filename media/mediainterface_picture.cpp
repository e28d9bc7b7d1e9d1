// media/mediainterface_picture.cpp — still JPEG pictures full screen on the video plane.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "_Framecopy.h"
#include "image.h"
#include "mediainterface.h"
#include "mediainterface_priv.h"
#include "pf_root.h"
#include "video.h"

namespace {

// Shows a JPEG file on the display: it is decoded to UYVY, fitted to the screen by cropping or
// scaling, and copied into the display buffers. Jpeg2Screen_DriveOpen has to succeed first,
// because it brings up the resizer, the video output and the copier that Jpeg2Screen_Execute
// relies on; Jpeg2Screen_DriveClose gives them back. These three share one state and hold its lock
// for their whole run, so a close waits until a picture in progress is done.
constexpr int kMaxWidth = 2048, kMaxHeight = 1600;
constexpr int kMinWidth = 64, kMinHeight = 64;
constexpr int kPanelWidth = 800, kPanelHeight = 480;
constexpr int kDisplayBuffers = 3;
constexpr int kScaleAlign = 16;  // the resizer wants line lengths in multiples of 32 bytes
constexpr std::array<std::uint8_t, 4> kFillGuard = {0x12, 0x34, 0x56, 0x78};

struct Size {
    int width, height;
};
constexpr Size kListedSizes[] = {{1440, 960}, {1366, 768}, {1280, 1024}, {1280, 960},
                                 {1280, 854}, {1280, 800}, {1280, 768},  {1200, 900},
                                 {1200, 800}, {1024, 768}, {800, 600}};

struct Picture {
    std::mutex lock;
    int open = 0;
    Framecopy_Handle copier = nullptr;
    // Stays 0 until a configuration succeeds, so Show tries again with the next buffer after a
    // failure; each open clears it.
    int copierConfigured = 0;
};
Picture& picture() {
    static Picture p;
    return p;
}

struct FrameDeleter {
    void operator()(OSA_BUFFER_S* b) const { Video_BufferDelete(b); }
};
using Frame = std::unique_ptr<OSA_BUFFER_S, FrameDeleter>;

// The line length stays that of the whole buffer, so a window narrower than the buffer still steps
// from row to row correctly.
void SetWindow(OSA_BUFFER_S* buf, int x, int y, int w, int h) {
    OSA_BUF_DIMS_S d{};
    OSA_bufferGetDimensions(buf, &d);
    const OSA_BUF_DIMS_S window{x, y, w, h, d.lineLength};
    OSA_bufferSetDimensions(buf, &window);
}

// How a w x h picture goes on a W x H screen: centred as it is (after an optional crop), or
// scaled to the screen (after an optional crop to a width the resizer takes).
struct Placement {
    bool centre;
    bool crop;
    int x, y, w, h;  // the crop
};
// On an 800 x 480 screen, 640 x 960 keeps its width and loses 240 rows at the top and bottom,
// while 1280 x 1024 exceeds both sides and is scaled, its proportions giving way to the screen's.
Placement Place(int w, int h, int screenW, int screenH) {
    if (w <= screenW && h <= screenH) return {true, false, 0, 0, w, h};
    if (w <= screenW) return {true, true, 0, (h - screenH) / 2, w, screenH};
    if (h <= screenH) return {true, true, (w - screenW) / 2, 0, screenW, h};
    if (w % kScaleAlign == 0) return {false, false, 0, 0, w, h};
    // Rounds the width down, so 1366 becomes 85 * 16 = 1360 and the 6 rightmost columns are lost
    // before scaling.
    return {false, true, 0, 0, w / kScaleAlign * kScaleAlign, h};
}

// A window of the source copied into a frame of its own size.
Frame Crop(OSA_BUFFER_S* src, const Placement& p) {
    Frame out(Video_BufferCreate(ColorSpace_UYVY, p.w, p.h, 0));
    if (out == nullptr) return nullptr;
    // A copier of its own leaves the shared one, configured for the display buffers, untouched.
    Framecopy_Handle copier = Framecopy_create();
    // The window is set on the source itself and not put back, so afterwards the caller's buffer
    // describes only the crop.
    SetWindow(src, p.x, p.y, p.w, p.h);
    const bool ok = copier != nullptr && Framecopy_config(copier, src, out.get()) == 0 &&
                    Framecopy_execute(copier, src, out.get()) == 0;
    Framecopy_delete(copier);
    return ok ? std::move(out) : nullptr;
}

// The source scaled to the whole screen; none when the resizer did not fill the frame.
Frame Scale(OSA_BUFFER_S* src, int screenW, int screenH) {
    Frame out(Video_BufferCreate(ColorSpace_UYVY, screenW, screenH, 0));
    if (out == nullptr) return nullptr;
    // The marker goes into the last bytes of the frame; if it is still there after the resizer has
    // run, the output was not written to its end and counts as failed even when the call reported
    // success.
    std::uint8_t* tail = out->userAddr + out->size - kFillGuard.size();
    std::memcpy(tail, kFillGuard.data(), kFillGuard.size());
    if (TI_MPI_RSZ_Execute(src, out.get(), 0) != 0 ||
        std::memcmp(tail, kFillGuard.data(), kFillGuard.size()) == 0)
        return nullptr;
    return out;
}

// Shows the picture in every display buffer, centred (on black) or filling the screen.
int Show(Picture& s, OSA_BUFFER_S* shown, bool centre, int screenW, int screenH) {
    OSA_BUF_DIMS_S pic{};
    OSA_bufferGetDimensions(shown, &pic);
    // Each buffer in the display's rotation needs its own copy, or an older image would come back
    // when its turn came. A failed Display_get ends the loop with the earlier buffers already
    // handed over.
    for (int i = 0; i < kDisplayBuffers; ++i) {
        OSA_BUFFER_S* out = nullptr;
        if (Display_get(TI_MPI_VO_GetHandle(), &out) != 0) return -1;
        if (s.copierConfigured == 0 && Framecopy_config(s.copier, shown, out) == 0) s.copierConfigured = 1;
        OSA_BUFFER_S* black = TI_MPI_Get_DisplayBak();
        if (centre && black != nullptr) {
            // Widens the window to the full screen before the black is copied, as the buffer may
            // still carry the smaller window of an earlier picture; the picture then goes on top.
            SetWindow(out, 0, 0, screenW, screenH);
            Framecopy_execute(s.copier, black, out);
        }
        // A 640 x 480 picture on 800 x 480 lands at x = 80, y = 0; one scaled to the screen gets
        // offset 0 both ways.
        SetWindow(out, (screenW - pic.width) / 2, (screenH - pic.height) / 2, pic.width, pic.height);
        Framecopy_execute(s.copier, shown, out);
        Display_put(TI_MPI_VO_GetHandle(), out);
    }
    return 0;
}

}  // namespace

int Jpeg2Screen_DriveOpen() {
    Picture& s = picture();
    const std::lock_guard lock(s.lock);
    // Refuses a second open, and also an open while any bit of the video module mask is set.
    if (s.open != 0 || Video_GetModuleMask() != 0) return -1;
    if (ABS_Video_VRsz_Open() != 0) return -1;
    if (ABS_Video_Vo_Open() != 0) {
        ABS_Video_VRsz_Close();
        return -1;
    }
    s.copier = Framecopy_create();
    if (s.copier == nullptr) {
        ABS_Video_VRsz_Close();
        ABS_Video_Vo_Close();
        return -1;
    }
    s.copierConfigured = 0;
    Set_OsdHide(0, 0, kPanelWidth, kPanelHeight, 0);
    TI_MPI_Set_DisplayBak();
    // Set last, so an open that failed part way leaves the state closed and can be tried again.
    s.open = 1;
    return 0;
}

int Jpeg2Screen_DriveClose() {
    Picture& s = picture();
    const std::lock_guard lock(s.lock);
    if (s.open == 0) return -1;
    ABS_Video_Vo_Close();
    Framecopy_delete(s.copier);
    s.copier = nullptr;
    ABS_Video_VRsz_Close();
    TI_MPI_Free_DisplayBak();
    Set_OsdShow(0, 0, kPanelWidth, kPanelHeight, 0);
    s.open = 0;
    return 0;
}

int Jpeg2Screen_Execute(const char* path, int screenWidth, int screenHeight) {
    Picture& s = picture();
    const std::lock_guard lock(s.lock);
    int w = 0, h = 0;
    // The size is read before decoding, so a picture outside the limits is turned away without the
    // cost of a decode.
    if (s.open == 0 || screenWidth <= 0 || screenHeight <= 0 || GetJPEGSize(path, &w, &h) != 1) return -1;
    if (w > kMaxWidth || h > kMaxHeight || (w < kMinWidth && h < kMinHeight)) return -1;
    std::uint8_t* decoded = JpegDec_start(path, &w, &h, 0);
    if (decoded == nullptr) return -1;
    OSA_BUFFER_S pic{};
    pic.colorSpace = ColorSpace_UYVY;
    // UYVY takes two bytes a pixel: 1440 x 960 needs 2,764,800 bytes in lines of 2880.
    pic.size = w * h * 2;
    pic.baseDims = {0, 0, w, h, w * 2};
    OSA_bufferSetUserPtr(&pic, decoded);
    OSA_bufferSetNumBytesUsed(&pic, pic.size);

    const Placement p = Place(w, h, screenWidth, screenHeight);
    // Both frames live until the function returns, which keeps the buffer behind `shown` valid
    // while Show copies from it.
    Frame cropped = p.crop ? Crop(&pic, p) : nullptr;
    if (p.crop && cropped == nullptr) return -1;
    OSA_BUFFER_S* shown = p.crop ? cropped.get() : &pic;
    Frame scaled = p.centre ? nullptr : Scale(shown, screenWidth, screenHeight);
    if (!p.centre && scaled == nullptr) return -1;
    if (scaled != nullptr) shown = scaled.get();
    return Show(s, shown, p.centre, screenWidth, screenHeight);
}

// Needs an exact match of both sides. Jpeg2Screen_Execute does not consult the list, so a 1920 x
// 1080 picture gives 0 here yet lies within its limits.
int IsJpegSizeListed(int width, int height) {
    return std::any_of(std::begin(kListedSizes), std::end(kListedSizes),
                       [&](const Size& s) { return s.width == width && s.height == height; })
               ? 1
               : 0;
}

int GetJpegMaxWidth() {
    return kMaxWidth;
}
int GetJpegMaxHeight() {
    return kMaxHeight;
}
int GetJpegMinWidth() {
    return kMinWidth;
}
int GetJpegMinHeight() {
    return kMinHeight;
}
