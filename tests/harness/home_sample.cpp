// tests/harness/home_sample.cpp
#include "home_sample.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <string>

#include "vorn_commands.h"
#include "vorn_float16.h"

namespace {

using Bytes = HomeSample::Bytes;
using Module = SimHomeModule;

// The interface datapoints of the statuses that follow the write commands.
namespace fn = vorn_function;

// Only channel and datapoint together name a value: 2 is the brightness of a light and the state
// of a window channel. Equal numbers here therefore do not clash, and the kept values are searched
// by both.
enum Point : std::uint8_t {
    kOnOffPoint = 1,
    kBrightnessPoint = 2,
    kMovementPoint = 3,
    kPositionPoint = 4,
    kSetPointPoint = 7,
    kFanLevelPoint = 8,
    kThermostatOnPoint = 10,
    kThermostatModePoint = 11,
    kForcedPoint = 12,
    kColourPoint = 21,
    kColourTemperaturePoint = 22,
    kEntryPoint = 25,
    kPlayStatusPoint = 29,
    kMutePoint = 32,
    kVolumePoint = 33,
    kGroupsPoint = 35,
    kFavouritePoint = 36,
    kArmStatePoint = 38,
    kFanLevelFeedbackPoint = 47,
    kUnitStatusPoint = 49,
    kWindowStatePoint = 2,  // on the window channels
    kPanelValuePoint = 24,  // on the system channel
    kPanelKeyPoint = 26,
};
// Device types whose statuses differ for one function.
constexpr int kFanCoilType = 57, kSplitUnitType = 163, kWindowType = 75;
// The split unit's status word: its mode (bits 0-2), fan level (bits 3-4), on (bit 5) and swing
// (bits 6-7).
constexpr std::uint8_t kUnitOn = 0x20, kUnitFanShift = 3, kUnitSwingOn = 0x40;
// With kUnitOn these masks cover the status byte exactly once (0x07 + 0x18 + 0x20 + 0xC0 = 0xFF),
// so one field can be changed while the other three stay as they were.
constexpr std::uint8_t kUnitModeBits = 0x07, kUnitFanBits = 0x18, kUnitSwingBits = 0xC0;
constexpr std::uint8_t kBlindUp = 2, kBlindDown = 3, kBlindStopped = 0;
constexpr int kBlindStepSize = 51;  // a fifth of the travel: one level of the tile's picture
constexpr std::uint8_t kModeComfort = 0x04, kModeHeating = 0x21;  // the thermostat's mode byte
constexpr std::uint8_t kHalfLevel = 0x80;
// Bit 0 of a channel request's first byte marks a read; Answer tests it before it compares the
// byte with the write header.
constexpr std::uint8_t kWriteHeader = 0x10, kReadBit = 0x01;
constexpr std::size_t kKeyAt = 6, kKeySize = 16;  // the cipher key after the dictionary entry

// The 16-bit code is stored high byte first, the same two-byte form in which a set point written
// by the station is kept.
Bytes Temperature(float celsius) {
    const std::uint16_t code = EncodeFloat16(celsius);
    return {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xFF)};
}

// The characters alone, without terminator or length: the vector's size is the length of the text.
Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The panel's information tables by type: item number, digit character (types 1 to 3) and text.
// One window group (type 1) with its two members (type 2, naming the group by its digit), the
// media zones (type 6) and favourites (type 7).
struct TableEntry {
    std::uint8_t item;
    char digit;
    std::string text;
};
// The tables are static, so the returned pointer stays valid; null means there is no such table,
// which Table answers with its "none" frame. Table pages by place in the vector and not by item,
// because the items of zones and favourites count from 0 and those of groups and members from 1.
const std::vector<TableEntry>* TableOf(std::uint8_t type) {
    static const std::vector<TableEntry> kGroups = {{1, '5', "Ground floor"}};
    static const std::vector<TableEntry> kMembers = {{1, '1', "Kitchen window"}, {2, '1', "Terrace door"}};
    static const std::vector<TableEntry> kZones = {
        {0, 0, "Kitchen"}, {1, 0, "Living room"}, {2, 0, "Bedroom"}, {3, 0, "Office"}};
    static const std::vector<TableEntry> kFavourites = {
        {0, 0, "Radio One"}, {1, 0, "Jazz"}, {2, 0, "Morning mix"}};
    switch (type) {
        case 1:
            return &kGroups;
        case 2:
            return &kMembers;
        case 6:
            return &kZones;
        case 7:
            return &kFavourites;
        default:
            return nullptr;
    }
}

// The window sensors: members 1 and 2 of group 1 (option = group << 8 | member).
std::vector<SimHomeModule::Channel> WindowSensors() {
    std::vector<SimHomeModule::Channel> out;
    // i = 0 gives option 0x0101 and i = 1 gives 0x0102. The high byte is the item of the window
    // group and the low byte the item of the member in TableOf, so the sensors and those two
    // tables have to change together.
    for (int i = 0; i < HomeSample::kWindows; ++i)
        out.push_back({.channel = static_cast<std::uint8_t>(HomeSample::kFirstWindow + i),
                       .type = kWindowType,
                       .name = "",
                       .option = static_cast<std::uint16_t>(0x0100 | (i + 1))});
    return out;
}

// A download of the page channels, the system channel and the window sensors, each at its place.
std::vector<Bytes> DownloadOf(const std::vector<SimHomeModule::Channel>& page, int& seq) {
    std::vector<Module::Package> packages;
    const auto placesUpTo = [&packages](std::size_t channel) {  // places without a device
        // A package's index has to equal its channel number. With channels 0 to 3 placed, asking
        // for channel 6 appends placeholders 4 and 5, and the device lands at index 6. A channel
        // below the current size adds no placeholder and would land at the wrong index, so the
        // page has to be in rising order without duplicates and end below the system channel.
        while (packages.size() < channel) {
            Module::Package none;
            none.channel = static_cast<std::uint8_t>(packages.size());
            none.type = 0xFFFF;
            packages.push_back(none);
        }
    };
    for (const auto& c : page) {
        placesUpTo(c.channel);
        packages.push_back(Module::ChannelPackage(c));
    }
    placesUpTo(HomeSample::kSystemChannel);
    Module::Package units;
    units.channel = HomeSample::kSystemChannel;
    units.idField = 448;
    units.type = 26;
    units.at = {{17, 1}, {18, 1}};  // degrees Celsius, metres per second
    packages.push_back(units);
    for (const auto& w : WindowSensors()) {
        placesUpTo(w.channel);
        packages.push_back(Module::ChannelPackage(w));
    }
    // The clear frame comes first, then one frame for each package, then the run frame with the
    // number of packages, placeholders included. The sequence number sent wraps after 7 to 0,
    // while seq itself counts on, so the caller can number its next frames from it.
    std::vector<Bytes> out = {Module::ClearFrame(seq++ & 7)};
    for (const auto& p : packages) out.push_back(Module::ConfigFrame(p.bytes(), seq++ & 7));
    out.push_back(Module::RunFrame(static_cast<int>(packages.size()), seq++ & 7));
    return out;
}

// The arm request's block, deciphered with the panel's key; empty when it cannot be.
Bytes Decipher(const Bytes& key, const Bytes& block) {
    // Takes exactly one 16-byte block and a 16-byte key. Any other size gives the empty result, on
    // which the arm command changes and reports nothing.
    if (key.size() != kKeySize || block.size() != kKeySize) return {};
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                              EVP_CIPHER_CTX_free);
    // OpenSSL asks for room for the input and one more block in an update.
    Bytes out(2 * kKeySize);
    int n = 0;
    // Padding has to be off before the update. With it on, OpenSSL holds the last block back for
    // the final call, n would be 0 and every request would be refused; with it off the block comes
    // out at once and no final call is needed.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out.data(), &n, block.data(), static_cast<int>(block.size())) != 1 ||
        n != static_cast<int>(kKeySize))
        return {};
    out.resize(kKeySize);
    return out;
}

// A relative step (4-bit code: bit 3 up, bits 0-2 the step, 1 the whole range, 0 stop) applied to
// a level 0..255; the level as it was for a stop.
std::uint8_t Stepped(std::uint8_t level, std::uint8_t code) {
    // The sizes are 255 for step 1, 127 for step 2, 63 for step 3, down to 3 for step 7. Code 0x0B
    // is up by step 3 and takes level 128 to 191; code 0x09 would take it to 383, which is clamped
    // to 255.
    const int step = code & 7;
    if (step == 0) return level;
    const int size = 255 >> (step - 1);
    return static_cast<std::uint8_t>(std::clamp((code & 8) != 0 ? level + size : level - size, 0, 255));
}

}  // namespace

// The list has to stay in rising channel order for DownloadOf. The types matter beyond the
// download: Command looks them up through TypeOf to answer a fan coil or a split unit differently
// from the other channels.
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
        {.channel = kFan, .type = kFanCoilType, .name = "Fan coil"},
        {.channel = kColourLight, .type = 58, .name = "Colour light"},
        {.channel = kForcedSwitch, .type = 53, .name = "Forced switch"},
        {.channel = kForcedBlind, .type = 54, .name = "Forced blind"},
        arming,
        {.channel = kMedia, .type = 96, .name = "Kitchen", .option = kMediaZone - 1},  // counted from 0
        {.channel = kSplitUnit, .type = kSplitUnitType, .name = "Split unit"},
        {.channel = kAppliance, .type = 149, .name = "Washer"},
        {.channel = kTimedLight, .type = 52, .name = "Stairs"},
        {.channel = kEntryLight, .type = 81, .name = "Door light"},
    };
}

// Numbers the frames from the caller's counter and leaves it past the last one; the sample's own
// counter and kept values are not touched.
std::vector<Bytes> HomeSample::Download(int& seq) {
    return DownloadOf(Channels(), seq);
}

HomeSample::HomeSample() : page_(Channels()) {
    Bytes cipher(kKeySize);
    for (std::size_t i = 0; i < cipher.size(); ++i) cipher[i] = static_cast<std::uint8_t>(i);
    const Bytes entry = {0x00, kDictId, 0x01, 0x02, 0x03, 0x04};  // the dictionary id and key
    Bytes value = {0x11, 0x22, 0x33, 0x44};
    value.insert(value.end(), entry.begin(), entry.end());
    // Six entry bytes followed by the sixteen of the cipher key, 22 in all. The arm command cuts
    // the key out by this layout, so kKeyAt has to follow any change of the entry's size.
    Bytes key = entry;
    key.insert(key.end(), cipher.begin(), cipher.end());
    // Report sends the values in this order, and Keep overwrites a value in its place, so the
    // order holds when values change. A datapoint that is not listed reads as four zero bytes
    // until something is kept for it.
    values_ = {
        {kSystemChannel, kPanelValuePoint, value},
        {kSystemChannel, kPanelKeyPoint, key},
        {kLight, 1, {1}},
        {kDimmer, 1, {1}},
        {kDimmer, 2, {0x80}},  // 50 %
        {kThermostat, 10, {1}},
        {kThermostat, 11, {kModeHeating}},  // normal mode, heating
        {kThermostat, 6, Temperature(21.5F)},
        {kThermostat, 7, Temperature(21.0F)},
        {kThermostat, 8, {2}},  // its fan at level 2, set by hand
        {kThermostat, 9, {1}},
        {kColourLight, 26, {0}},  // colour mode
        {kColourLight, 1, {1}},
        {kColourLight, 2, {0xFF}},
        {kColourLight, 21, {0x00, 0x00, 0xFF, 0xFF}},  // red
        {kForcedSwitch, 12, {1}},
        {kArming, kArmStatePoint, {0, 0, 0, 0}},  // disarmed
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
    // Three bytes stand before the payload and two CRC bytes after it, so six is the least size at
    // which payload[0] exists.
    if (frame.size() < 6) return {};
    std::lock_guard guard(lock_);
    // The same sequence number, type and payload; a lower retry count (bits 7-6), and so another CRC.
    constexpr std::uint8_t kRetryBits = 0xC0;
    // A first sending has both retry bits set and so is not taken for a repeat, even when it
    // equals the frame before it. First byte 0xD1 followed by 0x91 with the same bytes after it is
    // a repeat: the low six bits are 0x11 in both. Without this test a repeated dim step would be
    // applied twice.
    const bool again = (frame[0] & kRetryBits) != kRetryBits && answered_.size() == frame.size() &&
                       (frame[0] & ~kRetryBits) == (answered_[0] & ~kRetryBits) &&
                       std::equal(frame.begin() + 1, frame.end() - 2, answered_.begin() + 1);
    answered_ = frame;
    if (again) return {};
    const std::uint8_t type = frame[0] & 7;
    const Bytes payload(frame.begin() + 3, frame.end() - 2);
    if (type == 0 && payload[0] == 0x10) return SystemInfo();
    if (type == 2 && payload.size() == 8 && payload[0] == 0xF8 && payload[5] == 0x00)
        return Table(payload[6], payload[7]);
    // Anything else that is not a channel request with at least a header, a channel and one more
    // byte gets no answer.
    if (type != 1 || payload.size() < 3) return {};
    const std::uint8_t head = payload[0];
    const std::uint8_t channel = payload[1];
    if ((head & kReadBit) != 0) {
        // The datapoint is the third byte, or the fourth when the third is 0x01 and a fourth
        // exists. Third and fourth bytes 1 and 7 read datapoint 7; a request that ends after the 1
        // reads datapoint 1.
        const std::uint8_t dp = payload.size() >= 4 && payload[2] == 0x01 ? payload[3] : payload[2];
        std::vector<Bytes> out = {Module::ChannelStatus(channel, dp, Value(channel, dp), NextSeq())};
        if (reportOnRead_) {
            // Cleared here so that the full report follows one read only, the first after
            // SystemInfo or Reinstall, behind the value asked for. ReportLocked is used because
            // lock_ is already held.
            reportOnRead_ = false;
            const std::vector<Bytes> all = ReportLocked();
            out.insert(out.end(), all.begin(), all.end());
        }
        return out;
    }
    // The fourth byte is required because Command reads data[0] without a check of its own.
    if (head != kWriteHeader || payload.size() < 4) return {};
    return Command(channel, payload[2], Bytes(payload.begin() + 3, payload.end()));
}

// What a real channel of the kind reports once it has carried out the command.
std::vector<Bytes> HomeSample::Command(std::uint8_t channel, std::uint8_t function, const Bytes& data) {
    std::vector<Bytes> out;
    const auto report = [&](std::uint8_t dp, const Bytes& d) {
        // Kept before it is framed, so a later level() in the same command and a later read both
        // see the new value. The frames go out in the order of these calls.
        Keep(channel, dp, d);
        out.push_back(Module::ChannelStatus(channel, dp, d, NextSeq()));
    };
    // A value not kept yet comes back as four zeros, so there is a first byte and it counts as
    // level 0.
    const auto level = [&](std::uint8_t dp) { return Value(channel, dp)[0]; };
    // The split unit's status word: its low byte changed by `bits` to `to`.
    const auto unitStatus = [&](std::uint8_t bits, std::uint8_t to) {
        // Value gives a copy; the changed word is stored by report. From a low byte of 0x21, fan
        // level 2 arrives as bits 0x18 and to 0x10 and gives 0x31: mode 1 and the on bit stay.
        Bytes status = Value(channel, kUnitStatusPoint);
        status.back() = static_cast<std::uint8_t>((status.back() & ~bits) | (to & bits));
        report(kUnitStatusPoint, status);
    };
    // A channel on neither the page nor the window list has type -1 and takes the general branches
    // below.
    const int type = TypeOf(channel);
    const std::uint8_t d0 = data[0];
    switch (function) {
        case fn::kSwitch:
            // A fan coil reports its fan level as well: 0x80 when switched on and 0 when switched
            // off, whatever level it had before.
            report(kOnOffPoint, {d0});
            if (type == kFanCoilType)
                report(kFanLevelFeedbackPoint, {static_cast<std::uint8_t>(d0 != 0 ? kHalfLevel : 0)});
            break;
        case fn::kDimStep:  // on the channels of the page; beyond them a scene plays, which keeps no state
            if (channel < 16 && (d0 & 7) != 0) {
                // Code 0x01 is down by the whole range: from 128 the level is clamped to 0 and the
                // light is reported off. A stop code does not get here, so it changes nothing and
                // brings no status.
                const std::uint8_t now = Stepped(level(kBrightnessPoint), d0);
                report(kBrightnessPoint, {now});
                report(kOnOffPoint, {static_cast<std::uint8_t>(now != 0 ? 1 : 0)});
            }
            break;
        case fn::kBrightness:
            report(kBrightnessPoint, {d0});
            report(kOnOffPoint, {static_cast<std::uint8_t>(d0 != 0 ? 1 : 0)});
            break;
        case fn::kBlindMove:  // 1 down to the end, 0 up to the end; the blind reports its run and stop
            // The whole run is reported at once, in the order moving, end position, stopped, so
            // the movement kept afterwards is "stopped".
            report(kMovementPoint, {d0 != 0 ? kBlindDown : kBlindUp});
            report(kPositionPoint, {static_cast<std::uint8_t>(d0 != 0 ? 255 : 0)});
            report(kMovementPoint, {kBlindStopped});
            break;
        case fn::kBlindStep:
            // 0 is fully up and 255 fully down, five steps of 51 apart. A step down from 230 would
            // give 281 and is clamped to 255.
            report(kPositionPoint,
                   {static_cast<std::uint8_t>(std::clamp(
                       level(kPositionPoint) + (d0 != 0 ? kBlindStepSize : -kBlindStepSize), 0, 255))});
            report(kMovementPoint, {kBlindStopped});
            break;
        case fn::kTimed:
            report(kOnOffPoint, {1});
            break;
        case fn::kForceSwitch:
        case fn::kForceBlind:
            report(kForcedPoint, {d0});
            break;
        case fn::kSetPoint:
            // The set point needs both of its bytes; with one alone the kept value stays and no
            // status follows.
            if (data.size() >= 2) report(kSetPointPoint, {d0, data[1]});
            break;
        case fn::kFanLevel:
            // The split unit has its fan level inside the status word, where other channels have a
            // datapoint of their own for it.
            if (type == kSplitUnitType)
                unitStatus(kUnitFanBits, static_cast<std::uint8_t>(d0 << kUnitFanShift));
            else
                report(kFanLevelPoint, {d0});
            break;
        case fn::kModeSelect:
            report(kThermostatModePoint, {d0 == 1 ? kModeComfort : kModeHeating});
            break;
        case fn::kUnitOnOff:
            if (type == kSplitUnitType)
                unitStatus(kUnitOn, d0 != 0 ? kUnitOn : 0);
            else
                report(kThermostatOnPoint, {d0});  // on: the station then reads the mode
            break;
        case fn::kColor:
            report(kColourPoint, data);
            break;
        case fn::kColorTemp:
            report(kColourTemperaturePoint, {d0});
            break;
        case fn::kEntry:
            report(kEntryPoint, {d0});
            break;
        case fn::kMediaStatus:
        case fn::kMediaStatus + 1:
        case fn::kMediaStatus + 2:
        case fn::kMediaStatus + 3: {
            constexpr std::uint8_t kStatusOf[] = {1, 2, 0, 3};  // play, pause, stop, the fourth
            // The low two bits hold the play state and the upper six the mode; kMediaMode below
            // replaces the upper six and keeps the low two. The third function has index 2 and
            // state 0, so a kept 0x05 becomes 0x04.
            report(kPlayStatusPoint, {static_cast<std::uint8_t>((level(kPlayStatusPoint) & 0xFC) |
                                                                kStatusOf[function - fn::kMediaStatus])});
            break;
        }
        case fn::kMediaMode:
            report(kPlayStatusPoint,
                   {static_cast<std::uint8_t>((d0 & 0xFC) | (level(kPlayStatusPoint) & 3))});
            break;
        case fn::kMediaMute:
            report(kMutePoint, {d0});
            break;
        case fn::kMediaVolume:
            report(kVolumePoint, {d0});
            break;
        case fn::kMediaGroup:
            report(kGroupsPoint, data);
            break;
        case fn::kMediaFavorite:
            report(kFavouritePoint, {d0});
            break;
        case fn::kArm: {
            // The panel takes any PIN; the mode index (0 disarm, 1..3 modes 2, 4, 8) is its state.
            const Bytes key = Value(kSystemChannel, kPanelKeyPoint);
            // The key is bytes 6 to 21 of the kept value. A value shorter than 22 bytes gives an
            // empty key, which Decipher turns into an empty block.
            const Bytes block = Decipher(key.size() >= kKeyAt + kKeySize
                                             ? Bytes(key.begin() + kKeyAt, key.begin() + kKeyAt + kKeySize)
                                             : Bytes{},
                                         data);
            // A block that could not be deciphered, or an index above 3, leaves the arm state
            // alone and brings no status. Index 2 reports 1 << 2 = 4; disarming needs its own case
            // because 1 << 0 would be 1.
            if (block.empty() || block[10] > 3) break;
            report(kArmStatePoint, {0, 0, 0, static_cast<std::uint8_t>(block[10] == 0 ? 0 : 1 << block[10])});
            break;
        }
        case fn::kAppliance:
            report(kOnOffPoint, {d0});
            break;
        case fn::kFanStep:
            // Steps from the feedback level and not from the level set at kFanLevelPoint. A fan
            // coil just switched on stands at 128; code 0x0A, up by step 2, adds 127 and gives
            // 255.
            if ((d0 & 7) != 0) report(kFanLevelFeedbackPoint, {Stepped(level(kFanLevelFeedbackPoint), d0)});
            break;
        case fn::kVrxMode:
            // unitStatus masks the byte to bits 0-2, so higher bits in the request cannot reach
            // the fan, on or swing bits.
            unitStatus(kUnitModeBits, d0);
            break;
        case fn::kVrxSwing:
            // Both swing bits are replaced together: any non-zero request leaves 0x40 set and 0x80
            // clear.
            unitStatus(kUnitSwingBits, d0 != 0 ? kUnitSwingOn : 0);
            break;
        default:
            // A function without a case keeps nothing and gives an empty list, so no status
            // follows.
            break;
    }
    return out;
}

Bytes HomeSample::Status(std::uint8_t channel, std::uint8_t datapoint, const Bytes& data) {
    std::lock_guard guard(lock_);
    // Keeps the value as well as framing it, so later reads and reports agree with this status.
    Keep(channel, datapoint, data);
    return Module::ChannelStatus(channel, datapoint, data, NextSeq());
}

Bytes HomeSample::Event(std::uint8_t channel, std::uint8_t datapoint, const Bytes& data) {
    std::lock_guard guard(lock_);
    // Nothing is kept here: a later read still gives the value from before the event.
    return Module::ChannelStatus(channel, datapoint, data, NextSeq());
}

Bytes HomeSample::Kept(std::uint8_t channel, std::uint8_t datapoint) {
    std::lock_guard guard(lock_);
    return Value(channel, datapoint);
}

std::vector<Bytes> HomeSample::Report() {
    std::lock_guard guard(lock_);
    return ReportLocked();
}

// The caller has to hold lock_. Answer already does when it comes here, which is why the locking
// is left to Report.
std::vector<Bytes> HomeSample::ReportLocked() {
    std::vector<Bytes> out;
    for (const KeptValue& k : values_)
        out.push_back(Module::ChannelStatus(k.channel, k.datapoint, k.data, NextSeq()));
    return out;
}

std::vector<Bytes> HomeSample::Reinstall(const std::vector<Channel>& page) {
    std::lock_guard guard(lock_);
    // Set before the download is built from it; TypeOf also follows the new page from here on. The
    // kept values stay as they are, so Report still sends those of channels that the new page
    // leaves out.
    page_ = page;
    reportOnRead_ = true;
    return DownloadOf(page_, seq_);
}

void HomeSample::Play(SimHomeModule& module, std::function<void(const char*, const Bytes&)> show) {
    // The watcher holds this object and the module by reference, so both have to outlive its use.
    // show may be empty and is tested before each call.
    module.watch([this, &module, show = std::move(show)](const char* direction, const Bytes& bytes) {
        if (show) show(direction, bytes);
        if (std::string(direction) == "recv") {
            // A frame that fails the CRC check gets no answer and leaves pending_ as it was. A
            // good one replaces pending_, with an empty list when there is nothing to say, so
            // answers not yet sent by then are dropped.
            if (VORNCheckCrc(bytes.data(), bytes.size()) != 0) pending_ = Answer(bytes);
            return;
        }
        // The answers are not sent from the receive event itself; they wait for the next event of
        // another direction.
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
    const std::vector<Bytes> download = DownloadOf(page_, seq_);
    out.insert(out.end(), download.begin(), download.end());
    // Makes Answer follow the next channel read with all kept values.
    reportOnRead_ = true;
    return out;
}

Bytes HomeSample::Value(std::uint8_t channel, std::uint8_t dp) const {
    const auto it = std::find_if(values_.begin(), values_.end(), [&](const KeptValue& k) {
        return k.channel == channel && k.datapoint == dp;
    });
    return it != values_.end() ? it->data : Bytes(4, 0);  // enough for any plain datapoint
}

void HomeSample::Keep(std::uint8_t channel, std::uint8_t dp, const Bytes& data) {
    const auto it = std::find_if(values_.begin(), values_.end(), [&](const KeptValue& k) {
        return k.channel == channel && k.datapoint == dp;
    });
    // Each pair of channel and datapoint has one entry: a known pair is overwritten in place, a
    // new one goes to the end.
    if (it != values_.end())
        it->data = data;
    else
        values_.push_back({channel, dp, data});
}

int HomeSample::TypeOf(std::uint8_t channel) const {
    // The page is searched first, so its entry wins if a window sensor has the same channel
    // number.
    for (const auto& list : {page_, WindowSensors()})
        for (const Channel& c : list)
            if (c.channel == channel) return c.type;
    return -1;
}

// The answer to a page request: the entry of the table, with the number of entries after it.
std::vector<Bytes> HomeSample::Table(std::uint8_t entry, std::uint8_t type) {
    const std::vector<TableEntry>* table = TableOf(type);
    // Entries count from 1. Refusing 0 and numbers past the end here keeps the subtraction and the
    // index below in range.
    if (table == nullptr || entry < 1 || entry > table->size())
        return {Module::SecurityFrame({0xF9, 0x00, 0x00, 0x00, 0x00, 0x80}, NextSeq())};  // none
    // The first of the two window members is sent with 1 more to come, the second with 0. Entry 1
    // of the zones is the one with item 0.
    const auto more = static_cast<std::uint8_t>(table->size() - entry);
    const TableEntry& e = (*table)[entry - 1u];
    return {Module::SecurityInfo(more, entry, type, e.item, e.digit, e.text, NextSeq())};
}
