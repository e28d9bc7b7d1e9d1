// The application on a device root whose stored files were damaged, or that the system would not
// let it open for now: what each file still gives the station, that every file it had to replace
// is kept aside first, and that none it could not read is written over.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "VallornProtocolAnalyse.h"
#include "inifile.h"
#include "input_events.h"
#include "process_runner.h"
#include "record_bytes.h"
#include "running_station.h"
#include "screenshot.h"
#include "sim_bus.h"
#include "temp_root.h"
#include "udp_listener.h"
#include "wait_bound.h"
#include "without_file_rights.h"

using namespace std::chrono_literals;

namespace {

const std::string kApp = "/usr/app/";
const std::string kUser = "/usr/mnt/userdata/";

// A call-history file: the "HC" header and well-formed records named by their callers.
std::string CallHistory(std::uint16_t count, std::initializer_list<const char*> callers) {
    std::string file("HC\x01\xB0\0\0\x08\0", 8);
    recordbytes::PutLe(file, 4, count, 2);
    for (const char* caller : callers) {
        std::string record(142, '\0');
        record.replace(16, std::strlen(caller), caller);
        file += record;
    }
    return file;
}

// A black or white list file: {count, header length 4}, then 16-byte entries.
std::string RoomList(std::uint16_t count, std::uint16_t headLen, std::initializer_list<const char*> rooms) {
    std::string file(4, '\0');
    recordbytes::PutLe(file, 0, count, 2);
    recordbytes::PutLe(file, 2, headLen, 2);
    for (const char* room : rooms) {
        std::string entry(16, '\0');
        entry.replace(4, std::strlen(room), room);
        file += entry;
    }
    return file;
}

std::string Garbage(std::size_t n) {
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>((i * 7919) % 251);
    return bytes;
}

// Starts the station (Keltix) on the current root, waits until it is ready (a first start once its
// language page has its OK) and ends it; its exit code, and its output after it.
int RunStationOnce(const TempRoot& root, std::string& output, bool firstStart = false) {
    UsePrivatePorts();
    SimBus bus(true);
    RunningStation app({"1"}, {}, root.path("/usr/app"));
    if (firstStart && app.waitForOutput(kBootScreenClosed, kStartStopTimeout) &&
        ShowsLanguagePage(TakeScreenshotWhen(app, root.path("sim/screen.png"), ShowsLanguagePage))) {
        TouchDown(root, 698, 372);
        TouchUp(root);
    }
    const bool ready = WaitStationReady(app);
    // The call thread, which loads the call history first, is joined before the station ends.
    app.signal(SIGTERM);
    const int code = app.wait(kStartStopTimeout);
    output = app.output();
    return ready ? code : -1;
}

mode_t ModeOf(const std::string& hostPath) {
    struct stat st {};
    return stat(hostPath.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// The lines of the text that name the file (and hold `saying`).
std::size_t LinesNaming(const std::string& text, const std::string& path, const std::string& saying = "") {
    const std::string name = path.substr(path.rfind('/'));
    std::size_t lines = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines += line.find(name) != std::string::npos && line.find(saying) != std::string::npos ? 1 : 0;
    return lines;
}

TEST(StoredFiles, DamagedFilesKeepWhatTheyHoldAndAreKeptAsideBeforeTheyAreReplaced) {
    TempRoot root;
    std::string padding;
    while (padding.size() <= (1u << 20)) padding += "; " + std::string(100, '-') + "\n";

    struct Case {
        const char* what;
        std::string path;
        std::string bytes;
        bool keptAside;
        std::string wantAfter;             // the file the station leaves, "" when not looked at
        const char* wantInside = nullptr;  // or text it must hold
    };
    const Case cases[] = {
        {"settings over the size limit", kApp + "system.cfg",
         "[OutdoorStations]\nOutdoorUnlockPwd=4321\n[Volume]\nRingVol=5\n" + padding, true, "",
         "OutdoorUnlockPwd=4321"},
        {"limits with binary garbage", kApp + "sys.cfg", "[RINGVOLUM]\nRingVolDefault=4\n" + Garbage(2048),
         true, "", "RingVolDefault=4"},
        {"call history with a flipped count", kUser + "call_history_list.dat",
         CallHistory(0x82, {"11", "12"}), true, CallHistory(2, {"11", "12"})},
        {"black list with a flipped mark", kUser + "blackwhitelist/blacklist.dat", RoomList(1, 0x0104, {"7"}),
         true, RoomList(0, 4, {})},
        {"white list cut", kUser + "blackwhitelist/whitelist.dat",
         RoomList(2, 4, {"21", "22"}).substr(0, 4 + 16 + 9), true, RoomList(1, 4, {"21"})},
        {"voice messages of binary garbage", kUser + "audio/mleaveword/voice_message_list.dat", Garbage(700),
         true, ""},
    };
    for (const Case& c : cases) root.write(c.path, c.bytes);

    std::string output;
    ASSERT_EQ(RunStationOnce(root, output), 0) << output;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(std::filesystem::exists(root.path(c.path + ".bad")), c.keptAside);
        if (c.keptAside) {
            // The settings' copy holds what a settings file can; every other file is smaller.
            EXPECT_TRUE(root.read(c.path + ".bad") == c.bytes.substr(0, INI_KEPT_MAX))
                << "the copy is the file as it was";
        }
        const std::string after = root.read(c.path);
        if (!c.wantAfter.empty()) {
            EXPECT_EQ(after, c.wantAfter);
        }
        if (c.wantInside != nullptr) {
            EXPECT_NE(after.find(c.wantInside), std::string::npos) << after.substr(0, 200);
        }
        EXPECT_LT(after.size(), 4096u) << "the replacement holds what could be read";
    }
}

// A list file is its header and the entries its count names: what follows them is left over
// from a longer list and never an entry, however many bytes it takes.
TEST(StoredFiles, ListsHoldTheirCountedEntriesAndNothingBehindThem) {
    TempRoot root;
    const std::string binaryEntry("\0\0\0\0\x81\xFE\x07\x9C\x01\0\0\0\0\0\0\0", 16);
    const std::string blackList = RoomList(3, 4, {"7", "8", "9"}) + binaryEntry;
    const std::string history = CallHistory(1, {"11", "12"});
    const std::string whiteList = RoomList(2, 4, {"21", "22"});
    const std::string grownWhiteList = whiteList + Garbage(32u << 20);
    constexpr std::size_t kWhiteListMost = 4 + 32 * 16;  // a full list
    root.write(kUser + "blackwhitelist/blacklist.dat", blackList);
    root.write(kUser + "call_history_list.dat", history);
    root.write(kUser + "blackwhitelist/whitelist.dat", grownWhiteList);

    std::string output;
    ASSERT_EQ(RunStationOnce(root, output), 0) << output;

    // Left-overs within a list's size are no damage: the files stay as they are.
    EXPECT_EQ(root.read(kUser + "blackwhitelist/blacklist.dat"), blackList);
    EXPECT_FALSE(std::filesystem::exists(root.path(kUser + "blackwhitelist/blacklist.dat.bad")));
    EXPECT_EQ(root.read(kUser + "call_history_list.dat"), history);
    EXPECT_FALSE(std::filesystem::exists(root.path(kUser + "call_history_list.dat.bad")));
    // A file longer than any list is: it is kept aside as far as a list goes, and holds the
    // counted entries again.
    EXPECT_TRUE(root.read(kUser + "blackwhitelist/whitelist.dat.bad") ==
                grownWhiteList.substr(0, kWhiteListMost));
    EXPECT_EQ(root.read(kUser + "blackwhitelist/whitelist.dat"), whiteList);
}

// Run as on the unit, without the right to read past a file's mode: every store finds its file
// there but unreadable, says so once, moves it aside whole and starts anew beside it.
TEST(StoredFiles, FilesThatCannotBeReadAreMovedAsideAndNeverWrittenOver) {
    TempRoot root;
    std::string dictionary = std::string("HC\x05\xC0\x01\x00\x08\x00", 8) + std::string(64, '\0');
    dictionary[8] = 7;                                                                  // id
    for (int i = 0; i < 16; ++i) dictionary[8 + 24 + i] = static_cast<char>(0xA0 + i);  // the key
    const struct {
        const char* what;
        std::string path;
        std::string bytes;
    } files[] = {
        {"arming dictionary", kUser + "arm_sysinfo_list.dat", dictionary},
        {"call history", kUser + "call_history_list.dat", CallHistory(1, {"11"})},
        {"black list", kUser + "blackwhitelist/blacklist.dat", RoomList(1, 4, {"7"})},
        {"voice messages", kUser + "audio/mleaveword/voice_message_list.dat", Garbage(304)},
        {"call-out list", kUser + "call_out_list.dat", Garbage(160)},
        {"auto-unlock schedule", kApp + "autounlock.cfg", Garbage(28)},
        {"boot count", kApp + "bootcount.dat", std::string("\x05\0\0\0", 4)},
        {"camera counts", kApp + ".__cameranum", Garbage(46)},
        {"door-open safety key", kApp + ".__safety", "\xA1\xB2\xC3"},
    };
    for (const auto& f : files) {
        root.write(f.path, f.bytes);
        std::filesystem::permissions(root.path(f.path), std::filesystem::perms::none);
    }

    std::string output;
    const ProgramResult run = RunWithoutFileRights([&root, &output] {
        const int code = RunStationOnce(root, output);
        std::fputs(output.c_str(), stdout);
        return code;
    });
    ASSERT_EQ(run.exitCode, 0) << run.output;

    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        const std::string host = root.path(f.path);
        EXPECT_EQ(LinesNaming(run.output, f.path), 1u) << "said once";
        if (!std::filesystem::exists(host + ".bad")) {
            ADD_FAILURE() << "not kept aside";
            continue;
        }
        std::filesystem::permissions(host + ".bad", std::filesystem::perms::owner_read);
        EXPECT_TRUE(root.read(f.path + ".bad") == f.bytes) << "the file as it was";
    }
}

// Run as on the unit: settings that cannot be read, and whose copies' places are taken by folders
// so that they cannot be moved aside either. The station says so once, runs on the defaults in
// memory (a first start, whose language page's OK saves the language) and leaves the file as it
// was: its mode, its bytes.
TEST(StoredFiles, SettingsThatCannotBeReadNorMovedAsideAreLeftAsTheyAre) {
    TempRoot root;
    const std::string settings = kApp + "system.cfg";
    const std::string bytes = "[OutdoorStations]\nOutdoorUnlockPwd=4321\n[Volume]\nRingVol=5\n";
    root.write(settings, bytes);
    for (const char* kept : {".bad", ".bad.1", ".bad.2"}) root.write(settings + kept + "/older", "x");
    std::filesystem::permissions(root.path(settings), std::filesystem::perms::none);

    std::string output;
    const ProgramResult run = RunWithoutFileRights([&root, &output] {
        const int code = RunStationOnce(root, output, true);
        std::fputs(output.c_str(), stdout);
        return code;
    });
    ASSERT_EQ(run.exitCode, 0) << run.output;

    EXPECT_EQ(LinesNaming(run.output, settings, " read"), 1u) << run.output;
    EXPECT_EQ(ModeOf(root.path(settings)), 0u);
    EXPECT_EQ(root.read(settings), bytes);
}

// Each save writes a temporary file beside its file and renames it over the file: a save cut
// short by a kill or a power cut leaves the temporary file, which the next start removes.
TEST(StoredFiles, AStartRemovesWhatSavesCutShortLeftBehind) {
    TempRoot root;
    const std::vector<std::string> leftOvers = {
        kApp + "system.cfg.tmpA1b2C3",
        kApp + "autounlock.cfg.tmpzzzzzz",
        kUser + "call_history_list.dat.tmp0Q9x8W",
        kUser + "arm_sysinfo_list.dat.bad.tmpabcDEF",
        kUser + "blackwhitelist/blacklist.dat.tmpQ1w2E3",
        kUser + "audio/mleaveword/voice_message_list.dat.tmp000aaa",
    };
    const std::vector<std::string> others = {
        kApp + "system.cfg.tmp",
        kApp + "system.cfg.tmpABCDE",
        kApp + "system.cfg.tmpABCDEFG",
        kApp + "system.cfg.tmpAB-DEF",
        kApp + ".tmpABCDEF",
        kApp + "res/picture.png.tmpABCDEF",
        "/tmp/system.cfg.tmpABCDEF",
        kUser + "photo/snapshot/20260514094102_abc.jpg",
    };
    for (const auto& path : leftOvers) root.write(path, std::string(1024, 'x'));
    for (const auto& path : others) root.write(path, "x");
    std::filesystem::create_directories(root.path(kUser + "folder.tmpABCDEF"));

    std::string output;
    ASSERT_EQ(RunStationOnce(root, output), 0) << output;

    for (const auto& path : leftOvers) EXPECT_FALSE(std::filesystem::exists(root.path(path))) << path;
    for (const auto& path : others) EXPECT_TRUE(std::filesystem::exists(root.path(path))) << path;
    EXPECT_TRUE(std::filesystem::is_directory(root.path(kUser + "folder.tmpABCDEF")));
}

// Settings and records hold codes and the household's calls, rooms and messages: a new root's
// files are made readable to the station alone.
TEST(StoredFiles, ANewRootsRecordFilesAreTheStationsAlone) {
    TempRoot root;
    std::string output;
    ASSERT_EQ(RunStationOnce(root, output), 0) << output;
    for (const std::string& path :
         {kApp + "system.cfg", kApp + "autounlock.cfg", kApp + "bootcount.dat", kApp + ".__cameranum",
          kApp + ".__safety", kUser + "call_history_list.dat", kUser + "call_out_list.dat",
          kUser + "relay_list.dat", kUser + "monitor_list.dat", kUser + "arm_sysinfo_list.dat",
          kUser + "blackwhitelist/blacklist.dat", kUser + "blackwhitelist/whitelist.dat",
          kUser + "audio/mleaveword/voice_message_list.dat"})
        EXPECT_EQ(ModeOf(root.path(path)), 0600u) << path;
}

// Open-file limits the station starts with below: too few for its start-up, whose bus line,
// sockets, stores and devices the system refuses for now, each where another shortage bites.
template <rlim_t kFewFileHandles>
void LimitFileHandles() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = kFewFileHandles;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// What the station said it could not start or bind for want of file handles and has not said
// it did since: a start-up step ("call history not started for now (...") or a port ("port N of
// the phone thread cannot be bound (..."). A trace without its line's end may stand before either.
std::set<std::string> NotYetStarted(const std::string& output) {
    std::set<std::string> waiting;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        for (const char* refused : {" not started for now (", " cannot be bound ("})
            if (const auto at = line.find(refused); at != std::string::npos) waiting.insert(line.substr(0, at));
        for (const std::string done : {" started", " is bound now"}) {
            if (!line.ends_with(done)) continue;
            const std::string what = line.substr(0, line.size() - done.size());
            std::erase_if(waiting, [&](const std::string& w) { return w.ends_with(what) || what.ends_with(w); });
        }
    }
    return waiting;
}

// The sanitizers' options for a station started at its file-handle limit: without the check
// whose runtime needs file handles of its own (see few_file_handles.ubsan.supp).
std::map<std::string, std::string> SanitizerOptionsAtTheLimit() {
    std::string options = "suppressions=" FEW_FILE_HANDLES_UBSAN_SUPPRESSIONS;
    if (const char* inherited = std::getenv("UBSAN_OPTIONS"); inherited != nullptr && *inherited != '\0')
        options = inherited + (":" + options);
    return {{"UBSAN_OPTIONS", options}};
}

// Started with too few file handles, then given enough, as a system whose shortage passes: what
// the start-up could not open is opened then, and the station runs whole. It answers a door call
// and records it behind the call its history held, which was never written over, and its black
// list refuses the room on it.
struct FewFileHandles {
    rlim_t handles;
    BeforeExec limit;
};
void PrintTo(const FewFileHandles& few, std::ostream* out) {
    *out << few.handles << " file handles";
}
class FewFileHandlesAtStart : public testing::TestWithParam<FewFileHandles> {};

TEST_P(FewFileHandlesAtStart, WhatTheStartCouldNotOpenIsStartedOnceTheyAreFree) {
    TempRoot root;
    const std::string history = kUser + "call_history_list.dat";
    root.write(history, CallHistory(1, {"11"}));
    root.write(kUser + "blackwhitelist/blacklist.dat", RoomList(1, 4, {"7"}));
    UsePrivatePorts();
    SimBus bus(true);
    bus.setOwnAddressReport({0x10, 0x12, 0x01});
    RunningStation app({"1"}, SanitizerOptionsAtTheLimit(), root.path("/usr/app"), GetParam().limit);
    // Until its bus threads have started and it has been refused a file handle: the threads' first
    // tries (the bus line, the call history) are made by then or wait.
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::string out = app.output();
            return out.find("[start] bus threads started") != std::string::npos &&
                   out.find("Too many open files") != std::string::npos;
        },
        kStartStopTimeout))
        << app.output();
    rlimit enough{};
    getrlimit(RLIMIT_NOFILE, &enough);  // the station's hard limit is this process's
    enough.rlim_cur = std::min<rlim_t>(4096, enough.rlim_max);
    ASSERT_EQ(prlimit(app.pid(), RLIMIT_NOFILE, &enough, nullptr), 0) << std::strerror(errno);
    ASSERT_TRUE(WaitStationReady(app)) << app.output();
    ASSERT_TRUE(WaitFor([&] { return NotYetStarted(app.output()).empty(); }, kStartStopTimeout))
        << app.output();
    ASSERT_TRUE(app.waitForOutput("g_strLocalInfo.LocalAddr2(0x1, 0x12)", kAnswerTimeout)) << app.output();

    constexpr std::array<std::uint8_t, 3> kOwn{0x00, 0x01, 0x12}, kDoor{0x00, 0x02, 0x01}, kRoom7{0x00, 0x01, 0x07};
    const auto answered = [&](int order) {
        return bus.waitFor(
            [&](const std::vector<SimBus::Frame>& frames) {
                return std::any_of(frames.begin(), frames.end(),
                                   [&](const SimBus::Frame& f) { return !f.isAck() && f.order(true) == order; });
            },
            kAnswerTimeout);
    };
    bus.send(SimBus::KeltixFrame(1, kOwn, kDoor, 5, {0x20, 0x15, 1, 30, 0x11}));
    ASSERT_TRUE(answered(129)) << "the door call not acknowledged\n" << app.output();
    bus.send(SimBus::KeltixFrame(2, kOwn, kDoor, 6, {0}));
    ASSERT_TRUE(answered(130)) << app.output();
    EXPECT_TRUE(WaitFor([&] { return root.read(history).size() == CallHistory(2, {"", ""}).size(); },
                        kAnswerTimeout))
        << "the door call not recorded\n"
        << app.output();
    EXPECT_EQ(root.read(history).substr(CallHistory(1, {""}).size()), CallHistory(1, {"11"}).substr(8))
        << "the record the file held";

    bus.send(SimBus::KeltixFrame(11, kOwn, kRoom7, 3, {1, 1}));
    ASSERT_TRUE(answered(139)) << app.output();
    for (const SimBus::Frame& f : bus.dataFrames()) {
        CALL_MSG_EX_S m{};
        if (f.order(true) == 139 && AnalyseBusFrameEx(f.bytes.data(), &m) != nullptr) {
            EXPECT_EQ(Bytes(m.data.begin(), m.data.begin() + m.len), (Bytes{0, 1})) << "room 7 let in";
        }
    }
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(kStartStopTimeout), 0) << app.output();
}

INSTANTIATE_TEST_SUITE_P(StoredFiles, FewFileHandlesAtStart,
                         testing::Values(FewFileHandles{20, LimitFileHandles<20>},
                                         FewFileHandles{24, LimitFileHandles<24>}),
                         [](const auto& info) { return "Handles" + std::to_string(info.param.handles); });

}  // namespace
