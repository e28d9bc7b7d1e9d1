// platform/video/sim_fb.cpp — the GUI plane's framebuffer (/dev/fb/0) and the attribute
// plane's (/dev/fb/2).
//
// Each one's memory is the display's plane itself, one buffer: the GUI plane 800 x 480 pixels
// of 32 bits, the attribute plane 4 bits a pixel, two to a byte. What the application writes
// through the mapping is shown at once.
#include <linux/fb.h>
#include <sys/ioctl.h>

#include <cstring>

#include "davinci_video.h"
#include "pf_display.h"
#include "sim_device.h"

namespace {

// What sets one plane's device apart.
struct FbPlane {
    const char* id;
    std::uint32_t bytes, lineBytes, bitsPerPixel, visual;
    void* (*memory)();
};

template <const FbPlane& plane>
struct SimPlaneFb final : SimDevice {
    int ioctl(unsigned long request, void* arg) override {
        if (arg == nullptr && request != FBIOBLANK) {
            errno = EFAULT;
            return -1;
        }
        switch (request) {
            case FBIOGET_FSCREENINFO: {
                auto* fix = static_cast<fb_fix_screeninfo*>(arg);
                *fix = {};
                std::strncpy(fix->id, plane.id, sizeof fix->id - 1);
                fix->smem_len = plane.bytes;
                fix->type = FB_TYPE_PACKED_PIXELS;
                fix->visual = plane.visual;
                fix->line_length = plane.lineBytes;
                return 0;
            }
            case FBIOGET_VSCREENINFO:
                *static_cast<fb_var_screeninfo*>(arg) = Var();
                return 0;
            case FBIOPUT_VSCREENINFO: {
                // One buffer of the panel's size is all the plane has: the answer says so.
                auto* var = static_cast<fb_var_screeninfo*>(arg);
                const std::uint32_t yoffset = var->yoffset;
                *var = Var();
                var->yoffset = yoffset;
                return 0;
            }
            case FBIOPAN_DISPLAY: {
                const auto* var = static_cast<const fb_var_screeninfo*>(arg);
                if (var->xoffset != 0 || var->yoffset != 0) {
                    errno = EINVAL;
                    return -1;
                }
                return 0;
            }
            case FBIO_WAITFORVSYNC:
            case FBIOBLANK:
            case FBIO_SETPOS:
                return 0;
            default:
                return Unsupported();
        }
    }

    void* mmap(std::size_t length, int, off_t offset) override {
        if (offset != 0 || length > plane.bytes) {
            errno = EINVAL;
            return nullptr;
        }
        return plane.memory();
    }

    int munmap(void*, std::size_t) override { return 0; }

private:
    static fb_var_screeninfo Var() {
        fb_var_screeninfo var{};
        var.xres = var.xres_virtual = PF_SCREEN_WIDTH;
        var.yres = var.yres_virtual = PF_SCREEN_HEIGHT;
        var.bits_per_pixel = plane.bitsPerPixel;
        return var;
    }
};

constexpr FbPlane kGuiPlane{"sim-gui",           PF_SCREEN_PIXELS * 4,
                            PF_SCREEN_WIDTH * 4, 32,
                            FB_VISUAL_TRUECOLOR, [] { return static_cast<void*>(PF_GuiPlane().data()); }};
constexpr FbPlane kAttrPlane{
    "sim-attr", PF_ATTR_BYTES,         PF_ATTR_LINE_BYTES,
    4,          FB_VISUAL_PSEUDOCOLOR, [] { return static_cast<void*>(PF_AttrPlane().data()); }};

}  // namespace

REGISTER_SIM_DEVICE("/dev/fb/0", SimPlaneFb<kGuiPlane>);
REGISTER_SIM_DEVICE("/dev/fb/2", SimPlaneFb<kAttrPlane>);
