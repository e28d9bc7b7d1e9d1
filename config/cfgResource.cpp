// config/cfgResource.cpp
#include "cfgResource.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "etcfile.h"
#include "onCfgFile.h"
#include "osa_dir.h"

namespace {

// Reads and writes keys in default.cfg and turns ring tone numbers into WAV paths under the work
// directory. For a call, the kind selects a getter, the getter gives a tone number, the number
// gives a file name, and the name is joined to the ring folder, which is created when absent.
constexpr std::size_t kPathSize = 256;
constexpr const char* kDefaultCfg = "default.cfg";
constexpr const char* kRingFolder = "ring/";
constexpr const char* kDefaultTone = "Tinkerbell.wav";

struct Tone {
    int index;
    const char* file;
};
constexpr Tone kTones[] = {
    {0, "Tinkerbell.wav"},
    {1, "Gong.wav"},
    {2, "Echo.wav"},
    {3, "Xylophon.wav"},
    {4, "SoundLogo.wav"},
    {5, "ringtone1.wav"},
    {100, "OpenDoor.wav"},
    {102, "Snapshot.wav"},
    {104, "doorbell.wav"},
    {105, "message_master_mono.wav"},
    {106, "AlarmClock.wav"},
    {107, "01_notice_master_stereo.wav"},
    {108, "02b_warn_master_stereo.wav"},
    {109, "ringback_Du.wav"},
    {110, "Alarm.wav"},
};

struct RingKind {
    unsigned int kind;
    int (*tone)();
};
const RingKind kRingKinds[] = {
    {RING_KIND_BUILD, GetBuildRingToneVal},           {RING_KIND_PERIMETER, GetPerimeterRingToneVal},
    {RING_KIND_MANAGER, GetDoorkeeperRingToneVal},    {RING_KIND_OUTERCOM, GetOutercomRingToneVal},
    {RING_KIND_SECONDCALL, GetSecondCallRingToneVal}, {RING_KIND_INTERCOM, GetIntercomRingToneVal},
};

// A number with no row falls back to the default tone: 101 gives Tinkerbell.wav.
const char* ToneFile(int tone) {
    for (const Tone& t : kTones)
        if (t.index == tone) return t.file;
    return kDefaultTone;
}

bool Given(const char* s) {
    return s != nullptr && s[0] != '\0';
}

}  // namespace

int GetValueFromDefaultCfg(const char* section, const char* key, char* value, int len) {
    if (!Given(section) || !Given(key) || value == nullptr || len <= 0) return 0;
    return GetValueFromEtcFile(CfgFilePath(kDefaultCfg).c_str(), section, key, value, len) == ETC_OK ? 1 : 0;
}

// An empty value is refused with 0, so a key can't be blanked through here.
int SetValueToDefaultCfg(const char* section, const char* key, const char* value) {
    if (!Given(section) || !Given(key) || !Given(value)) return 0;
    return SetValueToEtcFile(CfgFilePath(kDefaultCfg).c_str(), section, key, value) == ETC_OK ? 1 : 0;
}

// Adds one character to the key: "Tone" with style 2 gives "Tone2", and only styles 0 to 9 give a
// digit. The result lasts until this thread's next call.
const char* GetStyleKeyName(const char* key, int style) {
    if (key == nullptr) return nullptr;
    thread_local std::array<char, kPathSize> name;
    std::snprintf(name.data(), name.size(), "%s%c", key, static_cast<char>('0' + style));
    return name.data();
}

// The caller's buffer must hold kPathSize bytes, since all of them are cleared first.
void MakeRingFilePath(char* path, const char* folder, const char* file) {
    std::memset(path, 0, kPathSize);
    std::snprintf(path, kPathSize, "%s%s", OSA_GetWorkDir(), folder);
    // At this point path holds the folder alone, so the check has to come before the file name is
    // appended.
    if (!OSA_DirIsExist(path)) CreateDirEx(path);
    const std::size_t used = std::strlen(path);
    std::snprintf(path + used, kPathSize - used, "%s", file);
}

// The next call on the same thread overwrites the returned path.
const char* GetRingToneFilePath(int tone) {
    thread_local std::array<char, kPathSize> path;
    MakeRingFilePath(path.data(), kRingFolder, ToneFile(tone));
    return path.data();
}

// A kind missing from the table keeps tone 0. All kPathSize bytes are copied, however short the
// path, so the caller's buffer must be that large.
int GetCallRingToneFilePath(unsigned int kind, char* path) {
    if (path == nullptr) return -1;
    int tone = 0;
    for (const RingKind& k : kRingKinds)
        if (k.kind == kind) tone = k.tone();
    std::memcpy(path, GetRingToneFilePath(tone), kPathSize);
    return 0;
}
