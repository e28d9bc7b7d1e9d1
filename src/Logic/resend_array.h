// src/Logic/resend_array.h — call orders that wait for an answer from another unit on the bus.
//
// Each filed order gets a 600 ms retry timer; on expiry the slot is marked fired and the call
// thread is told (sub-order 51 with the order); it makes one retry step on a fired slot: the
// copy goes out again with the repeat flag set, three sends in all, then the slot is freed and
// the caller gives up. One array per protocol, 15 slots each.
#pragma once
#include "bus_msg.h"

// Vallorn. The key of a slot is the order alone.
int AddToResendArray(const CALL_MSG_S* msg);  // 0 filed; -1 all 15 slots used or no timer left
int RemoveFromResendArray(int order);         // frees every slot of the order; 0, or -1 when none
int MarkResendExpired(int order);             // marks the first slot of the order fired; 0, or -1
// One retry step of the first fired slot of the order: 1 sent again, 0 given up (freed), -1 none.
int ResendFromArray(int order);
int CheckIfHaveCmdIsInSending(int order);  // 1 when the order is pending
int GetResendFrameId(int order);           // frame id of the last slot of the order; 0 when none

// Keltix. Order 1 is keyed by data byte 2 (the call operation) as well.
int AddToResendArrayEx(const CALL_MSG_EX_S* msg);  // 0 filed; -1 full or no timer left
int RemoveFromResendArrayEx(int order, int key);   // frees the first match; 0, or -1 when none
int MarkResendExpiredEx(int order);                // marks the first slot of the order fired; 0, or -1
// One retry step of the first fired match: 1 sent again, 0 given up (freed), -1 none.
int ResendFromArrayEx(int order, int key);
int CheckIfHaveCmdIsInSendingEx(int order);  // 1 when the order is pending
// Order 1: frame id of the first slot with the key, releasing later duplicates; other orders:
// frame id of the last slot of the order. -1 when none.
int GetResendFrameIdEx(int order, int key);
// The key of the first slot of the order whose retry timer expired since its last send; -1
// when none (the time-out names only the order, and order 1 has a slot per operation).
int GetExpiredKeyEx(int order);

// A call that ended takes its pending orders with it, but for its hang-up (order 2; under
// Keltix also operation 0x82 of order 1): nothing of a call is sent again after it.
void DropCallOrders();
// Frees every slot of both arrays, stopping their timers.
void ClearResendArrays();

// Retry timers of the two arrays (timer-list callbacks; data holds the order). A timer whose
// slot was freed or refiled meanwhile does nothing; otherwise the call thread gets sub-order
// 51 with the order. 0.
int NoRecvEndAck_TimeOut(int id, void* data, int len);
int NoRecvEndAck_TimeOutEx(int id, void* data, int len);
