// The camera table with its file, camera stepping, and the unlock safety key.
#include "cameranum.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "callstate.h"
#include "protocol.h"
#include "temp_root.h"
#include "without_file_rights.h"

namespace {

// The files live in the working directory: the application's folder of a fresh root.
class Cameras : public testing::Test {
protected:
    // The stores open their files by bare name, so the working directory must be inside the
    // temporary root before any load or save. The table and the call record are global and start
    // empty for each test.
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(root_.path("/usr/app"));
        ClearCameraNum();
        *CallStateVars() = {};
    }
    // The working directory is moved back before root_ is destroyed. The key is kept in memory
    // between tests, so it is reset as well.
    void TearDown() override {
        std::filesystem::current_path(previous_);
        ClearCameraNum();
        *CallStateVars() = {};
        const std::uint8_t none[3] = {0, 0, 0};
        SaveUnlockSafetyKey(none, 3);
    }
    std::string File(const char* name) const { return root_.read(std::string("/usr/app/") + name); }
    // A plain copy of the table, which EXPECT_EQ can compare and print as a whole.
    static std::array<std::uint8_t, CAMERA_TABLE_LEN> Table() {
        std::array<std::uint8_t, CAMERA_TABLE_LEN> bytes{};
        std::copy(CameraNum.begin(), CameraNum.end(), bytes.begin());
        return bytes;
    }

    TempRoot root_;
    std::filesystem::path previous_;
};

// Saving returns 1 when there is no file and 0 once it has written one. Loading returns 2 when it
// had to create the file, filled from the table in memory, and 0 when it read one.
TEST_F(Cameras, LoadCreatesTheFileAndSaveNeverDoes) {
    EXPECT_EQ(SaveCameraNumFile(), 1);
    EXPECT_FALSE(std::filesystem::exists(".__cameranum"));
    CameraNum[0] = 2;
    EXPECT_EQ(LoadCameraNumFile(), 2);
    EXPECT_EQ(File(".__cameranum"), std::string("\x02") + std::string(45, '\0'));

    root_.write("/usr/app/.__cameranum", std::string("\x01\x02", 2));  // short file
    CameraNum[5] = 9;
    EXPECT_EQ(LoadCameraNumFile(), 0);
    EXPECT_EQ(CameraNum[0], 1);
    EXPECT_EQ(CameraNum[1], 2);
    EXPECT_EQ(CameraNum[5], 9);  // beyond the short read: kept
    EXPECT_EQ(SaveCameraNumFile(), 0);
    // Saving brings the short file back to all 46 entries: nine stations of five groups, and one
    // entry for the flat's unit.
    EXPECT_EQ(File(".__cameranum").size(), CAMERA_TABLE_LEN);
}

TEST_F(Cameras, StationCountsSumTheirGroupsAndTheFlatUnitStaysInMemory) {
    ASSERT_EQ(LoadCameraNumFile(), 2);
    const std::uint8_t station3[5] = {2, 1, 0, 3, 0};
    std::copy(station3, station3 + 5, CameraNum.begin() + 10);
    EXPECT_EQ(GetStationCameraNum(3), 6);
    EXPECT_EQ(GetStationCameraNum(0), 0);
    EXPECT_EQ(GetStationCameraNum(11), 0);

    SetCurOSIndex(3);
    // This replaces the first group alone, so the sum becomes 4 + 1 + 0 + 3 = 8. Station 3 is the
    // current one, so the call's camera count follows.
    SetStationCameraNum(3, 4);
    EXPECT_EQ(GetStationCameraNum(3), 8);
    EXPECT_EQ(GetCallVideoNum(), 8);
    EXPECT_EQ(File(".__cameranum")[10], 4);

    SetStationCameraNum(10, 2);
    EXPECT_EQ(GetStationCameraNum(10), 2);
    // Taken while the flat's unit still has 2 cameras in memory; the file must stay the same when
    // they are cleared.
    const std::string saved = File(".__cameranum");
    ClearStationCameraNum(10, 1);
    EXPECT_EQ(GetStationCameraNum(10), 0);
    EXPECT_EQ(File(".__cameranum"), saved);

    SetCurCameraSlot(3);
    // Slot 3 holds 3 cameras, so 8 drops to 5. With 1 as the second argument all five groups go,
    // in the file too.
    ClearStationCameraNum(3, 0);  // only the current slot's group
    EXPECT_EQ(GetStationCameraNum(3), 5);
    ClearStationCameraNum(3, 1);
    EXPECT_EQ(GetStationCameraNum(3), 0);
    EXPECT_EQ(File(".__cameranum")[10], 0);
}

TEST_F(Cameras, SlotFollowsTheSelectedCamera) {
    const std::uint8_t station3[5] = {2, 1, 0, 3, 0};
    std::copy(station3, station3 + 5, CameraNum.begin() + 10);
    SetCurOSIndex(3);
    struct Case {
        int idx, slot;
    };
    // Slot 0 holds cameras 1 and 2, slot 1 holds 3, slot 2 is empty and skipped, and slot 3 holds
    // 4 to 6. Camera 7 is beyond the total of 6 and lands in the last slot, 4.
    for (const auto& c : {Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{4, 3}, Case{6, 3}, Case{7, 4}}) {
        sg_stCallState.VideoIdx = c.idx;
        UpdateCurCameraSlot();
        EXPECT_EQ(GetCurCameraSlot(), c.slot) << "camera " << c.idx;
    }
    SetCurOSIndex(10);  // the flat's unit has one group only
    CameraNum[45] = 2;
    sg_stCallState.VideoIdx = 2;
    UpdateCurCameraSlot();
    EXPECT_EQ(GetCurCameraSlot(), 0);
}

// The last argument is 1 for the next camera and 0 for the previous one. The result is 0 after a
// step, -1 without a station, 1 with a single camera, 2 at the last camera and 3 at the first; at
// an end the index stays put.
TEST_F(Cameras, SteppingStopsAtTheEnds) {
    EXPECT_EQ(StepCallCamera(0, 0, 1), -1);  // no station
    SetCurOSIndex(2);
    sg_stCallState.VideoNum = 1;
    sg_stCallState.VideoIdx = 1;
    EXPECT_EQ(StepCallCamera(0, 0, 1), 1);
    sg_stCallState.VideoNum = 3;
    EXPECT_EQ(StepCallCamera(0, 0, 0), 3);
    EXPECT_EQ(StepCallCamera(0, 0, 1), 0);
    EXPECT_EQ(GetCallVideoIdx(), 2);
    EXPECT_EQ(StepCallCamera(0, 0, 1), 0);
    EXPECT_EQ(StepCallCamera(0, 0, 1), 2);
    EXPECT_EQ(sg_stCallState.VideoIdx, 3);
    EXPECT_EQ(StepCallCamera(0, 0, 0), 0);
    EXPECT_EQ(sg_stCallState.VideoIdx, 2);
}

TEST_F(Cameras, ReportsFillTheGroupsOfKnownUnitsOnly) {
    ASSERT_EQ(LoadCameraNumFile(), 2);
    struct Case {
        std::array<std::uint8_t, 2> src;
        std::array<std::uint8_t, 3> data;
        int index;  // -1: nothing changes
    };
    // A station reports its own count in the first byte, filed at (n - 1) * 5: number 3 goes to
    // 10, and 0x2A 9 to 40. A 0x90 unit names the station in its data and the count in the third
    // byte; unit 2 of station 3 goes to 10 + 2 = 12. Unit 5 would land in the next station's
    // entries and is refused. For the flat, unit 1 alone is accepted, at 45.
    const Case cases[] = {
        {{0x20, 3}, {4, 0, 0}, 10},    {{0x2A, 9}, {5, 0, 0}, 40},    {{0x20, 10}, {5, 0, 0}, -1},
        {{0x90, 2}, {0x20, 3, 7}, 12}, {{0x90, 5}, {0x20, 3, 7}, -1}, {{0x90, 1}, {0x20, 0, 7}, -1},
        {{0x90, 1}, {0x10, 0, 6}, 45}, {{0x90, 2}, {0x10, 0, 6}, -1}, {{0x30, 1}, {1, 1, 1}, -1},
    };
    for (const auto& c : cases) {
        ClearCameraNum();
        CALL_MSG_S m{};
        m.order = 80;
        m.srcaddr = c.src;
        m.len = 3;
        std::copy(c.data.begin(), c.data.end(), m.data.begin());
        SaveCameraReport(m);
        std::array<std::uint8_t, CAMERA_TABLE_LEN> want{};
        // Rows 10 and 40 are the stations' own reports, with the count in the first byte; the 0x90
        // rows have it in the third.
        if (c.index >= 0)
            want[static_cast<std::size_t>(c.index)] = c.index == 10 || c.index == 40 ? c.data[0] : c.data[2];
        EXPECT_EQ(Table(), want) << std::hex << int(c.src[0]) << " " << int(c.src[1]);
    }
}

// The call thread files the bus's camera reports while the camera list's refresh, on the GUI
// thread, clears the table.
TEST_F(Cameras, AReportFiledWhileTheRefreshClearsTheTableIsNoRace) {
    // Loading makes the file first, since saving a report does not create one and the last check
    // reads it.
    ASSERT_EQ(LoadCameraNumFile(), 2);
    CALL_MSG_S m{};
    m.order = 80;
    m.srcaddr = {0x20, 1};
    m.len = 1;
    m.data[0] = 2;
    std::thread callThread([&] {
        for (int i = 0; i < 50; ++i) SaveCameraReport(m);
    });
    for (int i = 0; i < 50; ++i) ClearCameraNum();
    callThread.join();
    // The last clear may have come after the thread's last report, so one more is filed after the
    // join to make the result certain.
    SaveCameraReport(m);
    EXPECT_EQ(GetStationCameraNum(1), 2);
    EXPECT_EQ(File(".__cameranum")[0], 2);
}

TEST_F(Cameras, SafetyKeyIsRewrittenOnlyWhenANewThreeByteKeyArrives) {
    EXPECT_EQ(WriteUnlockSafetyKey(), 1);  // no file yet, none made
    EXPECT_EQ(ReadUnlockSafetyKey(), 2);
    EXPECT_EQ(File(".__safety"), std::string(3, '\0'));
    std::uint8_t buf[3] = {};
    EXPECT_EQ(GetUnlockSafetyKey(buf, 3), 3);
    EXPECT_EQ(buf[0] | buf[1] | buf[2], 0);

    const std::uint8_t key[3] = {0xA1, 0xB2, 0xC3};
    // Two bytes are not a whole key: the call returns 1 and the file keeps its zeros.
    EXPECT_EQ(SaveUnlockSafetyKey(key, 2), 1);
    EXPECT_EQ(File(".__safety"), std::string(3, '\0'));
    EXPECT_EQ(SaveUnlockSafetyKey(key, 3), 0);
    EXPECT_EQ(File(".__safety"), "\xA1\xB2\xC3");
    struct stat before {};
    stat(".__safety", &before);
    EXPECT_EQ(before.st_mode & 0777, 0600u) << "the key is for the station's eyes only";
    EXPECT_EQ(SaveUnlockSafetyKey(key, 3), 1);  // the same key again
    struct stat after {};
    stat(".__safety", &after);
    // Putting a new file in the old one's place would normally change the inode number, so an
    // equal one shows the file was not replaced.
    EXPECT_EQ(before.st_ino, after.st_ino);

    EXPECT_EQ(GetUnlockSafetyKey(buf, 3), 3);
    EXPECT_EQ(buf[2], 0xC3);
    // A buffer too short for the whole key gets 0 as the result.
    EXPECT_EQ(GetUnlockSafetyKey(buf, 2), 0);
}

// Run as on the unit, without the right to read past a file's mode: a file that cannot be read
// is never taken for a missing one and written over with zeros. It is moved aside whole, said
// once, and the store starts anew beside it; where it cannot be moved either (a folder the
// station may not change), it is left as it is and never written.
TEST_F(Cameras, FilesThatCannotBeReadAreMovedAsideOrLeftAloneNeverWrittenOver) {
    // Both stores follow the same rules, so one body tests them through pointers. The bytes are
    // not zero, so a file written over with zeros would show.
    const struct {
        const char* name;
        std::string bytes;
        int (*load)();
        int (*save)();
    } files[] = {
        {".__cameranum", std::string(CAMERA_TABLE_LEN, '\x03'), LoadCameraNumFile, SaveCameraNumFile},
        {".__safety", "\xA1\xB2\xC3", ReadUnlockSafetyKey, WriteUnlockSafetyKey},
    };
    const auto linesNaming = [](const std::string& output, const std::string& name) {
        std::size_t lines = 0;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);) lines += line.find(name) != std::string::npos ? 1 : 0;
        return lines;
    };
    for (const bool folderLocked : {false, true}) {
        for (const auto& f : files) {
            SCOPED_TRACE(std::string(f.name) + (folderLocked ? " in a locked folder" : ""));
            const std::string path = root_.path("/usr/app/") + f.name;
            // The unlocked round leaves a moved file behind, which must not be there when the
            // locked round begins.
            std::filesystem::remove(path + ".bad");
            root_.write(std::string("/usr/app/") + f.name, f.bytes);
            ASSERT_EQ(chmod(path.c_str(), 0), 0);
            // Without write permission on the folder a file can be neither created nor renamed in
            // it.
            ASSERT_EQ(chmod(".", folderLocked ? 0555 : 0755), 0);
            const ProgramResult run = RunWithoutFileRights([&f, folderLocked] {
                // Unusable: 1, cannot open; anew: 2, the zeros written into a new file.
                EXPECT_EQ(f.load(), folderLocked ? 1 : 2);
                EXPECT_EQ(f.save(), folderLocked ? 2 : 0);
                // The checks run in a process of their own, so their failures reach this test
                // through the exit code and the output.
                return testing::Test::HasFailure() ? 1 : 0;
            });
            // The folder is opened again at once, so that the next round can write its files
            // there.
            ASSERT_EQ(chmod(".", 0755), 0);
            EXPECT_EQ(run.exitCode, 0) << run.output;
            EXPECT_EQ(linesNaming(run.output, f.name), 1u) << run.output;
            // The original bytes are expected under the old name in a locked folder and under the
            // .bad name otherwise. The mode is then raised so that the test can read them.
            const std::string kept = folderLocked ? path : path + ".bad";
            ASSERT_EQ(chmod(kept.c_str(), 0600), 0);
            EXPECT_EQ(root_.read(std::string("/usr/app/") + f.name + (folderLocked ? "" : ".bad")), f.bytes);
            if (!folderLocked) {
                EXPECT_EQ(File(f.name), std::string(f.bytes.size(), '\0')) << "the store anew beside it";
                struct stat st {};
                stat(path.c_str(), &st);
                EXPECT_EQ(st.st_mode & 0777, 0600u);
            }
        }
    }
}

}  // namespace
