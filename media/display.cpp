// media/display.cpp
#include "display.h"

#include <fcntl.h>
#include <linux/fb.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "davinci_video.h"
#include "media_file.h"
#include "osa_mem.h"
#include "pf_dev.h"
#include "pf_display.h"
#include "pf_root.h"

namespace {

// Every V4L2 call here, from setting the format to queueing buffers and the final release, has to
// name this same queue type.
constexpr v4l2_buf_type kOutputType = V4L2_BUF_TYPE_VIDEO_OUTPUT;
// One past the last index of kOutputNames, so the range test against it in _Display_sysfsSetup
// also keeps the table lookup in bounds. A name added to the table moves this value too.
constexpr int kKeepOutput = 5;
constexpr int kKeepMode = 0;

// The position is the videoOutput number: "LCD" at index 3 is output 3, which Display_fbdev_create
// tests for. Reordering the names changes what callers select.
constexpr const char* kOutputNames[] = {"SVIDEO", "COMPOSITE", "COMPONENT", "LCD", "DVI"};
struct ModeName {
    int std;
    const char* name;
};
constexpr ModeName kModeNames[] = {{4, "VGA"},       {5, "NTSC"},      {6, "PAL"},       {7, "480P-60"},
                                   {8, "576P-50"},   {9, "720P-60"},   {10, "720P-50"},  {11, "720P-30"},
                                   {12, "1080I-30"}, {13, "1080I-25"}, {14, "1080P-30"}, {15, "1080P-25"},
                                   {16, "1080P-24"}};

// The framebuffer screen sizes by standard (0 keeps the driver's).
struct ScreenSize {
    int std, width, height;
};
// Standard 4 is absent because Display_fbdev_create picks its size by output. Standards 10 to 16
// have a mode name but no size here, so asking the framebuffer for one of them fails.
constexpr ScreenSize kScreenSizes[] = {
    {5, 720, 480}, {7, 720, 480}, {6, 720, 576}, {8, 720, 576}, {9, 1280, 720}};

// The attribute plane's bytes: two equal 4-bit levels.
constexpr std::uint8_t kAttrGui = 0x77;
constexpr std::uint8_t kAttrVideo = 0x00;
// The area UI_init covers; WriteAttr clips it to the real size of the plane.
constexpr int kPanelWidth = 800, kPanelHeight = 480;

struct AttrPlane {
    // The call thread and the call windows write the plane; each write flips its buffers.
    std::mutex lock;
    Display_Handle display = nullptr;
    OSA_BUFTAB_S bufTab{};
};
// Built on first use, so the lock exists before any caller can reach the plane.
AttrPlane& attrPlane() {
    static AttrPlane p;
    return p;
}

}  // namespace

// State shared by the V4L2 and framebuffer paths. The defaults describe a display that owns
// nothing yet, and the create functions raise fields only as steps succeed, which lets the cleanup
// functions run on a half-built object.
struct Display_Object {
    int fd = -1;
    int unused1 = 0;
    int started = 0;
    // Stays 1 until the driver has allocated the buffers; V4l2Cleanup passes the reverse on, so
    // that the release knows whether driver buffers exist.
    int userAlloc = 1;
    int displayIdx = 0;
    // Framebuffer only: the buffer being drawn, one ahead of displayIdx. With two buffers the pair
    // goes from 0/1 to 1/0 at each put; with a single buffer both stay 0.
    int workingIdx = 0;
    int isFbdev = 0;
    int unused2 = 0;
    OSA_BUFTAB_S* bufTab = nullptr;
    V4l2BufDesc* bufDescs = nullptr;
    int numBufs = 0;
    std::size_t mapLength = 0;  // framebuffer: bytes mapped
};

const Display_Attrs Display_Attrs_DM365_VID_DEFAULT = {3, 0, 9, 2, "/dev/video2", 0, ColorSpace_YUV420PSEMI};
const Display_Attrs Display_Attrs_DM365_ATTR_DEFAULT = {1, 1, 7, 2, "/dev/fb/2", 0, -1};

// Reads one line of text: whatever follows the first newline is cut off, and an empty file counts
// as a failure.
int _Z6200_readSysFs(const char* path, char* buf, int len) {
    if (path == nullptr || buf == nullptr || len < 1) return -1;
    File f(std::fopen(PF_Path(path).c_str(), "r"));
    if (f == nullptr) return -1;
    std::memset(buf, 0, static_cast<std::size_t>(len));
    // One byte stays zero so that the text always ends inside the buffer.
    const std::size_t n = std::fread(buf, 1, static_cast<std::size_t>(len - 1), f.get());
    if (n == 0) return -1;
    if (char* nl = std::strchr(buf, '\n')) *nl = '\0';
    return 0;
}

// Succeeds only if the attribute reads back as the text written, so a value the driver did not
// take is reported as -1.
int _Z6200_writeSysFs(const char* path, const char* text) {
    if (path == nullptr || text == nullptr) return -1;
    const std::size_t len = std::strlen(text);
    {
        // The inner block closes the file, which flushes the write before the read back opens the
        // same path.
        File f(std::fopen(PF_Path(path).c_str(), "w"));
        if (f == nullptr || std::fwrite(text, len + 1, 1, f.get()) != 1) return -1;
    }
    std::string back(len + 1, '\0');
    if (_Z6200_readSysFs(path, back.data(), static_cast<int>(len + 1)) != 0) return -1;
    return std::strcmp(back.c_str(), text) == 0 ? 0 : -1;
}

// Sets output and mode, or resolves the "keep" values to what the driver has now. The result goes
// back into attrs, so callers pass a copy and later use the resolved numbers.
int _Display_sysfsSetup(Display_Attrs* attrs, int channel) {
    if (attrs == nullptr) return -1;
    const std::string dir = "/sys/class/davinci_display/ch" + std::to_string(channel) + "/";
    const std::string output = dir + "output", mode = dir + "mode";
    char text[50];
    // Keeping the output means looking its name up: "COMPOSITE" in the file turns videoOutput from
    // 5 into 1. A name outside the table fails.
    if (attrs->videoOutput == kKeepOutput) {
        if (_Z6200_readSysFs(output.c_str(), text, sizeof text) != 0) return -1;
        const auto* it = std::find_if(std::begin(kOutputNames), std::end(kOutputNames),
                                      [&](const char* n) { return std::strcmp(n, text) == 0; });
        if (it == std::end(kOutputNames)) return -1;
        attrs->videoOutput = static_cast<int>(it - std::begin(kOutputNames));
    } else if (attrs->videoOutput >= 0 && attrs->videoOutput < kKeepOutput) {
        if (_Z6200_writeSysFs(output.c_str(), kOutputNames[attrs->videoOutput]) != 0) return -1;
    } else {
        return -1;
    }
    // Unlike the output, an unknown mode name is no error: videoStd stays 0, and
    // Display_fbdev_create then keeps the driver's screen size.
    if (attrs->videoStd == kKeepMode) {
        if (_Z6200_readSysFs(mode.c_str(), text, sizeof text) != 0) return -1;
        for (const ModeName& m : kModeNames)
            if (std::strcmp(m.name, text) == 0) attrs->videoStd = m.std;
        return 0;
    }
    const auto* it = std::find_if(std::begin(kModeNames), std::end(kModeNames),
                                  [&](const ModeName& m) { return m.std == attrs->videoStd; });
    if (it == std::end(kModeNames)) return -1;
    return _Z6200_writeSysFs(mode.c_str(), it->name);
}

namespace {

// Placement new in MemMalloc memory runs the member initialisers, among them fd = -1, which the
// cleanup relies on. Such an object must go through FreeDisplay, not delete.
Display_Handle NewDisplay() {
    void* mem = MemMalloc(sizeof(Display_Object));
    return mem != nullptr ? new (mem) Display_Object : nullptr;
}

void FreeDisplay(Display_Handle h) {
    h->~Display_Object();
    MemFree(h);
}

// Serves both deletion and a failed create. Without an open device nothing is released there, and
// the descriptors and the object are freed whatever the release returned, so the handle is dead
// afterwards.
int V4l2Cleanup(Display_Handle h) {
    const int result = h->fd >= 0 ? _Z6200_v4l2Release(h->fd, kOutputType, h->started != 0, h->userAlloc == 0,
                                                       h->bufTab, h->bufDescs, h->numBufs, 0)
                                  : 0;
    MemFree(h->bufDescs);
    FreeDisplay(h);
    return result;
}

}  // namespace

// Opens the video plane in a fixed order: sysfs, device, format, driver buffers, streaming. Any
// failing step goes through V4l2Cleanup, which undoes just what the fields record. The table stays
// the caller's and must outlive the handle, which keeps a pointer to it.
Display_Handle Display_v4l2_create(OSA_BUFTAB_S* tab, const Display_Attrs* attrs) {
    if (attrs == nullptr || attrs->displayDevice == nullptr) return nullptr;
    Display_Handle h = NewDisplay();
    if (h == nullptr) return nullptr;
    auto fail = [h]() -> Display_Handle {
        V4l2Cleanup(h);
        return nullptr;
    };
    const std::string_view device = attrs->displayDevice;
    if (device != "/dev/video2" && device != "/dev/video3") return fail();
    Display_Attrs a = *attrs;
    if (_Display_sysfsSetup(&a, 0) != 0) return fail();
    h->fd = PF_DevOpen(attrs->displayDevice, O_RDWR);
    if (h->fd < 0) return fail();
    // The current format is read first so that size and other fields keep the driver's values;
    // only the pixel format is replaced.
    v4l2_format fmt{};
    fmt.type = kOutputType;
    if (PF_DevIoctl(h->fd, VIDIOC_G_FMT, &fmt) != 0) return fail();
    if (a.colorSpace == ColorSpace_YUV420PSEMI)
        fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_NV12;
    else if (a.colorSpace == ColorSpace_UYVY)
        fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_UYVY;
    else
        return fail();
    // Zeroed so that the values of the old pixel format are not carried over; the driver fills in
    // the pitch and image size for the new one.
    fmt.fmt.pix.bytesperline = 0;
    fmt.fmt.pix.sizeimage = 0;
    if (PF_DevIoctl(h->fd, VIDIOC_S_FMT, &fmt) != 0) return fail();
    h->numBufs = a.numBufs;
    if (_Z6200_v4l2DriverAlloc(h->fd, a.numBufs, kOutputType, &h->bufDescs, tab, 0, a.colorSpace) != 0)
        return fail();
    // Set only once the allocation has worked: before that, cleanup must not treat the table as
    // holding driver buffers.
    h->userAlloc = 0;
    h->bufTab = tab;
    int type = kOutputType;
    if (PF_DevIoctl(h->fd, VIDIOC_STREAMON, &type) != 0) return fail();
    h->started = 1;
    return h;
}

int Display_v4l2_delete(Display_Handle h) {
    return h != nullptr ? V4l2Cleanup(h) : 0;
}

// The device comes from the default attributes; the channel supplies only buffer count, standard,
// output and colour space.
Display_Handle Display_open(OSA_BUFTAB_S* tab, const VIDEO_CHN_ATTR_S* attr) {
    if (attr == nullptr) return nullptr;
    Display_Attrs attrs = Display_Attrs_DM365_VID_DEFAULT;
    attrs.numBufs = attr->numBufs;
    attrs.videoStd = attr->videoStd;
    attrs.videoOutput = attr->output;
    attrs.colorSpace = attr->colorSpace;
    return Display_v4l2_create(tab, &attrs);
}

int Display_close(Display_Handle h) {
    return Display_v4l2_delete(h);
}

int Display_get(Display_Handle h, OSA_BUFFER_S** buf) {
    return h != nullptr ? _Z6200_v4l2Get(h->fd, kOutputType, h->userAlloc != 0, h->bufDescs, buf) : -1;
}

int Display_put(Display_Handle h, OSA_BUFFER_S* buf) {
    return h != nullptr ? _Z6200_v4l2Put(h->fd, kOutputType, h->bufDescs, h->numBufs, buf) : -1;
}

int setDisplayBuffer(Display_Handle h, int index) {
    if (h == nullptr) return -1;
    fb_var_screeninfo var{};
    if (PF_DevIoctl(h->fd, FBIOGET_VSCREENINFO, &var) != 0) return -1;
    var.yoffset = var.yres * static_cast<std::uint32_t>(index);
    return PF_DevIoctl(h->fd, FBIOPAN_DISPLAY, &var);
}

namespace {

// A failed screen query makes the result -1 but does not stop the release. The order matters: the
// mapping's address is read from the table before the table is freed, and the pan back to buffer 0
// needs the device still open.
int FbCleanup(Display_Handle h) {
    int result = 0;
    if (h->fd >= 0) {
        fb_fix_screeninfo fix{};
        fb_var_screeninfo var{};
        if (PF_DevIoctl(h->fd, FBIOGET_FSCREENINFO, &fix) != 0 ||
            PF_DevIoctl(h->fd, FBIOGET_VSCREENINFO, &var) != 0)
            result = -1;
        // All buffers share one mapping that starts at buffer 0, so a single unmap of mapLength
        // bytes covers them. mapLength is 0 if mmap was never reached or failed.
        OSA_BUFFER_S* first = h->bufTab != nullptr ? OSA_bufGetHandle(h->bufTab, 0) : nullptr;
        if (h->mapLength != 0 && first != nullptr && first->userAddr != nullptr)
            PF_DevMunmap(h->fd, first->userAddr, h->mapLength);
        if (h->bufTab != nullptr) Media_bufFree(h->bufTab);
        setDisplayBuffer(h, 0);
        PF_DevClose(h->fd);
    }
    FreeDisplay(h);
    return result;
}

}  // namespace

// Sizes the virtual screen to hold all buffers, maps it once, blacks it out and only then
// unblanks, so no old contents appear. The table must outlive the handle.
Display_Handle Display_fbdev_create(OSA_BUFTAB_S* tab, const Display_Attrs* attrs) {
    if (attrs == nullptr || attrs->displayDevice == nullptr || tab == nullptr) return nullptr;
    Display_Handle h = NewDisplay();
    if (h == nullptr) return nullptr;
    h->isFbdev = 1;
    auto fail = [h]() -> Display_Handle {
        FbCleanup(h);
        return nullptr;
    };
    Display_Attrs a = *attrs;
    if (_Display_sysfsSetup(&a, 0) != 0) return fail();
    h->fd = PF_DevOpen(a.displayDevice, O_RDWR);
    if (h->fd < 0) return fail();
    fb_fix_screeninfo fix{};
    fb_var_screeninfo var{};
    if (PF_DevIoctl(h->fd, FBIOGET_FSCREENINFO, &fix) != 0 ||
        PF_DevIoctl(h->fd, FBIOGET_VSCREENINFO, &var) != 0)
        return fail();
    int width = static_cast<int>(var.xres), height = static_cast<int>(var.yres);
    // Standard 4 is 640 x 480, turned to 480 x 640 when the output is 3, the LCD.
    if (a.videoStd == 4) {
        width = a.videoOutput == 3 ? 480 : 640;
        height = a.videoOutput == 3 ? 640 : 480;
    } else if (a.videoStd != kKeepMode) {
        const auto* it = std::find_if(std::begin(kScreenSizes), std::end(kScreenSizes),
                                      [&](const ScreenSize& s) { return s.std == a.videoStd; });
        if (it == std::end(kScreenSizes)) return fail();
        width = it->width;
        height = it->height;
    }
    if (a.numBufs < 1 || a.numBufs > OSA_BUF_NUM_MAX) return fail();
    var.xres = var.xres_virtual = static_cast<std::uint32_t>(width);
    var.yres = static_cast<std::uint32_t>(height);
    // Room for every buffer: two of 480 lines ask for 960.
    var.yres_virtual = static_cast<std::uint32_t>(a.numBufs * height);
    // The driver may adjust the request and still return success, so the answer is compared with a
    // copy. A smaller virtual height would leave later buffers outside the screen.
    const fb_var_screeninfo asked = var;
    if (PF_DevIoctl(h->fd, FBIOPUT_VSCREENINFO, &var) != 0 || var.xres != asked.xres ||
        var.yres != asked.yres || var.yres_virtual != asked.yres_virtual)
        return fail();
    const int bufSize = static_cast<int>(fix.line_length) * height;
    const std::string_view device = a.displayDevice;
    Buffer_Attrs battrs = Buffer_Attrs_DEFAULT;
    battrs.colorSpace = device == "/dev/fb/1" || device == "/dev/fb/3" ? ColorSpace_UYVY : ColorSpace_OSD;
    battrs.width = width;
    battrs.height = height;
    battrs.lineLength = static_cast<int>(fix.line_length);
    tab->numBuf = a.numBufs;
    tab->bufSize = bufSize;
    tab->memType = 2;
    // The table gets no memory of its own; its pointers are set below, once the framebuffer is
    // mapped.
    tab->noAlloc = 1;
    if (Media_bufAlloc(tab, &battrs) != 0) return fail();
    h->bufTab = tab;
    h->numBufs = a.numBufs;
    // Counts bits, not bytes, per pixel: 800 x 480 at 4 bits gives 192,000 bytes.
    OSA_bufferSetNumBytesUsed(OSA_bufGetHandle(tab, 0),
                              width * height * static_cast<int>(var.bits_per_pixel) / 8);
    const std::size_t length = static_cast<std::size_t>(a.numBufs) * static_cast<std::size_t>(bufSize);
    void* mapped = PF_DevMmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, h->fd, 0);
    if (mapped == MAP_FAILED) return fail();
    h->mapLength = length;
    // Buffer i starts i * bufSize bytes into the mapping, the same place setDisplayBuffer pans to.
    for (int i = 0; i < a.numBufs; ++i) {
        OSA_BUFFER_S* b = OSA_bufGetHandle(tab, i);
        OSA_bufferSetUserPtr(b, static_cast<std::uint8_t*>(mapped) + static_cast<std::size_t>(i) * bufSize);
        _Z6200_blackFill(b);
    }
    h->displayIdx = 0;
    h->workingIdx = a.numBufs > 1 ? 1 : 0;
    std::uint32_t pos = 0, blank = FB_BLANK_UNBLANK;
    // FBIO_SETPOS takes a pointer to its value, while FBIOBLANK takes the value itself as the
    // argument, hence the cast.
    if (setDisplayBuffer(h, 0) != 0 || PF_DevIoctl(h->fd, FBIO_SETPOS, &pos) != 0 ||
        PF_DevIoctl(h->fd, FBIOBLANK, reinterpret_cast<void*>(static_cast<std::uintptr_t>(blank))) != 0)
        return fail();
    return h;
}

int Display_fbdev_delete(Display_Handle h) {
    return h != nullptr ? FbCleanup(h) : 0;
}

// Waits for the vertical sync, then hands out the working buffer. No index moves, so a get can be
// repeated before its put.
int Display_fbdev_get(Display_Handle h, OSA_BUFFER_S** buf) {
    if (h == nullptr || buf == nullptr) return -1;
    std::uint32_t crtc = 0;
    if (PF_DevIoctl(h->fd, FBIO_WAITFORVSYNC, &crtc) != 0) return -1;
    *buf = OSA_bufGetHandle(h->bufTab, h->workingIdx);
    return *buf != nullptr ? 0 : -1;
}

// Shows the buffer just drawn and makes the next one the working buffer; the modulo wraps both
// indices.
int Display_fbdev_put(Display_Handle h) {
    if (h == nullptr) return -1;
    h->displayIdx = (h->displayIdx + 1) % h->numBufs;
    h->workingIdx = (h->workingIdx + 1) % h->numBufs;
    return setDisplayBuffer(h, h->displayIdx);
}

// Keeps the current output and mode, then marks the whole panel as GUI. The plane's lock is
// dropped before Set_OsdShow, because WriteAttr takes the same non-recursive mutex and would
// deadlock.
int UI_init() {
    AttrPlane& p = attrPlane();
    Display_Attrs attrs = Display_Attrs_DM365_ATTR_DEFAULT;
    attrs.videoStd = kKeepMode;
    attrs.videoOutput = kKeepOutput;
    {
        const std::lock_guard lock(p.lock);
        p.display = Display_fbdev_create(&p.bufTab, &attrs);
        if (p.display == nullptr) return -1;
    }
    Set_OsdShow(0, 0, kPanelWidth, kPanelHeight, 0);
    return 0;
}

// Clearing the handle under the lock makes later attribute writes return -1 instead of touching a
// freed display.
int UI_deinit() {
    AttrPlane& p = attrPlane();
    const std::lock_guard lock(p.lock);
    const int result = Display_fbdev_delete(p.display);
    p.display = nullptr;
    return result != 0 ? -1 : 0;
}

namespace {

// Writes one rectangle into the working buffer and flips. With fill 1 the rest of the plane gets
// the outside value first; otherwise it keeps what that buffer already held.
int WriteAttr(int x, int y, int w, int h, int fill, std::uint8_t inside, std::uint8_t outside) {
    AttrPlane& p = attrPlane();
    // Held from get to put, so two threads cannot draw into the same working buffer or flip
    // between each other's steps.
    const std::lock_guard lock(p.lock);
    OSA_BUFFER_S* buf = nullptr;
    // A failed vsync wait is tried once more after 100 microseconds; without an open plane both
    // tries fail and the result is -1.
    if (Display_fbdev_get(p.display, &buf) != 0) {
        usleep(100);
        if (Display_fbdev_get(p.display, &buf) != 0) return -1;
    }
    if (buf->userAddr != nullptr) {
        // The display composes the planes under its lock: a change is shown whole.
        const std::lock_guard shown(PF_DisplayMutex());
        OSA_BUF_DIMS_S d{};
        OSA_bufferGetDimensions(buf, &d);
        if (fill == 1)
            std::memset(buf->userAddr, outside,
                        static_cast<std::size_t>(d.height) * static_cast<std::size_t>(d.lineLength));
        // Two pixels a byte; the rectangle is clipped to the plane.
        const int left = std::max(x, 0) / 2, right = std::min(x / 2 + w / 2, d.lineLength);
        // A 352 x 288 window at 96, 48 fills bytes 48 to 223 of rows 48 to 335, if the plane is
        // that large. A rectangle wholly outside leaves an empty range and writes nothing.
        const int top = std::max(y, 0), bottom = std::min(y + h, d.height);
        for (int r = top; r < bottom && left < right; ++r)
            std::memset(buf->userAddr + static_cast<std::size_t>(r) * d.lineLength + left, inside,
                        static_cast<std::size_t>(right - left));
        PF_AttrPlaneChanged();
    }
    return Display_fbdev_put(p.display);
}

}  // namespace

// Levels outside 0 to 7 become 7. Multiplying by 0x11 puts the level into both pixels of the byte:
// 3 gives 0x33. At level 7 the inside equals the GUI value, so the outside becomes video; at lower
// levels the outside is GUI.
int Set_OsdBlend(int x, int y, int w, int h, int fill, int level) {
    if (level < 0 || level > 7) level = 7;
    const auto inside = static_cast<std::uint8_t>(level * 0x11);
    const std::uint8_t outside = level == 7 ? kAttrVideo : kAttrGui;
    return WriteAttr(x, y, w, h, fill, inside, outside);
}

int Set_OsdSemiShow(int x, int y, int w, int h, int fill) {
    return Set_OsdBlend(x, y, w, h, fill, 3);
}
// Set_OsdShow with the two values swapped: video inside the rectangle and, with fill 1, GUI around
// it.
int Set_OsdHide(int x, int y, int w, int h, int fill) {
    return WriteAttr(x, y, w, h, fill, kAttrVideo, kAttrGui);
}
int Set_OsdShow(int x, int y, int w, int h, int fill) {
    return WriteAttr(x, y, w, h, fill, kAttrGui, kAttrVideo);
}
