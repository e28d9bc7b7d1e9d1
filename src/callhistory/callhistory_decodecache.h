// src/callhistory/callhistory_decodecache.h — the history page's thumbnails: a decoder thread
// that turns the first snapshot of the rows in view into pictures, an 18-slot cache of them, and
// the request counter the page and the decoder share.
//
// The page posts requests; the decoder puts each picture into column 0 of the page's list and
// tells the page (MSG_IMAGEDECODE_FINISH) when a request is served. The counter is the number
// of requests posted and not yet finished, -1 when the work in hand is cancelled: a newer
// request or a cancel stops the running one at its next row.
#pragma once
#include <cstdint>

#include "minigui.h"

constexpr int DECODE_CACHE_SLOTS = 18;
constexpr int IDC_CALLHISTORY_LIST = 9154;
constexpr int MSG_IMAGEDECODE_FINISH = 3466;  // to the page: a request was served
constexpr int JPEGDEC_THUMBNAIL = 3;          // the decoder's 1/8 size
constexpr const char* CALLHISTORY_DEFAULT_PICTURE = "./res/background/small.png";

enum : int {
    MSG_UI2IMGDEC_QUIT = 9048,
    MSG_IMAGEDECODE_REQ = 9049,
    MSG_IMAGEDECODE_REQ_DEL = 9050,
    MSG_IMAGEDECODE_REQ_DELALL = 9051,
};

// One request: rows iStartIndex..iEndIndex (both -1: none), or the deleted record.
struct CallHistoryUiInfo {
    HWND hListView;  // the page's list; the decoder finds it by its id
    std::int32_t iStartIndex;
    std::int32_t iEndIndex;
    std::int32_t iDelIndex;
};

// The page's default thumbnail, loaded by CallHistoryUIInit.
extern BITMAP s_CallHistoryDefaultBmp;

// The count of requests to stop decoding; every change holds its lock.
void SetQuitDecoding(int value);
void RaiseQuitDecoding();
int GetQuitDecoding();

// The thread. Create: 1 started, 0 when the thread or its message box cannot be made; a thread
// still running is asked to quit and joined first. The posting calls: 1 posted, 0 not (no
// thread, or its box full).
int CreateImgDecThr();
// Asks the thread to quit and waits for it; nothing without a thread.
void StopImgDecThr();
int QuitReq();
int ImageDecReq(const CallHistoryUiInfo* info);
int ImageDecReqDel(const CallHistoryUiInfo* info);
int ImageDecReqDelAll(const CallHistoryUiInfo* info);

// The cache. Init forgets every slot without freeing (start-up); DeInit frees them all (exit).
void DCInit();
int DCDeInit();
// Moves every cached picture one record down, after a record was put at index 0 (the call
// thread), so that each picture stays with its record.
void DCSyncIndex();
// Frees the slot of the deleted record and moves the later ones up: 1 when a slot was freed.
int DCDel(int index);
int DCDelAll();  // 1
// The slot in use for the record, -1 for none; a slot whose snapshot name is no longer the
// record's first is not the record's.
int DCFindIndex(int index);
// The first free slot, else the one whose record is farthest from `index` (lowest on a tie).
int DCSelectSlot(int index);
BITMAP* DCGetBitmap(int slot);  // null for a free slot or a bad number
// Decodes the JPEG into a slot for the record: the slot, or the slot - 100 on failure.
int DCUpdateOneItem(int index, const char* jpegPath);
// The default picture into the slot, kept for the record: LoadBitmapFromFile's result.
int DCUpdateErrorItem(int index, int slot);
// Serves one request (the decoder thread).
void ImgDecoding(const CallHistoryUiInfo* info);
