// src/Logic/callnotify.h — how the call thread tells the GUI what happened, the teardown of a
// call's picture and sound, and the short worker threads for slow side effects.
//
// Notifications never block: they are queued for the GUI thread (SendNotifyMessage).
#pragma once
#include <cstdint>

#include "call_neighbours.h"

// Call-window codes: wParam of MSG_COMMOND_CMD to the open call window.
enum CALLWND_CODE_E : int {
    CALLWND_NEW_CALLER = 2,     // lParam caller number
    CALLWND_CLOSE = 3,          // the call ended
    CALLWND_RINGING = 4,        // 1 back to ringing (hand-over); 0 hand-over not answered
    CALLWND_MONITOR_STATE = 5,  // Keltix monitor request state
    CALLWND_MONITOR_RESULT_EX = CALLWND_MONITOR_STATE,  // the call windows' name for it
    CALLWND_MONITOR_RESULT = 6,  // 0 connected, 3 without picture, 1 refused / no answer, 2 refused
    CALLWND_VIDEO_ON = 7,
    CALLWND_CALLOUT_RESULT = 8,                       // Keltix intercom result
    CALLWND_CALLOUT_ANSWERED = 9,                     // Keltix: the called station answered
    CALLWND_CALLOUT_TALK = CALLWND_CALLOUT_ANSWERED,  // the call windows' name for it
    CALLWND_LEAVEMSG_PLAY = 11,
    CALLWND_LEAVEMSG_RECORD = 12,
    CALLWND_SOS_RESULT = 13,  // 13..15 go to the desktop as MSG_COMMAND
    CALLWND_MUTE_STATE = 15,
    CALLWND_TALK_RESTART = 16,
    CALLWND_CAMERA_CHANGED = 19,
    CALLWND_VIDEO_OFF = 20,
    CALLWND_CAMERA_MODE = 23,
    CALLWND_VIDEO_NORMAL = 24,
};

// Desktop codes of MSG_COMMOND_CMD sent by the call logic.
constexpr int DESKTOP_CMD_INCOMING_CALL = 1;  // lParam caller number
constexpr int DESKTOP_CMD_OPEN_MONITOR = 21;  // lParam 0

// A call-window code to the open call window, or to the desktop as MSG_COMMAND when none is
// open (and always for 13..15); what SendNotifyMessage returns.
int SendMsgToCallWnd(int code, std::intptr_t lParam);
// A desktop code as MSG_COMMOND_CMD.
int SendCmdToDesktop(int code, std::intptr_t lParam);
// msg with the value (as an unsigned byte) to the status bar when it exists.
void SendMsgToStatusBar(int msg, int value);
// The caller number of a Vallorn address: 1..9 outdoor stations, 11..19 gate stations.
int GetCallerIndex(const std::uint8_t* addr);
// A snapshot of the call's picture into a new file (frozen on the screen unless noFreeze), for
// the call's record: the record of the caller shown now, once the media is done with the one
// before. Marks the snapshot state busy until its callback reports. The snappic result.
int TakeCallSnapshot(int noFreeze);
// The snapshot callback: hands a written file to the record the snapshot was taken for (on the
// record worker) and tells the call thread (sub-order 52 {result, iNoFreeze}); the send result.
int SnapCallBack(int result, int iNoFreeze, const char* path);
// Wakes the screen on a worker thread (one at a time); 0, or the error of its start.
int WakeScreenAsync();
// An incoming call wakes the station: the video input (for a call with a picture), the screen,
// and the desktop, which opens the call window for the caller.
void AnnounceIncomingCall(bool picture, int caller);
// A hardware key (pressed or released) to the open call window.
void ForwardKeyToCallWnd(bool pressed, int key);
// Ends the picture and sound of a call.
void StopCallMedia();
// Starts the ring tone of a caller kind (RING_KIND_...) at the ring priority, looped when the
// ring-repeat setting is on; nothing while the ringer is muted or the ring volume is 0.
void PlayCallRingTone(unsigned kind);
constexpr int kCallRingPriority = 7;
// Its parts: the picture (window told, GUI opaque again, live video off) and the talk audio
// (a doorbell tone keeps its ring path; playOff also ends the codec's play mark).
void StopCallPicture();
void ReleaseCallAudio(bool playOff);
// The call's record is the record of the caller the call shows (the call state's RecordTag):
// the answer, the unlock, snapshots and the visitor's message go to it. A caller who takes over
// the call gets a record of its own, or none, so that nothing of it reaches the record of the
// caller before: a snapshot asked for the caller before that has no picture yet gets none.

// A new tag for the record of the caller the call now shows, kept as the call's record.
CALLHISTORY_TAG NewCallRecordTag();
// The caller the call now shows has no record: what follows changes none.
void ForgetCallRecord();
// Adds a call record on the record worker (name: at most 8 characters); records are written
// in the order they were queued. 0 queued behind a running worker or the worker started;
// else the create result (nothing queued).
int AddCallRecordAsync(int action, int direction, int kind, const char* text);
// The same, the record carrying `tag`.
int AddTaggedCallRecordAsync(CALLHISTORY_TAG tag, int action, int direction, int kind, const char* text);
// Changes the action of the call's record, in order with the records queued before it; nothing
// (0) while the call has no record.
int ModifyCallRecordAsync(int action);
// The same at once, for the Vallorn call thread, which writes its records itself: 0 while the
// call has no record, else the save result.
int ModifyCallRecord(int action);
// Waits for the workers above (every queued record written); when the call thread ends.
void StopCallWorkers();
