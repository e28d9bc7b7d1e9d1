// src/public/uiservices.cpp
#include "uiservices.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cfgResource.h"
#include "charset.h"
#include "driverinterface.h"
#include "langtable.h"
#include "langtext.h"
#include "mediainterface.h"
#include "osa_file.h"
#include "pagelayout.h"
#include "pf_console.h"
#include "public_neighbours.h"
#include "systemConfig.h"
#include "text_breaks.h"
#include "zel_messagebox.h"

namespace {

constexpr std::array<int, FONT_COUNT> kFontSizes = {12, 14, 16, 18, 20, 24, 34, 40, 60};

// Ring-tone indexes of the message-box sounds.
constexpr int kToneAlarmClock = 106;
constexpr int kToneNotice = 107;
constexpr int kToneWarning = 108;
constexpr int kToneAlarm = 110;

constexpr int kTextError = 173;
constexpr int kTextRecordingNotFound = 582;

constexpr int kPrioCallNotice = 3;  // the other sound allowed over a call, beside the snapshot click
constexpr int kTouchToneVolume = 2;
constexpr int kAudioPathLocal = 1;
constexpr int kKeypadHideMsg = MSG_SHOWWINDOW;

struct Services {
    std::array<PLOGFONT, FONT_COUNT> fonts{};
    std::array<char, TITLE_BUFFER_SIZE> title{};
    HWND keypad = HWND_INVALID;
    int keypadStatus = 0;
    // Pages in their first 50 ms; the input thread asks too.
    std::atomic<int> toneHeldBy{0};
};

Services& services() {
    static Services s;
    return s;
}

// The touch tones are played by a thread of their own, one after the other as the taps asked
// for them: a tap never waits for the player, which may still be ending the last tone (joining
// its thread, closing the output).
class TouchTones {
public:
    TouchTones() { GetPlayAudioPriority(); }  // the player is made first: it outlives the thread
    ~TouchTones() {
        {
            const std::lock_guard lock(guard_);
            ending_ = true;
        }
        asked_.notify_one();
        if (thread_.joinable()) thread_.join();
    }
    void Post() {
        {
            std::unique_lock lock(guard_);
            ++pending_;
            if (!thread_.joinable()) {
                try {
                    thread_ = std::thread(&TouchTones::Run, this);
                } catch (const std::system_error&) {
                    // No thread to be had: the tap plays its tone itself.
                    pending_ = 0;
                    lock.unlock();
                    Play();
                    return;
                }
            }
        }
        asked_.notify_one();
    }

private:
    void Run() {
        std::unique_lock lock(guard_);
        for (;;) {
            asked_.wait(lock, [this] { return ending_ || pending_ > 0; });
            if (ending_) return;
            --pending_;
            lock.unlock();
            Play();
            lock.lock();
        }
    }
    // The last tone is stopped first: a tone of the same priority would be refused.
    void Play() {
        play_audio_stop(channel_, PLAY_PRIO_TOUCH);
        const int channel = play_audio_once(TOUCH_TONE_FILE, PLAY_PRIO_TOUCH, kTouchToneVolume);
        if (channel >= 0) channel_ = channel;
    }

    std::mutex guard_;
    std::condition_variable asked_;
    int pending_ = 0;
    bool ending_ = false;
    std::thread thread_;
    int channel_ = 0;  // on the tones' thread only
};

TouchTones& touchTones() {
    static TouchTones t;
    return t;
}

bool IsCallState(int state) {
    return state == SYSTEM_IN_CALL || state == SYSTEM_MONITOR || state == SYSTEM_MONITOR_TALK;
}

// Whether a sound may play, and its audio path asked for: 0, or the refusal. The path is asked
// for on the caller's thread, in the order of its audio requests, without waiting for it.
int RouteLocalSound(const char* file, int priority) {
    // The player would take a missing file and play nothing for as long as the page waits.
    if (OSA_FileIsExist(file) == 0) return PLAY_NO_FILE;
    if (IsCallState(PublicNeighbours().getSystemState())) {
        // The talk path stays as the call set it: only snapshot clicks and the ring may sound.
        if (priority == PLAY_PRIO_SNAPSHOT || priority == kPrioCallNotice) {
            PF_Trace("don't set audio channel\n");
        } else if (priority == PLAY_PRIO_RING) {
            Audio_Control(kAudioPathLocal);
        } else {
            return -1;
        }
    } else {
        // The page's paint does not wait for the codec to settle: the sound's start does.
        Audio_ControlLater(kAudioPathLocal);
    }
    return 0;
}

bool IsValidWindow(HWND h) {
    return h != 0 && h != HWND_INVALID;
}

// The time as the settings ask: formats 1 and 2 are the 12-hour clock.
std::string TimeText(const DATE_TIME_S& dt) {
    char text[32];
    const int format = GetTimeFormatVal();
    if (format == 1 || format == 2) {
        int hour = dt.u16Hour > 11 ? dt.u16Hour - 12 : dt.u16Hour;
        if (hour == 0) hour = 12;
        std::snprintf(text, sizeof text, "%02d:%02d %s", hour, dt.u16Minute, dt.u16Hour > 11 ? "pm" : "am");
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d", dt.u16Hour, dt.u16Minute);
    }
    return text;
}

// The date formats of the settings: the text and which field stands first, second and third.
enum DateField { kYear, kMonth, kDay };
struct DateFormat {
    const char* text;
    std::array<DateField, 3> order;
};
constexpr std::array<DateFormat, 4> kDateFormats = {{
    {"%04d/%02d/%02d", {kYear, kMonth, kDay}},
    {"%02d/%02d/%04d", {kMonth, kDay, kYear}},
    {"%02d.%02d.%04d", {kDay, kMonth, kYear}},
    {"%02d-%02d-%04d", {kMonth, kDay, kYear}},
}};

// The date as the settings ask; empty for a format outside 0..3.
std::string DateText(const DATE_TIME_S& dt) {
    const int format = GetDateFormatVal();
    if (format < 0 || format >= static_cast<int>(kDateFormats.size())) return {};
    const DateFormat& f = kDateFormats[static_cast<std::size_t>(format)];
    const std::array<int, 3> fields = {dt.u16Year, dt.u16Month, dt.u16Day};
    char text[32];
    std::snprintf(text, sizeof text, f.text, fields[f.order[0]], fields[f.order[1]], fields[f.order[2]]);
    return text;
}

// Copies the text cut to the buffer's size (a damaged record never overruns it).
void CopyText(char* out, int size, const std::string& text) {
    std::snprintf(out, static_cast<std::size_t>(size), "%s", text.c_str());
}

void FixMinute(DATE_TIME_S& dt) {
    if (dt.u16Minute > 59) dt.u16Minute = 0;
}

struct BoxSound {
    int tone;
    int loop;
    int priority;
    int volume;
};

BoxSound BoxSoundOf(int kind) {
    switch (kind) {
        case 0:
            return {kToneAlarm, 1, PLAY_PRIO_ALARM, 4};
        case 1:
        case 2:
        case 6:
            return {kToneWarning, 0, PLAY_PRIO_NONE, 2};
        case 7:
        case 8:
        case 9:
            return {kToneAlarmClock, 1, PLAY_PRIO_ALARMCLOCK, 3};
        default:
            return {kToneNotice, 0, PLAY_PRIO_NONE, 2};
    }
}

ZEL_MESSAGEBOX* BoxRecord(HWND box) {
    if (!IsValidWindow(box)) return nullptr;
    return reinterpret_cast<ZEL_MESSAGEBOX*>(GetWindowAdditionalData(box));
}

}  // namespace

void InitFont() {
    std::vector<std::string> languages;
    for (int slot = 0; slot < LANG_SLOT_COUNT; ++slot)
        if (const std::string tag = GetLanguageTag(slot);
            !tag.empty() && std::find(languages.begin(), languages.end(), tag) == languages.end())
            languages.push_back(tag);
    TB_CheckPatterns(languages);
    auto& s = services();
    for (int i = 0; i < FONT_COUNT; ++i) {
        auto& font = s.fonts[static_cast<std::size_t>(i)];
        if (font != nullptr) continue;
        font = CreateLogFont("ttf", "qor14", "UTF-8", FONT_WEIGHT_DEMIBOLD, FONT_SLANT_ROMAN, FONT_FLIP_NIL,
                             FONT_OTHER_TTFNOCACHE, FONT_UNDERLINE_NONE, FONT_STRUCKOUT_NONE,
                             kFontSizes[static_cast<std::size_t>(i)], 0);
    }
}

void DeInitFont() {
    for (auto& font : services().fonts) {
        DestroyLogFont(font);
        font = nullptr;
    }
}

PLOGFONT GetFont(int index) {
    if (index < 0 || index >= FONT_COUNT) return nullptr;
    return services().fonts[static_cast<std::size_t>(index)];
}

int RunPageDialog(HWND hosting, WNDPROC proc, LPARAM param, int height) {
    DLGTEMPLATE dlg{};
    dlg.dwStyle = WS_VISIBLE;
    dlg.w = 800;
    dlg.h = height;
    dlg.caption = "";
    return DialogBoxIndirectParamEx(&dlg, hosting, proc, param, nullptr, nullptr, nullptr, nullptr);
}

HDC BeginEraseDC(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const HDC hdc = wParam == 0 ? GetClientDC(hwnd) : static_cast<HDC>(wParam);
    if (const auto* clip = reinterpret_cast<const RECT*>(lParam)) {
        RECT rc = *clip;
        ScreenToClient(hwnd, &rc.left, &rc.top);
        ScreenToClient(hwnd, &rc.right, &rc.bottom);
        IncludeClipRect(hdc, &rc);
    }
    return hdc;
}

void EndEraseDC(HDC hdc, WPARAM wParam) {
    if (wParam == 0) ReleaseDC(hdc);
}

namespace {
constexpr RECT kTitleBar{0, 0, 800, 34};
}  // namespace

void DeclareTitleBar(HWND page) {
    DeclarePaintedRegion(page, kTitleBar);
}

void DrawTitleBar(HDC hdc, const char* title) {
    constexpr int kWidth = kTitleBar.right, kHeight = kTitleBar.bottom, kTextX = 6, kTextY = 7, kLineY = 25,
                  kLineGap = 10;
    const char* text = title != nullptr ? title : "";
    SetBrushColor(hdc, RGB2Pixel(hdc, 14, 22, 50));
    FillBox(hdc, 0, 0, kWidth, kHeight);
    SetBkMode(hdc, BM_TRANSPARENT);
    if (PLOGFONT font = GetFont(FONT_PAGE); font != nullptr) SelectFont(hdc, font);
    SetTextColor(hdc, PIXEL_lightwhite);
    TextOut(hdc, kTextX, kTextY, text);
    SIZE extent{};
    GetTextExtent(hdc, text, -1, &extent);
    SetPenColor(hdc, RGB2Pixel(hdc, 64, 89, 133));
    SetPenWidth(hdc, 1);
    MoveTo(hdc, extent.cx + kLineGap, kLineY);
    LineTo(hdc, kWidth, kLineY);
}

int FormatDateTime(const DATE_TIME_S* dt, char* date, char* time) {
    if (dt == nullptr || (date == nullptr && time == nullptr)) return -1;
    if (date != nullptr) {
        const std::string text = DateText(*dt);
        if (!text.empty()) CopyText(date, DATE_TEXT_SIZE, text);
    }
    if (time != nullptr) CopyText(time, TIME_TEXT_SIZE, TimeText(*dt));
    return 0;
}

int FormatDateTimeNew(DATE_TIME_S* dt, char* out) {
    if (dt == nullptr || out == nullptr) return -1;
    FixMinute(*dt);
    CopyText(out, DATETIME_TEXT_SIZE, DateText(*dt) + " " + TimeText(*dt));
    return 0;
}

int FormatTime(DATE_TIME_S* dt, char* time) {
    if (dt == nullptr || time == nullptr) return -1;
    FixMinute(*dt);
    CopyText(time, TIME_TEXT_SIZE, TimeText(*dt));
    return 0;
}

int Local_Play_audio(int loop, const char* file, int priority, int volume) {
    if (const int refused = RouteLocalSound(file, priority); refused != 0) return refused;
    return loop ? play_audio_loop(file, priority, volume) : play_audio_once(file, priority, volume);
}

int PlayRecording(HWND page, const char* file, int priority, int volume) {
    if (RefuseGoneRecording(page, file) != 0) return PLAY_NO_FILE;
    return Local_Play_audio(0, file, priority, volume);
}

int RefuseGoneRecording(HWND page, const char* file) {
    if (OSA_FileIsExist(file) != 0) return 0;
    // The box says what is missing; the console names the file.
    std::printf("the recording %s is missing\n", file != nullptr ? file : "");
    std::fflush(stdout);
    PublicNeighbours().messageBoxEx(page, GetText(kTextError), GetText(kTextRecordingNotFound), 1, 2, 1, 0);
    return 1;
}

int PlayTouchScreenTone() {
    if (GetTouchToneStatus() == 0 || services().toneHeldBy > 0) return 0;
    const int state = PublicNeighbours().getSystemState();
    if (state != SYSTEM_IDLE && state != SYSTEM_STATE_5) return -1;
    if (const int refused = RouteLocalSound(TOUCH_TONE_FILE, PLAY_PRIO_TOUCH); refused != 0) return refused;
    touchTones().Post();
    return 0;
}

// The hold is no setting: the stored switch, which the audio page shows and stores, stays.
void SuspendKeyTone(HWND page) {
    if (IsTimerInstalled(page, TIMER_KEYTONE_RESUME)) return;
    if (SetTimer(page, TIMER_KEYTONE_RESUME, 5)) ++services().toneHeldBy;
}

void ResumeKeyTone(HWND page) {
    if (!IsTimerInstalled(page, TIMER_KEYTONE_RESUME)) return;
    KillTimer(page, TIMER_KEYTONE_RESUME);
    --services().toneHeldBy;
}

char* GetTitleBuffer() {
    auto& title = services().title;
    title.fill('\0');
    return title.data();
}

int MessageBoxPlayProc(HWND box) {
    ZEL_MESSAGEBOX* record = BoxRecord(box);
    if (record == nullptr) return -1;
    const BoxSound sound = BoxSoundOf(record->kind);
    const int channel =
        Local_Play_audio(sound.loop, GetRingToneFilePath(sound.tone), sound.priority, sound.volume);
    record->playresult = channel < 0 ? -1 : channel;
    record->playprio = sound.priority;
    return record->playresult;
}

int MessageBoxStopProc(HWND box) {
    ZEL_MESSAGEBOX* record = BoxRecord(box);
    if (record == nullptr) return 0;
    record->playresult = -1;
    return 1;
}

int notify_ime_status(int status) {
    services().keypadStatus = status;
    return status;
}

int ShowIME(HWND target, int show, int x, int y) {
    if (!IsValidWindow(target) || x < 0 || y < 0) return 0;
    auto& s = services();
    if (s.keypad == HWND_INVALID) {
        setPlayAudioCallback(PlayTouchScreenTone);
        s.keypad = mgiCreateSoftKeypadEx(notify_ime_status, x, y, 0, 0, 1);
        if (s.keypad == HWND_INVALID) return 0;
    }
    if (show) {
        mgiEnableSoftKeypad(TRUE);
        SetFocusChild(target);
        // Chinese is typed in pinyin, so it starts on the letters; other languages on digits and signs.
        initSoftKeypad(GetLanguageSlot() == LANG_SLOT_CHINESE ? 1 : 0);
        MoveWindow(s.keypad, x, y, SOFTKEYPAD_WIDTH, SOFTKEYPAD_HEIGHT, TRUE);
        ShowWindow(s.keypad, SW_SHOW);
    } else {
        ShowWindow(s.keypad, SW_HIDE);
        PostMessage(s.keypad, kKeypadHideMsg, 0, 0);
        mgiEnableSoftKeypad(FALSE);
    }
    return 1;
}

int CountUCStr(const char* text, int length) {
    if (text == nullptr || length <= 0) return -1;
    const auto size = static_cast<std::size_t>(length);
    std::string bounded(text, strnlen(text, size));
    std::vector<unsigned char> units(3 * size + 3);
    int count = 0;
    if (UTF8ToUCS2(bounded.c_str(), units.data(), &count) == 0 || count == 0) return -1;
    return count;
}

int ReadAddressEdit(HWND owner, HWND edit, int maxAddress, char* text, int size) {
    constexpr int kTextError = 173, kTextInputAddress = 344, kTextRightAddress = 345;
    constexpr int kErrorKind = 1, kOneButton = 2, kShortTimeout = 1;
    if (text == nullptr || size < 1) return 0;
    text[0] = '\0';
    GetWindowText(edit, text, size - 1);
    const long address = text[0] == '\0' ? 0 : std::strtol(text, nullptr, 10);
    if (address >= 1 && address <= maxAddress) return static_cast<int>(address);
    const int message = text[0] == '\0' ? kTextInputAddress : kTextRightAddress;
    PublicNeighbours().messageBoxEx(owner, GetText(kTextError), GetText(message), kErrorKind, kOneButton,
                                    kShortTimeout, 0);
    return 0;
}
