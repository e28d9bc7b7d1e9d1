// src/callhistory/SnapshotCopy.cpp — the snapshot copy to the SD card.
//
// The running flag is taken before the thread starts and given back as the thread's last step:
// a copy that ends before its starter returns leaves nothing behind that refuses the next one.
#include "SnapshotCopy.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "callhistory.h"
#include "miscellan.h"
#include "newwin.h"
#include "osa.h"
#include "osa_dir.h"
#include "osa_file.h"
#include "osa_mem.h"
#include "osa_thr.h"
#include "screensaver.h"
#include "winlist.h"

namespace {

enum CopyOutcome : int { kCopyDone = 0, kCardFull = 1, kCopying = 2, kNoCard = 3 };
constexpr const char* kCopyFolder = "ocp";
constexpr int kReopenGapMs = 50;

std::atomic<int>& copying() {
    static std::atomic<int> running{0};
    return running;
}

void ShowOutcome(int outcome) {
    RequestNewWindow(WINFUNC_SNAPCOPY, 0, TYPE_POPWIN, IDW_SNAPCOPY, outcome);
}

struct PathListFree {
    void operator()(char (*list)[CALLHISTORY_PATH_LEN]) const { MemFree(list); }
};
using PathList = std::unique_ptr<char[][CALLHISTORY_PATH_LEN], PathListFree>;

// Copies the listed files; the outcome to show, or -1 for none (the card went away).
int CopyFiles(const char (*files)[CALLHISTORY_PATH_LEN], int count, const char* folder) {
    for (int i = 0; i < count; ++i) {
        if (IsSDCardSpaceEnough(files[i]) == 0) {
            CloseSnapCopyWindow();
            OSA_SleepMs(kReopenGapMs);
            return kCardFull;
        }
        if (i == 0) ShowSnapCopyProgress();
        if (IsSDCardInserted() != 1) return -1;  // the desktop reports the removed card itself
        OSA_FileCopyEx(files[i], folder);        // a file that fails is skipped
    }
    return kCopyDone;
}

void CopyAll() {
    const int snapshots = CallHistoryGetSnapshotTotal();
    if (snapshots < 1) {
        ShowOutcome(kCopyDone);
        return;
    }
    if (IsSDCardMounted() == 0) {
        ShowOutcome(kNoCard);
        return;
    }
    char folder[CALLHISTORY_PATH_LEN];
    std::snprintf(folder, sizeof folder, "%s/%s", OSA_GetVFAT(), kCopyFolder);
    if (IsSDCardSpaceEnough(nullptr) == 0) {
        ShowOutcome(kCardFull);
        return;
    }
    if (OSA_DirIsExist(folder) == 0 && CreateDirEx(folder) == 0) {
        CloseSnapCopyWindow();
        return;
    }
    const PathList files(static_cast<char(*)[CALLHISTORY_PATH_LEN]>(
        MemMalloc(snapshots * static_cast<int>(CALLHISTORY_PATH_LEN))));
    if (files == nullptr) return;
    std::memset(files.get(), 0, static_cast<std::size_t>(snapshots) * CALLHISTORY_PATH_LEN);
    const int listed = GetImageList(files.get(), snapshots);
    if (listed < 1) return;
    const int outcome = CopyFiles(files.get(), listed, folder);
    if (outcome >= 0) ShowOutcome(outcome);
}

void* _StartCopy(void*) {
    CopyAll();
    SetScreenSaverEnable(1);
    SetSnapshotCopying(0);
    return nullptr;
}

}  // namespace

void StartSnapshotCopy(void*) {
    if (copying().exchange(1) != 0) return;
    OSA_ThrHndl thread = 0;
    if (OSA_ThreadCreate(&thread, _StartCopy, nullptr) != 0) copying() = 0;
}

int IsSnapshotCopying() {
    return copying().load();
}

void SetSnapshotCopying(int running) {
    copying() = running;
}

void ShowSnapCopyProgress() {
    SetScreenSaverEnable(0);
    ShowOutcome(kCopying);
}

int CloseSnapCopyWindow() {
    const HWND box = WLFindWindowByID(IDW_SNAPCOPY);
    if (box == 0 || box == HWND_INVALID) return 0;
    SendNotifyMessage(box, MSG_CLOSE, 0, 0);
    return 1;
}

int IsSDCardSpaceEnough(const char* path) {
    std::uint64_t free = 0;
    if (OSA_GetDiskFreeBytes(OSA_GetVFAT(), &free) == 0) return 0;
    const std::uint64_t size = path != nullptr ? OSA_FileGetSizeEx(path) : 0;
    return free >= size + OSA_DISK_MARGIN ? 1 : 0;
}
