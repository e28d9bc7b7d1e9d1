// src/appver/appver.cpp
#include "appver.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "driverinterface.h"
#include "main.h"
#include "osa.h"
#include "osa_thr.h"
#include "phone_common.h"

namespace {

constexpr int kReplyWaitMs = 600;
constexpr std::uint8_t kQueryVersion = 2;  // intra command of the bus interface

struct VersionTexts {
    const char *model, *version, *date, *release, *chip;
};
constexpr VersionTexts kKeltixTexts{"KTV52", "V1.56", "20211214", "MP", "TIDM365"};
constexpr VersionTexts kVallornTexts{"RDW52-HA", "V1.56", "20211214", "MP", "TIDM365"};
constexpr int kNewerCodec = 1;

struct Texts {
    const VersionTexts* chosen = &kVallornTexts;
    char sw[64]{};
    char hw[16]{};
};
Texts& texts() {
    static Texts t;
    return t;
}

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

}  // namespace

int QueryVerStub(const char* text, int length) {
    if (text == nullptr || length < 1 || length > MAIN_PCB_VER_LEN) return 0;
    auto& v = mainVer();
    {
        std::lock_guard lock(v.guard);
        v.reply.fill('/');
        std::memcpy(v.reply.data(), text, static_cast<std::size_t>(length));
    }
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
            v.reply.fill(0);
            std::memset(out, '/', MAIN_PCB_VER_LEN);
            return 0;
        }
    }
    std::lock_guard lock(v.guard);
    std::memcpy(out, v.reply.data(), v.reply.size());
    return 1;
}

void AppVerInit() {
    texts().chosen = IsKeltixProtocol() != 0 ? &kKeltixTexts : &kVallornTexts;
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

int GetVORNAppVersion() {
    constexpr int kHomeAutomationVersion = 65;
    return kHomeAutomationVersion;
}
