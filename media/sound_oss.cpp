// media/sound_oss.cpp
#include "sound_oss.h"

#include <fcntl.h>
#include <sys/soundcard.h>

#include <cstdio>

#include "osa_mem.h"
#include "pf_dev.h"

namespace {

// Opens, configures and drives the OSS sound and mixer devices through the PF_Dev calls, and
// converts sample blocks between two rates. Sound_oss_Create sets the mixer, opens /dev/dsp and
// fixes its format, then returns a heap object holding the descriptor, which the read, write and
// drain calls use until Sound_oss_Delete frees it. The upsampler's carry is shared by the whole
// process, not kept per handle, so it serves one stream at a time.
struct State {
    std::int16_t upsampleCarry = 0;
};
State& state() {
    static State s;
    return s;
}

constexpr int kFragments = 0x0040000A;  // 64 fragments of 1024 bytes
constexpr int kModeOutput = 0, kModeInput = 1, kModeBoth = 2;

// Packs two levels the way OSS mixer calls take them, left in the low byte: 80 and 60 give 0x3C50.
int Pair(int left, int right) {
    return (left & 0xFF) | (right & 0xFF) << 8;
}

// Volume, record source and input gain as the mode needs them; false on a refusal.
bool SetMixer(const SOUND_ATTRS_S& a) {
    const int mixer = PF_DevOpen("/dev/mixer", O_RDONLY);
    if (mixer < 0) {
        perror("/dev/mixer");
        return false;
    }
    bool ok = true;
    if (a.iMode == kModeOutput || a.iMode == kModeBoth) {
        int volume = Pair(a.iLeftVolume, a.iRightVolume);
        ok = PF_DevIoctl(mixer, SOUND_MIXER_WRITE_VOLUME, &volume) == 0;
    }
    // Mode 2 passes through both blocks, but a refused output volume skips the input settings.
    if (ok && (a.iMode == kModeInput || a.iMode == kModeBoth)) {
        int source = a.iInput == 0 ? SOUND_MASK_MIC : SOUND_MASK_LINE;
        int gain = Pair(a.iLeftVolume, a.iRightVolume);
        ok = PF_DevIoctl(mixer, SOUND_MIXER_WRITE_RECSRC, &source) == 0 &&
             PF_DevIoctl(mixer, SOUND_MIXER_WRITE_IGAIN, &gain) == 0;
    }
    PF_DevClose(mixer);
    return ok;
}

int OpenFlags(int mode) {
    switch (mode) {
        case kModeInput:
            return O_RDONLY;
        case kModeOutput:
            return O_WRONLY;
        case kModeBoth:
            return O_RDWR;
        default:
            // O_RDONLY is 0, so a refused mode needs a negative value to stay apart from it.
            return -1;
    }
}

// Format, channels and rate in the order the driver expects them; false on a refusal.
bool SetFormat(int fd, const SOUND_ATTRS_S& a) {
    int fragments = kFragments;
    PF_DevIoctl(fd, SNDCTL_DSP_SETFRAGMENT, &fragments);  // a hint; the driver may keep its own
    int format = AFMT_S16_LE;
    int channels = a.iChannels;
    int rate = a.iSampleRate;
    return PF_DevIoctl(fd, SNDCTL_DSP_SETFMT, &format) == 0 &&
           PF_DevIoctl(fd, SNDCTL_DSP_CHANNELS, &channels) == 0 &&
           PF_DevIoctl(fd, SNDCTL_DSP_SPEED, &rate) == 0;
}

}  // namespace

SOUND_HANDLE Sound_oss_Create(const SOUND_ATTRS_S* attrs) {
    if (attrs == nullptr) return nullptr;
    // A new stream must not be interpolated from the last sample of the one before.
    state().upsampleCarry = 0;
    auto* h = static_cast<SOUND_OBJ_S*>(MemMalloc(sizeof(SOUND_OBJ_S)));
    if (h == nullptr) return nullptr;
    *h = SOUND_OBJ_S{attrs->iStd, -1, attrs->iSampleRate, attrs->iChannels};
    const int flags = OpenFlags(attrs->iMode);
    if (!SetMixer(*attrs) || flags < 0) {
        MemFree(h);
        return nullptr;
    }
    h->iFd = PF_DevOpen("/dev/dsp", flags);
    if (h->iFd < 0) {
        perror("open the sound device error (/dev/dsp)");
        MemFree(h);
        return nullptr;
    }
    if (!SetFormat(h->iFd, *attrs)) {
        PF_DevClose(h->iFd);
        MemFree(h);
        return nullptr;
    }
    return h;
}

int Sound_oss_Delete(SOUND_HANDLE h) {
    if (h == nullptr) return 0;
    if (h->iFd >= 0) {
        // Discards queued sound first, since closing an OSS device otherwise waits until it has
        // played out.
        PF_DevIoctl(h->iFd, SNDCTL_DSP_RESET, nullptr);
        if (PF_DevClose(h->iFd) != 0) perror("Sound_oss_Delete error (/dev/dsp)");
    }
    MemFree(h);
    return 0;
}

int Sound_oss_Read(SOUND_HANDLE h, void* buf, int size) {
    if (h == nullptr || size < 0) return -1;
    return static_cast<int>(PF_DevRead(h->iFd, buf, static_cast<std::size_t>(size)));
}

int Sound_oss_Write(SOUND_HANDLE h, const void* data, int len) {
    if (h == nullptr || len < 0) return -1;
    return static_cast<int>(PF_DevWrite(h->iFd, data, static_cast<std::size_t>(len)));
}

int Sound_oss_SetVolume(const SOUND_ATTRS_S* attrs) {
    if (attrs == nullptr) return -1;
    const int mixer = PF_DevOpen("/dev/mixer", O_RDONLY);
    if (mixer < 0) return -1;
    int volume = Pair(attrs->iLeftVolume, attrs->iRightVolume);
    const int r = PF_DevIoctl(mixer, SOUND_MIXER_WRITE_VOLUME, &volume);
    PF_DevClose(mixer);
    return r == 0 ? 0 : -1;
}

int Sound_oss_QueryDrained(SOUND_HANDLE h) {
    audio_buf_info info{};
    if (h == nullptr || PF_DevIoctl(h->iFd, SNDCTL_DSP_GETOSPACE, &info) != 0) {
        perror("Unable to query buffer space");
        return -1;
    }
    // With 64 fragments in all and 62 free, two still hold sound and the result is -2.
    return info.fragments == info.fragstotal ? 0 : -2;
}

void Sound_oss_Upsample2x(std::int16_t* out, const std::int16_t* in, int count) {
    if (out == nullptr || in == nullptr || count <= 0) return;
    // Working from the end lets `out` overlay `in`; the carry is taken before it is overwritten.
    const std::int16_t last = in[count - 1];
    const std::int16_t carry = state().upsampleCarry;
    for (int i = count - 1; i >= 0; --i) {
        const std::int16_t cur = in[i];
        const std::int16_t prev = i > 0 ? in[i - 1] : carry;
        // Each half is taken before the sum, so the result stays within 16 bits. With carry 0, the
        // block 100, 200 becomes 50, 100, 150, 200 and leaves carry 200.
        out[2 * i] = static_cast<std::int16_t>(prev / 2 + cur / 2);
        out[2 * i + 1] = cur;
    }
    state().upsampleCarry = last;
}

void Sound_oss_Downsample2x(std::int16_t* out, const std::int16_t* in, int count) {
    if (out == nullptr || in == nullptr || count <= 0) return;
    // The sum is made in int and cannot overflow: 100, 200, 300, 500 gives 150, 400. It reads 2 *
    // count samples, and going forward lets `out` overlay `in`, as each write lands on a sample
    // already read.
    for (int i = 0; i < count; ++i) out[i] = static_cast<std::int16_t>((in[2 * i] + in[2 * i + 1]) / 2);
}
