// src/Logic/cameranum.cpp
#include "cameranum.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "CallMsg.h"
#include "callstate.h"
#include "desktop_link.h"
#include "record_files.h"

namespace {

// Keeps the camera counts per station and group in a table of atomic bytes, and the unlock key
// under a lock of its own, each backed by a file. Counts come in through SaveCameraReport and
// SetStationCameraNum, are summed per station, and decide which select order goes out for the
// call's current camera index. LoadFile and SaveFile serve both files. Only loading creates a
// missing file, so a load has to come first for later saves to reach the disk.
constexpr const char* kCameraFile = "./.__cameranum";
constexpr const char* kSafetyFile = "./.__safety";  // the key that guards the door-open order
constexpr int kGroups = 5;
constexpr int kCamerasChanged = 22;  // desktop code: a station's camera list changed

using SafetyKey = std::array<std::uint8_t, SAFETY_KEY_LEN>;

struct Cameras {
    std::mutex fileLock;  // one writer of each file at a time
    CameraTable table{};
    std::mutex keyLock;  // the key is read by the bus threads while a later start-up try loads it
    SafetyKey key{};
};

Cameras& cameras() {
    static Cameras c;
    return c;
}

// Returns a copy, so callers can compare the key or write it to the file without holding keyLock.
SafetyKey Key() {
    std::lock_guard lock(cameras().keyLock);
    return cameras().key;
}

// Index of a group's byte, or -1 outside the table (station 10 has group 0 only).
int GroupIndex(int station, int group) {
    if (group < 0 || group >= kGroups) return -1;
    if (station == CAMERA_STATION_FLAT) return group == 0 ? static_cast<int>(CAMERA_TABLE_LEN) - 1 : -1;
    if (station < 1 || station > 9) return -1;
    // Station 3, group 2 gives 5 * 2 + 2 = 12. Station 9, group 4 gives 44, which leaves byte 45
    // to the flat.
    return kGroups * (station - 1) + group;
}

// A group outside the table counts as 0, so callers may loop over all five groups for station 10
// as well.
int GroupCount(int station, int group) {
    const int i = GroupIndex(station, group);
    return i < 0 ? 0 : cameras().table[static_cast<std::size_t>(i)].load();
}

bool Exists(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0;
}

std::string_view View(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Loads up to dst.size() bytes; the file is created from dst when missing, empty or moved aside
// as unreadable. One that could neither be read nor be moved aside is left as it is.
int LoadFile(const char* path, std::span<std::uint8_t> dst) {
    std::lock_guard lock(cameras().fileLock);
    const RecordFileContent file = RecordFileLoad(path, dst.size());
    if (file.state == RecordFileState::Unusable) return 1;
    if (!file.bytes.empty()) {
        std::copy_n(file.bytes.begin(), std::min(file.bytes.size(), dst.size()), dst.begin());
        return 0;
    }
    // dst still holds what the caller put in, so the current table or key becomes the first
    // content of the file.
    return RecordFileWrite(path, View(dst)) ? 2 : 1;
}

// Rewrites an existing file.
int SaveFile(const char* path, std::span<const std::uint8_t> src) {
    std::lock_guard lock(cameras().fileLock);
    if (!Exists(path)) return 1;
    return RecordFileWrite(path, View(src)) ? 0 : 2;
}

// The table as it stands.
std::array<std::uint8_t, CAMERA_TABLE_LEN> TableBytes() {
    std::array<std::uint8_t, CAMERA_TABLE_LEN> bytes{};
    std::copy(cameras().table.begin(), cameras().table.end(), bytes.begin());
    return bytes;
}

}  // namespace

CameraTable* CameraNumTable() {
    return &cameras().table;
}

void ClearCameraNum() {
    for (auto& count : cameras().table) count = 0;
}

int LoadCameraNumFile() {
    auto bytes = TableBytes();
    const int result = LoadFile(kCameraFile, bytes);
    // When nothing was read, these are the same bytes that TableBytes took before the load.
    std::copy(bytes.begin(), bytes.end(), cameras().table.begin());
    return result;
}

int SaveCameraNumFile() {
    return SaveFile(kCameraFile, TableBytes());
}

void SetStationCameraNum(int station, int count) {
    const int i = GroupIndex(station, 0);
    // A station outside 1..10 changes no byte, but the save and the refresh of the call's count
    // below still run.
    if (i >= 0) cameras().table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(count);
    SaveCameraNumFile();
    SetCallVideoNum(GetStationCameraNum(GetCurOSIndex()));
}

void ClearStationCameraNum(int station, int mode) {
    auto& t = cameras().table;
    if (station == CAMERA_STATION_FLAT) {
        t[CAMERA_TABLE_LEN - 1] = 0;
        return;
    }
    if (GroupIndex(station, 0) < 0) return;
    for (int g = 0; g < kGroups; ++g)
        if (mode == 1 || g == GetCurCameraSlot()) t[static_cast<std::size_t>(GroupIndex(station, g))] = 0;
    SaveCameraNumFile();
}

int GetStationCameraNum(int station) {
    if (GroupIndex(station, 0) < 0) return 0;
    int sum = 0;
    for (int g = 0; g < kGroups; ++g) sum += GroupCount(station, g);
    // Keeps the sum in a byte's range: counts of 200 and 100 give 300, returned as 44.
    return sum & 0xFF;
}

void UpdateCallVideoNum(int station) {
    sg_iCallVideoNum = GetStationCameraNum(station);
    if (sg_iCallVideoNum != 0) DesktopNotify(MSG_COMMOND_CMD, kCamerasChanged, station);
}

void UpdateCurCameraSlot() {
    const int station = GetCurOSIndex();
    int slot = 0;
    int sum = 0;
    // With counts 2, 1, 0, 3 and VideoIdx 4 the running sums are 2, 3, 3, 6, so the loop stops at
    // slot 3. Group 4 is not summed: an index beyond the first four groups ends there.
    for (int g = 0; g < kGroups - 1; ++g) {
        sum += GroupCount(station, g);
        if (sg_stCallState.VideoIdx <= sum) break;
        ++slot;
    }
    SetCurCameraSlot(slot);
}

void SendCameraSelectCmd() {
    if (GetCallCameraInfoFlag() == 0 && sg_stCallState.VideoMode == 1) return;
    UpdateCurCameraSlot();
    if (sg_stCallState.VideoIdx <= GroupCount(GetCurOSIndex(), 0))
        uart_send_msg(25, 1);  // a camera of the station itself
    else
        uart_send_msg(82, 1);  // a camera of an extension unit
}

int StepCallCamera(int, int, int forward) {
    if (GroupIndex(GetCurOSIndex(), 0) < 0) return -1;
    const int num = sg_stCallState.VideoNum;
    const int idx = sg_stCallState.VideoIdx;
    if (num < 2) return 1;
    if (forward && idx >= num) return 2;
    if (!forward && idx <= 1) return 3;
    // Has to precede the select command, which takes the camera index from the call state.
    SetCallVideoIdx(forward ? idx + 1 : idx - 1);
    SendCameraSelectCmd();
    return 0;
}

int SendSwitchCameraCmd(int station, int camera) {
    // One above GroupIndex for the same station and group: station 1, camera 1 gives 5 + 1 - 4 =
    // 2, and station 2, camera 0 gives 6.
    return uart_send_msg(81, station * kGroups + camera - 4);
}

void SaveCameraReport(const CALL_MSG_S& m) {
    constexpr int kOutdoor = 2, kExtension = 9, kIndoor = 1;
    // The high half of the first address byte is the unit type: 0x20 is an outdoor station, 0x90
    // an extension unit.
    const int type = m.srcaddr[0] >> 4;
    const int number = m.srcaddr[1];
    int index = -1;
    std::uint8_t count = 0;
    if (type == kOutdoor && m.len >= 1 && number >= 1 && number <= 9) {
        index = GroupIndex(number, 0);
        count = m.data[0];
    } else if (type == kExtension && m.len >= 3 && number >= 1 && number <= 4) {
        const int owner = m.data[0] >> 4;
        // The extension's own number is the group within its owner's five bytes: unit 2 of station
        // 3 sets byte 12. An owner number outside 1..9 gives -1.
        if (owner == kOutdoor) index = GroupIndex(m.data[1], number);
        if (owner == kIndoor && number == 1) index = static_cast<int>(CAMERA_TABLE_LEN) - 1;
        count = m.data[2];
    }
    // Other unit types, short messages and numbers out of range end here, with table and file
    // untouched.
    if (index < 0) return;
    cameras().table[static_cast<std::size_t>(index)] = count;
    SaveCameraNumFile();
}

int ReadUnlockSafetyKey() {
    // Works on a copy so that keyLock is not held during file access. If nothing is read, the old
    // key is put back.
    SafetyKey key = Key();
    const int result = LoadFile(kSafetyFile, key);
    std::lock_guard lock(cameras().keyLock);
    cameras().key = key;
    return result;
}

int WriteUnlockSafetyKey() {
    return SaveFile(kSafetyFile, Key());
}

int SaveUnlockSafetyKey(const std::uint8_t* data, int len) {
    if (data == nullptr || len != static_cast<int>(SAFETY_KEY_LEN)) return 1;
    {
        std::lock_guard lock(cameras().keyLock);
        auto& key = cameras().key;
        if (std::equal(key.begin(), key.end(), data)) return 1;
        std::copy(data, data + SAFETY_KEY_LEN, key.begin());
    }
    // Called only after the block above has released keyLock, because Key() locks it again and a
    // std::mutex is not recursive.
    WriteUnlockSafetyKey();
    return 0;
}

int GetUnlockSafetyKey(std::uint8_t* buf, int size) {
    const SafetyKey key = Key();
    if (std::all_of(key.begin(), key.end(), [](std::uint8_t b) { return b == 0; })) return 3;
    // A null or too small buffer gets nothing: either all three bytes are copied or none.
    if (buf == nullptr || size < static_cast<int>(SAFETY_KEY_LEN)) return 0;
    std::copy(key.begin(), key.end(), buf);
    return 3;
}
