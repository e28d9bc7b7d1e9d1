// src/callhistory/callhistory_decodecache.cpp — the thumbnail decoder thread and its cache.
//
// Each slot remembers the snapshot it was decoded from: records shift and vanish outside the
// page (a call arriving, the 101st record dropped, a fourth snapshot), so a slot serves a row
// only while its record still has that first snapshot. Pictures live on the heap: a list cell
// shows the picture itself, and an evicted picture is freed only after its row was given the
// default picture back (sent, so the page has taken it when the send returns).
#include "callhistory_decodecache.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "callhistory.h"
#include "image.h"
#include "listview.h"
#include "osa.h"
#include "osa_file.h"
#include "osa_msgbox.h"
#include "osa_thr.h"
#include "phone.h"
#include "winlist.h"
#include "yuv2rgb.h"

BITMAP s_CallHistoryDefaultBmp{};

namespace {

constexpr int kSystemStateShuttingDown = 2;

struct PictureDeleter {
    void operator()(BITMAP* bmp) const {
        UnloadBitmap(bmp);
        delete bmp;
    }
};
using Picture = std::unique_ptr<BITMAP, PictureDeleter>;

struct Slot {
    int iRecordIndex = 0;
    int bValid = 0;
    std::string snapshot;  // the path the picture was made from
    Picture picture;
};

struct Decoder {
    std::recursive_mutex slotsLock;  // DCSyncIndex runs on the call thread
    std::array<Slot, DECODE_CACHE_SLOTS> slots;

    std::mutex counterLock;
    std::atomic<int> counter{0};  // requests to stop decoding: a pass stops at more than one

    std::atomic<int> running{0};
    std::atomic<bool> finished{true};
    OSA_ThrHndl thread = 0;
    std::atomic<int> box{-1};
};
Decoder& decoder() {
    static Decoder d;
    return d;
}

HWND OpenPage() {
    return WLFindWindowByID(IDW_CALLHISTORY);
}

bool MayShowPictures() {
    return OpenPage() != 0 && GetSystemState() != kSystemStateShuttingDown;
}

void ShowInRow(int row, const BITMAP* picture) {
    const HWND page = OpenPage();
    if (page == 0) return;
    ListViewSetCell(GetDlgItem(page, IDC_CALLHISTORY_LIST), row, 0, "", picture);
}

// The path of the record's first snapshot that the store can give; "" for none.
std::string FirstSnapshot(int row) {
    const int count = CallHistoryGetSnapshotNum(row);
    char path[CALLHISTORY_PATH_LEN] = {};
    for (int n = 0; n < count; ++n)
        if (CallHisGetSnapshotFile(row, n, path) == 1) return path;
    return {};
}

// Gives the row its default picture back, then frees the slot and its picture. Called without
// the slot lock held: the send waits for the page's thread.
void ReleaseSlot(Slot& slot, int rowShown) {
    Picture picture;
    {
        std::lock_guard lock(decoder().slotsLock);
        picture = std::move(slot.picture);
        slot = Slot{};
    }
    if (picture != nullptr && rowShown >= 0 && GetSystemState() != kSystemStateShuttingDown)
        ShowInRow(rowShown, &s_CallHistoryDefaultBmp);
}

// Frees a slot that still holds `index` for an older snapshot: no two slots hold one record.
void DropStaleSlot(int index) {
    for (auto& slot : decoder().slots) {
        bool stale;
        {
            std::lock_guard lock(decoder().slotsLock);
            stale = slot.bValid && slot.iRecordIndex == index;
        }
        if (stale) ReleaseSlot(slot, index);
    }
}

// Makes the slot free for `index`, giving an evicted record's row its default picture.
void ClaimSlot(int slotNumber) {
    Slot& slot = decoder().slots[static_cast<std::size_t>(slotNumber)];
    int evicted;
    {
        std::lock_guard lock(decoder().slotsLock);
        if (!slot.bValid) return;
        evicted = slot.iRecordIndex;
    }
    ReleaseSlot(slot, evicted);
}

void Install(int slotNumber, int index, const std::string& snapshot, Picture picture) {
    std::lock_guard lock(decoder().slotsLock);
    Slot& slot = decoder().slots[static_cast<std::size_t>(slotNumber)];
    slot.iRecordIndex = index;
    slot.bValid = 1;
    slot.snapshot = snapshot;
    slot.picture = std::move(picture);
}

int Post(int id, const CallHistoryUiInfo* info) {
    const int box = decoder().box.load();
    if (box == -1) return 0;
    return OSA_SendMessageEx(box, id, info, info != nullptr ? static_cast<int>(sizeof *info) : 0);
}

// Copies the request of the message in hand; false for a payload of another size.
bool TakeRequest(int box, int id, int len, CallHistoryUiInfo* info) {
    const int size = static_cast<int>(sizeof *info);
    return len == size && OSA_GetMessageData(box, id, info, size) == size;
}

void* ImageDecodeFunc(void* arg) {
    auto& d = decoder();
    auto* boxHandle = static_cast<std::atomic<int>*>(arg);
    while (d.running && boxHandle->load() == -1) OSA_SleepMs(10);
    const int box = boxHandle->load();
    while (d.running) {
        int id = 0, len = 0;
        if (!OSA_PeekMessage(box, &id, &len)) break;
        CallHistoryUiInfo info{};
        switch (id) {
            case MSG_UI2IMGDEC_QUIT:
                d.running = 0;
                break;
            case MSG_IMAGEDECODE_REQ:
            case MSG_IMAGEDECODE_REQ_DEL:
            case MSG_IMAGEDECODE_REQ_DELALL:
                if (!TakeRequest(box, id, len, &info)) {
                    d.running = 0;
                    break;
                }
                if (id == MSG_IMAGEDECODE_REQ)
                    ImgDecoding(&info);
                else if (id == MSG_IMAGEDECODE_REQ_DEL)
                    DCDel(info.iDelIndex);
                else
                    DCDelAll();
                break;
            default:
                break;
        }
        OSA_PurgeMessage(box, id);
        OSA_SleepMs(0);
    }
    if (box != -1) OSA_DeInitMsgBox(box);
    boxHandle->store(-1);
    d.finished = true;
    return nullptr;
}

}  // namespace

void SetQuitDecoding(int value) {
    std::lock_guard lock(decoder().counterLock);
    decoder().counter = value;
}

void RaiseQuitDecoding() {
    std::lock_guard lock(decoder().counterLock);
    ++decoder().counter;
}

int GetQuitDecoding() {
    return decoder().counter.load();
}

int CreateImgDecThr() {
    auto& d = decoder();
    StopImgDecThr();
    d.running = 1;
    d.finished = false;
    if (OSA_thrCreate(&d.thread, ImageDecodeFunc, 0, 0, &d.box) != 0) {
        d.running = 0;
        d.finished = true;
        d.thread = 0;
        return 0;
    }
    OSA_SetThrPri(&d.thread, 0);
    const int box = OSA_InitMsgBox(&d.thread);
    if (box == -1) {
        d.running = 0;  // the thread leaves its wait for the box and ends
        OSA_thrJoin(&d.thread);
        d.thread = 0;
        return 0;
    }
    d.box = box;
    return 1;
}

void StopImgDecThr() {
    auto& d = decoder();
    if (d.thread == 0) return;
    if (QuitReq() == 0) d.running = 0;
    // The decoder may be sending a picture to the page: keep answering until it has ended.
    const HWND page = OpenPage();
    while (!d.finished) {
        MSG msg;
        if (page != 0) PeekMessage(&msg, page, 0, 0, PM_NOREMOVE);
        OSA_SleepMs(5);
    }
    OSA_thrJoin(&d.thread);
    d.thread = 0;
}

int QuitReq() {
    return Post(MSG_UI2IMGDEC_QUIT, nullptr);
}

int ImageDecReq(const CallHistoryUiInfo* info) {
    return info != nullptr ? Post(MSG_IMAGEDECODE_REQ, info) : 0;
}

int ImageDecReqDel(const CallHistoryUiInfo* info) {
    return info != nullptr ? Post(MSG_IMAGEDECODE_REQ_DEL, info) : 0;
}

int ImageDecReqDelAll(const CallHistoryUiInfo* info) {
    return info != nullptr ? Post(MSG_IMAGEDECODE_REQ_DELALL, info) : 0;
}

void DCInit() {
    std::lock_guard lock(decoder().slotsLock);
    for (auto& slot : decoder().slots) {
        slot.picture.release();  // start-up: whatever was there is not ours to free
        slot = Slot{};
    }
}

int DCDeInit() {
    return DCDelAll();
}

void DCSyncIndex() {
    std::lock_guard lock(decoder().slotsLock);
    for (auto& slot : decoder().slots)
        if (slot.bValid) ++slot.iRecordIndex;
}

int DCDel(int index) {
    Picture freed;
    int found = 0;
    {
        std::lock_guard lock(decoder().slotsLock);
        for (auto& slot : decoder().slots) {
            if (!slot.bValid) continue;
            if (slot.iRecordIndex == index) {
                freed = std::move(slot.picture);
                slot = Slot{};
                found = 1;
            } else if (slot.iRecordIndex > index) {
                --slot.iRecordIndex;
            }
        }
    }
    // The page removed the row before asking, but a request served meanwhile may have put the
    // picture into the row that took its place: that row gets its own picture (or the default)
    // before this one is freed.
    if (freed != nullptr && GetSystemState() != kSystemStateShuttingDown) {
        const int own = DCFindIndex(index);
        ShowInRow(index, own >= 0 ? DCGetBitmap(own) : &s_CallHistoryDefaultBmp);
    }
    return found;
}

int DCDelAll() {
    for (auto& slot : decoder().slots) ReleaseSlot(slot, -1);
    return 1;
}

int DCFindIndex(int index) {
    const std::string snapshot = FirstSnapshot(index);
    std::lock_guard lock(decoder().slotsLock);
    for (int i = 0; i < DECODE_CACHE_SLOTS; ++i) {
        const Slot& slot = decoder().slots[static_cast<std::size_t>(i)];
        if (slot.bValid && slot.iRecordIndex == index && slot.snapshot == snapshot) return i;
    }
    return -1;
}

int DCSelectSlot(int index) {
    std::lock_guard lock(decoder().slotsLock);
    int farthest = 0, distance = -1;
    for (int i = 0; i < DECODE_CACHE_SLOTS; ++i) {
        const Slot& slot = decoder().slots[static_cast<std::size_t>(i)];
        if (!slot.bValid) return i;
        const int d = std::abs(slot.iRecordIndex - index);
        if (d > distance) {
            distance = d;
            farthest = i;
        }
    }
    return farthest;
}

BITMAP* DCGetBitmap(int slot) {
    if (slot < 0 || slot >= DECODE_CACHE_SLOTS) return nullptr;
    std::lock_guard lock(decoder().slotsLock);
    const Slot& s = decoder().slots[static_cast<std::size_t>(slot)];
    return s.bValid ? s.picture.get() : nullptr;
}

int DCUpdateOneItem(int index, const char* jpegPath) {
    const int slot = DCSelectSlot(index);
    if (jpegPath == nullptr || jpegPath[0] == '\0' || !OSA_FileIsExist(jpegPath) ||
        OSA_FileGetSizeEx(jpegPath) == 0)
        return slot - 100;
    ClaimSlot(slot);
    int width = 0, height = 0;
    const std::uint8_t* frame = JpegDec_start(jpegPath, &width, &height, JPEGDEC_THUMBNAIL);
    if (frame == nullptr) return slot - 100;
    Picture picture(new BITMAP{});
    if (!YUV422ToBitmap(frame, static_cast<short>(width), static_cast<short>(height), picture.get()))
        return slot - 100;
    Install(slot, index, jpegPath, std::move(picture));
    return slot;
}

int DCUpdateErrorItem(int index, int slot) {
    if (slot < 0 || slot >= DECODE_CACHE_SLOTS) return ERR_BMP_ERROR_SOURCE;
    ClaimSlot(slot);
    Picture picture(new BITMAP{});
    const int result = LoadBitmapFromFile(HDC_SCREEN, picture.get(), CALLHISTORY_DEFAULT_PICTURE);
    Install(slot, index, FirstSnapshot(index), std::move(picture));
    return result;
}

void ImgDecoding(const CallHistoryUiInfo* info) {
    auto& d = decoder();
    if (info == nullptr || OpenPage() == 0) return;
    const int first = info->iStartIndex, last = info->iEndIndex;
    const bool anyRows = first >= 0 || last >= 0;
    const int rows = anyRows && last >= first ? std::min(last - first + 1, DECODE_CACHE_SLOTS) : 0;
    enum { kNoPicture = -2, kNotCached = -1 };
    std::array<int, DECODE_CACHE_SLOTS> slotOfRow{};
    bool stopped = false;
    for (int i = 0; i < rows && !stopped; ++i) {
        if (d.counter > 1 || d.counter < 0) {
            stopped = true;
            break;
        }
        const int row = first + i;
        if (CallHistoryGetSnapshotNum(row) < 1) {
            slotOfRow[static_cast<std::size_t>(i)] = kNoPicture;
            continue;
        }
        const int slot = DCFindIndex(row);
        if (slot < 0) DropStaleSlot(row);
        slotOfRow[static_cast<std::size_t>(i)] = slot < 0 ? kNotCached : slot;
    }
    for (int i = 0; i < rows && !stopped; ++i) {
        const int row = first + i;
        int slot = slotOfRow[static_cast<std::size_t>(i)];
        if (slot == kNoPicture) continue;
        if (slot == kNotCached) {
            slot = DCUpdateOneItem(row, FirstSnapshot(row).c_str());
            if (slot < 0) {
                slot += 100;
                DCUpdateErrorItem(row, slot);
            }
        }
        if (d.counter != 1 || !MayShowPictures()) {
            stopped = true;
            break;
        }
        ShowInRow(row, DCGetBitmap(slot));
    }
    if (d.counter == 1 && MayShowPictures()) SendNotifyMessage(OpenPage(), MSG_IMAGEDECODE_FINISH, 0, 0);
    std::lock_guard lock(d.counterLock);
    if (d.counter >= 1)
        --d.counter;
    else if (d.counter < 0)
        d.counter = 0;
}
