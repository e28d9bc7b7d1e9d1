// Fixture requests of any length and content through both dispatchers, over a station that
// does nothing: the command table must never read or write outside a request or reply.
//
// Input: a byte of state (bit 0 the protocol, bit 1 the test mode already open), then the
// request's data bytes, as many as the input has (its length byte says how many, up to 255).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "pcbatest.h"

namespace {

struct SilentStation final : PcbaStation {
    int testMode = 0;
    int TestMode() override { return testMode; }
    void EnterTestMode() override { testMode = 1; }
    void ClearTestMode() override { testMode = 0; }
    void KeyReport(int) override {}
    int KeyValue() override { return 6; }
    int TouchX() override { return 799; }
    void ScreenSaver(int) override {}
    void TouchCalibrationSet(int) override {}
    int IdleTimeoutSeconds() override { return 86400; }
    std::uint16_t Challenge() override { return 0xFEFE; }
    std::uint16_t Seed() override { return 0x5A3C; }
    void OpenFct2(int) override {}
    void OpenTouchCalibration() override {}
    void AudioControl(int) override {}
    int PlayLoop(const char*) override { return 1; }
    void PlayStop(int) override {}
    void TalkVolume(int) override {}
    void AudioSwitchTest(int) override {}
    void RecordStart(const char*) override {}
    void RecordStop() override {}
    int RecordTimer(int, int (*)(int, void*, int)) override { return 3; }
    void KillRecordTimer(int) override {}
    void CodecTestReset() override {}
    void VideoOn(bool) override {}
    void VideoOff() override {}
    void Backlight(int) override {}
    void LedOff(int) override {}
    void LedOn(int) override {}
    void SleepMs(int) override {}
    void Fill(std::span<const std::uint32_t> bands) override {
        if (bands.empty()) __builtin_trap();
    }
    int LightTimerStart() override { return 2; }
    void LightTimerStop(int) override {}
    bool ReadClock(std::tm* tm) override {
        *tm = std::tm{};
        return true;
    }
    bool WriteClock(const std::tm& tm) override {
        if (tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 59) __builtin_trap();
        return true;
    }
    int SdCardInserted() override { return 0; }
    bool Run(const std::vector<std::string>&) override { return true; }
    bool SameStart(const char*, const char*) override { return true; }
    void ClearUserData() override {}
    int LogoType() override { return 0; }
    void SwitchLogo(int) override {}
    std::array<std::uint8_t, 2> AppVersion() override { return {1, 0x56}; }
    std::string InterfaceVersion() override { return "01"; }
    std::string InterfaceSerial() override { return "0001KU"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static SilentStation station;
    static PcbaDispatcher vallorn(station, 3, true), keltix(station, 2, false);
    station.testMode = (data[0] >> 1) & 1;
    PcbaRequest request;
    request.len = static_cast<std::uint8_t>(std::min<std::size_t>(size - 1, 255));
    std::memcpy(request.data.data(), data + 1, std::min(size - 1, request.data.size()));
    (data[0] & 1 ? keltix : vallorn).Deal(request, [](std::span<const std::uint8_t> reply) {
        if (reply.empty() || reply.size() > 4) __builtin_trap();
    });
    return 0;
}
