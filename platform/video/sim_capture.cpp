// platform/video/sim_capture.cpp — the V4L2 capture device of the station's video input.
//
// Frames come while the bus video switch and the video input are on (sim/misc_control) and a
// camera is connected (sim/camera): a moving test picture with the camera's label, or the
// frames of sim/camera.uyvy in a loop. Without a signal no frame comes. The camera's standard
// (NTSC or PAL) decides the picture size and the frame rate; the crop window is cut from the
// picture and scaled to the format. A read of the brightness control answers the video
// decoder's status byte: bits 0 and 2 set while there is a signal, bits 4 to 6 the standard
// (0 NTSC, 0x40 PAL).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "pf_root.h"
#include "sim_chip.h"
#include "sim_v4l2.h"
#include "video_pixels.h"

namespace {

constexpr std::uint8_t kStatusSignal = 0x05;
constexpr std::uint8_t kStatusPal = 0x40;

struct Camera {
    bool connected = true;
    bool pal = false;
    std::string label = "DOOR STATION 1 CAMERA 1";
    int width() const { return 720; }
    int height() const { return pal ? 576 : 480; }
    std::chrono::microseconds period() const {
        return std::chrono::microseconds(pal ? 40000 : 33367);  // 25 and 29.97 frames a second
    }
};

// sim/camera: "key value" lines (connected 0|1, standard ntsc|pal, label <text>); nullopt (errno
// set) while the file is there but cannot be read.
std::optional<Camera> ReadCamera() {
    const std::optional<std::string> text = SimReadState("camera");
    if (!text) return std::nullopt;
    Camera cam;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        const auto space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value =
            space == std::string::npos ? "" : line.substr(line.find_first_not_of(' ', space));
        if (key == "connected")
            cam.connected = value != "0";
        else if (key == "standard")
            cam.pal = value == "pal" || value == "PAL";
        else if (key == "label")
            cam.label = value;
    }
    return cam;
}

bool SwitchesOn() {
    return SimChipValue("misc_control", "bus_video").value_or(0) != 0 &&
           SimChipValue("misc_control", "video_in").value_or(0) != 0;
}

struct SimCapture final : SimV4l2Device {
    SimCapture()
        : SimV4l2Device(V4L2_BUF_TYPE_VIDEO_CAPTURE, V4L2_CAP_VIDEO_CAPTURE,
                        {720, 480, V4L2_PIX_FMT_UYVY, V4L2_FIELD_INTERLACED}) {}
    ~SimCapture() override { close(); }

private:
    bool Adjust(Format& f) const override {
        if (f.pixelformat != V4L2_PIX_FMT_UYVY && f.pixelformat != V4L2_PIX_FMT_NV12) return false;
        f.width = std::clamp<std::uint32_t>(f.width & ~1u, 2, 720);
        f.height = std::clamp<std::uint32_t>(f.height & ~1u, 2, 576);
        if (f.field == V4L2_FIELD_ANY) f.field = V4L2_FIELD_INTERLACED;
        return true;
    }

    int Extra(unsigned long request, void* arg) override {
        switch (request) {
            case VIDIOC_CROPCAP: {
                auto* cap = static_cast<v4l2_cropcap*>(arg);
                if (cap->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) break;
                const std::optional<Camera> cam = ReadCamera();
                if (!cam) return -1;
                cap->bounds = cap->defrect = {0, 0, static_cast<std::uint32_t>(cam->width()),
                                              static_cast<std::uint32_t>(cam->height())};
                cap->pixelaspect = {1, 1};
                return 0;
            }
            case VIDIOC_S_CROP: {
                const auto* crop = static_cast<const v4l2_crop*>(arg);
                if (crop->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || crop->c.left < 0 || crop->c.top < 0) break;
                crop_ = crop->c;
                return 0;
            }
            case VIDIOC_G_CROP:
                static_cast<v4l2_crop*>(arg)->c = crop_;
                return 0;
            case VIDIOC_G_CTRL: {
                auto* ctrl = static_cast<v4l2_control*>(arg);
                if (ctrl->id == V4L2_CID_BRIGHTNESS) {
                    const int status = Status();
                    if (status < 0) return -1;
                    ctrl->value = status;
                    return 0;
                }
                if (auto it = controls_.find(ctrl->id); it != controls_.end()) ctrl->value = it->second;
                return 0;
            }
            case VIDIOC_S_CTRL: {
                const auto* ctrl = static_cast<const v4l2_control*>(arg);
                controls_[ctrl->id] = ctrl->value;
                return 0;
            }
            default:
                break;
        }
        errno = EINVAL;
        return -1;
    }

    // The status byte; -1 (errno set) while the camera's file or the switches' cannot be read.
    static int Status() {
        const std::optional<Camera> cam = ReadCamera();
        if (!cam || !SimReadState("misc_control")) return -1;
        const bool signal = cam->connected && SwitchesOn();
        return (signal ? kStatusSignal : 0) | (cam->pal ? kStatusPal : 0);
    }

    void StreamOn() override {
        stop_ = false;
        producer_ = std::thread([this] { Produce(); });
    }
    void StreamOff() override {
        stop_ = true;
        changed_.notify_all();
    }
    void Settle() override {
        if (stop_ && producer_.joinable()) producer_.join();
    }

    // One frame per period of the camera's standard while there is a signal, of the camera as
    // it is when the frame is taken. While the camera's file or its frames cannot be read, no
    // frame comes: one of another camera or picture would be taken for this one's.
    void Produce() {
        std::vector<std::uint8_t> picture;
        unsigned frame = 0;
        auto next = std::chrono::steady_clock::now();
        for (;;) {
            next += ReadCamera().value_or(Camera{}).period();
            {
                std::unique_lock lock(mu_);
                if (changed_.wait_until(lock, next, [this] { return stop_.load(); })) return;
            }
            const auto taken = std::chrono::steady_clock::now();
            const std::optional<Camera> cam = ReadCamera();
            if (!cam || !cam->connected || !SwitchesOn()) continue;
            picture.resize(static_cast<std::size_t>(cam->width()) * cam->height() * 2);
            if (!Render(*cam, frame++, picture)) continue;
            std::lock_guard lock(mu_);
            if (stop_) return;
            if (queue_.empty()) continue;  // the application holds every buffer: the frame is lost
            const std::size_t index = queue_.front();
            Deliver(*cam, picture, buffers_[index].block->data());
            Done(index, taken);
        }
    }

    // The frame's picture: the next of sim/camera.uyvy, or the test picture without one (or with
    // too few bytes for a frame); false while the file is there but cannot be read.
    static bool Render(const Camera& cam, unsigned frame, std::vector<std::uint8_t>& picture) {
        const int w = cam.width(), h = cam.height();
        const auto bytes = static_cast<off_t>(picture.size());
        const int fd = ::open(PF_SimPath("camera.uyvy").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno != ENOENT) return false;
        struct stat st {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd);
            return false;
        }
        if (fd >= 0 && st.st_size >= bytes) {
            const off_t at = static_cast<off_t>(frame % static_cast<unsigned>(st.st_size / bytes)) * bytes;
            const ssize_t read = ::pread(fd, picture.data(), picture.size(), at);
            ::close(fd);
            return read == bytes;
        }
        if (fd >= 0) ::close(fd);
        PixDrawTestPicture(picture.data(), w, h, w * 2, frame, cam.label);
        return true;
    }

    // The crop window of the picture, scaled to the format, into a driver buffer.
    void Deliver(const Camera& cam, const std::vector<std::uint8_t>& picture, std::uint8_t* out) const {
        const int w = cam.width(), h = cam.height();
        int left = std::min(crop_.left, w - 2) & ~1, top = std::min(crop_.top, h - 2);
        int cw = crop_.width == 0 ? w : static_cast<int>(crop_.width),
            ch = crop_.height == 0 ? h : static_cast<int>(crop_.height);
        cw = std::min(cw, w - left) & ~1;
        ch = std::min(ch, h - top);
        const std::uint8_t* src = picture.data() + static_cast<std::ptrdiff_t>(top) * w * 2 + left * 2;
        const int fw = static_cast<int>(fmt_.width), fh = static_cast<int>(fmt_.height);
        if (fmt_.pixelformat == V4L2_PIX_FMT_NV12)
            PixScaleUyvyToNv12(src, cw, ch, w * 2, out, fw, fh, fw);
        else
            PixScaleUyvy(src, cw, ch, w * 2, out, fw, fh, fw * 2);
    }

    v4l2_rect crop_{};
    std::map<std::uint32_t, std::int32_t> controls_;
    std::atomic<bool> stop_{true};
    std::thread producer_;
};

}  // namespace

REGISTER_SIM_DEVICE("/dev/video0", SimCapture);
