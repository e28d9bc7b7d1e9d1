// src/VORN/src/vorn_thread.cpp
#include "vorn_thread.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>

#include "DictionaryCfg.h"
#include "appver.h"
#include "desktop.h"
#include "desktop_link.h"
#include "osa_retry.h"
#include "osa_thr.h"
#include "statusbar.h"
#include "uart0.h"
#include "vorn_desktop.h"
#include "vorn_devicemodel.h"
#include "vorn_frame.h"
#include "vorn_pages.h"
#include "vorn_status.h"

namespace {

using namespace std::chrono_literals;

// Runs the receive loop of the module link: each turn sends what is due through VORNPagingTick,
// then waits for a packet and hands it to VORNDispatch, which classifies it and calls its handler.
// Handlers do not send security-panel requests themselves; they queue them in the outbox, and the
// tick releases them one pause apart. The configuration state decides which frames count: a
// download counts packages until SystemRun closes it, while statuses and security frames pass only
// in the running state. Dispatcher state, GUI requests and interface texts have separate locks, so
// the GUI thread does not wait for a frame being handled.
constexpr int kPriority = 50;
constexpr int kStack = 64 * 1024;

constexpr auto kRequestPause = 100ms;
constexpr auto kNextEntryPause = 200ms;
// A page request unanswered for this long is sent once more; after a second silence its type is
// given up.
constexpr auto kPageSilence = 10s;
// PushPage drops requests beyond this entry or beyond kLastType.
constexpr int kLastEntry = 64;
constexpr int kLastType = 7;
constexpr int kOpening = 0;
constexpr int kClosing = 1;
// Type 5 is absent here, and NextType steps over it as well.
constexpr std::uint8_t kPagedTypes[] = {1, 2, 3, 4, 6, 7};

constexpr int kVersionNewest = 1144;  // the configuration version this station knows
constexpr int kVersionNewer = 1;
constexpr int kVersionOlder = 2;
constexpr char VORN_CHECK_ALPHABET[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
static_assert(sizeof VORN_CHECK_ALPHABET - 1 == 24);

// The result of Classify. ChannelIgnored and kNone both end in the default branch of Dispatch, so
// neither has an effect.
enum Kind {
    kNone = -1,
    SystemCmd30 = 0,
    SystemInfo,
    SystemCmd00,
    SystemClear,
    SystemRun,
    BusDown,
    BusUp,
    ConfigData,
    ChannelStatusB,
    ChannelStatus,
    ChannelIgnored,
    SecurityInfo,
    SecurityNotice,
};

// Indexes into the text arrays; kInterfaceTexts must stay last, as it is their size.
enum InterfaceText { kVersion, kSerial, kVersionHex, kSerialCode, kInterfaceTexts };
using TextBuf = std::array<char, 50>;

// A security-panel request waiting for its turn, with the pause that follows it.
struct Outgoing {
    // The bytes after the three-byte frame header, which SendOutgoing puts in front.
    std::array<std::uint8_t, 8> payload;
    VornClock::duration pauseAfter;
    bool retry = false;  // a page request sent once more
};

// The page request last sent, kept until a reply or its deadline. It is filled on sending, not on
// queueing, so time spent in the outbox does not count as silence.
struct Awaited {
    std::uint8_t entry;
    std::uint8_t type;
    VornClock::time_point deadline;
    bool retried;
};

struct Dispatcher {
    // Packages stored since SystemClear; OnSystemRun compares it with the total the module states.
    int recvCfgPkgNum = 0;
    bool versionChecked = false;
    // True while a paging walks through all types. A table refreshed after a notice leaves it as
    // it is, so on its own such a refresh ends with its type.
    bool alarmPaging = false;
    // The type being paged, needed because the type is not read from a reply without an entry.
    std::uint8_t alarmPageType = 1;
    std::deque<Outgoing> outbox;
    // Starts at the clock's epoch, so the first request need not wait.
    VornClock::time_point nextSend{};
    std::optional<Awaited> awaited;
};

// Lock order: textLock may be taken while lock is held (ParseVORNSystemInfo does so), so lock must
// not be requested under textLock. requestLock is released before lock is taken.
struct Task {
    std::mutex lock;  // dispatcher state: the task, and tests that drive it
    Dispatcher d;
    std::mutex requestLock;  // paging asked for by the GUI thread
    std::deque<int> requests;
    std::mutex textLock;
    std::array<TextBuf, kInterfaceTexts> texts{};
    std::atomic<bool> run{false};
    int stopFd = OSA_MakeWakeFd("the home receive task's stop signal");  // readable once the task is to end
    OSA_ThrHndl thread{};
};

Task& task() {
    // Built on first use, which is also when the wake descriptor is made.
    static Task t;
    return t;
}

// Payload length, high byte first. VORNDispatch has already bounded it, so handlers may use it to
// decide which bytes exist.
int Length(std::span<const std::uint8_t> f) {
    return f[1] << 8 | f[2];
}

// The low two bits of the control byte select the group and the first payload byte, f[3], the kind
// within it. f[3] always exists because VORNDispatch drops empty frames.
Kind Classify(std::span<const std::uint8_t> f) {
    const int n = Length(f);
    const std::uint8_t c = f[3];
    switch (f[0] & 3) {
        case VORN_FRAME_SYSTEM:
            switch (c) {
                case 0x30:
                    return SystemCmd30;
                case 0x10:
                    return SystemInfo;
                case 0x00:
                    return SystemCmd00;
                case 0x20:
                    return SystemClear;
                case 0x50:
                    return SystemRun;
                case 0x40:
                    return BusDown;
                case 0x41:
                    return BusUp;
                default:
                    return kNone;
            }
        case VORN_FRAME_CHANNEL:
            if ((c & 0x10) != 0) {
                // Bits 2 and 3 tell these apart: 0x18 gives 2, a ChannelStatusB, and 0x14 gives 1,
                // which is ignored.
                const int bits = (c >> 2) & 3;
                return bits == 2 ? ChannelStatusB : bits == 1 ? ChannelIgnored : kNone;
            }
            // f[5] is the third payload byte; shorter frames do not have it.
            if (n < 3) return kNone;
            return f[5] == 0 ? ConfigData : ChannelStatus;
        case VORN_FRAME_SECURITY:
            return c == 0xF9 ? SecurityInfo : c == 0xF7 ? SecurityNotice : kNone;
        default:
            return kNone;
    }
}

// ---- system information ----

void SetTexts(const std::array<TextBuf, kInterfaceTexts>& texts) {
    std::lock_guard lock(task().textLock);
    task().texts = texts;
}

const char* CopyText(InterfaceText which) {
    // One buffer per thread and text: the pointer stays usable after the lock is released, even if
    // the receive task replaces the shared text meanwhile.
    thread_local std::array<TextBuf, kInterfaceTexts> copies{};
    std::lock_guard lock(task().textLock);
    copies[which] = task().texts[which];
    return copies[which].data();
}

// Three letters from the CRC of the serial's twelve hex digits, so that a mistyped serial shows.
std::array<char, 4> MakeVORNCheckCode(const char* digits) {
    unsigned v = VORNCrc16(reinterpret_cast<const std::uint8_t*>(digits), std::strlen(digits));
    std::array<char, 4> code{};
    // Writes v in base 24, lowest digit last: 1000 = 1*576 + 17*24 + 16 gives "BTS". Three digits
    // hold values below 13824; anything higher loses its upper part.
    for (int i = 2; i >= 0; --i) {
        code[static_cast<std::size_t>(i)] = VORN_CHECK_ALPHABET[v % 24];
        v /= 24;
    }
    return code;
}

void ParseVORNSystemInfo(Dispatcher& d, std::span<const std::uint8_t> f) {
    std::array<TextBuf, kInterfaceTexts> texts{};
    // Clears the old texts before any check, so a short reply or one with no serial leaves the
    // getters empty instead of stale.
    SetTexts(texts);
    // The serial ends at f[15], the thirteenth payload byte.
    if (Length(f) < 13) return;
    // Sixteen bits hold 1 bit major, 4 bits minor and 11 bits patch: 0x91 0x05 gives 1, 2 and 261.
    const int major = f[8] >> 7;
    const int minor = (f[8] >> 3) & 0x0F;
    const int patch = (f[8] & 7) << 8 | f[9];
    const unsigned high = static_cast<unsigned>(f[10] << 8 | f[11]);
    const unsigned low =
        static_cast<unsigned>(f[12]) << 24 | static_cast<unsigned>(f[13] << 16 | f[14] << 8 | f[15]);
    // Only the low 32 bits decide whether there is a serial; with zero there, the texts stay
    // empty.
    if (low == 0) return;
    // Four and eight hex digits plus the NUL take 13 bytes.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04X%08X", high, low);
    const auto code = MakeVORNCheckCode(digits);
    std::snprintf(texts[kVersionHex].data(), texts[kVersionHex].size(), "%02X%02X%02X", major, minor, patch);
    std::snprintf(texts[kSerialCode].data(), texts[kSerialCode].size(), "%s%s", digits, code.data());
    std::snprintf(texts[kVersion].data(), texts[kVersion].size(), "havelux: %d.%d.%d", major, minor, patch);
    std::snprintf(texts[kSerial].data(), texts[kSerial].size(), "S/N: %s (%s)", digits, code.data());
    SetTexts(texts);
    d.versionChecked = true;
}

// ---- configuration download ----

void SendVORNSystemCmd30() {
    const std::uint8_t record[] = {VORN_FRAME_SYSTEM, 0x00, 0x01, 0x30};
    SendDataToUart0Queue(record, sizeof record);
}

// Every outcome of a download passes here. Without the return to the running state, channel and
// security frames would go on being dropped.
void EndDownload(Dispatcher& d) {
    SetVORNCfgState(VORN_CFG_RUNNING);
    d.recvCfgPkgNum = 0;
    d.versionChecked = false;
}

// Dispatch calls this only during a download and with at least four payload bytes, which covers
// f[6].
void OnSystemRun(Dispatcher& d, std::span<const std::uint8_t> f) {
    const int ideal = f[5] << 8 | f[6];
    // A count that differs means packages were lost or not stored. The data is then not checked
    // and the desktop gets no configuration message; the module is asked for its system
    // information again.
    if (d.recvCfgPkgNum != ideal) {
        SendVORNSystemInfoRequest();
        EndDownload(d);
        return;
    }
    const bool accepted = CheckDisplayCfgRawData() != 0;
    // The model is rebuilt only from data that passed the check, and before the desktop hears of
    // it, so that pages drawn on the message find the new model.
    if (accepted) {
        RebuildVORNDeviceModel(1);
        DesktopNotifyHeld(MSG_VORN_CFG_STATUS, 2, 0);
    } else {
        DesktopNotifyHeld(MSG_VORN_CFG_STATUS, 3, 0);
    }
    // Sent for accepted and rejected data alike.
    SendVORNSystemCmd30();
    EndDownload(d);
    if (!accepted) return;  // the old page stays, and with it what the bar offers
    // The new configuration may lack what the bar offered: weather, window contacts, energy.
    for (const int icon : {ST_ICON_DOORBELL, ST_ICON_BUSY, ST_ICON_LIGHT}) SetSTInfoPresent(icon, 0);
    SetSTDoorbell(0);
    SetSTBusy(0);
    SetSTLight(0);
}

// Compares the version in f[6] and f[7] once per download, on its first package: 1145 gives
// kVersionNewer, 1143 kVersionOlder, and 1144 no notice. Dispatch's minimum of five payload bytes
// covers f[7].
void CheckVersion(Dispatcher& d, std::span<const std::uint8_t> f) {
    if (d.versionChecked) return;
    const int v = f[6] << 8 | f[7];
    const int notice = v > kVersionNewest ? kVersionNewer : v < kVersionNewest ? kVersionOlder : 0;
    if (notice != 0) {
        SetVerMismatch(notice);
        DesktopNotify(MSG_VORN_VERSION_NOTICE, static_cast<std::uintptr_t>(notice), 0);
    }
    d.versionChecked = true;
}

void OnConfigData(Dispatcher& d, std::span<const std::uint8_t> f) {
    const int n = Length(f);
    const int state = GetVORNCfgState();
    // The package starts after the first payload byte, hence n - 1 bytes below.
    const std::uint8_t* package = f.data() + 4;
    if (state == VORN_CFG_DOWNLOAD) {
        // Counts only packages that were stored, so a failed one shows up as a wrong total in
        // OnSystemRun.
        if (StoreVORNCfgPackage(d.recvCfgPkgNum, package, n - 1) != 0) ++d.recvCfgPkgNum;
        CheckVersion(d, f);
    } else if (state == VORN_CFG_RUNNING && UpdateVORNCfgPackage(package, n - 1) != 0) {
        // A package outside a download changes the configuration in use, so the whole of it is
        // checked again before the model is rebuilt.
        if (CheckDisplayCfgRawData() != 0) {
            RebuildVORNDeviceModel(0);
            DesktopNotifyHeld(MSG_VORN_CFG_STATUS, 2, 0);
        } else {
            DesktopNotifyHeld(MSG_VORN_CFG_STATUS, 3, 0);
        }
    }
}

// ---- security-panel paging ----

void Push(Dispatcher& d, std::array<std::uint8_t, 8> payload, VornClock::duration pause, bool retry = false) {
    // Only queues; VORNPagingTick does the sending.
    d.outbox.push_back({payload, pause, retry});
}

void PushPage(Dispatcher& d, int entry, int type, bool retry = false) {
    // Out-of-range requests vanish here without an error, so callers that must react to the limit
    // test it themselves.
    if (type > kLastType || entry > kLastEntry) return;
    Push(d,
         {0xF8, 0x00, 0x00, 0x01, 0x06, 0x00, static_cast<std::uint8_t>(entry),
          static_cast<std::uint8_t>(type)},
         kRequestPause, retry);
}

// Queues one request for each paged type. Neither form matches the page test in SendOutgoing, so
// no reply is awaited for them.
void PushInfoRequests(Dispatcher& d, int which) {
    for (const std::uint8_t t : kPagedTypes)
        Push(d,
             {static_cast<std::uint8_t>(which == kOpening ? 0xF8 : 0xF7), 0x00, 0x00, 0x01, 0x06,
              static_cast<std::uint8_t>(which == kOpening ? 0x83 : 0x01), 0x00, t},
             kRequestPause);
}

// Starts a full paging. The six opening requests are queued ahead of the first page and keep 100
// ms apart, so that page leaves at least 600 ms after the first of them.
void StartPaging(Dispatcher& d) {
    PushInfoRequests(d, kOpening);
    ResetVORNAlarmTables();
    d.alarmPaging = true;
    d.alarmPageType = 1;
    // A wait left from an earlier page must not time out into the new paging.
    d.awaited.reset();
    // Only the first page is queued; each further one follows from a reply or from silence.
    PushPage(d, 1, 1);
}

void EndPaging(Dispatcher& d) {
    PushInfoRequests(d, kClosing);
    d.alarmPaging = false;
    d.alarmPageType = 1;
}

// After the last entry of a type (or giving it up): the next type of a full paging, or the
// closing requests after type 7.
void NextType(Dispatcher& d, int type) {
    // Outside a full paging a finished table has no successor.
    if (!d.alarmPaging) return;
    if (type < kLastType) {
        // Type 4 is followed by 6.
        const int next = type + 1 == 5 ? 6 : type + 1;
        PushPage(d, 1, next);
        d.alarmPageType = static_cast<std::uint8_t>(next);
        return;
    }
    EndPaging(d);
}

// Entries are paged upwards from 1, so the number of the last one serves as the table's count.
// Types 1 and 2 both feed the window tables, which are therefore rebuilt after either.
void TypeComplete(int type, int entry) {
    switch (type) {
        case 1:
            SetVORNInfoCount1(entry);
            BuildVORNWindowTables();
            break;
        case 2:
            SetVORNInfoCount2(entry);
            BuildVORNWindowTables();
            break;
        case 6:
            SetVORNInfoCount6(entry);
            BuildVORNInfoList6();
            break;
        case 7:
            BuildVORNInfoList7();
            break;
        default:
            break;
    }
}

void OnSecurityInfo(Dispatcher& d, std::span<const std::uint8_t> f, VornClock::time_point now) {
    const int n = Length(f);
    // f[8], read below, is the sixth payload byte.
    if (n < 6) return;
    // An entry of a type nobody pages answers no request: the awaited reply is still due.
    if (n > 9 && f[10] > kLastType) return;
    // Any reply that gets this far ends the wait, whichever entry it carries; the next wait begins
    // when the next page is sent.
    d.awaited.reset();
    // 1 to 127: further entries follow; 0: this was the last one; from 128: go on to the next type
    // without completing this one.
    const int more = f[8];
    if (n <= 9) {
        // No entry of the asked type: a full paging goes on with the next type (five
        // included), and a panel without type-7 entries ends it here.
        if (!d.alarmPaging || more < 128) return;
        if (d.alarmPageType < kLastType) {
            ++d.alarmPageType;
            PushPage(d, 1, d.alarmPageType);
        } else {
            EndPaging(d);
        }
        return;
    }
    StoreVORNAlarmEntry(f.data() + 3, n);
    const int entry = f[9];
    const int type = f[10];
    if (entry == 0 || type == 0) return;
    if (more >= 1 && more <= 127) {
        if (entry + 1 <= kLastEntry && type <= kLastType) {
            // Entry 3 with more to come asks for entry 4, no sooner than 200 ms from now; max
            // keeps a later time that is already set.
            d.nextSend = std::max(d.nextSend, now + kNextEntryPause);
            PushPage(d, entry + 1, type);
        }
        return;
    }
    if (more == 0) {
        TypeComplete(type, entry);
        // Only while the icon is absent, so a repeated paging does not reset a state already
        // shown.
        if (type == 2 && GetSTInfoPresent(ST_ICON_BUSY) == 0) {
            SetSTInfoPresent(ST_ICON_BUSY, 1);
            SetSTBusy(0);
            LoadWindowStatusBitmaps();
        }
    }
    // Reached with 0 and with 128 or more; only the former has completed its table.
    NextType(d, type);
}

void OnSecurityNotice(Dispatcher& d, std::span<const std::uint8_t> f) {
    // The type in f[10] is the eighth payload byte.
    if (Length(f) < 8) return;
    const int type = f[10];
    if (type < 1 || type > kLastType) return;
    // The table is emptied before it is paged again from entry 1, so entries the panel no longer
    // has do not linger.
    ClearVORNAlarmTable(type);
    PushPage(d, 1, type);
}

void SendOutgoing(Dispatcher& d, const Outgoing& o, VornClock::time_point now) {
    std::array<std::uint8_t, 3 + 8> record{VORN_FRAME_SECURITY, 0x00, 0x08};
    std::copy(o.payload.begin(), o.payload.end(), record.begin() + 3);
    SendDataToUart0Queue(record.data(), static_cast<int>(record.size()));
    d.nextSend = now + o.pauseAfter;
    // Opening requests also start with 0xF8 but carry 0x83 at index 5, and closing ones start with
    // 0xF7; only real page requests get a deadline.
    const bool page = o.payload[0] == 0xF8 && o.payload[5] == 0x00;
    if (page) d.awaited = Awaited{o.payload[6], o.payload[7], now + kPageSilence, o.retry};
}

// Runs with the dispatcher lock held. The length tests here are the preconditions of the handlers
// that do not check for themselves.
void Dispatch(Dispatcher& d, std::span<const std::uint8_t> f, VornClock::time_point now) {
    const Kind kind = Classify(f);
    const int state = GetVORNCfgState();
    const int n = Length(f);
    switch (kind) {
        case SystemCmd30:
        case SystemCmd00:
            // While starting, the task sends this request on its own.
            if (state != VORN_CFG_STARTING) SendVORNSystemInfoRequest();
            break;
        case SystemInfo:
            ParseVORNSystemInfo(d, f);
            break;
        // Accepted in every state, so a second clear during a download restarts the count from
        // zero.
        case SystemClear:
            ClearDisplayCfgRawData();
            d.recvCfgPkgNum = 0;
            d.versionChecked = false;
            SetVerMismatch(0);
            SetVORNCfgState(VORN_CFG_DOWNLOAD);
            DesktopNotifyHeld(MSG_VORN_CFG_STATUS, 1, 0);
            break;
        case SystemRun:
            if (state == VORN_CFG_DOWNLOAD && n >= 4) OnSystemRun(d, f);
            break;
        case BusDown:
        case BusUp:
            DesktopNotify(MSG_VORN_BUS_STATUS, kind == BusUp ? 1 : 0, 0);
            break;
        case ConfigData:
            if (n >= 5) OnConfigData(d, f);
            break;
        case ChannelStatus:
        case ChannelStatusB:
            // Hands over header and payload only, without the rest of the packet buffer.
            if (state == VORN_CFG_RUNNING) OnVORNChannelStatus(f.first(3 + static_cast<std::size_t>(n)));
            break;
        case SecurityInfo:
            if (state == VORN_CFG_RUNNING) OnSecurityInfo(d, f, now);
            break;
        case SecurityNotice:
            if (state == VORN_CFG_RUNNING) OnSecurityNotice(d, f);
            break;
        default:
            break;
    }
}

void* VORN_Recv_Task(void*) {
    auto& t = task();
    if (!AwaitVORNSocket(t.stopFd)) return nullptr;  // the module's answers need the port
    ResetVORNDeviceInfo();
    SendVORNSystemInfoRequest();
    InitVORNDeviceStatus();
    // Must precede the loop: statuses received in the starting state would be dropped.
    SetVORNCfgState(VORN_CFG_RUNNING);
    while (t.run) {
        std::uint8_t packet[VORN_RECV_PACKET_LEN];
        // Only a request or resend that falls due bounds the wait; paging asked for and the
        // stop wake it (WakeVORNReceiver).
        const auto due = VORNPagingTick(VornClock::now());
        // Rounded up: with 0.4 ms left, rounding down would give a wait of 0 and spin until the
        // time is reached.
        const auto untilDue = std::chrono::ceil<std::chrono::milliseconds>(due - VornClock::now()).count();
        const int wait =
            due == VornClock::time_point::max()
                ? -1
                : static_cast<int>(std::clamp<long long>(untilDue, 0, std::numeric_limits<int>::max()));
        // Anything but a whole packet, such as a timeout or a wake, just leads to the next tick.
        if (ReceiveVORNPacket(packet, wait) == static_cast<int>(VORN_RECV_PACKET_LEN))
            VORNDispatch(packet, VornClock::now());
    }
    return nullptr;
}

}  // namespace

int StartVORNRecvThread() {
    auto& t = task();
    SetVORNCfgState(VORN_CFG_STARTING);
    ResetVORNDispatcher();
    InitVORNSocket();  // a port another program holds is the task's to wait for
    std::uint64_t v;
    // Drains a stop signal left by an earlier WaitVORNRecvThread, which would otherwise end the
    // new task at once.
    while (read(t.stopFd, &v, sizeof v) > 0) {
    }
    // Set before the thread exists, or the task could find it false and leave its loop
    // immediately.
    t.run = true;
    const int rc = OSA_thrCreate(&t.thread, VORN_Recv_Task, kPriority, kStack, nullptr);
    if (rc != 0) {
        std::fprintf(stderr, "Create VORNRecvThread error!: %s\n", std::strerror(rc));
        // _Exit does not flush stdio, so it is done here.
        std::fflush(nullptr);
        std::_Exit(1);
    }
    return 0;
}

void WaitVORNRecvThread() {
    auto& t = task();
    if (t.thread == OSA_ThrHndl{}) return;
    // The flag goes first, then both wakes: stopFd for a task still waiting for its port,
    // WakeVORNReceiver for one waiting for a packet. A task woken before the flag changed could go
    // back to waiting.
    t.run = false;
    const std::uint64_t one = 1;
    if (write(t.stopFd, &one, sizeof one) < 0) std::perror("WaitVORNRecvThread");
    WakeVORNReceiver();
    // The socket is closed only after the join, as the task uses it until it ends.
    OSA_thrJoin(&t.thread);
    // An empty handle makes a second call return at once.
    t.thread = {};
    CloseVORNSocket();
}

// Seven payload bytes, the last two being the application version, high byte first.
int SendVORNSystemInfoRequest() {
    const int version = GetVORNAppVersion();
    const std::uint8_t record[] = {VORN_FRAME_SYSTEM,
                                   0x00,
                                   0x07,
                                   0x10,
                                   0x83,
                                   0x22,
                                   0x00,
                                   0x00,
                                   static_cast<std::uint8_t>(version >> 8),
                                   static_cast<std::uint8_t>(version)};
    return SendDataToUart0Queue(record, sizeof record);
}

void RequestVORNAlarmInfo(int which) {
    if (which != kOpening && which != kClosing) return;
    {
        std::lock_guard lock(task().requestLock);
        task().requests.push_back(which);
    }
    // With nothing due the task waits without limit, so the queued request needs this wake.
    WakeVORNReceiver();
}

const char* GetVORNInterfaceVersion() {
    return CopyText(kVersion);
}

const char* GetVORNInterfaceSN() {
    return CopyText(kSerial);
}

const char* GetVORNInterfaceVersionHex() {
    return CopyText(kVersionHex);
}

const char* GetVORNInterfaceSNCode() {
    return CopyText(kSerialCode);
}

void ResetVORNDispatcher() {
    auto& t = task();
    {
        std::lock_guard lock(t.lock);
        t.d = Dispatcher{};
    }
    {
        std::lock_guard lock(t.requestLock);
        t.requests.clear();
    }
    SetTexts({});
}

void VORNDispatch(std::span<const std::uint8_t> packet, VornClock::time_point now) {
    if (packet.size() < VORN_RECV_PACKET_LEN) return;
    // A frame whose length runs past the packet is cut to it: nothing reads beyond.
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(packet[1] << 8 | packet[2]), VORN_MAX_PAYLOAD);
    // Without payload there is no f[3] to classify.
    if (n == 0) return;
    std::array<std::uint8_t, VORN_RECV_PACKET_LEN> frame{};
    std::copy(packet.begin(), packet.begin() + VORN_RECV_PACKET_LEN, frame.begin());
    // The bounded length is written back into the copy, so Length gives every handler the cut
    // value.
    frame[1] = static_cast<std::uint8_t>(n >> 8);
    frame[2] = static_cast<std::uint8_t>(n & 0xFF);
    std::lock_guard lock(task().lock);
    Dispatch(task().d, frame, now);
}

VornClock::time_point VORNPagingTick(VornClock::time_point now) {
    auto& t = task();
    std::deque<int> asked;
    {
        std::lock_guard lock(t.requestLock);
        // Taken out in one swap, so the GUI thread is never held up by the sending below.
        asked.swap(t.requests);
    }
    std::lock_guard lock(t.lock);
    Dispatcher& d = t.d;
    for (const int which : asked) {
        if (which == kOpening)
            StartPaging(d);
        else
            PushInfoRequests(d, kClosing);
    }
    // Each queued request carries a pause that moves nextSend past now, so one call sends at most
    // one.
    while (!d.outbox.empty() && now >= d.nextSend) {
        const Outgoing o = d.outbox.front();
        d.outbox.pop_front();
        SendOutgoing(d, o, now);
    }
    // Silence is judged only once the outbox is empty. The first timeout queues the same page
    // again, marked as a retry; the second moves a full paging on to the next type and simply ends
    // a single refresh.
    if (d.outbox.empty() && d.awaited && now >= d.awaited->deadline) {
        const Awaited a = *d.awaited;
        d.awaited.reset();
        if (!a.retried)
            PushPage(d, a.entry, a.type, true);
        else
            NextType(d, a.type);
        // Due at once, so the caller ticks again and sends what was just queued.
        return now;
    }
    if (!d.outbox.empty()) return d.nextSend;
    return d.awaited ? d.awaited->deadline : VornClock::time_point::max();
}
