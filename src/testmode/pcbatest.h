// src/testmode/pcbatest.h — the bare-board fixture's command set (order 0x31): one command
// table for both bus protocols, which differ only in the message layout (the callers'), the
// FCT2 dialog's mode and whether the gate switches to the factory touch calibration.
#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

// Everything a fixture command does outside this module, one call per driver action; the
// station's own is PcbaStationParts(), tests put a recording double in its place.
struct PcbaStation {
    virtual ~PcbaStation() = default;
    // The test-mode flag and the key report that the input engine and the desktop read.
    virtual int TestMode() = 0;
    virtual void EnterTestMode() = 0;  // the screensaver off, then the flag
    virtual void ClearTestMode() = 0;  // the flag only
    virtual void KeyReport(int on) = 0;
    virtual int KeyValue() = 0;
    virtual int TouchX() = 0;
    virtual void ScreenSaver(int enable) = 0;
    virtual void TouchCalibrationSet(int factory) = 0;
    virtual int IdleTimeoutSeconds() = 0;
    virtual std::uint16_t Challenge() = 0;  // a new challenge, first byte high
    virtual std::uint16_t Seed() = 0;
    // The desktop opens the FCT2 dialog (mode as the protocol has it) or the touch calibration.
    virtual void OpenFct2(int mode) = 0;
    virtual void OpenTouchCalibration() = 0;
    // Sound.
    virtual void AudioControl(int mode) = 0;
    virtual int PlayLoop(const char* path) = 0;  // the channel, or < 0
    virtual void PlayStop(int channel) = 0;
    virtual void TalkVolume(int level) = 0;
    virtual void AudioSwitchTest(int on) = 0;
    virtual void RecordStart(const char* path) = 0;
    virtual void RecordStop() = 0;
    virtual int RecordTimer(int ticks, int (*end)(int id, void*, int)) = 0;  // the timer id, or -1
    virtual void KillRecordTimer(int id) = 0;
    virtual void CodecTestReset() = 0;
    // Video input in the camera window, NTSC or PAL; off.
    virtual void VideoOn(bool ntsc) = 0;
    virtual void VideoOff() = 0;
    // Screen and lights.
    virtual void Backlight(int on) = 0;
    virtual void LedOff(int pattern) = 0;
    virtual void LedOn(int pattern) = 0;
    virtual void SleepMs(int ms) = 0;
    virtual void Fill(std::span<const std::uint32_t> bands) = 0;  // equal horizontal bands
    virtual int LightTimerStart() = 0;                            // the timer id, or -1
    virtual void LightTimerStop(int id) = 0;
    // The clock: false when it cannot be read or written.
    virtual bool ReadClock(std::tm* tm) = 0;
    virtual bool WriteClock(const std::tm& tm) = 0;
    // Files and services.
    virtual int SdCardInserted() = 0;
    virtual bool Run(const std::vector<std::string>& argv) = 0;
    virtual bool SameStart(const char* a, const char* b) = 0;  // the first 1000 bytes agree
    virtual void ClearUserData() = 0;
    virtual int LogoType() = 0;
    virtual void SwitchLogo(int type) = 0;  // and writes its boot logos; the old type when that fails
    virtual std::array<std::uint8_t, 2> AppVersion() = 0;  // BCD major, minor
    virtual std::string InterfaceVersion() = 0;            // hex digits, "" unknown
    virtual std::string InterfaceSerial() = 0;             // twelve hex digits and three letters
};

PcbaStation& PcbaStationParts();

// One request: its data bytes (byte 0 the command); bytes past its length read as 0.
struct PcbaRequest {
    std::uint8_t len = 0;
    std::array<std::uint8_t, 16> data{};
};

// Sends one reply with the request's frame id to its sender.
using PcbaReply = std::function<void(std::span<const std::uint8_t>)>;

// One protocol's dispatcher with its own command state. Requests come from the bus's frame
// thread; the end of a recording and the idle time-out from their own threads.
class PcbaDispatcher {
public:
    PcbaDispatcher(PcbaStation& station, int fct2Mode, bool switchesCalibration);
    ~PcbaDispatcher();
    PcbaDispatcher(const PcbaDispatcher&) = delete;
    PcbaDispatcher& operator=(const PcbaDispatcher&) = delete;

    // 0 handled, -1 refused (no data byte, outside test mode, an unknown class-1 command).
    int Deal(const PcbaRequest& request, const PcbaReply& reply);
    // Ends the test mode: the running activity stops, calibration and screensaver go back.
    void Leave();
    int LastCommand();

    static int RecordEnded(int id, void*, int);

private:
    void LeaveLocked();
    void StartIdleWatch();
    void StopPrevious(int next);
    int Command(std::uint8_t cmd, const PcbaRequest& request, const PcbaReply& reply);
    int Action(std::uint8_t cmd, const PcbaRequest& request, const PcbaReply& reply);
    void Query(std::uint8_t cmd, const PcbaReply& reply);
    void PlayLoop(const char* path);
    void Screen(std::uint8_t arg);
    void SetClock(const PcbaRequest& request, const PcbaReply& reply);
    std::uint8_t SdCardTest();
    void WatchIdle();

    PcbaStation& station_;
    const int fct2Mode_;
    const bool switchesCalibration_;
    std::mutex guard_;
    std::condition_variable wake_;
    int lastCmd_ = -1;
    int lightTimerId_ = -1;
    std::atomic<int> recordTimerId_{-1};  // also ended by the timer's own thread
    int playChannel_ = -1;
    std::optional<std::uint16_t> challenge_;  // none until the first challenge
    std::chrono::steady_clock::time_point lastFrame_{};
    bool watching_ = false;
    bool closing_ = false;
    std::thread idleWatch_;
};
