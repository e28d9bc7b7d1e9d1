// media/mediainterface.cpp — audio module handles, start-up and shut-down.
#include "mediainterface.h"

#include <array>
#include <atomic>
#include <cstdio>

#include "cmem.h"
#include "codec_engine.h"
#include "display.h"
#include "image.h"
#include "mediainterface_priv.h"
#include "pf_console.h"
#include "video.h"

namespace {

// Audio module bits.
constexpr int kBitAi = 0x01;
constexpr int kBitAo = 0x02;
constexpr int kBitAenc = 0x04;
// Kept apart from kBitAo: starting or stopping the output task neither checks nor changes whether
// the device is open.
constexpr int kBitAoTask = 0x20;

constexpr int kCodecBufCount = 3;
constexpr int kSnapWidth = 640, kSnapHeight = 480;
constexpr int kRate8k = 8000;
constexpr int kRate16k = 16000;
// The sound device always runs two interleaved channels; 8 kHz G.711 streams are stereo too.
constexpr int kDeviceChannels = 2;

struct Modules {
    // Each bit's users serialise on their own mutex (play, recording), so the word is shared.
    ModuleBits audioBits;
    // Set only when CMEM_init succeeded, so that CMEM_exit is called only to match it.
    bool cmemUp = false;  // start-up and shut-down run on the main thread
};
Modules& modules() {
    static Modules m;
    return m;
}

constexpr std::array<VolumePair, 6> kRingTable = {{{0, 0}, {59, 59}, {66, 66}, {76, 76}, {82, 82}, {93, 93}}};
// Indexed by the configured talk volume, not by the level. From index 1 on the values fall as the
// index rises, and kTalkTableSet lies 6 above this table: index 3 gives 70 here and 76 there.
constexpr std::array<VolumePair, 6> kTalkTableStart = {
    {{0, 0}, {82, 82}, {76, 76}, {70, 70}, {64, 64}, {58, 58}}};
constexpr std::array<VolumePair, 6> kTalkTableSet = {
    {{0, 0}, {88, 88}, {82, 82}, {76, 76}, {70, 70}, {64, 64}}};
constexpr int kDefaultTalkIndex = 3;
constexpr int kFallbackLevel = 1;

bool Has(int bit) {
    return modules().audioBits.Has(bit);
}
void Mark(int bit, bool on) {
    modules().audioBits.Mark(bit, on);
}

}  // namespace

// Levels 11..15 all give the same pair, because only the configured talk volume picks the entry:
// level 12 with talk volume 2 gives 76 at start and 82 later. A talk volume outside 0..5 counts as
// 3.
std::optional<VolumePair> VolumeForLevel(int level, bool atStart) {
    if (level >= 0 && level <= 5) return kRingTable[static_cast<std::size_t>(level)];
    if (level >= 11 && level <= 15) {
        int talk = GetTalkVolume();
        if (talk < 0 || talk > 5) talk = kDefaultTalkIndex;
        return (atStart ? kTalkTableStart : kTalkTableSet)[static_cast<std::size_t>(talk)];
    }
    // Opening needs some volume, so an unknown level such as 8 becomes ring level 1 (59, 59);
    // later changes get no value instead.
    if (atStart) return kRingTable[kFallbackLevel];
    return std::nullopt;
}

int OpenAudioOutput(int volumeLevel, int sampleRate, int channels) {
    // An output that is already open keeps its volume, rate and channels; the new arguments are
    // ignored and 0 is returned.
    if (Has(kBitAo)) return 0;
    // Dereferenced unchecked because atStart = true yields a pair for every level.
    const VolumePair v = *VolumeForLevel(volumeLevel, true);
    SOUND_ATTRS_S attrs{sampleRate, channels, v.left, v.right, 0, 0, 0};
    const int r = TI_MPI_AO_Open(&attrs);
    if (r == 0) Mark(kBitAo, true);
    return r;
}

int ABS_Audio_AO_Open(int payload, int volumeLevel) {
    const bool wide = payload == AUDIO_PT_MP3 || payload == AUDIO_PT_PCM;
    return OpenAudioOutput(volumeLevel, wide ? kRate16k : kRate8k, kDeviceChannels);
}

int ABS_Audio_AO_Close() {
    if (!Has(kBitAo)) return 0;
    const int r = TI_MPI_AO_Close();
    // The bit is cleared only on success, so after a failed close the module still counts as open
    // and the close can be tried again.
    if (r == 0) Mark(kBitAo, false);
    return r;
}

int ABS_Audio_AI_Open(int payload) {
    if (Has(kBitAi)) return 0;
    // Unlike the output, PCM is not wide here: only MP3 records at 16 kHz with gain 60, the rest
    // at 8 kHz with gain 100.
    const bool mp3 = payload == AUDIO_PT_MP3;
    const int gain = mp3 ? 60 : 100;
    SOUND_ATTRS_S attrs{mp3 ? kRate16k : kRate8k, kDeviceChannels, gain, gain, 1, 0, 0};
    const int r = TI_MPI_AI_Open(&attrs);
    if (r == 0) Mark(kBitAi, true);
    return r;
}

int ABS_Audio_AI_Close() {
    if (!Has(kBitAi)) return 0;
    const int r = TI_MPI_AI_Close();
    if (r == 0) Mark(kBitAi, false);
    return r;
}

int ABS_Audio_AENC_Open(int payload) {
    if (Has(kBitAenc)) return 0;
    const CODEC_ATTRS_S attrs{payload, kCodecBufCount};
    const int r = TI_MPI_AENC_Open(&attrs);
    if (r == 0) Mark(kBitAenc, true);
    return r;
}

int ABS_Audio_AENC_Close() {
    if (!Has(kBitAenc)) return 0;
    const int r = TI_MPI_AENC_Close(AUDIO_PT_G711A);
    if (r == 0) Mark(kBitAenc, false);
    return r;
}

int ABS_Audio_AO_Start(int taskType) {
    if (Has(kBitAoTask)) return 0;
    if (TI_MPI_AO_Start(taskType) != 0) return -1;
    Mark(kBitAoTask, true);
    return 0;
}

int ABS_Audio_AO_Stop(int taskType) {
    if (!Has(kBitAoTask)) return 0;
    if (TI_MPI_AO_Stop(taskType) != 0) return -1;
    Mark(kBitAoTask, false);
    return 0;
}

int ABS_Audio_ADEC_Open(int payload, int channel) {
    // Decoder channels have no module bit, so a repeated open with an accepted payload reaches the
    // engine again.
    if (payload != AUDIO_PT_PCM && payload != AUDIO_PT_MP3 && payload != AUDIO_PT_G711A) return -1;
    const CODEC_ATTRS_S attrs{payload, kCodecBufCount};
    return TI_MPI_ADEC_Open1(&attrs, channel);
}

int ABS_Audio_ADEC_Close(int channel) {
    return TI_MPI_ADEC_Close1(channel) == 0 ? 0 : -1;
}

// Tears down first, so a repeated call does not stack a second engine or CMEM session. Only a
// missing engine makes the result -1; a failed CMEM_init shows in cmemUp alone.
int Media_SystemInit() {
    Media_SystemExit();
    modules().cmemUp = CMEM_init() == 0;
    UI_init();
    Init_VideoStd();
    Init_Video_Mutex();
    Engine_Handle engine = Engine_open(kEngineServerName, nullptr, nullptr);
    Media_SetEngine(engine);
    return engine != nullptr ? 0 : -1;
}

void Media_SystemExit() {
    Engine_close(Media_GetEngine());
    Media_SetEngine(nullptr);
    if (modules().cmemUp) CMEM_exit();
    modules().cmemUp = false;
    UI_deinit();
}

// The result is that of the engine start alone; a failed encoder or decoder start is not reported.
// Both come after Media_SystemInit because codec instances are created on its engine.
int ABS_Media_Init() {
    const int result = Media_SystemInit();
    JpegEnc_Init(kSnapWidth, kSnapHeight);
    PF_Trace("=== JpegDec Init ===\n");
    JpegDec_Init(GetJpegMaxWidth(), GetJpegMaxHeight());
    return result;
}

void ABS_Media_DeInit() {
    // No media thread may outlive the layer: a sound, a recording or the live video that
    // still runs at shut-down ends here.
    CheckIfhaveAudioPlay();
    Audio_record_stop();
    Start_videoOff(0);
    // A running snapshot may still need the encoder, so it must end before JpegEnc_DeInit; the
    // engine goes last, after both codecs.
    WaitSnapshotDone();
    JpegEnc_DeInit();
    JpegDec_DeInit();
    Media_SystemExit();
}
