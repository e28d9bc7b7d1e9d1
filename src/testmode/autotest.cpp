// src/testmode/autotest.cpp — the auto-test page, the monkeys and the auto-test flag.
#include "autotest.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <string>

#include "ctrlfactory.h"
#include "desktop.h"
#include "etcfile.h"
#include "langtext.h"
#include "miscellan.h"
#include "osa_Time.h"
#include "osa_dir.h"
#include "osa_file.h"
#include "pf_console.h"
#include "pf_shell.h"
#include "popwin.h"
#include "testmode.h"
#include "testpages.h"
#include "testphone.h"
#include "testresult.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_checkbutton_basic.h"
#include "zel_softkeyboard_basic.h"

namespace {

// Runs two independent tests from one page. Start hands the phone test's parameters to the desktop
// in a message, and the screen-click test to a timer of the hosting menu, whose expiry leads
// through AutoTestStartMonkeys and DealMonkeyTest to the two monkey programs. Both tests share the
// flag in AutoTestState, so AutoTestPhoneTestEnded and AutoTestWatchMonkeys look whether the other
// test still runs before they clear it. The watch function has to be called repeatedly, as it
// finds an ended monkey only by asking.
enum AutoTestText : int {
    kTextAutoTest = 53,
    kTextScreenClick = 83,
    kTextScreenClickFailed = 86,
    kTextCallIn = 101,
    kTextCallOut = 102,
    kTextTestResult = 105,
    kTextTestCount = 106,
    kTextSelect = 107,
    kTextDetails = 108,
    kTextTalkingTime = 110,
    kTextSurveyInterval = 119,
    kTextSurveyOutdoor = 121,
    kTextKeyInterval = 122,
    kTextNotice = 170,
    kTextStart = 521,
};

enum AutoTestId : int {
    IDC_AT_KEYPAD = 102,
    IDC_AT_DETAILS = 9509,
    IDC_AT_COUNT_LABEL = 9510,
    IDC_AT_TALK_LABEL = 9511,
    IDC_AT_OUTDOOR_LABEL = 9512,
    IDC_AT_INTERVAL_LABEL = 9513,
    IDC_AT_KEY_LABEL = 9514,
    IDC_AT_SELECT = 9527,
    IDC_AT_CALLOUT = 9528,
    IDC_AT_CALLIN = 9531,
    IDC_AT_SCREENCLICK = 9534,
    IDC_AT_COUNT = 9559,
    IDC_AT_TALK = 9560,
    IDC_AT_OUTDOOR = 9561,
    IDC_AT_INTERVAL = 9562,
    IDC_AT_KEY = 9563,
    IDC_AT_START = 9575,
    IDC_AT_RESULT = 9576,
};

constexpr int kKindNotice = 4, kOneButton = 2, kCountdown30s = 1;
constexpr int kMonkeyDelayTicks = 200;  // 2 s
constexpr int kItemBoth = 0, kItemOut = 1, kItemIn = 2;

// One detail line: its label at the left, its edit and how many characters it takes.
struct DetailLine {
    int label, labelId, editId, chars, top;
};
// The character limit bounds the value: 3 characters allow a talking time up to 999, 1 character
// an outdoor value up to 9. The tops lie 35 apart and a line is 30 high, which leaves a gap of 5
// pixels.
constexpr std::array<DetailLine, 5> kDetails{{
    {kTextTalkingTime, IDC_AT_TALK_LABEL, IDC_AT_TALK, 3, 205},
    {kTextTestCount, IDC_AT_COUNT_LABEL, IDC_AT_COUNT, 5, 240},
    {kTextSurveyOutdoor, IDC_AT_OUTDOOR_LABEL, IDC_AT_OUTDOOR, 1, 275},
    {kTextSurveyInterval, IDC_AT_INTERVAL_LABEL, IDC_AT_INTERVAL, 2, 310},
    {kTextKeyInterval, IDC_AT_KEY_LABEL, IDC_AT_KEY, 2, 345},
}};
constexpr int kLineHeight = 30;

struct CheckBox {
    int id, text;
    RECT rc;
};
// One row with Start and Test Result, under its label. The middle box is the widest: a word
// for incoming calls may have no hyphenation point that leaves it two lines ("Innkommende").
constexpr std::array<CheckBox, 3> kCheckBoxes{{
    {IDC_AT_CALLOUT, kTextCallOut, {10, 80, 150, 130}},
    {IDC_AT_CALLIN, kTextCallIn, {155, 80, 335, 130}},
    {IDC_AT_SCREENCLICK, kTextScreenClick, {340, 80, 490, 130}},
}};

struct Monkey {
    const char* name;
    int bit;
};
// The bits combine in monkeysStarted: 1 is the key monkey alone, 3 both.
constexpr Monkey kKeyMonkey{"_keymonkey", 1}, kTouchMonkey{"_touchmonkey", 2};

struct AutoTestState {
    std::atomic<int> flag{0};
    std::atomic<int> monkeysRunning{0};  // the last DealMonkeyTest(1) succeeded
    // This can differ from monkeysRunning: with the touch program absent, the key monkey is
    // started and its bit set, yet monkeysRunning stays 0. The bits let StopStartedMonkeys end it
    // all the same.
    std::atomic<int> monkeysStarted{0};  // bits of the programs this station started
    HWND page = 0;                       // the open page
    // Handed to the desktop by address: it must outlive the page.
    PHONE_TEST_INIT_PARAM parameters{};
};

AutoTestState& state() {
    static AutoTestState s;
    return s;
}

constexpr TESTPAGE kAutoTestPage{kTextAutoTest, {-1, -1, -1}, false, false, false, true, nullptr, nullptr};

void CreateControls(HWND page) {
    const RECT start{500, 80, 620, 130}, result{640, 80, 760, 130};
    CreateButtonCtrl(page, &start, IDC_AT_START, GetText(kTextStart), 0);
    CreateButtonCtrl(page, &result, IDC_AT_RESULT, GetText(kTextTestResult), 0);
    const RECT select{30, 45, 490, 78}, details{30, 150, 370, 200};
    CreateStaticCtrl(page, &select, IDC_AT_SELECT, GetText(kTextSelect));
    for (const CheckBox& c : kCheckBoxes) {
        ZEL_CHECKBUTTONINI box;
        box.enabled = 1;
        box.textid = c.text;
        CreateCheckButtonWindow(page, c.id, &c.rc, &box);
    }
    CreateStaticCtrl(page, &details, IDC_AT_DETAILS, GetText(kTextDetails));
    for (const DetailLine& d : kDetails) {
        const RECT label{50, d.top, 370, d.top + kLineHeight}, edit{380, d.top, 430, d.top + kLineHeight};
        CreateStaticCtrlB(page, &label, d.labelId, GetText(d.label));
        const HWND field = CreateAutoTestEdit(page, &edit, d.editId, "0");
        SendMessage(field, EM_LIMITTEXT, static_cast<WPARAM>(d.chars), 0);
        // Focus on an edit then redirects the page's one keypad to it.
        SetNotificationCallback(field, AutotestNotifyProc);
    }
    ZEL_SOFTKEYBOARDINI keypad;
    // The keypad first types into the outdoor edit. GetDlgItem finds only controls that exist, so
    // the edits must be created before this.
    keypad.target = GetDlgItem(page, IDC_AT_OUTDOOR);
    const RECT keypadRect{500, 140, 758, 398};  // under the buttons
    CreateZELSoftkeyboardWindow(page, IDC_AT_KEYPAD, &keypadRect, &keypad);
}

std::string EditText(HWND page, int id) {
    char text[16] = "";
    GetWindowText(GetDlgItem(page, id), text, sizeof text - 1);
    return text;
}

// Empty or non-numeric text counts as 0, which leaves the value to chance.
int EditValue(HWND page, int id) {
    return std::atoi(EditText(page, id).c_str());
}

void AutoTestStart(HWND page) {
    const bool out = GetCBCheckStatus(page, IDC_AT_CALLOUT) != 0;
    const bool in = GetCBCheckStatus(page, IDC_AT_CALLIN) != 0;
    const bool click = GetCBCheckStatus(page, IDC_AT_SCREENCLICK) != 0;
    // Read once, so both result sections carry the same start time when both call boxes are
    // ticked.
    const std::string now = std::to_string(GetCurTimeValSec());
    if (out) {
        SetValueToEtcFile(TEST_RESULT_FILE, "callout", "testtime", now.c_str());
        // The count is stored as typed, while the parameters below get it as a number: an empty
        // edit is written as empty text but starts the test with 0.
        SetValueToEtcFile(TEST_RESULT_FILE, "callout", "testcount", EditText(page, IDC_AT_COUNT).c_str());
    }
    if (in) SetValueToEtcFile(TEST_RESULT_FILE, "callin", "testtime", now.c_str());
    if (out || in) {
        // Raised before the message is posted, so the flag is already 1 when the desktop handles
        // it.
        SetAutoTestStateOn();
        PHONE_TEST_INIT_PARAM& p = state().parameters;
        p = PHONE_TEST_INIT_PARAM{};
        // Both boxes give 0, outgoing alone 1, incoming alone 2; the enclosing condition rules out
        // neither.
        p.test_item = out && in ? kItemBoth : out ? kItemOut : kItemIn;
        p.count = EditValue(page, IDC_AT_COUNT);
        p.interval = EditValue(page, IDC_AT_INTERVAL);
        p.key_interval = EditValue(page, IDC_AT_KEY);
        p.time_talktype = EditValue(page, IDC_AT_TALK);
        p.callernum = EditValue(page, IDC_AT_OUTDOOR);
        // Only the address travels, so the desktop sees what the struct holds when it handles the
        // message; another Start before that would overwrite it.
        PostMessage(GetDesktopWnd(), MSG_AUTOTEST_START, reinterpret_cast<WPARAM>(&p), 0);
        SendNotifyMessage(page, MSG_CLOSE, 0, 0);
    }
    // The timer belongs to the menu because the page may already be closing after the lines above.
    // With only the screen click ticked, the page stays open until the monkeys have started.
    if (click) SetTimer(GetHosting(page), AUTOTEST_MONKEY_TIMER, kMonkeyDelayTicks);
}

LRESULT AutoTestProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            state().page = page;
            CreateControls(page);
            break;
        case MSG_INITDIALOG:
            return 1;
        case MSG_KEYDOWN:
            if (wParam == KEY_SETTINGS) SendNotifyMessage(page, MSG_CLOSE, 0, 0);
            return 0;
        case MSG_COMMAND:
            if (wParam == IDC_AT_START) AutoTestStart(page);
            if (wParam == IDC_AT_RESULT) TestResult(page);
            return 0;
        case MSG_DESTROY:
            // Tells AutoTestStartMonkeys that the page is gone, so it neither closes it nor uses
            // it as the parent of its message.
            state().page = 0;
            break;
        default:
            break;
    }
    return TestPageProc(page, message, wParam, lParam, kAutoTestPage);
}

// Runs a monkey program or ends it by name; whether the program is there.
bool DealMonkey(const std::string& dir, const Monkey& monkey, int start) {
    // The path serves only the existence check and the launch; ending goes by the bare name. The
    // result says that the file is there, not that the program ran.
    const std::string path = dir + monkey.name;
    if (OSA_FileIsExist(path.c_str()) != 1) return false;
    // Only the touch monkey moves the flag, and it is raised before the launch so that the first
    // tap already finds it set.
    if (start == 1 && monkey.bit == kTouchMonkey.bit) SetAutoTestStateOn();
    if (start != 1 && monkey.bit == kTouchMonkey.bit) SetAutoTestStateOff();
    if (start == 1) {
        OSA_ExecShellCmdBackground({path});
        state().monkeysStarted |= monkey.bit;
    } else {
        OSA_ExecShellCmd({"killall", monkey.name}, 0);
        state().monkeysStarted &= ~monkey.bit;
    }
    return true;
}

}  // namespace

int GetAutoTestState() {
    return state().flag;
}
void SetAutoTestStateOn() {
    state().flag = 1;
    PF_Trace("[autotest] flag=1\n");
}
void SetAutoTestStateOff() {
    state().flag = 0;
    PF_Trace("[autotest] flag=0\n");
}
void AutoTestPhoneTestEnded() {
    // While monkeys run the flag stays 1, and AutoTestWatchMonkeys clears it later.
    if (state().monkeysRunning == 0) SetAutoTestStateOff();
}

int DealMonkeyTest(int start) {
    // Cleared before any early return, so after a stop request AutoTestWatchMonkeys has nothing
    // left to watch, even if a program file is absent.
    if (start != 1) state().monkeysRunning = 0;
    const std::string dir = std::string(OSA_GetWorkDir()) + "test/";
    if (OSA_DirIsExist(dir.c_str()) != 1) {
        // A directory created just now holds no programs, so the call ends here with 0.
        CreateDirEx(dir.c_str());
        return 0;
    }
    // The order matters: without the key monkey's file the touch monkey is not dealt with, and the
    // flag keeps its value.
    if (!DealMonkey(dir, kKeyMonkey, start) || !DealMonkey(dir, kTouchMonkey, start)) return 0;
    if (start == 1) state().monkeysRunning = 1;
    return 1;
}

void AutoTestWatchMonkeys() {
    AutoTestState& s = state();
    if (s.monkeysRunning == 0) return;
    if (PF_ShellProgramRunning(kKeyMonkey.name) && PF_ShellProgramRunning(kTouchMonkey.name)) return;
    // One monkey gone ends the screen-click test: the other goes too, and with them the PIN
    // bypass their taps needed, unless the phone test still runs.
    PF_Trace("[autotest] a monkey ended\n");
    // Ends the surviving monkey; the one already gone also gets its killall, as its bit is still
    // set.
    StopStartedMonkeys();
    s.monkeysRunning = 0;
    if (isAutoPhoneTestRunning() == 0) SetAutoTestStateOff();
}

void StopStartedMonkeys() {
    for (const Monkey& m : {kKeyMonkey, kTouchMonkey})
        if ((state().monkeysStarted & m.bit) != 0) OSA_ExecShellCmd({"killall", m.name}, 0);
    // With the bits cleared, a second call does nothing until a monkey is started again.
    state().monkeysStarted = 0;
}

void AutoTestStartMonkeys(HWND menu) {
    // A MiniGUI timer repeats until it is killed; left running, it would start the monkeys again
    // every 2 s.
    KillTimer(menu, AUTOTEST_MONKEY_TIMER);
    const HWND page = state().page;
    if (DealMonkeyTest(1) == 1) {
        // The page is closed before the menu that hosts it, and only if it is still open.
        if (page != 0) SendNotifyMessage(page, MSG_CLOSE, 0, 0);
        SendNotifyMessage(menu, MSG_CLOSE, 0, 0);
        return;
    }
    MessageBoxEx(page != 0 ? page : menu, GetText(kTextNotice), GetText(kTextScreenClickFailed), kKindNotice,
                 kOneButton, kCountdown30s, 0);
}

void AutotestNotifyProc(HWND edit, LRESULT, int code, DWORD) {
    if (code != EN_SETFOCUS) return;
    // The keypad is looked up among the edit's siblings, so the callback suits only edits whose
    // parent holds a keypad with this id.
    SetSKBTarget(GetDlgItem(GetParent(edit), IDC_AT_KEYPAD), edit);
}

HWND CreateAutoTestEdit(HWND parent, const RECT* rc, int id, const char* text) {
    if (parent == 0 || parent == HWND_INVALID || rc == nullptr || rc->right <= rc->left ||
        rc->bottom <= rc->top)
        return HWND_INVALID;
    const HWND edit =
        CreateWindowEx2("sledit", text, WS_CHILD | WS_VISIBLE, 0, id, rc->left, rc->top, rc->right - rc->left,
                        rc->bottom - rc->top, parent, nullptr, nullptr, 0);
    // A failed creation returns here, before colours and font are applied to an invalid handle.
    if (edit == HWND_INVALID) return edit;
    SetWindowElementAttr(edit, WE_BGC_WINDOW, MakeRGBA(3, 36, 99, 0xFF));
    SetWindowElementAttr(edit, WE_FGC_WINDOW, MakeRGBA(0xFF, 0xFF, 0xFF, 0xFF));
    // Its value reads on one line with its label, in the labels' font.
    SetWindowFont(edit, GetFont(FONT_PAGE));
    return edit;
}

void AutoTest(HWND host) {
    TestPageRun(host, AutoTestProc, 0);
}
