// The application on a device root whose stored files were damaged: what each file still
// gives the station, and that every file it had to replace is kept aside first.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "inifile.h"
#include "process_runner.h"
#include "record_bytes.h"
#include "running_station.h"
#include "sim_bus.h"
#include "temp_root.h"
#include "udp_listener.h"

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

// Starts the station (Keltix) on the current root, waits until it is ready and ends it; its exit
// code, and its output after it.
int RunStationOnce(const TempRoot& root, std::string& output) {
    UsePrivatePorts();
    SimBus bus(true);
    RunningStation app({"1"}, {}, root.path("/usr/app"));
    const bool ready = WaitStationReady(app);
    // The call thread, which loads the call history first, is joined before the station ends.
    app.signal(SIGTERM);
    const int code = app.wait(kStartStopTimeout);
    output = app.output();
    return ready ? code : -1;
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

}  // namespace
