// scripts/run as a person runs it, end to end: on a checkout of its own whose programs are this
// build's (its package set-up and its build stood in for by commands that do nothing), driven by
// typed lines, the README's first walk among them. An update from the card and a reboot the
// station asks for go on as on the unit: the station starts again on the same root. Ctrl-C ends
// the run with status 0 and leaves nothing of it running.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gui_picture.h"
#include "newwin.h"
#include "pf_shell.h"
#include "process_runner.h"
#include "readme_text.h"
#include "running_station.h"
#include "screenshot.h"
#include "udp_listener.h"
#include "wait_bound.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kBoxBandColour = 0x99FF00;
constexpr const char* kRunPrograms[] = {"DM365_VallornIndoor_debug", "VallornIndoor_update", "bus_peer",
                                        "ha_peer"};
// What the settings key makes the desktop trace once it runs the menu.
const std::string kMenuRuns = "[desktop] msg=4059 wParam=" + std::to_string(WINFUNC_SETTINGS) + " ";
// From the update's start to the station's second start: the updater waits for the card, runs
// the update script, shows its outcome and reboots the unit.
constexpr auto kUpdateTimeout = 60s;

// A message box over the page: its title band.
bool ShowsBox(const Screenshot& s) {
    return s.width == 800 && s.at(400, 35) == kBoxBandColour;
}

// The settings menu paged down, its last row (the update) chosen, and that row's button taking
// taps: drawn as the Back button above it. Until the card has been read the row is grey and the
// button greyed, and a tap on it does nothing.
bool UpdateRowReady(const Screenshot& s) {
    const auto near = [](std::uint32_t a, std::uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 3)
                return false;
        return true;
    };
    const bool lastRowChosen = s.at(300, 370) == s.at(300, 60);  // in the heading's colour
    return s.width == 800 && lastRowChosen && near(s.at(610, 350), s.at(610, 277));
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteExecutable(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
    chmod(path.c_str(), 0755);
}

// As a script without job control starts its background job: SIGINT ignored. In a process group
// of its own, as a terminal's foreground group, whose every process Ctrl-C reaches.
void AsAScriptsBackgroundJob() {
    signal(SIGINT, SIG_IGN);
    setpgid(0, 0);
}

class RunScript : public testing::Test {
protected:
    void SetUp() override {
        UsePrivatePorts();
        dir_ = "/tmp/vallorn-run-XXXXXX";
        ASSERT_NE(mkdtemp(dir_.data()), nullptr);
        // The scripts as they are; the programs, pictures and tones of this build in place of the
        // run preset's; the package set-up and the build itself do nothing.
        const fs::path source = VALLORN_SOURCE_DIR, build = fs::path(VALLORN_BIN_DIR).parent_path();
        fs::create_directories(dir_ + "/scripts");
        fs::create_directories(dir_ + "/stub");
        fs::create_directories(dir_ + "/build-run");
        for (const char* script : {"run", "mkroot"})
            fs::create_symlink(source / "scripts" / script, dir_ + "/scripts/" + script);
        for (const char* folder : {"config", "tools"})
            fs::create_symlink(source / folder, dir_ + "/" + folder);
        for (const char* folder : {"bin", "devtools", "res", "ring", "hyphen", "test_sounds"})
            fs::create_symlink(build / folder, dir_ + "/build-run/" + folder);
        WriteExecutable(dir_ + "/scripts/setup", "#!/bin/sh\nexit 0\n");
        WriteExecutable(dir_ + "/stub/cmake", "#!/bin/sh\nexit 0\n");
        // The checks of the root's programs below go by it; scripts/run leaves it out of its own
        // environment.
        setenv("VALLORN_ROOT", Root().c_str(), 1);
    }
    void TearDown() override {
        // What a failed run left running on its root: scripts/run first, so that it starts nothing
        // more, then its programs (the update script's shell among them) and its subshells (one
        // still waiting to start the station, when the run failed before its banner), which hold
        // its output open.
        if (run_) run_->signal(SIGKILL);
        std::vector<std::string> killall = {"killall", "-KILL", "bash", "sh", "sleep"};
        killall.insert(killall.end(), std::begin(kRunPrograms), std::end(kRunPrograms));
        PF_Child child;
        if (PF_ShellStart(killall, &child)) PF_ShellWait(&child);
        EXPECT_TRUE(WaitFor(
            [] {
                return std::none_of(std::begin(kRunPrograms), std::end(kRunPrograms), PF_ShellProgramRunning);
            },
            kStartStopTimeout));
        run_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
        EXPECT_FALSE(ec) << dir_ << ": " << ec.message();
    }

    std::string Root() const { return dir_ + "/build-run/root"; }
    // The run's screen server, which is given the root by its command line, not its environment.
    bool ScreenServerRunning() const {
        return !ProcessesWhoseArguments([&](const std::vector<std::string>& args) {
                    return std::find(args.begin(), args.end(), Root()) != args.end() &&
                           std::any_of(args.begin(), args.end(), [](const std::string& arg) {
                               return arg.ends_with("screen_server");
                           });
                }).empty();
    }
    // A root made before the run, as a first run makes it, with a card in the slot holding `package`,
    // and an update script that records the package and takes `scriptSeconds` to install it.
    void RootWithCardPackage(const std::string& package, int scriptSeconds) {
        const ProgramResult made =
            RunProgram({dir_ + "/scripts/mkroot", "--sdcard", "--bin", dir_ + "/build-run/bin", Root()});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        std::ofstream(Root() + "/sim/sdcard/" + package) << "package";
        std::ofstream(Root() + "/etc/init.d/runtimeUpdate.sh")
            << "sleep " << scriptSeconds << "\nprintf '%s\\n' \"$2\" >>\"$VALLORN_ROOT/sim/update.log\"\n";
    }
    // Bash drops a SIGINT that comes while it waits for the command of a command substitution
    // (one that ends by itself): a Ctrl-C sent to the run alone (kill -INT) would be lost. Each
    // tool the run could read through in place of a builtin, once started by the run (or its
    // substitution's subshell) for output the run reads, is noted in the returned file, from
    // the moment the run's process id is written beside it.
    std::string WatchTheRunsReads() {
        const std::string watch = dir_ + "/watch";
        fs::create_directories(watch);
        for (const char* tool : {"awk", "cat", "cut", "date", "grep", "head", "ls", "pgrep", "ps", "readlink",
                                 "sed", "seq", "sort", "tail", "tr", "wc"}) {
            WriteExecutable(dir_ + "/stub/" + tool,
                            "#!/bin/bash\n"
                            "PATH=${PATH#\"" + dir_ + "/stub:\"}\n"
                            "if read -r run <\"" + watch + "/run.pid\" 2>/dev/null; then\n"
                            "    read -r -a parent </proc/$PPID/stat\n"
                            "    if [ \"$PPID\" = \"$run\" ] || [ \"${parent[3]}\" = \"$run\" ]; then\n"
                            "        own=$(readlink /proc/$$/fd/1) runs=$(readlink /proc/$run/fd/1)\n"
                            "        if [ \"$own\" != \"$runs\" ]; then echo " + tool + " >>\"" + watch +
                                "/read\"; fi\n"
                            "    fi\n"
                            "fi\n"
                            "exec " + tool + " \"$@\"\n");
        }
        return watch;
    }
    void StartRun(const std::vector<std::string>& options, BeforeExec beforeExec = nullptr) {
        // The station's page on a port of its own: runs of other tests serve theirs meanwhile.
        std::vector<std::string> argv = {dir_ + "/scripts/run", "--web-port=0"};
        argv.insert(argv.end(), options.begin(), options.end());
        run_ = std::make_unique<RunningProgram>(
            argv,
            std::map<std::string, std::string>{{"PATH", dir_ + "/stub:" + std::getenv("PATH")},
                                               {"VALLORN_GUI", "headless"},
                                               {"VALLORN_VERBOSE", "1"}},
            "", true, beforeExec);
        mark_ = 0;
        ASSERT_TRUE(run_->waitForOutput("==========\n", kStartStopTimeout)) << run_->output();
    }
    // What the run says from the mark on.
    bool Says(const std::string& text, std::chrono::milliseconds within = kAnswerTimeout) {
        return run_->waitForOutput(text, within, mark_);
    }
    void Mark() { mark_ = run_->output().size(); }
    void Type(const std::string& lines) { ASSERT_TRUE(run_->type(lines)); }
    // The lines of a walk block, typed together; what the run says from then on.
    void TypeWalk(const std::string& name) {
        const std::vector<std::string> lines = readme_.Walk(name);
        ASSERT_FALSE(lines.empty()) << name;
        TypeLines(lines);
    }
    void TypeLines(const std::vector<std::string>& lines) {
        std::string typed;
        for (const std::string& line : lines) typed += line + "\n";
        Mark();
        Type(typed);
    }
    // The update row's walk: the page down and the row, then, once the card has been read, the
    // row's button, as one who watches the screen taps it.
    void TypeUpdateRowWalk() {
        std::vector<std::string> lines = readme_.Walk("update-row");
        ASSERT_EQ(lines.size(), 3u);
        const std::string button = lines.back();
        lines.pop_back();
        ASSERT_NO_FATAL_FAILURE(TypeLines(lines));
        ASSERT_TRUE(UpdateRowReady(InputTakerScreenWhen(UpdateRowReady, kAnswerTimeout)))
            << "the update row, read from the card\n"
            << run_->output();
        ASSERT_NO_FATAL_FAILURE(TypeLines({button}));
    }
    // The screen of the program that takes the keys and touches (the station, or the updater),
    // once `want` holds or `within` has passed.
    Screenshot InputTakerScreenWhen(const std::function<bool(const Screenshot&)>& want,
                                    std::chrono::milliseconds within) {
        const auto until = DeadlineAfter(within);
        Screenshot shot;
        do {
            std::ifstream taken(Root() + "/sim/input-taken");
            pid_t program = 0;
            if (taken >> program) shot = TakeScreenshotWhen(program, Root() + "/sim/screen.png", want, 1s);
            if (shot.width != 0 && want(shot)) break;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < until);
        return shot;
    }
    bool BoxShown(std::chrono::milliseconds within) {
        return ShowsBox(InputTakerScreenWhen(ShowsBox, within));
    }
    // The title bar once it looks like its reference picture, compared with it.
    void TitleLike(const std::string& ref) {
        const std::string base = std::string(E2E_REF_DIR) + "/" + ref;
        constexpr int kWidth = 800, kHeight = 30, kMaxOff = kWidth * kHeight / 100;
        const auto title = [](const Screenshot& s) {
            return std::vector<std::uint32_t>(s.pixels.begin(), s.pixels.begin() + kWidth * kHeight);
        };
        if (guitest::UpdatingReferences()) std::this_thread::sleep_for(2s);  // drawn
        const Screenshot shot = InputTakerScreenWhen(
            [&](const Screenshot& s) {
                return s.width == kWidth && guitest::LooksLike(base, title(s), kWidth, kHeight, 8, kMaxOff);
            },
            10s);
        ASSERT_EQ(shot.width, kWidth) << ref << "\n" << run_->output();
        guitest::ExpectPicture(base, title(shot), kWidth, kHeight, 8, kMaxOff);
    }
    // A run with `package` on the card, its station past the language page, and the update
    // started as the README starts it: the settings menu, its update row, and Yes to the question.
    void StartUpdateFromTheMenu(const std::string& package, int scriptSeconds) {
        ASSERT_NO_FATAL_FAILURE(RootWithCardPackage(package, scriptSeconds));
        ASSERT_NO_FATAL_FAILURE(StartRun({"--sdcard"}));
        ASSERT_NO_FATAL_FAILURE(UpdateFromTheMenu());
    }
    // The same in a run started with a package on its card.
    void UpdateFromTheMenu() {
        ASSERT_NO_FATAL_FAILURE(TypeWalk("language"));
        ASSERT_TRUE(Says("station ready", kStartStopTimeout)) << run_->output();
        ASSERT_NO_FATAL_FAILURE(TypeWalk("settings"));
        ASSERT_TRUE(Says(kMenuRuns)) << run_->output();
        ASSERT_NO_FATAL_FAILURE(TypeUpdateRowWalk());
        ASSERT_TRUE(BoxShown(10s)) << "the update's question\n" << run_->output();
        ASSERT_NO_FATAL_FAILURE(TypeWalk("update-yes"));
    }
    // Ctrl-C, to the run alone.
    void StopWithCtrlC() {
        Mark();
        run_->signal(SIGINT);
        ExpectStopped();
    }
    // The run ends with status 0, and nothing of it runs on.
    void ExpectStopped() {
        EXPECT_EQ(run_->wait(kStartStopTimeout), 0) << run_->output();
        for (const char* program : kRunPrograms) EXPECT_FALSE(PF_ShellProgramRunning(program)) << program;
        EXPECT_FALSE(ScreenServerRunning());
        const std::string out = run_->output();
        for (const char* fault : {"killed by signal", "failed with exit status", "ended by itself"})
            EXPECT_EQ(out.find(fault), std::string::npos) << fault << "\n" << out;
    }

    const Readme readme_;
    std::string dir_;
    std::unique_ptr<RunningProgram> run_;
    std::size_t mark_ = 0;
};

// The README's first walk, block by block, typed into scripts/run as a newcomer types it: a fresh
// root with a card, a door call, the settings in German, then a package put on the card and the
// update started by taps. The station ends for the updater, which installs the package and
// reboots the unit; the station starts again on the same root, afresh on its language page. A
// second run on that root finds it unharmed.
TEST_F(RunScript, TheReadmesFirstWalkEndsWithAnUpdateFromTheCardAndTheStationStartedAgain) {
    const std::vector<std::string> start = readme_.Walk("start");
    ASSERT_EQ(start.size(), 1u);
    std::istringstream words(start[0]);
    std::string word;
    words >> word;
    ASSERT_EQ(word, "scripts/run");
    std::vector<std::string> options;
    while (words >> word) options.push_back(word);
    ASSERT_NO_FATAL_FAILURE(StartRun(options));
    EXPECT_TRUE(
        Says(" Ctrl-C       stops the station, both peers and an updater that runs; scripts/run\n"
             "              then ends with exit status 0\n"))
        << run_->output();

    ASSERT_NO_FATAL_FAILURE(TypeWalk("language"));  // typed before the station takes touches
    ASSERT_TRUE(Says("station ready", kStartStopTimeout)) << run_->output();
    ASSERT_NO_FATAL_FAILURE(TypeWalk("ring"));
    ASSERT_TRUE(Says("peer: recv call acknowledged (129)")) << run_->output();
    ASSERT_TRUE(Says("[callwin 7] msg=4049 wParam=7")) << "the door's picture\n" << run_->output();
    ASSERT_NO_FATAL_FAILURE(TypeWalk("hangup"));
    ASSERT_TRUE(Says("peer: recv hang-up acknowledged (130)")) << run_->output();
    ASSERT_NO_FATAL_FAILURE(TitleLike("walk_tiles_title"));

    ASSERT_NO_FATAL_FAILURE(TypeWalk("settings"));
    ASSERT_TRUE(Says(kMenuRuns)) << run_->output();
    ASSERT_NO_FATAL_FAILURE(TypeWalk("language-row"));
    ASSERT_NO_FATAL_FAILURE(TitleLike("first_walk_language_title"));
    ASSERT_NO_FATAL_FAILURE(TypeWalk("german"));
    ASSERT_NO_FATAL_FAILURE(TitleLike("first_walk_tiles_title_german"));

    const std::vector<std::string> package = readme_.Walk("package");
    ASSERT_EQ(package.size(), 1u);
    const ProgramResult made = RunProgram({"/bin/sh", "-c", package[0]}, {}, kStartStopTimeout, dir_);
    ASSERT_EQ(made.exitCode, 0) << package[0] << "\n" << made.output;
    ASSERT_NO_FATAL_FAILURE(TypeWalk("settings"));
    ASSERT_TRUE(Says(kMenuRuns)) << run_->output();
    ASSERT_NO_FATAL_FAILURE(TitleLike("first_walk_menu_title_german"));
    ASSERT_NO_FATAL_FAILURE(TypeUpdateRowWalk());
    ASSERT_TRUE(BoxShown(10s)) << "the update's question\n" << run_->output();
    ASSERT_NO_FATAL_FAILURE(TypeWalk("update-yes"));

    ASSERT_TRUE(Says("scripts/run: the station ended to let the updater (process ", kStartStopTimeout))
        << run_->output();
    EXPECT_TRUE(Says(") install RDW52_indoor_V1.57_TIDM365_update.img, as the unit does")) << run_->output();
    EXPECT_TRUE(Says(Root() + "/sim/update.log")) << run_->output();
    ASSERT_TRUE(BoxShown(30s)) << "the updater's outcome\n" << run_->output();
    ASSERT_NO_FATAL_FAILURE(TypeWalk("update-ok"));
    ASSERT_TRUE(Says("scripts/run: the updater asked the unit to reboot", kUpdateTimeout)) << run_->output();
    ASSERT_TRUE(Says("scripts/run: the station is process ", kStartStopTimeout)) << run_->output();
    EXPECT_NE(ReadText(Root() + "/sim/update.log").find("RDW52_indoor_V1.57_TIDM365_update.img"),
              std::string::npos);
    // The updated station starts afresh, its settings gone with the update: on its language page,
    // in English.
    EXPECT_TRUE(ShowsLanguagePage(InputTakerScreenWhen(ShowsLanguagePage, 30s))) << run_->output();
    ASSERT_NO_FATAL_FAILURE(TypeWalk("language"));
    ASSERT_TRUE(Says("station ready", kStartStopTimeout)) << run_->output();
    EXPECT_NE(ReadText(Root() + "/usr/app/system.cfg").find("[LanguageSetting]\nswitch=1\n"),
              std::string::npos);
    StopWithCtrlC();

    ASSERT_NO_FATAL_FAILURE(StartRun({"--sdcard"}));
    ASSERT_TRUE(Says("station ready", kStartStopTimeout)) << run_->output();
    Mark();
    Type("ring 1\n");
    EXPECT_TRUE(Says("peer: recv call acknowledged (129)")) << run_->output();
    Type("hangup\n");
    EXPECT_TRUE(Says("peer: recv hang-up acknowledged (130)")) << run_->output();
    StopWithCtrlC();
}

// The station asks for a reboot itself (a file-system package: the flash is erased and the unit
// rebooted): the run says so and starts it again on the same root, with its settings.
TEST_F(RunScript, ARebootTheStationAsksForStartsItAgainOnTheSameRoot) {
    ASSERT_NO_FATAL_FAILURE(StartUpdateFromTheMenu("RDW52_indoor_filesystem.img", 0));

    ASSERT_TRUE(
        Says("scripts/run: the station asked the unit to reboot (recorded in " + Root() + "/sim/reboot)",
             kUpdateTimeout))
        << run_->output();
    ASSERT_TRUE(Says("scripts/run: the station is process ", kStartStopTimeout)) << run_->output();
    ASSERT_TRUE(Says("station ready", kStartStopTimeout)) << "no language page: the settings stay\n"
                                                          << run_->output();
    StopWithCtrlC();
}

// Started as a script's background job, with SIGINT ignored, the run still takes Ctrl-C at the
// terminal, which reaches every process of its group (the station too, which stops on it), as its
// stop: not as the station's own end.
TEST_F(RunScript, CtrlCStopsARunStartedWithSigintIgnored) {
    ASSERT_NO_FATAL_FAILURE(StartRun({}, AsAScriptsBackgroundJob));
    ASSERT_NO_FATAL_FAILURE(TypeWalk("language"));
    ASSERT_TRUE(Says("station ready", kStartStopTimeout)) << run_->output();
    Mark();
    ASSERT_EQ(kill(-run_->pid(), SIGINT), 0);
    ExpectStopped();
}

// Ctrl-C while the updater installs: it stops with the run, which ends with status 0.
TEST_F(RunScript, CtrlCWhileTheUpdaterRunsStopsItWithTheRun) {
    ASSERT_NO_FATAL_FAILURE(StartUpdateFromTheMenu("RDW52_indoor_V1.57_TIDM365_update.img", 5));
    ASSERT_TRUE(Says("scripts/run: the station ended to let the updater (process ", kStartStopTimeout))
        << run_->output();
    ASSERT_TRUE(PF_ShellProgramRunning("VallornIndoor_update"));
    StopWithCtrlC();
    EXPECT_TRUE(Says("scripts/run: stopping the updater (process ")) << run_->output();
    EXPECT_EQ(run_->output().find("asked the unit to reboot"), std::string::npos) << run_->output();
}

// Ctrl-C sent to the run alone (kill -INT) is taken whatever the run waits on: from its start
// through the update to its stop, it reads what it waits on with builtins, never through a tool's
// output.
TEST_F(RunScript, CtrlCSentToTheRunAloneIsTakenWhateverItWaitsOn) {
    const std::string watch = WatchTheRunsReads();
    ASSERT_NO_FATAL_FAILURE(RootWithCardPackage("RDW52_indoor_V1.57_TIDM365_update.img", 60));
    ASSERT_NO_FATAL_FAILURE(StartRun({"--sdcard"}));
    std::ofstream(watch + "/run.pid") << run_->pid() << "\n";
    ASSERT_NO_FATAL_FAILURE(UpdateFromTheMenu());
    ASSERT_TRUE(Says("scripts/run: the station ended to let the updater (process ", kStartStopTimeout))
        << run_->output();
    StopWithCtrlC();
    EXPECT_TRUE(Says("scripts/run: stopping the updater (process ")) << run_->output();
    EXPECT_EQ(ReadText(watch + "/read"), "") << "read through these tools' output";
}

}  // namespace
