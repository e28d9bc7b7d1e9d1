// tests/harness/home_sample.h — the installation ha_peer plays and the end-to-end test of the
// whole page drives: one channel of every kind of tile, the values the module answers reads
// with, the security panel's dictionary entry and its media tables, and the statuses that
// follow the station's commands.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "sim_home_module.h"

class HomeSample {
public:
    using Bytes = SimHomeModule::Bytes;

    // The channels of the page.
    enum : std::uint8_t {
        kLight = 0,
        kDimmer = 1,
        kBlind = 2,
        kThermostat = 3,  // two cells high: channel 7 stays empty
        kScene = 4,
        kFan = 5,
        kColourLight = 6,
        kForcedSwitch = 8,
        kForcedBlind = 9,
        kArming = 10,
        kMedia = 11,
        kSplitUnit = 12,
        kAppliance = 13,
        kTimedLight = 14,
        kEntryLight = 15,
        kSystemChannel = 29,  // units, clock, weather and the security panel
    };
    static constexpr std::uint16_t kDictId = 7;
    static constexpr std::uint32_t kDictKey = 0x01020304;
    static constexpr std::uint32_t kPanelValue = 0x11223344;
    static constexpr std::uint8_t kSceneNumber = 5;
    static constexpr int kMediaZone = 1;  // "Kitchen", grouped with zones 2 and 3

    static std::vector<SimHomeModule::Channel> Channels();
    // The whole download, with sequence numbers from `seq` on.
    static std::vector<Bytes> Download(int& seq);

    HomeSample();

    // The frames that answer one frame of the station (CRC checked by the caller).
    std::vector<Bytes> Answer(const Bytes& frame);
    // A status the module reports by itself; the value is kept for later reads.
    Bytes Status(std::uint8_t channel, std::uint8_t datapoint, const Bytes& data);
    // Every value it keeps as a status, in the order the station reads them: the page in its
    // state at once, without waiting for the station's paced reads.
    std::vector<Bytes> Report();
    // Plays the installation on the module: the answers to a frame go out once its
    // acknowledgement has; `show` sees every frame on the line ("recv", "sent", "send").
    void Play(SimHomeModule& module, std::function<void(const char*, const Bytes&)> show = {});

private:
    std::vector<Bytes> SystemInfo();
    struct Kept {
        std::uint8_t channel, datapoint;
        Bytes data;
    };
    Bytes Value(std::uint8_t channel, std::uint8_t dp) const;
    void Keep(std::uint8_t channel, std::uint8_t dp, const Bytes& data);
    int NextSeq() { return seq_++ & 7; }
    std::vector<Bytes> Table(std::uint8_t entry, std::uint8_t type);

    std::mutex lock_;           // the module's thread and the test's
    std::vector<Kept> values_;  // in the order of the station's reads
    int seq_ = 0;
    std::vector<Bytes> pending_;  // the module's thread only
};
