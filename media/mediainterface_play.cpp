// media/mediainterface_play.cpp — tone and sound playback: one sound at a time on channel 0,
// arbitrated by priority, one playback thread per sound.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "media_neighbours.h"
#include "mediainterface.h"
#include "mediainterface_priv.h"
#include "osa_dir.h"
#include "pf_root.h"
#include "wav.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::array<int, 2> kChannelBit = {0x08, 0x10};
constexpr auto kPoll = 10ms;         // pause of the waiting loops
constexpr auto kLoopCycle = 5000ms;  // a repeating sound starts over at most this often
constexpr auto kCutPause = 50ms;
constexpr auto kStopPause = 40ms;
// A block the decoder takes in no less is dropped: its output plays nothing, far past what a
// starved output thread falls behind.
constexpr auto kStuckOutput = 5s;
constexpr std::size_t kWavHeaderProbe = 4096;  // bytes searched for the WAV format and data
constexpr int kDefaultWavRate = 16000;
constexpr int kDefaultWavChannels = 2;

struct PlayChannel {
    std::thread hThread;
    std::atomic<int> iRepeat{0};
    std::atomic<int> iRunning{0};
    int iPayloadType = 0;
    std::atomic<int> iPriority{0};
    std::atomic<int> iJoinPending{0};
    std::atomic<int> iStarted{0};
    std::atomic<std::uint32_t> generation{0};  // one per sound started, so a late auto-close spares the next
};

struct Player {
    // The channels' state. Never held over a join, a pause or a wait of a device: a start or a
    // stop that changes the output takes the turn, and works with the mutex given up.
    std::mutex playMutex;
    std::condition_variable turnEnded;
    bool turnTaken = false;
    // The pause after a stop: no sound is heard before it has passed.
    std::atomic<Clock::time_point> quietUntil{};
    std::array<PlayChannel, 2> channels;
    int g_iPlayChannel = 0;
    std::atomic<int> s_iPlayPriority{0};
    bool loopbackOwnsOutput = false;
    // Auto-close threads still running (they are detached).
    std::mutex closersGuard;
    std::condition_variable closersDone;
    int closers = 0;

    // The audio engine's state is built first so that it outlives the player, whose
    // shut-down below still stops sounds through it.
    Player() { TI_MPI_AO_QueryDrained(); }
    ~Player() {
        // The sounds' threads end first, taken with the turn as a stop takes them and joined with
        // no lock held: one ending its sound by itself meanwhile starts its auto-close, which
        // waits for the turn and is then awaited below.
        std::array<std::thread, 2> ending;
        {
            std::unique_lock play(playMutex);
            turnEnded.wait(play, [this] { return !turnTaken; });
            turnTaken = true;
            for (std::size_t ch = 0; ch < channels.size(); ++ch) {
                channels[ch].iRunning = 0;
                ending[ch] = std::move(channels[ch].hThread);
            }
        }
        for (std::thread& t : ending)
            if (t.joinable()) t.join();
        {
            const std::lock_guard play(playMutex);
            turnTaken = false;
            turnEnded.notify_all();
        }
        std::unique_lock lock(closersGuard);
        closersDone.wait(lock, [&] { return closers == 0; });
    }
};
Player& player() {
    static Player p;
    return p;
}

struct PlayArg {
    std::string path;
    int channel;
    std::uint32_t generation;
};

int PayloadOf(std::string_view path) {
    if (path.find(".mp3") != std::string_view::npos) return AUDIO_PT_MP3;
    if (path.find(".wav") != std::string_view::npos) return AUDIO_PT_PCM;
    return AUDIO_PT_G711A;
}

std::size_t BlockBytes(int payload) {
    if (payload == AUDIO_PT_MP3) return 2048;
    if (payload == AUDIO_PT_PCM) return 320;
    return 40;
}

File OpenForReading(const std::string& unitPath) {
    return File(std::fopen(PF_Path(unitPath).c_str(), "rb"));
}

// Where the samples of a WAV file lie and in what format: the default format for samples of
// another kind than 16-bit PCM, the whole file when no samples' chunk is found.
struct WavLayout {
    long offset = 0;
    long end = -1;  // -1: up to the end of the file
    int rate = kDefaultWavRate;
    int channels = kDefaultWavChannels;
};

WavLayout ReadWavLayout(std::FILE* f) {
    std::vector<std::uint8_t> head(kWavHeaderProbe);
    std::rewind(f);
    head.resize(std::fread(head.data(), 1, head.size(), f));
    WavLayout layout;
    // The data chunk's own length bounds what is played (a short file ends earlier anyway).
    if (const auto data = WavFindData(head)) {
        layout.offset = data->offset;
        layout.end = static_cast<long>(data->offset) + static_cast<long>(data->bytes);
    }
    const auto info = WavParse(head);
    if (!info || info->format.bitsPerSample != 16) return layout;
    layout.rate = static_cast<int>(info->format.sampleRate);
    layout.channels = info->format.channels;
    return layout;
}

bool OnMissingCard(std::string_view path) {
    const char* vfat = OSA_GetVFAT();
    // An unknown mount point holds no file, rather than every file.
    if (vfat == nullptr || *vfat == '\0') return false;
    return path.substr(0, std::strlen(vfat)) == vfat && MediaNeighbours().isSDCardInserted() == 0;
}

void Reset(int channel) {
    Player& p = player();
    PlayChannel& c = p.channels[static_cast<std::size_t>(channel)];
    c.iRunning = 0;
    c.iPriority = 0;
    p.s_iPlayPriority = 0;
    p.g_iPlayChannel &= ~kChannelBit[static_cast<std::size_t>(channel)];
}

bool Running(int channel) {
    return player().channels[static_cast<std::size_t>(channel)].iRunning != 0;
}

// Waits, the play mutex given up meanwhile, until no other start or stop changes the output,
// and takes the turn; false, at once, when `refused` says the request has no need of it. The
// turns are taken one at a time, so the output is changed by one request after the other,
// while a request that changes nothing (a query, a refusal) never waits for one.
template <class Refused>
bool TakeTurn(std::unique_lock<std::mutex>& lock, Refused refused) {
    Player& p = player();
    for (;;) {
        if (refused()) return false;
        if (!p.turnTaken) break;
        p.turnEnded.wait(lock);
    }
    p.turnTaken = true;
    return true;
}

// Under the play mutex.
void EndTurn() {
    Player& p = player();
    p.turnTaken = false;
    p.turnEnded.notify_all();
}

// Ends the sound of a channel whose thread was taken from it, to make way for a higher
// priority; with the turn, not the mutex.
void Cut(int channel, std::thread ending) {
    SetCodecPlayOff();
    if (ending.joinable()) ending.join();
    ABS_Audio_AO_Stop(AUDIO_PREVIEW_ADEC1_TO_AO);
    ABS_Audio_ADEC_Close(channel);
    ABS_Audio_AO_Close();
    std::this_thread::sleep_for(kCutPause);
}

// play_audio_stop, optionally only for the sound of one start (the auto-close's).
int Stop(int channel, int priority, const std::uint32_t* generation) {
    if (channel != 0 && channel != 1) return -1;
    Player& p = player();
    PlayChannel& c = p.channels[static_cast<std::size_t>(channel)];
    std::unique_lock lock(p.playMutex);
    const auto refused = [&] {
        return c.iPriority != priority || (p.g_iPlayChannel & (kChannelBit[0] | kChannelBit[1])) == 0 ||
               (generation != nullptr && *generation != c.generation);
    };
    if (!TakeTurn(lock, refused)) return -1;
    const bool running = c.iRunning != 0;
    std::thread ending;
    if (running) {
        c.iRunning = 0;
        ending = std::move(c.hThread);
    }
    const bool lastSound = !Running(0) && !Running(1);
    lock.unlock();
    if (ending.joinable()) ending.join();
    if (running) {
        if (lastSound) ABS_Audio_AO_Stop(AUDIO_PREVIEW_ADEC1_TO_AO);
        ABS_Audio_ADEC_Close(channel);
    }
    if (lastSound) ABS_Audio_AO_Close();
    lock.lock();
    c.iJoinPending = 0;
    Reset(channel);
    // Told with the channel's release: whoever finds the player idle (the call thread, at this
    // notice) finds the speaker switched off and the notice given.
    SetCodecPlayOff();
    if (priority == PLAY_PRIO_SNAPSHOT || priority == PLAY_PRIO_PREVIEW || priority == PLAY_PRIO_SECONDCALL ||
        priority == PLAY_PRIO_RING)
        MediaNeighbours().speakerClosed();
    const bool pause = c.iStarted != 0 && priority != PLAY_PRIO_TOUCH;
    if (pause) p.quietUntil = Clock::now() + kStopPause;
    EndTurn();
    lock.unlock();
    if (pause) std::this_thread::sleep_for(kStopPause);
    return 0;
}

void __AutoCloseAudionThrFunc(int channel, int priority, std::uint32_t generation) {
    player().channels[static_cast<std::size_t>(channel)].iStarted = 1;
    Stop(channel, priority, &generation);
    Player& p = player();
    std::lock_guard lock(p.closersGuard);
    --p.closers;
    p.closersDone.notify_all();
}

void SelfStop(int channel, std::uint32_t generation) {
    Player& p = player();
    const int priority = p.channels[static_cast<std::size_t>(channel)].iPriority;
    {
        std::lock_guard lock(p.closersGuard);
        ++p.closers;
    }
    try {
        std::thread(__AutoCloseAudionThrFunc, channel, priority, generation).detach();
    } catch (const std::system_error&) {
        // The channel stays in use until a caller stops it.
        std::lock_guard lock(p.closersGuard);
        --p.closers;
    }
}

// Hands one block to the decoder, again while it has no room, up to kStuckOutput; a sound whose
// blocks are dropped says so once (`stuckTold`). False when the sound was stopped meanwhile.
bool Feed(PlayChannel& c, int channel, std::uint8_t* data, std::size_t n, bool& stuckTold) {
    AUDIO_STREAM_S stream{data, static_cast<std::int32_t>(n), 0, 0};
    const Clock::time_point giveUp = Clock::now() + kStuckOutput;
    int r = TI_MPI_ADEC_SendStream(&stream, channel);
    while (r != 0) {
        if (c.iRunning == 0) return false;
        if (Clock::now() > giveUp) {
            if (!std::exchange(stuckTold, true))
                std::fprintf(stderr,
                             "sound: the output took nothing for %lld s; blocks of the sound are dropped\n",
                             static_cast<long long>(kStuckOutput.count()));
            return true;
        }
        r = TI_MPI_ADEC_SendStream(&stream, channel);
        std::this_thread::sleep_for(100us);
    }
    return true;
}

// Waits until the output has played everything fed to it, decoded blocks still to be written
// included; false when the sound was stopped meanwhile.
bool Drain(const PlayChannel& c) {
    while (c.iRunning != 0) {
        const int q = TI_MPI_AO_QueryDrained();
        if (q == 0 || q == -1) return true;
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}

// Waits for the end of a repeating sound's 5 s cycle; false when it was stopped meanwhile.
bool AwaitNextCycle(const PlayChannel& c, Clock::time_point cycleStart) {
    while (c.iRunning != 0) {
        if (Clock::now() - cycleStart > kLoopCycle) return true;
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}

}  // namespace

void* ABS_Audio_PlaySampleFile(void* arg) {
    const std::unique_ptr<PlayArg> a(static_cast<PlayArg*>(arg));
    PlayChannel& c = player().channels[static_cast<std::size_t>(a->channel)];
    c.iJoinPending = c.iRepeat == 0 ? 1 : 0;
    const int payload = c.iPayloadType;
    std::vector<std::uint8_t> block(BlockBytes(payload));
    const File file = OpenForReading(a->path);
    if (!file) {
        SelfStop(a->channel, a->generation);
        return nullptr;
    }
    // The sound starts once the audio path asked for before it has settled, and once the pause
    // after the last stop has passed.
    while (Audio_ModesSettled() == 0 || Clock::now() < player().quietUntil.load()) {
        if (c.iRunning == 0) return nullptr;
        std::this_thread::sleep_for(kPoll);
    }
    SetCodecPlayOn();
    const WavLayout wav = payload == AUDIO_PT_PCM ? ReadWavLayout(file.get()) : WavLayout{};
    bool stuckTold = false;
    for (;;) {
        const Clock::time_point cycleStart = Clock::now();
        std::fseek(file.get(), wav.offset, SEEK_SET);
        long position = wav.offset;
        for (;;) {
            if (c.iRunning == 0) return nullptr;
            if (OnMissingCard(a->path)) break;
            std::size_t want = block.size();
            if (wav.end >= 0)
                want = static_cast<std::size_t>(
                    std::max(0L, std::min<long>(wav.end - position, static_cast<long>(want))));
            const std::size_t n = want == 0 ? 0 : std::fread(block.data(), 1, want, file.get());
            position += static_cast<long>(n);
            if (n > 0) {
                if (!Feed(c, a->channel, block.data(), n, stuckTold)) return nullptr;
                continue;
            }
            if (c.iRepeat == 0 && !Drain(c)) return nullptr;
            break;
        }
        if (c.iRepeat == 0) break;
        if (!AwaitNextCycle(c, cycleStart)) return nullptr;
    }
    if (player().s_iPlayPriority == PLAY_PRIO_PREVIEW) MediaNeighbours().stopAudioNotify(1);
    SelfStop(a->channel, a->generation);
    return nullptr;
}

void SelfStopAudio(int channel) {
    if (channel != 0 && channel != 1) return;
    SelfStop(channel, player().channels[static_cast<std::size_t>(channel)].generation);
}

int play_audio(const char* path, int repeat, int priority, int volumeLevel) {
    if (path == nullptr) return -1;
    Player& p = player();
    std::unique_lock lock(p.playMutex);
    int refusal = 0;
    const auto refused = [&] {
        refusal = 0;
        if (p.loopbackOwnsOutput)
            refusal = -1;
        else if (priority != PLAY_PRIO_NONE && p.s_iPlayPriority >= priority)
            refusal = -3;
        return refusal != 0;
    };
    if (!TakeTurn(lock, refused)) return refusal;
    const int priorityBefore = p.s_iPlayPriority;
    if (priority != PLAY_PRIO_NONE) {
        const bool previewCut = p.s_iPlayPriority == PLAY_PRIO_PREVIEW;
        std::array<std::thread, 2> ending;
        std::array<bool, 2> cut{};
        for (std::size_t ch = 0; ch < 2; ++ch) {
            cut[ch] = Running(static_cast<int>(ch));
            if (!cut[ch]) continue;
            p.channels[ch].iRunning = 0;
            ending[ch] = std::move(p.channels[ch].hThread);
        }
        // Lower priorities are refused while the louder sound cuts in.
        if (cut[0] || cut[1]) p.s_iPlayPriority = priority;
        lock.unlock();
        if (previewCut) MediaNeighbours().stopAudioNotify(1);
        for (std::size_t ch = 0; ch < 2; ++ch)
            if (cut[ch]) Cut(static_cast<int>(ch), std::move(ending[ch]));
        lock.lock();
        for (std::size_t ch = 0; ch < 2; ++ch) {
            if (!cut[ch]) continue;
            p.channels[ch].iJoinPending = 0;
            p.channels[ch].iPriority = 0;
            p.g_iPlayChannel &= ~kChannelBit[ch];
        }
    }
    if (p.g_iPlayChannel & kChannelBit[0]) {
        p.s_iPlayPriority = priorityBefore;
        EndTurn();
        return -1;
    }

    p.g_iPlayChannel |= kChannelBit[0];
    p.s_iPlayPriority = priority;
    PlayChannel& c = p.channels[0];
    c.iRunning = 0;  // the last sound's thread has ended, or its channel was freed under it
    std::thread last = std::move(c.hThread);
    c.iPriority = priority;
    const std::uint32_t generation = ++c.generation;
    lock.unlock();
    if (last.joinable()) last.join();
    c.iJoinPending = 0;
    c.iPayloadType = PayloadOf(path);
    c.iRunning = 1;
    c.iRepeat = repeat != 0 ? 1 : 0;
    c.iStarted = 1;
    const auto failed = [&] {
        const std::lock_guard relock(p.playMutex);
        Reset(0);
        EndTurn();
        return -1;
    };

    // WAV files play at the rate and channel count of their header.
    int opened = 0;
    if (c.iPayloadType == AUDIO_PT_PCM) {
        const File probe = OpenForReading(path);
        const WavLayout wav = probe ? ReadWavLayout(probe.get()) : WavLayout{};
        opened = OpenAudioOutput(volumeLevel, wav.rate, wav.channels);
    } else {
        opened = ABS_Audio_AO_Open(c.iPayloadType, volumeLevel);
    }
    if (opened != 0) return failed();
    if (ABS_Audio_ADEC_Open(c.iPayloadType, 0) != 0) {
        ABS_Audio_AO_Close();
        return failed();
    }
    if (ABS_Audio_AO_Start(AUDIO_PREVIEW_ADEC1_TO_AO) != 0) {
        ABS_Audio_AO_Close();
        ABS_Audio_ADEC_Close(0);
        return failed();
    }
    auto arg = std::make_unique<PlayArg>(PlayArg{std::string(path).substr(0, 255), 0, generation});
    std::thread playing;
    try {
        playing = std::thread(ABS_Audio_PlaySampleFile, arg.get());
        arg.release();  // the thread owns it now
    } catch (const std::system_error& e) {
        errno = e.code().value();
        perror("pthread create error (sound playback)");
        ABS_Audio_AO_Close();
        ABS_Audio_ADEC_Close(0);
        ABS_Audio_AO_Stop(AUDIO_PREVIEW_ADEC1_TO_AO);
        return failed();
    }
    lock.lock();
    c.hThread = std::move(playing);
    EndTurn();
    return 0;
}

int play_audio_once(const char* path, int priority, int volumeLevel) {
    return priority < 0 ? -1 : play_audio(path, 0, priority, volumeLevel);
}

int play_audio_loop(const char* path, int priority, int volumeLevel) {
    return priority < 0 ? -1 : play_audio(path, 1, priority, volumeLevel);
}

int play_audio_stop(int channel, int priority) {
    return Stop(channel, priority, nullptr);
}

int GetPlayAudioPriority() {
    return player().s_iPlayPriority;
}

int GetPlayChannel() {
    Player& p = player();
    std::lock_guard lock(p.playMutex);
    const bool zero = (p.g_iPlayChannel & kChannelBit[0]) != 0;
    const bool one = (p.g_iPlayChannel & kChannelBit[1]) != 0;
    if (zero && one) return 2;
    if (zero) return 0;
    return one ? 1 : -1;
}

int CheckIfhaveAudioPlay() {
    const int which = GetPlayChannel();
    Player& p = player();
    if (which == 0 || which == 1)
        play_audio_stop(which, p.channels[static_cast<std::size_t>(which)].iPriority);
    if (which == 2)
        for (int ch = 0; ch < 2; ++ch)
            play_audio_stop(ch, p.channels[static_cast<std::size_t>(ch)].iPriority);
    return 0;
}

void ClaimOutputForLoopback() {
    Player& p = player();
    {
        std::lock_guard lock(p.playMutex);
        p.loopbackOwnsOutput = true;
    }
    CheckIfhaveAudioPlay();
}

void ReleaseOutputFromLoopback() {
    Player& p = player();
    std::lock_guard lock(p.playMutex);
    p.loopbackOwnsOutput = false;
}

int AllocPlayChannel() {
    Player& p = player();
    std::lock_guard lock(p.playMutex);
    for (int ch = 0; ch < 2; ++ch) {
        if ((p.g_iPlayChannel & kChannelBit[static_cast<std::size_t>(ch)]) == 0) {
            p.g_iPlayChannel |= kChannelBit[static_cast<std::size_t>(ch)];
            return ch;
        }
    }
    return -1;
}

int FreePlayChannel(int channel) {
    if (channel != 0 && channel != 1) return -1;
    Player& p = player();
    std::lock_guard lock(p.playMutex);
    p.g_iPlayChannel &= ~kChannelBit[static_cast<std::size_t>(channel)];
    return 0;
}

int SetAudioVolume(int volumeLevel) {
    if (GetPlayChannel() == -1 || GetPlayAudioPriority() == PLAY_PRIO_ALARM) return -1;
    const auto pair = VolumeForLevel(volumeLevel, false);
    if (!pair) return -1;
    Player& p = player();
    std::lock_guard lock(p.playMutex);
    SOUND_ATTRS_S attrs{0, 0, pair->left, pair->right, 0, 0, 0};
    return Sound_oss_SetVolume(&attrs);
}
