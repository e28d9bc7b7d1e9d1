// src/miscellan/miscellan.cpp — the services' start and stop, and the SD-card thread.
#include "miscellan.h"

#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "keypress.h"
#include "osa_dir.h"
#include "osa_file.h"
#include "osa_thr.h"

namespace {

constexpr auto kPollPeriod = std::chrono::milliseconds(100);
constexpr int kMountTries = 3;
constexpr int kThreadStack = 32 * 1024;
constexpr const char* kCardDevice = "/dev/mmcblk0";
constexpr const char* kCardPartition = "/dev/mmcblk0p1";
// A card is a foreign file system: nothing on it may run or act as a device.
constexpr const char* kCardMountOptions = "nosuid,nodev,noexec";

struct SdCard {
    std::mutex guard;  // the flags and the run flag
    std::condition_variable stop;
    bool running = false;
    int inserted = 0;
    int mounted = 0;
    OSA_ThrHndl thread{};
};

SdCard& sd() {
    static SdCard s;
    return s;
}

// Waits one period; false when the thread is to end.
bool Pause() {
    auto& s = sd();
    std::unique_lock lock(s.guard);
    return !s.stop.wait_for(lock, kPollPeriod, [&] { return !s.running; });
}

void SetFlags(int inserted, int mounted) {
    auto& s = sd();
    std::lock_guard lock(s.guard);
    s.inserted = inserted;
    s.mounted = mounted;
}

// The partition when the card has one, else the whole card.
bool MountCard() {
    const char* device = OSA_FileIsExist(kCardPartition) ? kCardPartition : kCardDevice;
    return OSA_MountVFatEx(device, 1, kCardMountOptions) == 1;
}

void CardInserted() {
    OSA_UMountVFat();  // a mount left from a card pulled while the station was off
    for (int i = 0; i < kMountTries; ++i) {
        if (!Pause()) return;
        if (MountCard()) {
            SetFlags(1, 1);
            BroadcastMsg2MainWin(MSG_SDCARD_STATUS, SDCARD_MOUNTED, 0);
            return;
        }
    }
    SetFlags(1, 0);
    BroadcastMsg2MainWin(MSG_SDCARD_STATUS, SDCARD_UNMOUNTABLE, 0);
}

void CardRemoved() {
    OSA_UMountVFat();
    SetFlags(0, 0);
    BroadcastMsg2MainWin(MSG_SDCARD_STATUS, SDCARD_REMOVED, 0);
}

// Follows the slot; a card that does not mount is left alone until it has been taken out.
void* MicellsThrFunc(void*) {
    int handled = 0;
    while (Pause()) {
        const int present = OSA_FileIsExist(kCardDevice);
        if (present == handled) continue;
        {
            auto& s = sd();
            std::lock_guard lock(s.guard);
            s.inserted = present;
        }
        if (present)
            CardInserted();
        else
            CardRemoved();
        handled = present;
    }
    return nullptr;
}

}  // namespace

int InitMisce() {
    ResetKeyPress();
    auto& s = sd();
    {
        std::lock_guard lock(s.guard);
        s.running = true;
        s.inserted = 0;
        s.mounted = 0;
    }
    if (OSA_thrCreate(&s.thread, MicellsThrFunc, sched_get_priority_min(SCHED_FIFO), kThreadStack, nullptr) !=
        0) {
        std::perror("Create pthread error! (SD card watch)");
        std::exit(1);
    }
    return 0;
}

void DeInitMisce() {
    auto& s = sd();
    {
        std::lock_guard lock(s.guard);
        if (!s.running) return;
        s.running = false;
    }
    s.stop.notify_all();
    OSA_thrJoin(&s.thread);
    s.thread = {};
}

int IsSDCardInserted() {
    auto& s = sd();
    std::lock_guard lock(s.guard);
    return s.inserted;
}

int IsSDCardMounted() {
    auto& s = sd();
    std::lock_guard lock(s.guard);
    return s.mounted;
}
