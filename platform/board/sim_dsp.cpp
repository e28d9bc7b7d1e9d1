// platform/board/sim_dsp.cpp — the OSS sound device. What is written plays in real time into
// the loudspeaker output (sim/speaker.wav unless the desktop installs its own), scaled by the
// mixer volume; a write waits while the device's buffer is full, as on the unit. Reads give
// sim/microphone.wav converted to the format set, paced in real time, then silence (silence
// at once when the file is absent or not a WAV file).
#include <fcntl.h>
#include <sys/soundcard.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "pf_root.h"
#include "sim_device.h"
#include "sim_sound.h"

namespace {

using Clock = std::chrono::steady_clock;

// The default output: sim/speaker.wav, a complete WAV file after every write. A stream empties
// the file with its first samples, on the thread that plays them: emptying a file waits on the
// disk, and the device is opened and set up on the way of a tap (a touch tone).
class SpeakerFile final : public SimSoundOutput {
public:
    ~SpeakerFile() override { Close(); }
    void Begin(const WavFormat& format) override {
        Close();
        format_ = format;
        dataBytes_ = 0;
    }
    void Play(std::span<const std::uint8_t> samples) override {
        if (fd_ < 0)
            fd_ = ::open(PF_SimPath("speaker.wav").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0) return;
        const ssize_t n = ::pwrite(fd_, samples.data(), samples.size(), kWavHeaderBytes + dataBytes_);
        if (n > 0) dataBytes_ += static_cast<std::uint32_t>(n);
        const auto h = WavMakeHeader(format_, dataBytes_);
        [[maybe_unused]] const ssize_t written = ::pwrite(fd_, h.data(), h.size(), 0);
    }

private:
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    WavFormat format_{};
    std::uint32_t dataBytes_ = 0;
};

std::unique_ptr<SimSoundOutput> MakeSpeakerFile() {
    return std::make_unique<SpeakerFile>();
}

std::atomic<SimSoundOutputFactory>& outputFactory() {
    static std::atomic<SimSoundOutputFactory> f{&MakeSpeakerFile};
    return f;
}

struct SpeakerRecord {
    std::mutex guard;
    SimSpeakerRecord played;
};
SpeakerRecord& speakerRecord() {
    static SpeakerRecord r;
    return r;
}

// A stream begins: it goes to the output and into the record.
void BeginStream(SimSoundOutput& output, const WavFormat& format) {
    output.Begin(format);
    SpeakerRecord& r = speakerRecord();
    const std::lock_guard lock(r.guard);
    ++r.played.streams;
    r.played.format = format;
    r.played.frames = 0;
}

void PlayStream(SimSoundOutput& output, std::span<const std::uint8_t> samples) {
    output.Play(samples);
    SpeakerRecord& r = speakerRecord();
    const std::lock_guard lock(r.guard);
    const std::size_t frameBytes = std::size_t{r.played.format.channels} * r.played.format.bitsPerSample / 8;
    r.played.frames += samples.size() / frameBytes;
}

// What the microphone hears: the samples of sim/microphone.wav and their format.
struct Microphone {
    WavFormat format{8000, 1, 16};
    std::vector<std::int16_t> samples;  // interleaved

    static Microphone Load() {
        Microphone m;
        std::ifstream in(PF_SimPath("microphone.wav"), std::ios::binary);
        const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
        const auto info = WavParse(file);
        if (!info) return m;
        m.format = info->format;
        const std::uint8_t* p = file.data() + info->dataOffset;
        const std::size_t bytes = std::min<std::size_t>(info->dataBytes, file.size() - info->dataOffset);
        if (info->format.bitsPerSample == 16) {
            m.samples.resize(bytes / 2);
            for (std::size_t i = 0; i < m.samples.size(); ++i)
                m.samples[i] = static_cast<std::int16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        } else {
            m.samples.resize(bytes);
            for (std::size_t i = 0; i < m.samples.size(); ++i)
                m.samples[i] = static_cast<std::int16_t>((p[i] - 128) << 8);
        }
        return m;
    }

    // Sample of channel `channel` at frame `frame` of a stream at `rate` Hz.
    std::int16_t At(std::uint64_t frame, int channel, int rate) const {
        const std::uint64_t src = frame * format.sampleRate / static_cast<std::uint64_t>(rate);
        const std::uint64_t index = src * format.channels + std::min<int>(channel, format.channels - 1);
        return index < samples.size() ? samples[index] : 0;
    }
};

struct SimDsp final : SimDevice {
    int open(std::string_view, int flags) override {
        const int mode = flags & O_ACCMODE;
        reading_ = mode == O_RDONLY || mode == O_RDWR;
        writing_ = mode == O_WRONLY || mode == O_RDWR;
        if (writing_) {
            output_ = outputFactory().load()();
            {
                SpeakerRecord& r = speakerRecord();
                const std::lock_guard lock(r.guard);
                ++r.played.opened;
            }
            BeginStream(*output_, Format());
        }
        if (reading_) microphone_ = Microphone::Load();
        return 0;
    }

    int ioctl(unsigned long request, void* arg) override {
        auto* value = static_cast<int*>(arg);
        if (value == nullptr && request != SNDCTL_DSP_RESET) {
            errno = EFAULT;
            return -1;
        }
        std::lock_guard lock(guard_);
        switch (request) {
            case SNDCTL_DSP_SETFRAGMENT:
                fragSize_ = 1 << std::clamp(*value & 0xFFFF, 4, 16);
                fragCount_ = std::clamp((*value >> 16) & 0x7FFF, 2, 256);
                return 0;
            case SNDCTL_DSP_SETFMT:
                if (*value != AFMT_S16_LE) return Invalid();
                return 0;
            case SNDCTL_DSP_CHANNELS:
                if (*value != 1 && *value != 2) return Invalid();
                SetFormat(rate_, *value);
                return 0;
            case SNDCTL_DSP_SPEED:
                if (*value < 4000 || *value > 48000) return Invalid();
                SetFormat(*value, channels_);
                return 0;
            case SNDCTL_DSP_RESET:
                playedOutAt_ = Clock::now();
                return 0;
            case SNDCTL_DSP_GETOSPACE: {
                if (!writing_) return Invalid();
                auto* info = static_cast<audio_buf_info*>(arg);
                const int total = fragSize_ * fragCount_;
                const int free = std::max(0, total - QueuedBytes(Clock::now()));
                *info = audio_buf_info{free / fragSize_, fragCount_, fragSize_, free};
                return 0;
            }
            default:
                return Unsupported();
        }
    }

    ssize_t write(const void* buf, std::size_t n) override {
        if (!writing_) {
            errno = EBADF;
            return -1;
        }
        std::unique_lock lock(guard_);
        const std::size_t frame = static_cast<std::size_t>(channels_) * 2;
        n -= n % frame;
        const int total = fragSize_ * fragCount_;
        // Wait for room, as a blocking write on the unit does.
        const int queued = QueuedBytes(Clock::now());
        if (queued + static_cast<int>(n) > total) {
            const auto wait =
                Duration(static_cast<std::size_t>(queued) + n - static_cast<std::size_t>(total));
            lock.unlock();
            std::this_thread::sleep_for(wait);
            lock.lock();
        }
        const auto now = Clock::now();
        if (playedOutAt_ < now) playedOutAt_ = now;
        playedOutAt_ += Duration(n);
        const int channels = channels_;
        // The samples go out with the device's state free: a query of its room never waits for
        // the output, which may be slow (a file, the desktop's sound).
        lock.unlock();
        const SimMixerState mixer = SimMixerLoad();
        std::vector<std::uint8_t> scaled(static_cast<const std::uint8_t*>(buf),
                                         static_cast<const std::uint8_t*>(buf) + n);
        for (std::size_t i = 0; i + 1 < n; i += 2) {
            const bool right = channels == 2 && (i / 2) % 2 == 1;
            const int volume = right ? mixer.volumeRight : mixer.volumeLeft;
            const auto s = static_cast<std::int16_t>(scaled[i] | (scaled[i + 1] << 8));
            const auto v = static_cast<std::uint16_t>(s * volume / 100);
            scaled[i] = static_cast<std::uint8_t>(v);
            scaled[i + 1] = static_cast<std::uint8_t>(v >> 8);
        }
        const std::lock_guard playing(outputGuard_);
        PlayStream(*output_, scaled);
        return static_cast<ssize_t>(n);
    }

    ssize_t read(void* buf, std::size_t n) override {
        if (!reading_) {
            errno = EBADF;
            return -1;
        }
        std::unique_lock lock(guard_);
        const std::size_t frameBytes = static_cast<std::size_t>(channels_) * 2;
        n -= n % frameBytes;
        const auto now = Clock::now();
        if (readBytes_ == 0) captureStart_ = now;
        // The device hands out sound only as fast as it is captured.
        const auto due = captureStart_ + Duration(readBytes_ + n);
        if (due > now) {
            lock.unlock();
            std::this_thread::sleep_until(due);
            lock.lock();
        }
        auto* out = static_cast<std::uint8_t*>(buf);
        const std::uint64_t firstFrame = readBytes_ / frameBytes;
        for (std::size_t i = 0; i < n / 2; ++i) {
            const std::uint64_t frame = firstFrame + i / channels_;
            const auto s =
                static_cast<std::uint16_t>(microphone_.At(frame, static_cast<int>(i % channels_), rate_));
            out[2 * i] = static_cast<std::uint8_t>(s);
            out[2 * i + 1] = static_cast<std::uint8_t>(s >> 8);
        }
        readBytes_ += n;
        return static_cast<ssize_t>(n);
    }

private:
    static int Invalid() {
        errno = EINVAL;
        return -1;
    }
    WavFormat Format() const {
        return WavFormat{static_cast<std::uint32_t>(rate_), static_cast<std::uint16_t>(channels_), 16};
    }
    void SetFormat(int rate, int channels) {
        if (rate == rate_ && channels == channels_) return;
        rate_ = rate;
        channels_ = channels;
        readBytes_ = 0;
        const std::lock_guard playing(outputGuard_);
        if (output_) BeginStream(*output_, Format());
    }
    Clock::duration Duration(std::size_t bytes) const {
        const auto perSecond = static_cast<std::uint64_t>(rate_) * static_cast<std::uint64_t>(channels_) * 2;
        return std::chrono::duration_cast<Clock::duration>(
            std::chrono::nanoseconds(bytes * 1'000'000'000ULL / perSecond));
    }
    int QueuedBytes(Clock::time_point now) const {
        if (playedOutAt_ <= now) return 0;
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(playedOutAt_ - now).count();
        return static_cast<int>(static_cast<std::uint64_t>(left) * static_cast<std::uint64_t>(rate_) *
                                channels_ * 2 / 1'000'000'000ULL);
    }

    std::mutex guard_;
    std::mutex outputGuard_;  // the output's stream, in the order it is written; taken after guard_
    bool reading_ = false;
    bool writing_ = false;
    int rate_ = 8000;  // OSS defaults
    int channels_ = 1;
    int fragSize_ = 4096;
    int fragCount_ = 16;
    std::unique_ptr<SimSoundOutput> output_;
    Clock::time_point playedOutAt_{};  // when everything written so far has been played
    Microphone microphone_;
    Clock::time_point captureStart_{};
    std::uint64_t readBytes_ = 0;
};

}  // namespace

void SimSetSoundOutput(SimSoundOutputFactory factory) {
    outputFactory().store(factory != nullptr ? factory : &MakeSpeakerFile);
}

SimSpeakerRecord SimSpeakerPlayed() {
    SpeakerRecord& r = speakerRecord();
    const std::lock_guard lock(r.guard);
    return r.played;
}

REGISTER_SIM_DEVICE("/dev/dsp", SimDsp);
