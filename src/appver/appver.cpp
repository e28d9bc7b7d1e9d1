// src/appver/appver.cpp
#include "appver.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "buildstamp.h"
#include "driverinterface.h"
#include "osa.h"
#include "osa_thr.h"
#include "phone_common.h"
#include "protocol.h"

namespace {

// Produces the station's version texts and BCD records from one of two fixed sets of texts, and
// gets the main board's record over the bus interface. AppVerInit picks the set and drops what was
// stored, so it belongs before the getters; until then the Vallorn texts apply. QueryMainPCBVer
// sends the request and waits on an event, while QueryVerStub, called with the reply, stores it
// under the mutex and sets that event. GetAppVer joins both halves into one text and keeps it once
// the board has answered. Returned pointers lead into static buffers that later calls rewrite.
constexpr int kReplyWaitMs = 600;
constexpr std::uint8_t kQueryVersion = 2;  // intra command of the bus interface
constexpr std::size_t kKernelLineBytes = 35;

struct VersionTexts {
    const char *model, *version, *bcdVersion, *date, *release, *chip;
};
constexpr VersionTexts kKeltixTexts{"KTV52", "V1.56", "V1.56", "20211214", "MP", "TIDM365"};
constexpr VersionTexts kVallornTexts{"RDW52-HA", "V1.56", "V1.56", "20211214", "MP", "TIDM365"};
constexpr int kNewerCodec = 1;

struct Texts {
    // Preset so that the getters have a valid set to read even before AppVerInit has run.
    const VersionTexts* chosen = &kVallornTexts;
    char sw[64]{};
    char hw[16]{};
    char full[200]{};
    bool fullComplete = false;  // built with the main board's part
    std::array<std::uint8_t, 2> bcd{};
};
Texts& texts() {
    static Texts t;
    return t;
}

// The mutex guards only the reply bytes. The event is set and awaited outside it, since a query
// that held the lock while waiting would keep QueryVerStub from storing the answer.
struct MainVer {
    std::mutex guard;
    std::array<char, MAIN_PCB_VER_LEN> reply{};  // empty while its first two bytes are 0
    OSA_COND_EVENT_S replied{};
    MainVer() { OSA_CondEventInit(&replied); }
    ~MainVer() { OSA_CondEventDeInit(&replied); }
};

MainVer& mainVer() {
    static MainVer v;
    return v;
}

int Digit(char c) {
    // Any other character counts as 0, so a malformed text still gives numbers in range.
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

int TwoDigits(const char* text) {
    return Digit(text[0]) * 10 + Digit(text[1]);
}

std::uint8_t ToBcd(int n) {
    // Holds for 0 to 99: 56 becomes 5 * 16 + 6, which is 0x56.
    return static_cast<std::uint8_t>((n / 10) * 16 + n % 10);
}

int FromBcd(char byte) {
    // A plain char may be signed, and a byte from 0x80 up would then shift as a negative number.
    // 0x56 gives 5 * 10 + 6 = 56.
    const auto b = static_cast<std::uint8_t>(byte);
    return (b >> 4) * 10 + (b & 0x0F);
}

VersionNumbers ParseVersion(const char* text) {
    return ParseVersionText(text, static_cast<int>(std::strlen(text)));
}

// Appends to the text in buf (size bytes in all), cutting what does not fit.
template <typename... Args>
void Append(char* buf, std::size_t size, const char* format, Args... args) {
    // The buffer must already hold a terminated text. As snprintf terminates what it cuts, the
    // used length stays below size and the remaining room is at least 1.
    const std::size_t used = std::strlen(buf);
    std::snprintf(buf + used, size - used, format, args...);
}

void AppendKernelLine(char* buf, std::size_t size) {
    // The deleter closes the file on every way out; unique_ptr does not call it for a null
    // pointer.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen("/proc/version", "r"), &std::fclose);
    if (!file) return;
    // One byte more than is read, so the terminator fits even after a full read.
    char line[kKernelLineBytes + 1]{};
    const std::size_t got = std::fread(line, 1, kKernelLineBytes, file.get());
    line[got] = '\0';
    Append(buf, size, "\n%s", line);
}

}  // namespace

VersionNumbers ParseVersionText(const char* text, int length) {
    if (text == nullptr) return {};
    switch (length) {
        case 4:
            // A single decimal counts as tens, so "V1.5" gives 1 and 50, the same as "V1.50".
            return {Digit(text[1]), Digit(text[3]) * 10};
        case 5:
            return {Digit(text[1]), TwoDigits(text + 3)};
        case 6:
            return {TwoDigits(text + 1), TwoDigits(text + 4)};
        default:
            return {};
    }
}

DateNumbers ParseDateText(const char* date) {
    if (date == nullptr || std::strlen(date) < 8) return {};
    // The century is skipped: "20211214" gives 21, 12 and 14. Characters after the eighth are
    // ignored.
    return {static_cast<std::uint8_t>(TwoDigits(date + 2)), static_cast<std::uint8_t>(TwoDigits(date + 4)),
            static_cast<std::uint8_t>(TwoDigits(date + 6))};
}

int QueryVerStub(const char* text, int length) {
    if (text == nullptr || length < 1 || length > MAIN_PCB_VER_LEN) return 0;
    auto& v = mainVer();
    {
        std::lock_guard lock(v.guard);
        // Filling first keeps the tail of a longer earlier reply from showing behind a shorter
        // one.
        v.reply.fill('/');
        std::memcpy(v.reply.data(), text, static_cast<std::size_t>(length));
    }
    // Set after the lock is released, so the woken query can take the mutex at once.
    OSA_SetCondEvent(&v.replied);
    return 1;
}

int QueryMainPCBVer(char* out) {
    if (out == nullptr) return 0;
    auto& v = mainVer();
    bool empty;
    {
        std::lock_guard lock(v.guard);
        empty = v.reply[0] == 0 && v.reply[1] == 0;
    }
    if (empty) {
        OSA_WaitCondEvent(&v.replied, 0);  // forget a reply event that no query waited for
        SendIntraCmd(&kQueryVersion, 1);
        if (OSA_WaitCondEvent(&v.replied, kReplyWaitMs) != OSA_SOK) {
            std::lock_guard lock(v.guard);
            // Emptying the store makes the next call ask again instead of returning stale bytes.
            v.reply.fill(0);
            std::memset(out, '/', MAIN_PCB_VER_LEN);
            return 0;
        }
    }
    std::lock_guard lock(v.guard);
    std::memcpy(out, v.reply.data(), v.reply.size());
    return 1;
}

int AppVerInit() {
    {
        auto& v = mainVer();
        std::lock_guard lock(v.guard);
        v.reply.fill(0);
    }
    auto& t = texts();
    const int keltix = IsKeltixProtocol();
    t.chosen = keltix != 0 ? &kKeltixTexts : &kVallornTexts;
    // The full text names the chosen model, so a change of set has to discard it along with the
    // board's reply.
    t.full[0] = '\0';
    t.fullComplete = false;
    return keltix;
}

const char* GetSwVer() {
    auto& t = texts();
    const VersionTexts& v = *t.chosen;
    std::snprintf(t.sw, sizeof t.sw, "%s_%s_%s_%s_%s", v.model, v.version, v.date, v.release, v.chip);
    return t.sw;
}

const char* GetHwVer() {
    auto& t = texts();
    std::snprintf(t.hw, sizeof t.hw, "%s_%s", t.chosen->model,
                  GetCx20707Version() == kNewerCodec ? "V1.30" : "V1.00");
    return t.hw;
}

const char* GetAppVer() {
    auto& t = texts();
    std::array<char, MAIN_PCB_VER_LEN> board{};
    const bool answered = QueryMainPCBVer(board.data()) == 1;
    if (t.fullComplete) return t.full;

    const VersionTexts& v = *t.chosen;
    // Starts the text afresh, so a retry after an unanswered query does not append to the earlier
    // attempt.
    std::snprintf(t.full, sizeof t.full, "%s_%s_%s_%s_%s Debug \nBuild at %s %s\n", v.model, v.version,
                  v.date, v.release, v.chip, BuildTime(), BuildDate());
    // An unanswered query leaves only '/' bytes: no board part is made of them.
    if (answered) {
        // The first five bytes are BCD: 01 05 21 12 14 print as "Board_V1.05_20211214".
        Append(t.full, sizeof t.full, "%s_V%d.%02d_20%02d%02d%02d", "Board", FromBcd(board[0]),
               FromBcd(board[1]), FromBcd(board[2]), FromBcd(board[3]), FromBcd(board[4]));
    }
    AppendKernelLine(t.full, sizeof t.full);
    t.fullComplete = answered;
    return t.full;
}

int QueryVer(char* out) {
    if (out == nullptr) return 0;
    const VersionTexts& v = *texts().chosen;
    const VersionNumbers version = ParseVersion(v.version);
    const DateNumbers date = ParseDateText(v.date);
    out[0] = static_cast<char>(ToBcd(version.high));
    out[1] = static_cast<char>(ToBcd(version.low));
    out[2] = static_cast<char>(ToBcd(date.year));
    out[3] = static_cast<char>(ToBcd(date.month));
    out[4] = static_cast<char>(ToBcd(date.day));
    // Copies no terminator and at most five characters: "RDW52-HA" is stored as "RDW52".
    std::memcpy(out + 5, v.model, std::min<std::size_t>(std::strlen(v.model), 5));
    out[APP_VER_RECORD_LEN - 1] = '/';
    return 1;
}

const std::uint8_t* GetAppVerBCD() {
    auto& t = texts();
    const VersionNumbers version = ParseVersion(t.chosen->bcdVersion);
    t.bcd = {ToBcd(version.high), ToBcd(version.low)};
    return t.bcd.data();
}

int GetVORNAppVersion() {
    constexpr int kHomeAutomationVersion = 65;
    return kHomeAutomationVersion;
}
