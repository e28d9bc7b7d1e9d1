// src/testmode/pcbastation.cpp — the station's drivers and services behind the fixture's commands.
#include <fcntl.h>
#include <linux/fb.h>
#include <linux/rtc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "appver.h"
#include "bootscreen.h"
#include "capture.h"
#include "desktop.h"
#include "driverinterface.h"
#include "fct.h"
#include "mediainterface.h"
#include "miscellan.h"
#include "osa.h"
#include "osa_Time.h"
#include "osa_file.h"
#include "pcbatest.h"
#include "pf_console.h"
#include "pf_dev.h"
#include "pf_display.h"
#include "pf_root.h"
#include "screensaver.h"
#include "sysCfgLimits.h"
#include "testmode.h"
#include "testmode_neighbours.h"
#include "testpages.h"

namespace {

// Loops are started and stopped with this same priority.
constexpr int kTestPriority = PLAY_PRIO_PREVIEW;
constexpr int kTestVolume = 3;
// FirstBytes reads at most this many bytes, so SameStart says nothing about what follows them in
// longer files.
constexpr std::size_t kCompared = 1000;

// Writes equal horizontal bands of colour straight into the GUI plane's frame buffer; the
// windows are not told and their next repaint covers it.
void FillFrameBuffer(std::span<const std::uint32_t> bands) {
    constexpr const char* kDevice = "/dev/fb/0";
    // Each failure from here on prints a message and returns with the screen unchanged, closing
    // the descriptor if it was opened.
    const int fd = PF_DevOpen(kDevice, O_RDWR);
    if (fd < 0) {
        std::fprintf(stderr, "Unable to open %s\n", kDevice);
        return;
    }
    fb_fix_screeninfo fix{};
    if (PF_DevIoctl(fd, FBIOGET_FSCREENINFO, &fix) != 0) {
        std::fprintf(stderr, "Couldn't get fb hardware info\n");
        PF_DevClose(fd);
        return;
    }
    // MAP_SHARED makes the writes reach the device; a private mapping would change just this
    // process's copy.
    void* mem = PF_DevMmap(nullptr, fix.smem_len, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mem == MAP_FAILED) {
        std::fprintf(stderr, "Unable to memory map the video hardware\n");
        PF_DevClose(fd);
        return;
    }
    constexpr std::size_t kScreenPixels = 800 * 480;
    // The smaller of the two sizes bounds the loop: a short mapping is not overrun, and memory
    // beyond one screen of 384000 pixels is left as it is. The division by 4 turns bytes into
    // 32-bit pixels.
    const std::span<std::uint32_t> pixels(static_cast<std::uint32_t*>(mem),
                                          std::min<std::size_t>(fix.smem_len / 4, kScreenPixels));
    // The bands must not be empty, or this divides by zero; PcbaDispatcher::Screen skips the call
    // for a pattern without bands. Three bands give 128000 pixels each, which is 160 rows of 800.
    const std::size_t band = kScreenPixels / bands.size();
    {
        // The GUI thread draws into the same memory.
        const std::lock_guard shown(PF_DisplayMutex());
        // The clamp puts the pixels left over by an uneven division into the last band. With 7
        // bands of 54857 pixels, pixel 383999 would otherwise index band 7, one past the end.
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = bands[std::min(i / band, bands.size() - 1)];
    }
    // The display lock is already released here, so the GUI thread does not wait for the clean-up.
    PF_DevMunmap(fd, mem, fix.smem_len);
    PF_DevClose(fd);
}

// Only the hardware clock: on the unit the system clock is not changed.
bool WriteRtc(const std::tm& tm) {
    const int fd = PF_DevOpen("/dev/rtc", O_WRONLY);
    if (fd < 0) {
        std::puts("Could not access RTC");
        return false;
    }
    rtc_time t{};
    std::memcpy(&t, &tm, sizeof t);  // rtc_time is the first nine fields of struct tm
    t.tm_isdst = 0;
    // The result is held in a variable so that the descriptor is closed on success and on failure
    // alike.
    const bool written = PF_DevIoctl(fd, RTC_SET_TIME, &t) == 0;
    if (!written) std::puts("Could not set the RTC time");
    PF_DevClose(fd);
    return written;
}

// Returns what could be read: a file shorter than kCompared gives a shorter string, and one that
// cannot be opened gives an empty string. Two short files of different length therefore compare as
// different.
std::string FirstBytes(const char* path) {
    std::ifstream in(PF_Path(path), std::ios::binary);
    std::string bytes(kCompared, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// The object has no fields of its own, so both protocols can share one instance. The state lies in
// the drivers and services, and in the dispatcher that calls them.
struct StationParts final : PcbaStation {
    int TestMode() override { return GetPcbaTestState(); }
    void EnterTestMode() override { EnterPcbaTestMode(); }
    void ClearTestMode() override {
        // The state has to be read before it is cleared. The trace appears just when a test mode
        // really ended, although the dispatcher also calls this when none was on.
        if (GetPcbaTestState() != 0) PF_Trace("pcba: test mode left\n");
        ClearPcbaTestState();
    }
    void KeyReport(int on) override { SetPcbaKeyReportState(on); }
    int KeyValue() override { return PcbaTestGetKeyValue(); }
    int TouchX() override {
        int x = 0, y = 0;
        // The position comes as a pair; y is dropped because the fixture's reply carries x alone.
        PcbaTestGetTouchPos(&x, &y);
        return x;
    }
    void ScreenSaver(int enable) override { SetScreenSaverEnable(enable); }
    void TouchCalibrationSet(int factory) override { SelectTouchCalibrationSet(factory); }
    int IdleTimeoutSeconds() override { return GetFactoryTestIdleTimeout(); }
    std::uint16_t Challenge() override {
        // The code is made before it is fetched. The dispatcher keeps the returned value and
        // checks the fixture's response against it.
        MakeRollCode();
        return GetSendRollCode();
    }
    std::uint16_t Seed() override { return GetSeedRollCode(); }
    // The request travels as a message to the main windows, with the mode in wParam. The
    // dispatcher calls this while holding its lock, so no dialog is run from here.
    void OpenFct2(int mode) override { BroadcastMsg2MainWin(MSG_FCT2_TEST, static_cast<WPARAM>(mode), 0); }
    void OpenTouchCalibration() override { BroadcastMsg2MainWin(MSG_TSCAL_START, 0, 0); }
    void AudioControl(int mode) override { Audio_Control(mode); }
    int PlayLoop(const char* path) override { return play_audio_loop(path, kTestPriority, kTestVolume); }
    void PlayStop(int channel) override { play_audio_stop(channel, kTestPriority); }
    void TalkVolume(int level) override { SetCodecTalkVolume(level); }
    void AudioSwitchTest(int on) override { SetAudioSwitchTest(on); }
    void RecordStart(const char* path) override { Audio_record_start(path); }
    void RecordStop() override { Audio_record_stop(); }
    int RecordTimer(int ticks, int (*end)(int, void*, int)) override { return ABS_Timer_Set(ticks, 0, end); }
    void KillRecordTimer(int id) override { ABS_Timer_Kill(id); }
    void CodecTestReset() override { Cx20707TestReset(); }
    // The input is opened first, and the standard is set before the picture starts. The call flag
    // and the standard get the same value, 1 for NTSC and 0 for PAL, so neither keeps a setting
    // from an earlier run.
    void VideoOn(bool ntsc) override {
        VideoIn_Open();
        VallornSwitchVideo(1);
        SetCallVideoFlag(ntsc ? 1 : 0);
        SetVideoStdNtsc(ntsc ? 1 : 0);
        Start_videoShow(160, 120, 480, 360, -1);
    }
    // Undoes VideoOn: the switch goes back and the picture stops before the input closes.
    void VideoOff() override {
        VallornSwitchVideo(0);
        Start_videoOff(1);
        VideoIn_Close();
    }
    void Backlight(int on) override { LcdBackLightTest(on); }
    void LedOff(int pattern) override { SetLedOff(pattern); }
    void LedOn(int pattern) override { SetLedOn(pattern); }
    void SleepMs(int ms) override { OSA_SleepMs(static_cast<std::uint32_t>(ms)); }
    void Fill(std::span<const std::uint32_t> bands) override { FillFrameBuffer(bands); }
    int LightTimerStart() override { return OSA_SetTimer(1000, 1, __VORNTestFunc, 0, 1); }
    void LightTimerStop(int id) override { OSA_KillTimer(id); }
    bool ReadClock(std::tm* tm) override { return ReadRtc(tm); }
    bool WriteClock(const std::tm& tm) override { return WriteRtc(tm); }
    int SdCardInserted() override { return IsSDCardInserted(); }
    // Any result other than 0 counts as failure.
    bool Run(const std::vector<std::string>& argv) override { return OSA_ExecShellCmd(argv, 0) == 0; }
    bool SameStart(const char* a, const char* b) override {
        std::ifstream first(PF_Path(a)), second(PF_Path(b));
        // Both files must open first: two missing files would each give an empty string from
        // FirstBytes and so pass as equal.
        if (!first || !second) return false;
        return FirstBytes(a) == FirstBytes(b);
    }
    void ClearUserData() override { __StartFormatSpace(0); }
    int LogoType() override { return QueryLogoType(); }
    // The new type is set before the boot logos are written. If that fails, the previous type is
    // put back, so LogoType() afterwards tells the fixture which logo is in force.
    void SwitchLogo(int type) override {
        const int previous = QueryLogoType();
        SetLogoType(type);
        if (__UpdateLogoFunc(previous) != 0) SetLogoType(previous);
    }
    std::array<std::uint8_t, 2> AppVersion() override {
        const std::uint8_t* v = GetAppVerBCD();
        return {v[0], v[1]};
    }
    std::string InterfaceVersion() override { return TestModeNeighbours().getVORNInterfaceVersionHex(); }
    std::string InterfaceSerial() override { return TestModeNeighbours().getVORNInterfaceSNCode(); }
};

}  // namespace

PcbaStation& PcbaStationParts() {
    // Built on the first call and kept until the program ends, so the reference a dispatcher
    // stores stays valid.
    static StationParts parts;
    return parts;
}
