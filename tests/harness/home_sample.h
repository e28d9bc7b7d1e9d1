// tests/harness/home_sample.h — the installation ha_peer plays and the end-to-end test of the
// whole page drives: one channel of every kind of tile, two window sensors, the values the
// module answers reads with, the security panel's dictionary entry and its tables (a window
// group and its members, media zones and favourites), and the statuses a real channel reports
// after each command of the station.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "sim_home_module.h"

class HomeSample {
public:
    using Bytes = SimHomeModule::Bytes;
    using Channel = SimHomeModule::Channel;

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
        kSystemChannel = 29,  // units, clock, weather, energy and the security panel
        kFirstWindow = 30,    // the window sensors, members 1 and 2 of the panel's group 1
    };
    static constexpr int kWindows = 2;
    static constexpr std::uint16_t kDictId = 7;
    static constexpr std::uint32_t kDictKey = 0x01020304;
    static constexpr std::uint32_t kPanelValue = 0x11223344;
    static constexpr std::uint8_t kSceneNumber = 5;
    static constexpr int kMediaZone = 1;  // "Kitchen", grouped with zones 2 and 3

    static std::vector<Channel> Channels();
    // The whole download, with sequence numbers from `seq` on.
    static std::vector<Bytes> Download(int& seq);

    HomeSample();

    // The frames that answer one frame of the station (CRC checked by the caller). An attempt the
    // station makes again of the frame answered last gets none: the module took the first one,
    // only its ACK came after the station's wait, and it acts on a frame once.
    std::vector<Bytes> Answer(const Bytes& frame);
    // A status the module reports by itself; the value is kept for later reads.
    Bytes Status(std::uint8_t channel, std::uint8_t datapoint, const Bytes& data);
    // A status reported once and not kept (an alarm or a fault: later reads answer the value
    // kept before it).
    Bytes Event(std::uint8_t channel, std::uint8_t datapoint, const Bytes& data);
    // The value kept for a datapoint (four zero bytes when none is).
    Bytes Kept(std::uint8_t channel, std::uint8_t datapoint);
    // Every value it keeps as a status, in the order the station reads them: the page in its
    // state at once, without waiting for the station's paced reads.
    std::vector<Bytes> Report();
    // A new configuration of these page channels (the window sensors and the system channel
    // stay), downloaded now and after each system-information request from now on.
    std::vector<Bytes> Reinstall(const std::vector<Channel>& page);
    // Plays the installation on the module: the answers to a frame go out once its
    // acknowledgement has; after each download the first read of the station is answered with
    // every kept value too, the panel's key among them, so that the page and the arming tile
    // work at once; `show` sees every frame on the line ("recv", "sent", "send").
    void Play(SimHomeModule& module, std::function<void(const char*, const Bytes&)> show = {});

private:
    std::vector<Bytes> SystemInfo();
    // The statuses that follow a write command of the station.
    std::vector<Bytes> Command(std::uint8_t channel, std::uint8_t function, const Bytes& data);
    struct KeptValue {
        std::uint8_t channel, datapoint;
        Bytes data;
    };
    Bytes Value(std::uint8_t channel, std::uint8_t dp) const;
    void Keep(std::uint8_t channel, std::uint8_t dp, const Bytes& data);
    int TypeOf(std::uint8_t channel) const;
    int NextSeq() { return seq_++ & 7; }
    std::vector<Bytes> Table(std::uint8_t entry, std::uint8_t type);
    std::vector<Bytes> ReportLocked();

    std::mutex lock_;                // the module's thread and the test's
    std::vector<KeptValue> values_;  // in the order of the station's reads
    std::vector<Channel> page_;
    int seq_ = 0;
    bool reportOnRead_ = false;   // a download went out: report all with the next read's answer
    Bytes answered_;              // the last frame answered
    std::vector<Bytes> pending_;  // the module's thread only
};
