// platform/board/sim_sound.h — what the simulated sound device (/dev/dsp, /dev/mixer) shares:
// the mixer's levels, kept in sim/mixer so that every program sees the same ones, and the
// output that the loudspeaker plays into.
#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "wav.h"

struct SimMixerState {
    int volumeLeft = 100;  // 0..100, SOUND_MIXER_VOLUME
    int volumeRight = 100;
    int recordSource = 0x80;  // SOUND_MASK_MIC or SOUND_MASK_LINE
    int gainLeft = 100;       // 0..100, SOUND_MIXER_IGAIN
    int gainRight = 100;
    bool operator==(const SimMixerState&) const = default;
};

// The levels in sim/mixer ("volume L R", "recsrc MASK", "igain L R"); the defaults above for
// what the file lacks or when it cannot be read (the mixer device then refuses its requests).
SimMixerState SimMixerLoad();
bool SimMixerStore(const SimMixerState& state);

// Where the loudspeaker's sound goes. The default writes sim/speaker.wav; the desktop back end
// installs one that plays on the desktop's sound output.
struct SimSoundOutput {
    virtual ~SimSoundOutput() = default;
    // A new stream in this format (each open of the device, each change of format).
    virtual void Begin(const WavFormat& format) = 0;
    // 16-bit little-endian samples, already scaled by the mixer volume.
    virtual void Play(std::span<const std::uint8_t> samples) = 0;
};
using SimSoundOutputFactory = std::unique_ptr<SimSoundOutput> (*)();
void SimSetSoundOutput(SimSoundOutputFactory factory);

// What the loudspeaker was given in this process, whatever output plays it: how many times
// /dev/dsp was opened for output, how many streams began (each such open, each change of its
// format) and the last one's format and frames, from its first sample on. A stream opened and
// closed before its first samples counts with no frames.
struct SimSpeakerRecord {
    int opened = 0;  // opens of the device for output
    int streams = 0;
    WavFormat format{};
    std::uint64_t frames = 0;
    double Seconds() const {
        return format.sampleRate == 0 ? 0.0 : static_cast<double>(frames) / format.sampleRate;
    }
};
SimSpeakerRecord SimSpeakerPlayed();
