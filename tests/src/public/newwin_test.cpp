// Window-open requests: the registry of window functions, the request's bytes on the phone
// port in both protocols, the phone thread's answer to the desktop, and the requests refused
// before anything is sent.
#include "newwin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "alertInfo.h"
#include "appver.h"
#include "intercom.h"
#include "main.h"
#include "monitor.h"
#include "onCfgFile.h"
#include "phone.h"
#include "phone2.h"
#include "phonewin.h"
#include "popmenu.h"
#include "popwin.h"
#include "public_neighbours.h"
#include "settings.h"
#include "systemConfig.h"
#include "temp_root.h"
#include "udp_listener.h"
#include "winlist.h"

using namespace std::chrono_literals;

namespace {

// Local ports of this process only, taken before the first listener binds.
const int kPorts = (UsePrivatePorts(), 0);

using Bytes = std::vector<std::uint8_t>;

// Rows come in near pairs: the right window id and kind, then one of them changed. Some functions
// share a window id, such as the two manual calls or the monitor view and the intercom, so the
// function id has to tell them apart.
TEST(WindowFunctions, EachOpensOnlyUnderItsWindowIdAndKind) {
    struct Case {
        WINDOW_FUNC_ID id;
        NEWWIN_FUNC function;
        int winid;
        int wintype;
        bool allowed;
    };
    const Case cases[] = {
        {WINFUNC_SETTINGS, Settings, IDW_SETTINGS, TYPE_FUNCWIN, true},
        {WINFUNC_SETTINGS, Settings, IDW_SETTINGS, TYPE_POPWIN, false},
        {WINFUNC_SETTINGS, Settings, IDW_CALLOUT, TYPE_FUNCWIN, false},
        {WINFUNC_MANUALCALL, ManualCall, IDW_MANUALCALL, TYPE_FUNCWIN, true},
        {WINFUNC_MANUALCALL2, ManualCall2, IDW_MANUALCALL, TYPE_FUNCWIN, true},
        {WINFUNC_MONITORVIEW, MonitorViewWindow, IDW_INTERCOM, TYPE_FUNCWIN, true},
        {WINFUNC_INTERCOM, IntercomWindow, IDW_INTERCOM, TYPE_FUNCWIN, true},
        {WINFUNC_SYSINFO, SystemInformation, IDW_SYSINFO, TYPE_FUNCWIN, true},
        {WINFUNC_SYSINFO, SystemInformation, IDW_SYSINFO, TYPE_POPWIN, false},
        {WINFUNC_STPOPMENU, STPopMenu, IDW_STPOPMENU, TYPE_POPMENU, true},
        {WINFUNC_STPOPMENU, STPopMenu, IDW_STPOPMENU, TYPE_FUNCWIN, false},
        {WINFUNC_CLEANSCREEN, PopWin_CleanScreen, IDW_POPWIN_CLEANSCREEN, TYPE_FUNCWIN, true},
        {WINFUNC_ALERT, AlertDialog, IDW_ALERT, TYPE_POPWIN, true},
        {WINFUNC_SNAPCOPY, SnapCopyWindow, IDW_SNAPCOPY, TYPE_POPWIN, true},
        {WINFUNC_POPWIN_VERSION, PopWin_Version, IDW_POPWIN_VERSION, 3, false},
        {WINFUNC_POPWIN_VERSION, PopWin_Version, IDW_POPWIN_VERSION, -1, false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(IsWindowFunctionId(c.id), 1);
        EXPECT_EQ(WindowFunctionFor(c.id, c.winid, c.wintype), c.allowed ? c.function : nullptr)
            << "id " << c.id << " window " << c.winid << " kind " << c.wintype;
    }
    // Every id names one function of its own.
    std::vector<NEWWIN_FUNC> seen;
    // Tries window ids and kinds until one opens the function, so the test needs no list of the
    // right pairs. 256 window ids are enough because a request carries the window id in one byte.
    // Ids start at 1, as 0 is refused further down.
    for (std::uint32_t id = 1; id < WINFUNC_COUNT; ++id) {
        NEWWIN_FUNC f = nullptr;
        for (int winid = 0; winid < 256 && f == nullptr; ++winid)
            for (int kind = TYPE_POPMENU; kind <= TYPE_FUNCWIN && f == nullptr; ++kind)
                f = WindowFunctionFor(id, winid, kind);
        ASSERT_NE(f, nullptr) << id;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), f), 0) << id;
        seen.push_back(f);
    }
    // The values just outside the range at both ends and one far beyond it. They are tried with a
    // window id and kind that are right for Settings, so that the function id alone is to blame
    // for the refusal.
    for (std::uint32_t id : {0u, static_cast<std::uint32_t>(WINFUNC_COUNT), 0xDEADBEEFu}) {
        EXPECT_EQ(IsWindowFunctionId(id), 0);
        EXPECT_EQ(WindowFunctionFor(id, IDW_SETTINGS, TYPE_FUNCWIN), nullptr);
    }
}

// What the phone thread told the desktop while `run` ran: "msg wParam lParam" lines.
std::vector<std::string> ToDesktop(const std::function<void()>& run) {
    // What reaches the desktop is read from the lines printed to standard output. A line
    // "[desktop] msg=4059 wParam=3 lParam=161792" becomes "4059 3 161792"; other output is skipped
    // by the expression.
    testing::internal::CaptureStdout();
    run();
    const std::string out = testing::internal::GetCapturedStdout();
    std::vector<std::string> got;
    const std::regex line(R"(\[desktop\] msg=(\d+) wParam=(\d+) lParam=(-?\d+))");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        got.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str());
    return got;
}

// Runs each test once per protocol. The listener is a member, so it is bound before SetUp and
// misses no datagram a test causes; it takes the phone port itself, and the tests hand what it got
// to the phone thread's handler through Answer.
class Requests : public testing::TestWithParam<bool> {
protected:
    bool keltix() const { return GetParam(); }
    void SetUp() override {
        // Removed before CfgInit, so that no settings file is there to load and each test starts
        // from the same configuration.
        std::filesystem::remove(root_.path("/usr/app/system.cfg"));
        SetSystemProtocol(keltix() ? 1 : 0);
        CfgInit();
        PhoneThreadInit();
        SetSystemState(SYSTEM_IDLE);
    }
    void TearDown() override {
        PhoneThreadDeInit();
        SetSystemState(SYSTEM_BLOCKED);
        SetSystemProtocol(0);
    }
    // The request's datagram, or an empty one when none came.
    Bytes Sent(const std::function<int()>& request, int want = 1) {
        // A mismatch here does not end the helper, so the port is read in any case. An accepted
        // request may take up to 2 s to arrive; for a refused one 200 ms of silence counts as
        // nothing sent.
        EXPECT_EQ(request(), want);
        return phone_.receive(want == 1 ? 2000ms : 200ms).value_or(Bytes{});
    }
    std::vector<std::string> Answer(Bytes datagram) {
        // The handlers get a bare pointer without a length, so the copy is filled up with zeros to
        // the largest datagram before it is passed on.
        datagram.resize(UDP_MAX_DATAGRAM);
        return ToDesktop([&] {
            if (keltix())
                DealSystemMsgFunEx(datagram.data());
            else
                DealSystemMsgFun(datagram.data());
        });
    }
    // Index of the request's first byte in the frame. The Keltix head is 2 bytes longer, and in
    // both protocols 256 bytes follow from here: 268 - 12 and 266 - 10.
    std::size_t RequestAt() const { return keltix() ? 12 : 10; }

    TempRoot root_;
    UdpListener phone_{UDP_PORT_PHONE};
};

TEST_P(Requests, TheSettingsKeyRequestTravelsAsAPrivateFrameAndComesBackPacked) {
    const Bytes got =
        Sent([] { return RequestNewWindow(WINFUNC_SETTINGS, 0, TYPE_FUNCWIN, IDW_SETTINGS, 0); });
    Bytes want(keltix() ? 268 : 266, 0);
    want[0] = 0x55;
    want[1] = 0xFF;
    want[2] = 0x09;
    want[RequestAt() - 1] = 0x30;
    // The first four bytes are the second argument, the kind, the window id and the last argument;
    // the function id follows, low byte first. The desktop gets those four packed with the first
    // one highest: 00 02 78 00 becomes 0x00027800.
    const Bytes request = {0x00, 0x02, 0x78, 0x00, WINFUNC_SETTINGS, 0, 0, 0};
    std::copy(request.begin(), request.end(), want.begin() + static_cast<std::ptrdiff_t>(RequestAt()));
    EXPECT_EQ(got, want);
    EXPECT_EQ(Answer(got), std::vector<std::string>{"4059 " + std::to_string(WINFUNC_SETTINGS) + " " +
                                                    std::to_string(0x00027800)});
}

// Values over 255 lose their upper bits without the request being refused: 0x105 becomes 0x05, 300
// (0x12C) becomes 0x2C, which is 44, and 0x202 becomes 0x02. Packed for the desktop they read
// 0x05022C02.
TEST_P(Requests, SmallFieldsTravelAsTheirLowBytes) {
    const Bytes got = Sent([] { return RequestNewWindow(WINFUNC_CALLOUT, 0x105, TYPE_FUNCWIN, 300, 0x202); });
    ASSERT_EQ(got.size(), keltix() ? 268u : 266u);
    const Bytes request(got.begin() + static_cast<std::ptrdiff_t>(RequestAt()),
                        got.begin() + static_cast<std::ptrdiff_t>(RequestAt() + 4));
    EXPECT_EQ(request, (Bytes{0x05, TYPE_FUNCWIN, 44, 0x02}));
    // The phone thread passes it on; the desktop's check finds no window 44 for the call-out.
    EXPECT_EQ(Answer(got), std::vector<std::string>{"4059 " + std::to_string(WINFUNC_CALLOUT) + " " +
                                                    std::to_string(0x05022C02)});
    EXPECT_EQ(WindowFunctionFor(WINFUNC_CALLOUT, 44, TYPE_FUNCWIN), nullptr);
}

TEST_P(Requests, RefusedRequestsSendNothing) {
    // Switched off for the manual calls below and on again at the end, where the same manual call
    // goes through; this shows that the setting was the reason for the refusal.
    SetEngineerSurveillanceStatus(0);
    ASSERT_EQ(GetEngineerSurveillanceStatus(), 0);
    for (WINDOW_FUNC_ID manual : {WINFUNC_MANUALCALL, WINFUNC_MANUALCALL2})
        EXPECT_TRUE(Sent([manual] { return RequestNewWindow(manual, 1, TYPE_FUNCWIN, IDW_MANUALCALL, 1); }, 0)
                        .empty());
    EXPECT_TRUE(
        Sent([] { return RequestNewWindow(WINFUNC_COUNT, 0, TYPE_FUNCWIN, IDW_SETTINGS, 0); }, 0).empty());
    EXPECT_TRUE(
        Sent([] { return RequestNewWindow(WINFUNC_NONE, 0, TYPE_FUNCWIN, IDW_SETTINGS, 0); }, 0).empty());
    EXPECT_EQ(Desktop2PhoneThread(nullptr), 0);
    // Surveillance off stops only the manual calls.
    EXPECT_FALSE(
        Sent([] { return RequestNewWindow(WINFUNC_RELAYUI, 0, TYPE_FUNCWIN, IDW_RELAYUI, 0); }).empty());
    SetEngineerSurveillanceStatus(1);
    EXPECT_FALSE(Sent([] {
                     return RequestNewWindow(WINFUNC_MANUALCALL, 1, TYPE_FUNCWIN, IDW_MANUALCALL, 1);
                 }).empty());
}

// Start-up hands over each window function; one it did not hand over is refused as unknown, by
// the request, the phone thread and the desktop alike.
TEST_P(Requests, OnlyAHandedOverWindowFunctionOpens) {
    // Replaces the whole set: members not named in the braces are null, so the call-out is unknown
    // from here on.
    SetWindowFunctions({.settings = Settings});
    const Bytes settings =
        Sent([] { return RequestNewWindow(WINFUNC_SETTINGS, 0, TYPE_FUNCWIN, IDW_SETTINGS, 0); });
    EXPECT_FALSE(settings.empty());
    EXPECT_EQ(WindowFunctionFor(WINFUNC_SETTINGS, IDW_SETTINGS, TYPE_FUNCWIN), Settings);
    EXPECT_TRUE(
        Sent([] { return RequestNewWindow(WINFUNC_CALLOUT, 0, TYPE_FUNCWIN, IDW_CALLOUT, 0); }, 0).empty());
    EXPECT_EQ(IsWindowFunctionId(WINFUNC_CALLOUT), 0);
    EXPECT_EQ(WindowFunctionFor(WINFUNC_CALLOUT, IDW_CALLOUT, TYPE_FUNCWIN), nullptr);
    // The settings request was sent while its function was still known. Answering it with an empty
    // set gives function 0, while the packed window fields arrive unchanged.
    SetWindowFunctions({});
    EXPECT_EQ(Answer(settings), std::vector<std::string>{"4059 0 " + std::to_string(0x00027800)});
    EXPECT_EQ(WindowFunctionFor(WINFUNC_SETTINGS, IDW_SETTINGS, TYPE_FUNCWIN), nullptr);
    // The set belongs to the whole process, not to the fixture, so the tests that follow would
    // find no window functions without this.
    SetApplicationHooks();
}

// Without the phone thread's link handed over, a request goes nowhere and says so.
TEST_P(Requests, WithoutThePhoneLinkHandedOverNothingIsSent) {
    Public_SetNeighbours({});
    EXPECT_TRUE(
        Sent([] { return RequestNewWindow(WINFUNC_SETTINGS, 0, TYPE_FUNCWIN, IDW_SETTINGS, 0); }, 0).empty());
    SetApplicationHooks();
}

TEST_P(Requests, TheAnswerOfARefusalCarriesNoFunction) {
    // The refusal comes from the phone thread and not from the request: Sent still expects 1 and a
    // datagram. The answer has function 0 but keeps the packed fields, here kind 1, window 0xCA
    // and last argument 1.
    SetSystemState(SYSTEM_IN_CALL);
    const Bytes got =
        Sent([] { return RequestNewWindow(WINFUNC_POPWIN_SOS, 0, TYPE_POPWIN, IDW_POPWIN_SOS, 1); });
    EXPECT_EQ(Answer(got), std::vector<std::string>{"4059 0 " + std::to_string(0x0001CA01)});
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, Requests, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

}  // namespace
