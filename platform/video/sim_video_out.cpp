// platform/video/sim_video_out.cpp — the V4L2 video plane of the panel (/dev/video2).
//
// The plane has the panel's size and takes UYVY frames. A buffer queued while streaming is
// shown at once: converted into the display's video plane, which the attribute plane mixes
// with the GUI. The buffer shown before it becomes free for the application to dequeue.
#include <algorithm>
#include <optional>

#include "pf_display.h"
#include "sim_v4l2.h"
#include "video_pixels.h"

namespace {

struct SimVideoOut final : SimV4l2Device {
    SimVideoOut()
        : SimV4l2Device(V4L2_BUF_TYPE_VIDEO_OUTPUT, V4L2_CAP_VIDEO_OUTPUT,
                        {PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT, V4L2_PIX_FMT_UYVY, V4L2_FIELD_NONE}) {}
    ~SimVideoOut() override { close(); }

private:
    bool Adjust(Format& f) const override {
        if (f.pixelformat != V4L2_PIX_FMT_UYVY) return false;
        f.width = PF_SCREEN_WIDTH;
        f.height = PF_SCREEN_HEIGHT;
        f.field = V4L2_FIELD_NONE;
        return true;
    }

    void StreamOn() override {
        shown_.reset();
        while (!queue_.empty()) Queued(queue_.front());
    }

    void Queued(std::size_t index) override {
        {
            std::lock_guard plane(PF_DisplayMutex());
            PixUyvyToXrgb(buffers_[index].block->data(), PF_SCREEN_WIDTH * 2, PF_VideoPlane().data(),
                          PF_SCREEN_WIDTH, PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT);
        }
        queue_.erase(std::find(queue_.begin(), queue_.end(), index));
        if (shown_) Done(*shown_);
        shown_ = index;
        buffers_[index].queued = true;  // held by the display until the next one replaces it
    }

    void StreamOff() override { shown_.reset(); }

    std::optional<std::size_t> shown_;
};

}  // namespace

REGISTER_SIM_DEVICE("/dev/video2", SimVideoOut);
