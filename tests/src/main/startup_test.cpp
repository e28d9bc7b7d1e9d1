// The start-up against recording stand-ins of every service: the order of its steps and of the
// shut-down, the protocol read from the command line, and the first-boot check.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "main.h"
#include "minigui.h"
#include "startup_doubles.h"
#include "traces_on.h"

namespace {

using Calls = std::vector<std::string>;

// One run's results. The calls are a copy, since the next run clears the list in World().
struct Outcome {
    Calls calls;
    std::string out;
    std::string err;
};

// Runs MiniGUIMain once with the given arguments after the program name. It clears only the
// recorded calls, so answers set in World() beforehand, such as the brightness, hold for the run.
Outcome StartAndStop(const std::vector<const char*>& args) {
    World().calls.clear();
    // The protocol is global and outlives a run; without this, a run could start with what the
    // last one chose.
    SetSystemProtocol(0);
    std::vector<const char*> argv = {"./DM365_VallornIndoor_debug"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The null closes argv as in a C main and is not counted: {"1"} gives three entries and an
    // argc of 2.
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // EXPECT rather than ASSERT: an ASSERT cannot stand in a function that returns a value, and
    // leaving early would keep both captures open for the next run.
    EXPECT_EQ(MiniGUIMain(static_cast<int>(argv.size()) - 1, argv.data()), 0);
    Outcome r;
    r.err = testing::internal::GetCapturedStderr();
    r.out = testing::internal::GetCapturedStdout();
    r.calls = World().calls;
    return r;
}

// The full list for a run with the default World(): key light 1 gives SetLedOn(4), brightness 6
// gives SetLcdBrightness(6), and no language reset is asked for. The protocols differ in three
// places: VMInit, and the arguments of SetCx20707Protocol and SetMiscProtocol.
Calls ExpectedSteps(bool keltix) {
    Calls c = {"InitMemManage",
               "ShowCursor(0)",
               "SetDefaultSysDateTime(2011)",
               "OSA_GetWorkDir",
               "OSA_GetUserDir",
               "OSA_RemoveLeftOverTemporaries",  // before any thread may save a file
               "OSA_GetVFAT",
               "OSA_SetThrPri(21)",
               "ABS_Media_Init",
               "InitAudioDevice",
               "ABS_Timer_Init",
               "socket_init",
               "StartWatchDogEx(774)",
               "OSA_InitTimer",
               "InitSWRtc(station callbacks)",
               "OSA_thrCreate(StartUartRxMain,50,65536)",
               "OSA_thrCreate(StartUartSndMain,49,65536)",
               "AppVerInit",
               "StartUart0",
               "StartVORNRecvThread",
               "DictionaryCfgInit",
               "OSA_SleepMs(3000)",
               "InitFont",
               "UIPreInit",
               "OSA_FileIsExist(system.cfg)",
               "IsFirstBoot",
               "CfgInit",
               "SetLedOn(4)",
               "SetLcdBrightness(6)",
               "BootScreen",  // once the language is read: its texts never flash in English
               "InitMisce",
               "CallOutInit",
               "RelayInit",
               "MonitorInit",
               "ClearCameraNum",
               "LoadCameraNumFile",
               "AutoUnlockTCRegister",
               "TCInit",
               "AutoUnlockReadCfg",
               "BWListInit",
               "UIInit"};
    if (keltix) c.push_back("VMInit");
    // Two joins follow socket_stop and two more follow StopBusLink. Their lines carry no thread
    // name, so a swap within a pair would not show here.
    const Calls rest = {"CallHistoryUIInit", "LoadLanguageSettingBmp", "SetIdleCodecGain(25)",
                        keltix ? "SetCx20707Protocol(1)" : "SetCx20707Protocol(2)",
                        keltix ? "SetMiscProtocol(1)" : "SetMiscProtocol(0)", "DesktopMainLoop",
                        // The shut-down: nothing is started again under it.
                        "OSA_StopRetries", "CloseBootScreen", "JoinTestModeWorkers", "StopStartedMonkeys", "CallHistoryUIDeInit",
                        "UIDeInit", "UnloadLanguageSettingBmp", "CallOutDeInit", "RelayDeInit", "TCDeInit",
                        "BWListDeInit", "DeInitSWRtc", "OSA_DeinitTimer", "socket_stop", "OSA_thrJoin",
                        "OSA_thrJoin", "StopBusLink", "OSA_thrJoin", "OSA_thrJoin", "AwaitBusFrameLogWritten",
                        "CloseWatchDog", "socket_deinit", "WaitVORNRecvThread", "DeInitUart0",
                        "DictionaryCfgDeInit", "DeInitMisce", "DeInitFont", "DeInitMemManage"};
    c.insert(c.end(), rest.begin(), rest.end());
    return c;
}

class StartUp : public testing::Test {
protected:
    void SetUp() override { World() = StartupWorld{}; }
    // The protocol lies outside World(), so the fresh StartupWorld in SetUp does not reset it.
    void TearDown() override { SetSystemProtocol(0); }
};

// Whole lists are compared, so an added, missing or moved step fails. Both runs share one process,
// so the second also needs the first shut-down to allow a new start.
TEST_F(StartUp, RunsEveryStepInOrderThenShutsDownInOrder) {
    EXPECT_EQ(StartAndStop({"0"}).calls, ExpectedSteps(false));
    EXPECT_EQ(StartAndStop({"1"}).calls, ExpectedSteps(true));  // only Keltix has voice messages
}

TEST_F(StartUp, TheFirstArgumentReadAsANumberChoosesTheProtocol) {
    struct Case {
        std::vector<const char*> args;
        int keltix;
    };
    // A leading blank, plus sign or zero is accepted and trailing text ignored: " 1", "+1", "01"
    // and "1x" all count as 1. Other values, such as "2" and "-1", give Vallorn, as do "abc", an
    // empty text and no argument.
    const Case cases[] = {
        {{}, 0},     {{"0"}, 0},  {{"2"}, 0},  {{"abc"}, 0}, {{""}, 0},       {{"-1"}, 0},     {{"1"}, 1},
        {{"+1"}, 1}, {{"01"}, 1}, {{"1x"}, 1}, {{" 1"}, 1},  {{"1", "0"}, 1}, {{"0", "1"}, 0},
    };
    const ScopedQuietConsole quiet;  // these lines are the unit's own, not traces
    for (const auto& c : cases) {
        const Outcome r = StartAndStop(c.args);
        const std::string name = c.args.empty() ? "(none)" : std::string("'") + c.args[0] + "'";
        EXPECT_EQ(IsKeltixProtocol(), c.keltix) << name;
        const std::string line =
            std::string("\nThe current system protocol is ") + (c.keltix ? "Keltix" : "Vallorn") + ".\n";
        // rfind from position 0 can match only at the start, so the output has to open with this
        // line.
        EXPECT_EQ(r.out.rfind(line, 0), 0u) << name << ": " << r.out;
        // The build line goes to both streams alike (its date is the station's, which an
        // incremental build may have compiled on another day than this test).
        EXPECT_EQ(r.err.rfind("\n Build at: ", 0), 0u) << name;
        // The text opens with a newline, so the search for the line's end starts at 1. From 0 it
        // would stop at that newline and leave an empty text, which is found in any output.
        const std::string build = r.err.substr(0, r.err.find('\n', 1));
        EXPECT_NE(r.out.find(build, line.size()), std::string::npos) << name;
        EXPECT_NE(r.out.find("-----------------------------------------newprio="), std::string::npos) << name;
    }
}

TEST_F(StartUp, AMissingSystemCfgOrFirstBootMarkerAsksForTheLanguage) {
    struct Case {
        bool systemCfg;
        bool firstBoot;
        bool reset;
    };
    for (const Case c : {Case{true, false, false}, Case{true, true, true}, Case{false, false, true},
                         Case{false, true, true}}) {
        World().systemCfgExists = c.systemCfg;
        World().firstBoot = c.firstBoot;
        Calls calls = StartAndStop({"0"}).calls;
        const auto reset = std::find(calls.begin(), calls.end(), "SetLanguageReset(1)");
        // Checked before the erase below, which makes this iterator invalid.
        EXPECT_EQ(reset != calls.end(), c.reset) << c.systemCfg << c.firstBoot;
        // Nothing else changes: the remaining steps are the usual ones.
        if (reset != calls.end()) calls.erase(reset);
        Calls want = ExpectedSteps(false);
        // A missing system.cfg settles the matter alone: IsFirstBoot is not asked, so its line
        // leaves the expected list.
        if (!c.systemCfg) want.erase(std::find(want.begin(), want.end(), "IsFirstBoot"));
        EXPECT_EQ(calls, want) << c.systemCfg << c.firstBoot;
    }
}

TEST_F(StartUp, TheKeyLightAndBacklightFollowTheSettings) {
    // Both values differ from the defaults of 1 and 6, so a start-up that ignored the settings
    // would fail here.
    World().keyLight = 0;
    World().brightness = 3;
    const Calls calls = StartAndStop({}).calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetLedOff(4)"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "SetLedOn(4)"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetLcdBrightness(3)"), calls.end());
}

}  // namespace
