// platform/video/sim_v4l2.cpp
#include "sim_v4l2.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {
// Carries out the buffer and streaming requests that the simulated V4L2 devices share, while
// derived classes choose formats and handle pictures through virtual hooks. A buffer passes from
// QBuf into queue_, is finished by a derived class calling Done, then waits in done_ until DqBuf
// hands it back. One mutex, mu_, guards this state, and changed_ wakes a blocked dequeue. The
// application has to request buffers before it can start streaming.
constexpr std::uint32_t kMaxBuffers = 8;
constexpr std::uint32_t kPage = 4096;
}  // namespace

SimV4l2Device::SimV4l2Device(std::uint32_t bufType, std::uint32_t caps, Format initial)
    : fmt_(initial), bufType_(bufType), caps_(caps) {}

std::uint32_t SimV4l2Device::LineBytes(const Format& f) {
    return f.pixelformat == V4L2_PIX_FMT_NV12 ? f.width : f.width * 2;
}

std::uint32_t SimV4l2Device::FrameBytes(const Format& f) {
    // NV12 adds a half-height chroma plane to the luma: 640 x 480 takes 460800 bytes, against
    // 614400 for UYVY.
    return f.pixelformat == V4L2_PIX_FMT_NV12 ? f.width * f.height * 3 / 2 : f.width * f.height * 2;
}

int SimV4l2Device::open(std::string_view, int flags) {
    nonBlocking_ = (flags & O_NONBLOCK) != 0;
    return 0;
}

void SimV4l2Device::attach(int fd) {
    std::lock_guard lock(mu_);
    fd_ = fd;
}

void SimV4l2Device::close() {
    {
        std::lock_guard lock(mu_);
        // A derived destructor may call close again, as SimVideoOut's does; the flag keeps
        // StreamOff from running for a stream already stopped.
        if (streaming_) StreamOff();
        streaming_ = false;
        buffers_.clear();
        queue_.clear();
        done_.clear();
        changed_.notify_all();
    }
    // Runs after the lock is released, because a thread that still needs mu_ to finish could not
    // be joined while it is held.
    Settle();
}

int SimV4l2Device::ioctl(unsigned long request, void* arg) {
    std::unique_lock lock(mu_);
    if (arg == nullptr) {
        errno = EFAULT;
        return -1;
    }
    switch (request) {
        case VIDIOC_QUERYCAP:
            return QueryCap(static_cast<v4l2_capability*>(arg));
        case VIDIOC_G_FMT:
        case VIDIOC_S_FMT:
        case VIDIOC_TRY_FMT:
            return Fmt(request, static_cast<v4l2_format*>(arg));
        case VIDIOC_REQBUFS:
            return ReqBufs(static_cast<v4l2_requestbuffers*>(arg));
        case VIDIOC_QUERYBUF:
            return QueryBuf(static_cast<v4l2_buffer*>(arg));
        case VIDIOC_QBUF:
            return QBuf(static_cast<v4l2_buffer*>(arg));
        case VIDIOC_DQBUF:
            return DqBuf(lock, static_cast<v4l2_buffer*>(arg));
        case VIDIOC_STREAMON:
        case VIDIOC_STREAMOFF: {
            const int rc = Stream(request, static_cast<const int*>(arg));
            // Settle follows a stream-on or a failed request too, so an override must cope with
            // having nothing to join.
            lock.unlock();
            Settle();
            return rc;
        }
        default:
            return Extra(request, arg);
    }
}

int SimV4l2Device::Extra(unsigned long, void*) {
    return Unsupported();
}

int SimV4l2Device::QueryCap(v4l2_capability* cap) const {
    *cap = {};
    std::strncpy(reinterpret_cast<char*>(cap->driver), "sim-video", sizeof cap->driver - 1);
    std::strncpy(reinterpret_cast<char*>(cap->card), "simulated DM365 video", sizeof cap->card - 1);
    cap->capabilities = caps_ | V4L2_CAP_STREAMING;
    cap->device_caps = cap->capabilities;
    return 0;
}

int SimV4l2Device::Fmt(unsigned long request, v4l2_format* f) {
    if (f->type != bufType_) {
        errno = EINVAL;
        return -1;
    }
    Format want = fmt_;
    if (request != VIDIOC_G_FMT) {
        want = {f->fmt.pix.width, f->fmt.pix.height, f->fmt.pix.pixelformat, f->fmt.pix.field};
        // VIDIOC_TRY_FMT gets the same adjusted answer as VIDIOC_S_FMT but leaves fmt_ as it was.
        if (!Adjust(want)) {
            errno = EINVAL;
            return -1;
        }
        if (request == VIDIOC_S_FMT) {
            // Existing blocks were sized from fmt_, and Slot derives their offsets from it, so the
            // format is fixed until a request for 0 buffers releases them.
            if (!buffers_.empty()) {
                errno = EBUSY;
                return -1;
            }
            fmt_ = want;
        }
    }
    f->fmt.pix = {};
    f->fmt.pix.width = want.width;
    f->fmt.pix.height = want.height;
    f->fmt.pix.pixelformat = want.pixelformat;
    f->fmt.pix.field = want.field;
    f->fmt.pix.bytesperline = LineBytes(want);
    f->fmt.pix.sizeimage = FrameBytes(want);
    f->fmt.pix.colorspace = V4L2_COLORSPACE_SMPTE170M;
    return 0;
}

std::uint32_t SimV4l2Device::Slot() const {
    // Rounds a frame up to whole pages, since mmap offsets must be page multiples. An 800 x 480
    // UYVY frame of 768000 bytes fills 187.5 pages, so the step is 188 * 4096 = 770048.
    return (FrameBytes(fmt_) + kPage - 1) / kPage * kPage;
}

int SimV4l2Device::ReqBufs(v4l2_requestbuffers* req) {
    if (req->type != bufType_ || req->memory != V4L2_MEMORY_MMAP) {
        errno = EINVAL;
        return -1;
    }
    if (streaming_) {
        errno = EBUSY;
        return -1;
    }
    // Frees the old blocks, which ends earlier mappings because mmap hands out pointers straight
    // into them. A count of 0 stops at this release.
    buffers_.clear();
    queue_.clear();
    done_.clear();
    SetReadable(false);
    const std::uint32_t n = std::min(req->count, kMaxBuffers);
    for (std::uint32_t i = 0; i < n; ++i) {
        Buffer b;
        b.block = std::make_unique<SimDmaBlock>(Slot());
        // One failed allocation releases the whole set, so the device never keeps fewer buffers
        // than it reports.
        if (b.block->data() == nullptr) {
            buffers_.clear();
            errno = ENOMEM;
            return -1;
        }
        buffers_.push_back(std::move(b));
    }
    req->count = n;
    return 0;
}

void SimV4l2Device::Fill(std::size_t index, v4l2_buffer* b) const {
    const Buffer& buf = buffers_[index];
    b->index = static_cast<std::uint32_t>(index);
    b->type = bufType_;
    b->memory = V4L2_MEMORY_MMAP;
    b->m.offset = static_cast<std::uint32_t>(index) * Slot();
    b->length = FrameBytes(fmt_);
    b->bytesused = FrameBytes(fmt_);
    b->field = fmt_.field;
    b->flags = V4L2_BUF_FLAG_MAPPED | V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC |
               (buf.queued ? V4L2_BUF_FLAG_QUEUED : 0u) | (buf.done ? V4L2_BUF_FLAG_DONE : 0u);
    b->timestamp = buf.taken;
}

int SimV4l2Device::QueryBuf(v4l2_buffer* b) const {
    if (b->type != bufType_ || b->index >= buffers_.size()) {
        errno = EINVAL;
        return -1;
    }
    Fill(b->index, b);
    return 0;
}

int SimV4l2Device::QBuf(v4l2_buffer* b) {
    // A buffer that is queued or waiting to be dequeued is refused, which keeps an index from
    // standing in the queues twice.
    if (b->type != bufType_ || b->index >= buffers_.size() || buffers_[b->index].queued ||
        buffers_[b->index].done) {
        errno = EINVAL;
        return -1;
    }
    buffers_[b->index].queued = true;
    queue_.push_back(b->index);
    // Before streaming, buffers only gather in queue_ for StreamOn to find. The hook may call Done
    // at once, so Fill comes after it to report the resulting flags.
    if (streaming_) Queued(b->index);
    Fill(b->index, b);
    return 0;
}

void SimV4l2Device::Done(std::size_t index, std::chrono::steady_clock::time_point taken) {
    // Needs mu_ held. Removing by value also works when the derived class has already taken the
    // index out of queue_.
    queue_.erase(std::remove(queue_.begin(), queue_.end(), index), queue_.end());
    buffers_[index].queued = false;
    buffers_[index].done = true;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(taken.time_since_epoch()).count();
    buffers_[index].taken = {static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000)};
    done_.push_back(index);
    SetReadable(true);
    changed_.notify_all();
}

int SimV4l2Device::DqBuf(std::unique_lock<std::mutex>& lock, v4l2_buffer* b) {
    if (b->type != bufType_) {
        errno = EINVAL;
        return -1;
    }
    // A blocking dequeue waits while streaming; a stream-off or close releases it.
    while (done_.empty()) {
        // Checked again after each wake: a stream-off or close empties done_ and clears
        // streaming_, so the waiter leaves with EINVAL instead of sleeping on.
        if (!streaming_) {
            errno = EINVAL;
            return -1;
        }
        if (nonBlocking_) {
            errno = EAGAIN;
            return -1;
        }
        // Gives up mu_ while asleep, so that other threads can queue and finish buffers.
        changed_.wait(lock);
    }
    const std::size_t index = done_.front();
    done_.pop_front();
    buffers_[index].done = false;
    // The descriptor stays readable as long as another finished buffer is waiting.
    if (done_.empty()) SetReadable(false);
    Fill(index, b);
    return 0;
}

int SimV4l2Device::Stream(unsigned long request, const int* type) {
    if (static_cast<std::uint32_t>(*type) != bufType_) {
        errno = EINVAL;
        return -1;
    }
    // Starting a running stream or stopping a stopped one succeeds and changes nothing.
    if (request == VIDIOC_STREAMON && !streaming_) {
        if (buffers_.empty()) {
            errno = EINVAL;
            return -1;
        }
        streaming_ = true;
        StreamOn();
    } else if (request == VIDIOC_STREAMOFF && streaming_) {
        StreamOff();
        streaming_ = false;
        // Stream-off gives every buffer back to the application.
        for (Buffer& buf : buffers_) buf.queued = buf.done = false;
        queue_.clear();
        done_.clear();
        SetReadable(false);
        changed_.notify_all();
    }
    return 0;
}

void SimV4l2Device::SetReadable(bool readable) {
    // Acting only on a change keeps the counter at 0 or 1 and avoids reading an empty eventfd,
    // which could block.
    if (fd_ < 0 || readable == readable_) return;
    std::uint64_t v = 1;
    // The eventfd counts up on write and is emptied by one read.
    const ssize_t n = readable ? ::write(fd_, &v, sizeof v) : ::read(fd_, &v, sizeof v);
    // The state follows only a complete transfer, so after a failure the next call tries again.
    if (n == static_cast<ssize_t>(sizeof v)) readable_ = readable;
}

void* SimV4l2Device::mmap(std::size_t length, int, off_t offset) {
    std::lock_guard lock(mu_);
    const std::uint32_t slot = Slot();
    // Reverses the offset Fill reported: with a step of 770048, offset 1540096 is buffer 2.
    // Offsets between steps are refused below.
    const auto index = static_cast<std::size_t>(offset) / slot;
    if (offset < 0 || static_cast<std::uint32_t>(offset) % slot != 0 || index >= buffers_.size() ||
        length > slot) {
        errno = EINVAL;
        return nullptr;
    }
    return buffers_[index].block->data();
}

// The memory stays the driver's until its buffers are released.
int SimV4l2Device::munmap(void*, std::size_t) {
    return 0;
}
