// platform/video/sim_fb.cpp — the attribute plane's framebuffer (/dev/fb/2).
//
// Its memory is the display's attribute plane itself: 800 x 480 pixels of 4 bits, two to a
// byte, one buffer. What the application writes through the mapping is mixed at once.
#include <linux/fb.h>
#include <sys/ioctl.h>

#include <cstring>

#include "davinci_video.h"
#include "pf_display.h"
#include "sim_device.h"

namespace {

struct SimAttrFb final : SimDevice {
    int ioctl(unsigned long request, void* arg) override {
        if (arg == nullptr && request != FBIOBLANK) {
            errno = EFAULT;
            return -1;
        }
        switch (request) {
            case FBIOGET_FSCREENINFO: {
                auto* fix = static_cast<fb_fix_screeninfo*>(arg);
                *fix = {};
                std::strncpy(fix->id, "sim-attr", sizeof fix->id - 1);
                fix->smem_len = PF_ATTR_BYTES;
                fix->type = FB_TYPE_PACKED_PIXELS;
                fix->visual = FB_VISUAL_PSEUDOCOLOR;
                fix->line_length = PF_ATTR_LINE_BYTES;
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
        if (offset != 0 || length > PF_ATTR_BYTES) {
            errno = EINVAL;
            return nullptr;
        }
        return PF_AttrPlane().data();
    }

    int munmap(void*, std::size_t) override { return 0; }

private:
    static fb_var_screeninfo Var() {
        fb_var_screeninfo var{};
        var.xres = var.xres_virtual = PF_SCREEN_WIDTH;
        var.yres = var.yres_virtual = PF_SCREEN_HEIGHT;
        var.bits_per_pixel = 4;
        return var;
    }
};

}  // namespace

REGISTER_SIM_DEVICE("/dev/fb/2", SimAttrFb);
