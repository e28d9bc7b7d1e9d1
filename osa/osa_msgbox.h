// osa/osa_msgbox.h — message boxes: a thread's mailbox of copied messages.
//
// Any thread posts; only the owner thread peeks, fetches and purges. The owner's loop: peek
// (waiting), fetch the payload when the message has one, act, purge.
#pragma once
#include <cstdint>

#include "osa_thr.h"

constexpr std::uint32_t OSA_MSGBOX_MAGIC = 0xA1B2C3D5;
constexpr int OSA_MSGBOX_CELLS = 100;  // of which 99 hold messages at a time
constexpr int OSA_MSGBOX_MAX_PAYLOAD = 8191;

// A new empty box owned by that thread: its handle, or -1 for a null owner or when the box's
// event cannot be created. Handles are never -1 or 0 and are not reused.
int OSA_InitMsgBox(OSA_ThrHndl* owner);
int OSA_DeInitMsgBox(int box);  // frees the box and its payloads; 1, or 0 for an invalid box
// Posts a copy of the message (payload null or length 0: none); 1 posted, 0 for id 0, a length
// outside 0..OSA_MSGBOX_MAX_PAYLOAD, an invalid box, or a box still full after about 30 ms.
int OSA_SendMessageEx(int box, int id, const void* payload, int len);
// The first unread message's id and length, waiting up to timeoutMs (-1 for ever, 0 not at
// all): 1, or -1 when none came, for bad arguments, an invalid box or a caller not the owner.
// A message without payload counts as read once peeked; one with a payload once fetched.
int OSA_PeekMessageEx(int box, int* id, int* len, int timeoutMs);
int OSA_PeekMessage(int box, int* id, int* len);  // waits for ever; 1 found, else 0
// Copies the payload of the first unread message with this id when its length is exactly len,
// and marks it read: len, or -1 (nothing copied, the message stays unread).
int OSA_GetMessageData(int box, int id, void* dst, int len);
int OSA_PurgeMessage(int box, int id);  // removes the first read message with this id; 1, or 0
int PrintMsgBox(int box);               // 1 for a valid box, else 0; prints nothing
