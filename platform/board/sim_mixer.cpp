// platform/board/sim_mixer.cpp — the OSS mixer: output volume, record source and input gain,
// kept in sim/mixer.
#include <sys/soundcard.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>

#include "pf_atomic_file.h"
#include "pf_root.h"
#include "sim_chip.h"
#include "sim_device.h"
#include "sim_sound.h"

namespace {

constexpr const char* kMixerFile = "mixer";

int Level(int v) {
    return std::clamp(v, 0, 100);
}
int Pack(int left, int right) {
    return left | right << 8;
}

bool Kept() {
    return access(PF_SimPath(kMixerFile).c_str(), F_OK) == 0;
}

// The kept levels; nullopt (errno set) when sim/mixer is there but cannot be read.
std::optional<SimMixerState> LoadKept() {
    const std::optional<std::string> text = SimReadState(kMixerFile);
    if (!text) return std::nullopt;
    SimMixerState s;
    std::istringstream in(*text);
    std::string key;
    while (in >> key) {
        if (key == "volume")
            in >> s.volumeLeft >> s.volumeRight;
        else if (key == "recsrc")
            in >> s.recordSource;
        else if (key == "igain")
            in >> s.gainLeft >> s.gainRight;
        else
            in.ignore(256, '\n');
    }
    s.volumeLeft = Level(s.volumeLeft);
    s.volumeRight = Level(s.volumeRight);
    s.gainLeft = Level(s.gainLeft);
    s.gainRight = Level(s.gainRight);
    return s;
}

struct SimMixer final : SimDevice {
    int ioctl(unsigned long request, void* arg) override {
        auto* value = static_cast<int*>(arg);
        if (value == nullptr) {
            errno = EFAULT;
            return -1;
        }
        const std::optional<SimMixerState> kept = LoadKept();
        if (!kept) return -1;
        SimMixerState s = *kept;
        const SimMixerState before = s;
        switch (request) {
            case SOUND_MIXER_READ_VOLUME:
                *value = Pack(s.volumeLeft, s.volumeRight);
                return 0;
            case SOUND_MIXER_READ_IGAIN:
                *value = Pack(s.gainLeft, s.gainRight);
                return 0;
            case SOUND_MIXER_READ_RECSRC:
                *value = s.recordSource;
                return 0;
            case SOUND_MIXER_WRITE_VOLUME:
                s.volumeLeft = Level(*value & 0xFF);
                s.volumeRight = Level((*value >> 8) & 0xFF);
                *value = Pack(s.volumeLeft, s.volumeRight);
                break;
            case SOUND_MIXER_WRITE_IGAIN:
                s.gainLeft = Level(*value & 0xFF);
                s.gainRight = Level((*value >> 8) & 0xFF);
                *value = Pack(s.gainLeft, s.gainRight);
                break;
            case SOUND_MIXER_WRITE_RECSRC:
                if (*value != SOUND_MASK_MIC && *value != SOUND_MASK_LINE) {
                    errno = EINVAL;
                    return -1;
                }
                s.recordSource = *value;
                break;
            default:
                return Unsupported();
        }
        // A player sets the same volume at every sound: a register that keeps its value is not
        // written again.
        if (s == before && Kept()) return 0;
        if (!SimMixerStore(s)) {
            errno = EIO;
            return -1;
        }
        return 0;
    }
};

}  // namespace

SimMixerState SimMixerLoad() {
    return LoadKept().value_or(SimMixerState{});
}

bool SimMixerStore(const SimMixerState& s) {
    std::ostringstream out;
    out << "volume " << s.volumeLeft << ' ' << s.volumeRight << "\nrecsrc " << s.recordSource << "\nigain "
        << s.gainLeft << ' ' << s.gainRight << '\n';
    // Registers need not outlive a power cut, and the caller (a tap's sound) must not wait for
    // the disk; readers in other programs still see the file whole.
    return PF_ReplaceFileUnsynced(PF_SimPath(kMixerFile), out.str(), 0644);
}

REGISTER_SIM_DEVICE("/dev/mixer", SimMixer);
