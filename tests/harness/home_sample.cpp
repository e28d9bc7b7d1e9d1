// tests/harness/home_sample.cpp
#include "home_sample.h"

#include <algorithm>
#include <string>

#include "vorn_float16.h"

namespace {

using Bytes = HomeSample::Bytes;
using Module = SimHomeModule;

// Write commands (function codes) and the interface datapoints of their statuses.
constexpr std::uint8_t kSwitch = 129, kBrightness = 131, kSetPoint = 137, kUnitOnOff = 140, kPlay = 145,
                       kPause = 146, kStop = 147;
constexpr std::uint8_t kOnOffPoint = 1, kBrightnessPoint = 2, kSetPointPoint = 7, kPlayStatusPoint = 29,
                       kUnitStatusPoint = 49;
constexpr std::uint8_t kUnitOn = 0x20;  // in the split unit's status word
constexpr std::uint8_t kWriteHeader = 0x10, kReadBit = 0x01;

Bytes Temperature(float celsius) {
    const std::uint16_t code = EncodeFloat16(celsius);
    return {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xFF)};
}

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The media tables of the security panel: zones (type 6) and favourites (type 7), by item.
const std::vector<std::string> kZones = {"Kitchen", "Living room", "Bedroom", "Office"};
const std::vector<std::string> kFavourites = {"Radio One", "Jazz", "Morning mix"};

}  // namespace

std::vector<SimHomeModule::Channel> HomeSample::Channels() {
    using C = SimHomeModule::Channel;
    C thermostat{.channel = kThermostat, .type = 56, .name = "Heating", .option = 1};
    C scene{.channel = kScene, .type = 55, .subType = 12, .name = "Evening"};
    scene.scene = kSceneNumber;
    C arming{.channel = kArming, .type = 132, .name = "Alarm", .option = 2};  // offers mode 4
    arming.dictId = kDictId;
    arming.dictKey = kDictKey;
    return {
        {.channel = kLight, .type = 48, .name = "Hall light"},
        {.channel = kDimmer, .type = 49, .name = "Living room"},
        {.channel = kBlind, .type = 51, .subType = 3, .name = "Blind"},
        thermostat,
        scene,
        {.channel = kFan, .type = 57, .name = "Fan coil"},
        {.channel = kColourLight, .type = 58, .name = "Colour light"},
        {.channel = kForcedSwitch, .type = 53, .name = "Forced switch"},
        {.channel = kForcedBlind, .type = 54, .name = "Forced blind"},
        arming,
        {.channel = kMedia, .type = 96, .name = "Kitchen", .option = kMediaZone - 1},  // counted from 0
        {.channel = kSplitUnit, .type = 163, .name = "Split unit"},
        {.channel = kAppliance, .type = 149, .name = "Washer"},
        {.channel = kTimedLight, .type = 52, .name = "Stairs"},
        {.channel = kEntryLight, .type = 81, .name = "Door light"},
    };
}

std::vector<Bytes> HomeSample::Download(int& seq) {
    std::vector<Module::Package> packages;
    const auto placesUpTo = [&packages](std::size_t channel) {  // places without a device
        while (packages.size() < channel) {
            Module::Package none;
            none.channel = static_cast<std::uint8_t>(packages.size());
            none.type = 0xFFFF;
            packages.push_back(none);
        }
    };
    for (const auto& c : Channels()) {
        placesUpTo(c.channel);
        packages.push_back(Module::ChannelPackage(c));
    }
    placesUpTo(kSystemChannel);
    Module::Package units;
    units.channel = kSystemChannel;
    units.idField = 448;
    units.type = 26;
    units.at = {{17, 1}, {18, 1}};  // degrees Celsius, metres per second
    packages.push_back(units);
    std::vector<Bytes> out = {Module::ClearFrame(seq++ & 7)};
    for (const auto& p : packages) out.push_back(Module::ConfigFrame(p.bytes(), seq++ & 7));
    out.push_back(Module::RunFrame(static_cast<int>(packages.size()), seq++ & 7));
    return out;
}

HomeSample::HomeSample() {
    Bytes cipher(16);
    for (std::size_t i = 0; i < cipher.size(); ++i) cipher[i] = static_cast<std::uint8_t>(i);
    const Bytes entry = {0x00, kDictId, 0x01, 0x02, 0x03, 0x04};  // the dictionary id and key
    Bytes value = {0x11, 0x22, 0x33, 0x44};
    value.insert(value.end(), entry.begin(), entry.end());
    Bytes key = entry;
    key.insert(key.end(), cipher.begin(), cipher.end());
    values_ = {
        {kSystemChannel, 24, value},
        {kSystemChannel, 26, key},
        {kLight, 1, {1}},
        {kDimmer, 1, {1}},
        {kDimmer, 2, {0x80}},  // 50 %
        {kThermostat, 10, {1}},
        {kThermostat, 11, {0x21}},  // normal mode, heating
        {kThermostat, 6, Temperature(21.5F)},
        {kThermostat, 7, Temperature(21.0F)},
        {kThermostat, 8, {2}},  // its fan at level 2, set by hand
        {kThermostat, 9, {1}},
        {kColourLight, 26, {0}},  // colour mode
        {kColourLight, 1, {1}},
        {kColourLight, 2, {0xFF}},
        {kColourLight, 21, {0x00, 0x00, 0xFF, 0xFF}},  // red
        {kForcedSwitch, 12, {1}},
        {kArming, 38, {0, 0, 0, 0}},  // disarmed
        {kMedia, kPlayStatusPoint, {1}},
        {kMedia, 30, Text("Morning song")},
        {kMedia, 33, {0x80}},
        {kMedia, 35, {0, 0, 0, 0x07}},  // zones 1, 2 and 3
        {kMedia, 37, Text("The quartet")},
        {kSplitUnit, 6, Temperature(23.0F)},
        {kSplitUnit, 7, Temperature(22.0F)},
        {kSplitUnit, 48, {0, 0, 0, 0x1F}},
        {kSplitUnit, kUnitStatusPoint, {0, 0, 0, kUnitOn | 1}},
        {kAppliance, 45, {0x7F, 0xFF}},  // no temperatures
        {kAppliance, 46, {0x7F, 0xFF}},
        {kAppliance, 40, {1}},  // switched on, no programme running
    };
}

std::vector<Bytes> HomeSample::Answer(const Bytes& frame) {
    if (frame.size() < 6) return {};
    std::lock_guard guard(lock_);
    const std::uint8_t type = frame[0] & 7;
    const Bytes payload(frame.begin() + 3, frame.end() - 2);
    if (type == 0 && payload[0] == 0x10) return SystemInfo();
    if (type == 2 && payload.size() == 8 && payload[0] == 0xF8 && payload[5] == 0x00)
        return Table(payload[6], payload[7]);
    if (type != 1 || payload.size() < 3) return {};
    const std::uint8_t head = payload[0];
    const std::uint8_t channel = payload[1];
    if ((head & kReadBit) != 0) {
        const std::uint8_t dp = payload.size() >= 4 && payload[2] == 0x01 ? payload[3] : payload[2];
        return {Module::ChannelStatus(channel, dp, Value(channel, dp), NextSeq())};
    }
    if (head != kWriteHeader || payload.size() < 4) return {};
    const Bytes data(payload.begin() + 3, payload.end());
    const auto report = [&](std::uint8_t dp, const Bytes& d) {
        Keep(channel, dp, d);
        return std::vector<Bytes>{Module::ChannelStatus(channel, dp, d, NextSeq())};
    };
    switch (payload[2]) {
        case kSwitch:
            return report(kOnOffPoint, {data[0]});
        case kBrightness:
            return report(kBrightnessPoint, {data[0]});
        case kSetPoint:
            return data.size() >= 2 ? report(kSetPointPoint, {data[0], data[1]}) : std::vector<Bytes>{};
        case kUnitOnOff: {
            Bytes status = Value(channel, kUnitStatusPoint);
            status.back() =
                static_cast<std::uint8_t>(data[0] != 0 ? status.back() | kUnitOn : status.back() & ~kUnitOn);
            return report(kUnitStatusPoint, status);
        }
        case kPlay:
            return report(kPlayStatusPoint, {1});
        case kPause:
            return report(kPlayStatusPoint, {2});
        case kStop:
            return report(kPlayStatusPoint, {0});
        default:
            return {};
    }
}

Bytes HomeSample::Status(std::uint8_t channel, std::uint8_t datapoint, const Bytes& data) {
    std::lock_guard guard(lock_);
    Keep(channel, datapoint, data);
    return Module::ChannelStatus(channel, datapoint, data, NextSeq());
}

std::vector<Bytes> HomeSample::Report() {
    std::lock_guard guard(lock_);
    std::vector<Bytes> out;
    for (const Kept& k : values_)
        out.push_back(Module::ChannelStatus(k.channel, k.datapoint, k.data, NextSeq()));
    return out;
}

void HomeSample::Play(SimHomeModule& module, std::function<void(const char*, const Bytes&)> show) {
    module.watch([this, &module, show = std::move(show)](const char* direction, const Bytes& bytes) {
        if (show) show(direction, bytes);
        if (std::string(direction) == "recv") {
            if (VORNCheckCrc(bytes.data(), bytes.size()) != 0) pending_ = Answer(bytes);
            return;
        }
        for (const Bytes& frame : pending_) {
            module.send(frame);
            if (show) show("send", frame);
        }
        pending_.clear();
    });
}

std::vector<Bytes> HomeSample::SystemInfo() {
    // A station asks when it starts and when its desktop is up: each time it gets the whole
    // configuration, so that the desktop hears of it too.
    std::vector<Bytes> out = {Module::SystemInfoReply(1, 2, 3, 0x0001, 0x00000001, NextSeq())};
    const std::vector<Bytes> download = Download(seq_);
    out.insert(out.end(), download.begin(), download.end());
    return out;
}

Bytes HomeSample::Value(std::uint8_t channel, std::uint8_t dp) const {
    const auto it = std::find_if(values_.begin(), values_.end(),
                                 [&](const Kept& k) { return k.channel == channel && k.datapoint == dp; });
    return it != values_.end() ? it->data : Bytes(4, 0);  // enough for any plain datapoint
}

void HomeSample::Keep(std::uint8_t channel, std::uint8_t dp, const Bytes& data) {
    const auto it = std::find_if(values_.begin(), values_.end(),
                                 [&](const Kept& k) { return k.channel == channel && k.datapoint == dp; });
    if (it != values_.end())
        it->data = data;
    else
        values_.push_back({channel, dp, data});
}

// The answer to a page request: the entry of the table, with the number of entries after it.
std::vector<Bytes> HomeSample::Table(std::uint8_t entry, std::uint8_t type) {
    const std::vector<std::string>* table = type == 6 ? &kZones : type == 7 ? &kFavourites : nullptr;
    if (table == nullptr || entry < 1 || entry > table->size())
        return {Module::SecurityFrame({0xF9, 0x00, 0x00, 0x00, 0x00, 0x80}, NextSeq())};  // none
    const auto more = static_cast<std::uint8_t>(table->size() - entry);
    return {Module::SecurityInfo(more, entry, type, static_cast<std::uint8_t>(entry - 1), 0,
                                 (*table)[entry - 1u], NextSeq())};
}
