// media/mediainterface_priv.h — what the media interface's files share among themselves.
#pragma once
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>

#include "driverinterface.h"
#include "media_file.h"
#include "sound_oss.h"
#include "systemConfig.h"

// A pair of mixer volumes for a volume level. `atStart` picks the talk table used when a
// sound starts, else the one of SetAudioVolume; nothing for a level SetAudioVolume refuses
// (a starting sound takes level 1 instead).
struct VolumePair {
    int left;
    int right;
};
std::optional<VolumePair> VolumeForLevel(int level, bool atStart);

// The output for a sound in a given format (WAV files bring their own); same rules as
// ABS_Audio_AO_Open.
int OpenAudioOutput(int volumeLevel, int sampleRate, int channels);

// The loopback owns the loudspeaker while it runs: the claim stops what plays and makes every
// play request fail (-1) until the release, so that no sound takes or closes its output.
void ClaimOutputForLoopback();
void ReleaseOutputFromLoopback();

// Returns once a snapshot that is grabbing, encoding or writing has finished with the encoder.
void WaitSnapshotDone();

// A word of module bits; each bit's users serialise on their own mutex.
class ModuleBits {
public:
    bool Has(int bit) const { return (bits_ & bit) != 0; }
    void Mark(int bit, bool on) {
        if (on)
            bits_.fetch_or(bit);
        else
            bits_.fetch_and(~bit);
    }
    int Get() const { return bits_; }

private:
    std::atomic<int> bits_{0};
};
