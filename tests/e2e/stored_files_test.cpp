// The application on a device root whose stored files were damaged: what each file still
// gives the station, and that every file it had to replace is kept aside first.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "inifile.h"
#include "input_events.h"
#include "process_runner.h"
#include "record_bytes.h"
#include "running_station.h"
#include "screenshot.h"
#include "sim_bus.h"
#include "temp_root.h"
#include "udp_listener.h"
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

}  // namespace
