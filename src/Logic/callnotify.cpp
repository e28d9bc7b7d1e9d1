// src/Logic/callnotify.cpp
#include "callnotify.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "call_neighbours.h"
#include "callorders.h"
#include "callstate.h"
#include "cfgResource.h"
#include "desktop_link.h"
#include "display.h"
#include "driverinterface.h"
#include "mediainterface.h"
#include "minigui.h"
#include "onCfgFile.h"
#include "osa.h"
#include "osa_file.h"
#include "phone_common.h"
#include "systemConfig.h"

namespace {

constexpr int kDoorbellPriority = 6;
constexpr std::size_t kRecordNameMax = 8;

struct CALL_RECORD_JOB {
    enum Kind { ADD, MODIFY, SNAPSHOT } job;
    CALLHISTORY_TAG tag;  // the record added, or changed
    std::int32_t action;
    std::int32_t direction;
    std::int32_t kind;
    std::array<char, kRecordNameMax + 1> name;
    std::string snapshot;  // the path of a snapshot written for the record
};

// A snapshot being taken, and the record it is for.
struct PendingSnapshot {
    std::string path;
    CALLHISTORY_TAG tag;
};

// The short workers of the call logic: the screen wake-up and the record writer, at most one
// of each at a time, both waited for when the call thread ends (StopCallWorkers). One record
// worker at a time takes the records in the order the call events queued them, so a change
// never reaches the record of an earlier call.
struct Workers {
    std::mutex lock;
    std::thread wake;
    bool waking = false;
    std::thread records;
    std::deque<CALL_RECORD_JOB> jobs;
    bool writing = false;
    // At most one snapshot is being written and one more may be refused meanwhile.
    std::vector<PendingSnapshot> snapshots;

    ~Workers() {  // a program that never ran the call thread's end
        if (wake.joinable()) wake.join();
        if (records.joinable()) records.join();
    }
};
Workers& workers() {
    static Workers w;
    return w;
}

// Starts body on the worker slot `thread` whose running flag is `running` (both under the
// lock); the previous worker of the slot has ended or is about to. 0, or OSA_ESYS.
template <typename Body>
int StartWorker(std::thread& thread, bool& running, Body body) {
    if (thread.joinable()) thread.join();
    try {
        thread = std::thread(body);
    } catch (const std::system_error&) {
        return OSA_ESYS;
    }
    running = true;
    return 0;
}

void WriteRecords() {
    auto& w = workers();
    for (;;) {
        CALL_RECORD_JOB job{};
        {
            const std::lock_guard guard(w.lock);
            if (w.jobs.empty()) {
                w.writing = false;
                return;
            }
            job = w.jobs.front();
            w.jobs.pop_front();
        }
        switch (job.job) {
            case CALL_RECORD_JOB::ADD:
                CallNeighbours().callHistoryAddTaggedRecord(job.tag, job.action, job.direction, job.kind,
                                                            job.name.data());
                break;
            case CALL_RECORD_JOB::MODIFY:
                CallNeighbours().callHistoryModifyTaggedRecord(job.tag, job.action, "");
                break;
            case CALL_RECORD_JOB::SNAPSHOT:
                CallNeighbours().callHistoryNewTaggedSnapshot(job.tag, job.snapshot.c_str());
                break;
        }
    }
}

int QueueRecordJob(CALL_RECORD_JOB job) {
    auto& w = workers();
    const std::lock_guard guard(w.lock);
    try {
        w.jobs.push_back(std::move(job));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (w.writing) return 0;
    const int created = StartWorker(w.records, w.writing, WriteRecords);
    if (created != 0) w.jobs.pop_back();
    return created;
}

// The record the snapshot of `path` was taken for (forgotten here); none when it is unknown.
CALLHISTORY_TAG TakePendingSnapshot(const char* path) {
    auto& w = workers();
    const std::lock_guard guard(w.lock);
    const auto found = std::find_if(w.snapshots.begin(), w.snapshots.end(),
                                    [&](const PendingSnapshot& p) { return p.path == path; });
    if (found == w.snapshots.end()) return CALLHISTORY_NO_TAG;
    const CALLHISTORY_TAG tag = found->tag;
    w.snapshots.erase(found);
    return tag;
}

}  // namespace

int SendMsgToCallWnd(int code, std::intptr_t lParam) {
    const auto wParam = static_cast<std::uintptr_t>(code);
    const bool desktopCode = code >= CALLWND_SOS_RESULT && code <= CALLWND_MUTE_STATE;
    const std::uintptr_t window = desktopCode ? 0 : CallNeighbours().getPhoneWindow();
    if (window != 0) return SendNotifyMessage(window, MSG_COMMOND_CMD, wParam, lParam);
    return DesktopNotify(MSG_DESKTOP_COMMAND, wParam, lParam);
}

int SendCmdToDesktop(int code, std::intptr_t lParam) {
    return DesktopNotify(MSG_COMMOND_CMD, static_cast<std::uintptr_t>(code), lParam);
}

void SendMsgToStatusBar(int msg, int value) {
    const std::uintptr_t bar = CallNeighbours().getSTBarWnd();
    if (bar != 0) SendNotifyMessage(bar, msg, std::uintptr_t{0}, std::intptr_t{value & 0xFF});
}

int GetCallerIndex(const std::uint8_t* addr) {
    if (addr == nullptr || (addr[0] >> 4) != 2) return 1;
    const int number = addr[1];
    const bool station = number >= 1 && number <= 9;
    if ((addr[0] & 0x0F) == 0x0A) return station ? number + 10 : 11;  // gate station
    return station ? number : 1;
}

int TakeCallSnapshot(int noFreeze) {
    // The snapshot before may have told this thread of its end while its callback still keeps the
    // media busy: a snapshot that falls due then would be refused and lost.
    WaitSnapshotOver();
    std::array<char, 257> name{};
    CallNeighbours().makeFilePath(name.data());
    {
        // Known before the snapshot starts: its callback may come before snappic returns.
        auto& w = workers();
        const std::lock_guard guard(w.lock);
        w.snapshots.push_back({name.data(), sg_stCallState.RecordTag});
    }
    s_stSnapState.busy = 1;
    const int r = snappic(640, 480, noFreeze, name.data(), SnapCallBack);
    if (r == -1) {
        s_stSnapState.busy = 0;
        TakePendingSnapshot(name.data());
    }
    return r;
}

int SnapCallBack(int result, int iNoFreeze, const char* path) {
    constexpr int kFileWritten = 2;
    if (path != nullptr) {
        // Queued behind the record's own addition, which the worker may not have written yet.
        const CALLHISTORY_TAG tag = TakePendingSnapshot(path);
        if (result == kFileWritten && tag != CALLHISTORY_NO_TAG)
            QueueRecordJob({CALL_RECORD_JOB::SNAPSHOT, tag, 0, 0, 0, {}, path});
        else if (result == kFileWritten)
            OSA_FileDel(path);  // a caller without a record: no page would ever show it
    }
    const std::array<std::uint8_t, 3> data{PRIV_CALL_SNAPSHOT_DONE, static_cast<std::uint8_t>(result),
                                           static_cast<std::uint8_t>(iNoFreeze)};
    return SendPrivateMsgToCallThr(data);
}

int WakeScreenAsync() {
    auto& w = workers();
    const std::lock_guard guard(w.lock);
    if (w.waking) return 0;  // the screen is being woken already
    return StartWorker(w.wake, w.waking, [] {
        CallNeighbours().setScreenSleep(0);
        const std::lock_guard done(workers().lock);
        workers().waking = false;
    });
}

void StopCallWorkers() {
    auto& w = workers();
    std::thread wake, records;
    {
        const std::lock_guard guard(w.lock);
        wake = std::move(w.wake);
        records = std::move(w.records);
    }
    if (wake.joinable()) wake.join();
    if (records.joinable()) records.join();  // it ends once every queued record is written
}

void AnnounceIncomingCall(bool picture, int caller) {
    if (picture) {
        VideoIn_Open();
        VallornSwitchVideo(1);
        SetCallVideoShown(0);
    }
    NotifyBusScreenState(1);
    WakeScreenAsync();
    CallNeighbours().closeScreenSaver();
    SendCmdToDesktop(DESKTOP_CMD_INCOMING_CALL, caller);
}

void ForwardKeyToCallWnd(bool pressed, int key) {
    const std::uintptr_t window = CallNeighbours().getPhoneWindow();
    if (window != 0)
        SendNotifyMessage(window, pressed ? MSG_DESKTOP_KEYDOWN : MSG_DESKTOP_KEYUP,
                          static_cast<std::uintptr_t>(key), std::intptr_t{0});
}

void StopCallPicture() {
    SendMsgToCallWnd(CALLWND_VIDEO_OFF, 0);
    Set_OsdShow(0, 0, 800, 480, 0);
    Start_videoOff(0);
}

void ReleaseCallAudio(bool playOff) {
    SetCodecTalkVolumeFixed();
    if (GetPlayAudioPriority() == kDoorbellPriority) {
        // The doorbell tone keeps sounding on the ring path.
        Audio_Control(0);
        Audio_Control(1);
        SetAudioVolume(GetRingVolume());
    } else {
        Audio_Control(0);
        if (playOff) SetCodecPlayOff();
    }
}

void StopCallMedia() {
    StopCallPicture();
    VideoIn_Close();
    SetCallVideoShown(0);
    play_audio_stop(sg_stCallState.RingChannel, kCallRingPriority);
    sg_stCallState.RingChannel = -1;
    ReleaseCallAudio(false);
    VallornSwitchVideo(0);
    sg_iKeyFlag = 0;
    CallTimerKill(&sg_iKeyTalkTimer);
    sg_iKeyTalkFlag = 0;
    CallTimerKill(&sg_iCx20707Timer);
}

CALLHISTORY_TAG NewCallRecordTag() {
    const CALLHISTORY_TAG tag = CallNeighbours().callHistoryNewTag();
    LivePictureChangesHands();
    sg_stCallState.RecordTag = tag;
    return tag;
}

void ForgetCallRecord() {
    LivePictureChangesHands();
    sg_stCallState.RecordTag = CALLHISTORY_NO_TAG;
}

int AddCallRecordAsync(int action, int direction, int kind, const char* text) {
    return AddTaggedCallRecordAsync(CALLHISTORY_NO_TAG, action, direction, kind, text);
}

int AddTaggedCallRecordAsync(CALLHISTORY_TAG tag, int action, int direction, int kind, const char* text) {
    CALL_RECORD_JOB job{CALL_RECORD_JOB::ADD, tag, action, direction, kind, {}, {}};
    if (text != nullptr) std::strncpy(job.name.data(), text, kRecordNameMax);
    return QueueRecordJob(std::move(job));
}

int ModifyCallRecord(int action) {
    return CallNeighbours().callHistoryModifyTaggedRecord(sg_stCallState.RecordTag,
                                                          static_cast<std::uint32_t>(action), "");
}

int ModifyCallRecordAsync(int action) {
    const CALLHISTORY_TAG tag = sg_stCallState.RecordTag;
    if (tag == CALLHISTORY_NO_TAG) return 0;
    return QueueRecordJob({CALL_RECORD_JOB::MODIFY, tag, action, 0, 0, {}, {}});
}

void PlayCallRingTone(unsigned kind) {
    std::array<char, 257> path{};
    GetCallRingToneFilePath(kind, path.data());
    const int volume = GetRingVolume();
    if (CallNeighbours().getSTMuteStatus() != 0 || volume <= 0) return;
    Audio_Control(14);
    const int channel = GetRingtoneRepeatStatus() != 0
                            ? play_audio_loop(path.data(), kCallRingPriority, volume)
                            : play_audio_once(path.data(), kCallRingPriority, volume);
    if (channel >= 0) sg_stCallState.RingChannel = channel;
    SetCodecPlayOn();
}
