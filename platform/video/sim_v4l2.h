// platform/video/sim_v4l2.h — what the simulated V4L2 devices share: the format, the driver's
// buffers with their queues, mapping, streaming and the descriptor select() waits on.
#pragma once
#include <linux/videodev2.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "sim_device.h"
#include "sim_video_mem.h"

class SimV4l2Device : public SimDevice {
public:
    int open(std::string_view unitPath, int flags) override;
    void attach(int fd) override;
    int ioctl(unsigned long request, void* arg) final;
    void* mmap(std::size_t length, int prot, off_t offset) override;
    int munmap(void* addr, std::size_t length) override;
    void close() override;

protected:
    struct Format {
        std::uint32_t width, height, pixelformat, field;
    };
    SimV4l2Device(std::uint32_t bufType, std::uint32_t caps, Format initial);

    // Bytes per line and per frame of a format (UYVY or NV12).
    static std::uint32_t LineBytes(const Format& f);
    static std::uint32_t FrameBytes(const Format& f);

    // The format the device takes for a request (sizes and pixel format adjusted); false when
    // it takes none.
    virtual bool Adjust(Format& f) const = 0;
    // Requests beyond the common ones; -1 with errno for unknown ones. Called under mu_.
    virtual int Extra(unsigned long request, void* arg);
    // Streaming starts or stops. Called under mu_.
    virtual void StreamOn() {}
    virtual void StreamOff() {}
    // Called without mu_ after a stream-off or close: joins what StreamOff stopped.
    virtual void Settle() {}
    // A buffer was queued while streaming. Called under mu_.
    virtual void Queued(std::size_t /*index*/) {}

    // Moves buffer `index` to the done queue (dequeued next) and wakes the waiters. Its time
    // stamp is when its picture was taken, on the monotonic clock as a driver's is.
    void Done(std::size_t index,
              std::chrono::steady_clock::time_point taken = std::chrono::steady_clock::now());

    struct Buffer {
        std::unique_ptr<SimDmaBlock> block;
        bool queued = false;
        bool done = false;
        timeval taken{};
    };

    std::mutex mu_;
    std::condition_variable changed_;
    Format fmt_;
    std::vector<Buffer> buffers_;
    std::deque<std::size_t> queue_;  // queued buffers in the order they were queued
    bool streaming_ = false;

private:
    int QueryCap(v4l2_capability* cap) const;
    int Fmt(unsigned long request, v4l2_format* f);
    int ReqBufs(v4l2_requestbuffers* req);
    int QueryBuf(v4l2_buffer* b) const;
    int QBuf(v4l2_buffer* b);
    int DqBuf(std::unique_lock<std::mutex>& lock, v4l2_buffer* b);
    int Stream(unsigned long request, const int* type);
    void Fill(std::size_t index, v4l2_buffer* b) const;
    void SetReadable(bool readable);
    std::uint32_t Slot() const;  // the mmap offset step between buffers

    const std::uint32_t bufType_;
    const std::uint32_t caps_;
    std::deque<std::size_t> done_;
    bool nonBlocking_ = false;
    int fd_ = -1;
    bool readable_ = false;
};
