// tests/src/Logic/call_records.h — the call history a call machine writes, read back in the
// test's process: a fresh store for each case, and its records as the action and the name.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "bus_msg.h"
#include "callhistory.h"
#include "callnotify.h"
#include "mediainterface.h"
#include "systemConfig.h"
#include "temp_root.h"
#include "udp_listener.h"

struct CallRecord {
    std::uint32_t action;
    std::string name;
    std::uint32_t snapshots = 0;
    auto operator<=>(const CallRecord&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const CallRecord& r) {
    return out << "{" << r.action << ", \"" << r.name << "\", " << r.snapshots << "}";
}

// An empty call history, open for the call machine; `seed` added first (oldest first).
inline void FreshCallHistory(const TempRoot& root, const std::vector<CallRecord>& seed = {}) {
    CallHistoryDeInit();
    std::filesystem::remove(root.path("/usr/mnt/userdata/call_history_list.dat"));
    ASSERT_EQ(CallHistoryInit(), 1);
    for (const CallRecord& r : seed) ASSERT_EQ(CallHistory_AddRecord(r.action, 0, 0, r.name.c_str()), 1);
}

// The records, newest first, once every record the call logic queued is written.
inline std::vector<CallRecord> CallRecords() {
    StopCallWorkers();
    std::vector<CallRecord> records;
    std::array<std::uint8_t, CALLHISTORY_ITEM_SIZE> item{};
    for (int index = 0; CallHistory_GetData(index, item.data()) == 1; ++index)
        records.push_back({item[4], std::string(reinterpret_cast<const char*>(item.data()) + 16), item[45]});
    return records;
}

// The automatic and the key's snapshots switched on for a test, and back as they were after it.
class SnapshotsSwitchedOn {
public:
    SnapshotsSwitchedOn() {
        for (const auto set :
             {SetAutosnapStatus, SetEngineerAutoSnapshotStatus, SetEngineerManualSnapshotStatus})
            set(1);
    }
    ~SnapshotsSwitchedOn() {
        SetAutosnapStatus(was_[0]);
        SetEngineerAutoSnapshotStatus(was_[1]);
        SetEngineerManualSnapshotStatus(was_[2]);
    }
    SnapshotsSwitchedOn(const SnapshotsSwitchedOn&) = delete;
    SnapshotsSwitchedOn& operator=(const SnapshotsSwitchedOn&) = delete;

private:
    const int was_[3] = {GetAutosnapStatus(), GetEngineerAutoSnapshotStatus(),
                         GetEngineerManualSnapshotStatus()};
};

// Whether the callback of a snapshot the call logic took told the call port (a `Msg` of the
// protocol) that the snapshot is over.
template <typename Msg>
bool SnapshotReported(UdpListener& call) {
    while (const auto d = call.receive(std::chrono::seconds(5))) {
        Msg m{};
        std::copy_n(d->begin(), std::min(d->size(), sizeof m), reinterpret_cast<std::uint8_t*>(&m));
        if (m.order == CMD_PRIVATE && m.data[0] == PRIV_CALL_SNAPSHOT_DONE) return true;
    }
    return false;
}
