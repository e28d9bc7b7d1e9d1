// src/VORN/src/vorn_devicemodel.cpp
#include "vorn_devicemodel.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "charset.h"
#include "pf_atomic_file.h"
#include "vorn_devattr_file.h"
#include "vorn_values.h"

namespace {

// Holds the channel configuration in two forms, the raw records as packages delivered them and the
// device table that the getters read, together with the live status values, all behind one lock. A
// download clears the raw records, stores its packages, has them checked, and then
// RebuildVORNDeviceModel converts them, sets the status defaults, applies the units and saves the
// table. The rebuild does not run the check itself, so the caller must do that first.
// LoadDevAttrFromFile fills the device table straight from the file instead and leaves the status
// values to InitVORNDeviceStatus.
constexpr const char* kDevAttrFile = "./VORNDevAttr.cfg";
constexpr mode_t kDevAttrMode = 0644;
constexpr std::size_t kPackageBuffer = 512;
constexpr int kUnitsPackage = 29;

// The display units package 29 carries (its bytes 17 and 18).
struct Units {
    std::uint8_t temperature, wind;
};

// The mutex is not recursive. ResetDevices, ConvertRaw, StatusDefaults and StorePackage take no
// lock and expect the caller to hold it, while ReadDevice and the public functions that use the
// model lock it themselves, so calling one of those with the lock held would deadlock.
struct Model {
    std::mutex lock;  // all three tables and the units
    std::array<VORN_CFG_RAWDATA, VORN_CHANNELS> raw;
    VornDeviceTable devices;
    std::array<VORN_DEVICE_STATUS, VORN_CHANNELS> status{};
    // The raw configuration's units: they show only once a rebuild has accepted it.
    std::optional<Units> units;

    Model() {
        std::memset(raw.data(), 0xFF, sizeof raw);
        devices.fill(DefaultVORNDeviceInfo());
    }
};

Model& model() {
    // Built at the first call; the language makes that initialization happen once even when
    // several threads arrive together.
    static Model m;
    return m;
}

bool ValidChannel(int c) {
    return c >= 0 && c < VORN_CHANNELS;
}

// Packages are big-endian, unlike the saved file: the bytes 0x01 0x2C give 300.
std::uint16_t Be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

std::uint32_t Be32(const std::uint8_t* p) {
    // The cast before the shift keeps the upper half unsigned; shifted as an int, a first byte of
    // 0x80 or more would reach the sign bit.
    return static_cast<std::uint32_t>(Be16(p)) << 16 | Be16(p + 2);
}

std::uint16_t RawType(const VORN_CFG_RAWDATA& r) {
    return static_cast<std::uint16_t>(r.ulSelectedFunction & 0xFFFF);
}

bool RawEmpty(const VORN_CFG_RAWDATA& r) {
    return RawType(r) == VORN_NO_DEVICE;
}

// The channel class of package number n.
std::uint16_t PackageClass(int n, const std::uint8_t* pkg) {
    // Only the packages of the page channels carry their own class; its low five bits are masked
    // off, so 0x103F becomes 0x1020.
    if (n < VORN_PAGE_CHANNELS) return Be16(pkg + 2) & 0xFFE0;
    // For the rest the number alone decides: 23 to 27 are scenes, the others below 30 are plain,
    // and 30 and up fall to the last class.
    if (n < 30) return n >= 23 && n <= 27 ? VORN_CLASS_SCENE : VORN_CLASS_PLAIN;
    return VORN_CLASS_OTHER;
}

// The type-specific option of a named channel, and for the arming channel its parameters.
void StoreNamedOptions(VORN_CFG_RAWDATA& r, const std::uint8_t* pkg) {
    // Cleared first because the record may still hold the 0xFF fill or the parameters of an
    // earlier package; only type 132 sets them again below.
    r.usParam1 = 0;
    r.ulParam2 = 0;
    switch (RawType(r)) {
        case 53:
            r.usOptionValue = pkg[63];
            break;
        case 54:
            r.usOptionValue = pkg[64];
            break;
        case 56:
        case 91:
            r.usOptionValue = pkg[65];
            break;
        case 55:
            r.usOptionValue = pkg[66];
            break;
        case 96:
            r.usOptionValue = Be16(pkg + 67);
            break;
        case 132:
            r.usOptionValue = pkg[69];
            r.usParam1 = Be16(pkg + 70);
            r.ulParam2 = Be32(pkg + 72);
            break;
        default:
            r.usOptionValue = 0;
    }
}

// Stores a package into raw record `record`; `n` picks its class (the package number of a
// download, the channel index of an update). Called with the lock held.
int StorePackage(int record, int n, const std::uint8_t* bytes, int length, bool refuseRepeat) {
    // Bytes missing from a short package read as zero and those past the buffer are dropped, so
    // the fixed offsets used below stay inside it whatever the length.
    std::array<std::uint8_t, kPackageBuffer> pkg{};
    std::copy_n(bytes, std::clamp(length, 0, static_cast<int>(pkg.size())), pkg.begin());
    const std::uint16_t cls = PackageClass(n, pkg.data());
    const std::uint16_t type = Be16(pkg.data() + 4);
    // Bytes 6 and 7 count as a subtype only in page packages.
    const std::uint16_t variant = n < VORN_PAGE_CHANNELS ? Be16(pkg.data() + 6) : 0;
    auto& raw = model().raw;
    // The search runs up to and including the target record, so sending the same package twice
    // into one record is refused as well. Channel index, class and type must all match; a package
    // that differs only in its name does not count as a repeat.
    if (refuseRepeat && std::any_of(raw.begin(), raw.begin() + record + 1, [&](const VORN_CFG_RAWDATA& r) {
            return r.ucChannelIndex == pkg[0] && r.usChannelID == cls && RawType(r) == type;
        }))
        return 0;
    VORN_CFG_RAWDATA& r = raw[static_cast<std::size_t>(record)];
    r.ucChannelIndex = pkg[0];
    r.ucDatapointIndex = pkg[1];
    r.usChannelID = cls;
    // Type and subtype share one word, subtype in the upper half: type 56 with subtype 2 is stored
    // as 0x00020038. RawType and ConvertRaw take it apart again.
    r.ulSelectedFunction = static_cast<std::uint32_t>(variant) << 16 | type;
    if (cls == VORN_CLASS_SCENE) r.ucScene[0] = pkg[7];
    if (cls == VORN_CLASS_NAMED) {
        std::memcpy(r.ucUserFriendlyChannelName, pkg.data() + 8, VORN_NAME_LEN);
        // A name may fill all its bytes without a NUL, so the end is set here for the later string
        // functions.
        r.ucUserFriendlyChannelName[VORN_NAME_LEN] = '\0';
        r.ucSceneSize = pkg[59];
        r.ucScene[0] = pkg[60];
        r.usParameterSize = Be16(pkg.data() + 61);
        StoreNamedOptions(r, pkg.data());
    }
    if (cls == VORN_CLASS_OTHER) r.usOptionValue = Be16(pkg.data() + 59);
    return 1;
}

// Package 29 carries the display units, kept with the raw records. Called with the lock held.
void KeepUnits(int n, const std::uint8_t* bytes, int length) {
    constexpr int kUnitByte = 17, kWindByte = 18;
    if (n != kUnitsPackage) return;
    const auto at = [&](int i) { return i < length ? bytes[i] : std::uint8_t{0}; };  // short: zeros
    // Only kept here, not applied: a download that fails its check must not change the units on
    // display.
    model().units = Units{at(kUnitByte), at(kWindByte)};
}

// Called without the model's lock: a unit change refreshes the weather page synchronously, and
// the GUI thread reads the model.
void ApplyUnits(const Units& u) {
    // Any temperature byte other than 1, including the zero of a short package, turns Fahrenheit
    // on. A wind byte outside 1 to 4 leaves the current wind unit alone.
    SetVORNTempFahrenheit(u.temperature == 1 ? 0 : 1);
    if (u.wind >= 1 && u.wind <= 4) SetVORNWindUnit(u.wind);
}

bool IsThermostat(std::uint16_t type) {
    return type == 56 || type == 91;
}

// Marks every channel unconfigured in the device table only; raw records and status values are not
// touched. ConvertRaw then fills in the channels that have a record.
void ResetDevices() {
    for (auto& d : model().devices) {
        d.ChannelNumber = VORN_NO_CHANNEL;
        d.DeviceType = VORN_NO_DEVICE;
        d.CharnelName[0] = '\0';
        d.SceneNumber = 0;
        d.OptionValue = 0;
        d.ChannelScaleInfo = {};
        d.FeedBackInfo.fill(1);
    }
}

// The scales a named channel of this type starts with; false for a type that keeps its own.
bool TypeScales(std::uint16_t type, std::array<VORN_SCALE_INFO, 3>& scales) {
    switch (type) {
        case 48:
        case 52:
        case 53:
        case 54:
        case 55:
        case 75:
        case 81:
        case 82:
        case 96:
        case 132:
        case 149:
            scales = {};
            return true;
        case 49:
        case 51:
        case 58:
        case 59:
        case 60:
            // One scale is in use, 0 to 100 in steps of 10, starting at 0; the other two are
            // zeroed.
            scales = {{{0, 100, 10.0f, 0.0f}, {}, {}}};
            return true;
        case 56:
        case 91:
            // A thermostat uses two scales: the first runs from 0 to 3 and starts at 1, the
            // second, read by the RTCSPT getters, runs from 15 to 35 in half steps and starts at
            // 21.
            scales = {{{0, 3, 1.0f, 1.0f}, {15, 35, 0.5f, 21.0f}, {}}};
            return true;
        case 57:
            scales = {{{0, 3, 1.0f, 0.0f}, {}, {}}};
            return true;
        default:
            return false;
    }
}

void ConvertRaw() {
    auto& m = model();
    for (const auto& r : m.raw) {
        // The channel index inside the record picks the device entry, not the record's position:
        // record 20 with index 5 fills channel 5. The range test guards that table access.
        if (RawEmpty(r) || r.ucChannelIndex >= VORN_CHANNELS) continue;
        VORN_DEVICE_INFO& d = m.devices[r.ucChannelIndex];
        d.ChannelNumber = r.ucChannelIndex;
        d.DeviceType = RawType(r);
        // The classes fill ever more of the entry: plain gives only number and type, scene adds
        // the scene number, and only a named record reaches the name and the scales. Fields that
        // are skipped keep what the entry already held.
        if (r.usChannelID == VORN_CLASS_PLAIN) continue;
        if (r.usChannelID == VORN_CLASS_SCENE) {
            d.SceneNumber = r.ucScene[0];
            continue;
        }
        d.OptionValue = r.usOptionValue;
        d.Param1 = r.usParam1;
        d.Param2 = r.ulParam2;
        if (r.usChannelID != VORN_CLASS_NAMED) continue;
        d.DeviceSubType = static_cast<std::uint16_t>(r.ulSelectedFunction >> 16);
        // Clearing the whole buffer first ends the copied name and removes the tail of a longer
        // earlier one, which would otherwise be saved to the file.
        std::memset(d.CharnelName, 0, sizeof d.CharnelName);
        std::memcpy(d.CharnelName, r.ucUserFriendlyChannelName,
                    strnlen(r.ucUserFriendlyChannelName, VORN_NAME_LEN));
        d.SceneNumber = r.ucScene[0];
        // The result is ignored on purpose of the default case: a type not listed there keeps the
        // scales already in its entry.
        TypeScales(d.DeviceType, d.ChannelScaleInfo);
        d.FeedBackInfo.fill(1);
    }
}

// The default value of a scale of the record that holds the channel; 0 when none does.
float ScaleDefault(int channel, int scale) {
    // Matches the stored channel number instead of indexing, so an unconfigured channel yields 0.
    for (const auto& d : model().devices)
        if (d.ChannelNumber == channel)
            return d.ChannelScaleInfo[static_cast<std::size_t>(scale)].DefaultValue;
    return 0.0f;
}

void StatusDefaults() {
    auto& m = model();
    for (int c = 0; c < VORN_CHANNELS; ++c) {
        auto& s = m.status[static_cast<std::size_t>(c)];
        const float d0 = ScaleDefault(c, 0), d1 = ScaleDefault(c, 1), d2 = ScaleDefault(c, 2);
        s.ChannelNumber = c;
        auto& v = s.StatusValue;
        // A thermostat with its starting scales gets 1 in these four, 21 in value 5 and 0 in value
        // 10. Values 6, 7 and 9 are not set here and so outlive a rebuild.
        v[0] = v[1] = v[3] = v[8] = d0;
        v[2] = v[4] = v[11] = 0.0f;
        v[5] = d1;
        v[10] = d2;
    }
}

// Common path of the device getters: an out-of-range channel gives `bad`, otherwise `read` runs
// under the lock. T is deduced from `bad`, so its type also fixes the return type, which is why
// callers write std::uint16_t{0} and not plain 0.
template <typename T, typename Read>
T ReadDevice(int channel, T bad, Read&& read) {
    if (!ValidChannel(channel)) return bad;
    std::lock_guard lock(model().lock);
    return read(model().devices[static_cast<std::size_t>(channel)]);
}

const VORN_SCALE_INFO& Scale(const VORN_DEVICE_INFO& d, int i) {
    return d.ChannelScaleInfo[static_cast<std::size_t>(i)];
}

}  // namespace

// Both the check of a download and the reading of the saved file go by this list. A type missing
// here makes the whole download fail and turns a saved record into an unconfigured one.
bool IsVORNDeviceTypeAccepted(std::uint16_t type) {
    static constexpr std::uint16_t kAccepted[] = {48, 52, 81,  82,  49,  51, 53, 54, 55, 56, 91, 57, 58, 59,
                                                  60, 96, 132, 149, 163, 75, 26, 29, 30, 31, 32, 33, 43};
    return std::find(std::begin(kAccepted), std::end(kAccepted), type) != std::end(kAccepted);
}

void ClearDisplayCfgRawData() {
    std::lock_guard lock(model().lock);
    std::memset(model().raw.data(), 0xFF, sizeof model().raw);
    // Units left from an abandoned download would otherwise be applied by the next rebuild.
    model().units.reset();
}

int StoreVORNCfgPackage(int n, const std::uint8_t* bytes, int length) {
    if (n < 0 || n >= VORN_CHANNELS || bytes == nullptr) return 0;
    std::lock_guard lock(model().lock);
    // Runs before the repeat test, so the units of package 29 are kept even when StorePackage
    // refuses it.
    KeepUnits(n, bytes, length);
    return StorePackage(n, n, bytes, length, true);
}

int UpdateVORNCfgPackage(const std::uint8_t* bytes, int length) {
    // The length is tested before the first byte is read, because that byte, the channel index,
    // picks the record to overwrite.
    if (bytes == nullptr || length < 1 || bytes[0] >= VORN_CHANNELS) return 0;
    std::lock_guard lock(model().lock);
    KeepUnits(bytes[0], bytes, length);
    // Repeats are allowed here, since an update is meant to replace what the record holds.
    return StorePackage(bytes[0], bytes[0], bytes, length, false);
}

// More than a test: it also empties records that a thermostat displaces and cuts invalid names, so
// it has to run before the conversion. It stops at the first bad record, and one such record
// refuses the whole configuration.
int CheckDisplayCfgRawData() {
    std::lock_guard lock(model().lock);
    auto& raw = model().raw;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        VORN_CFG_RAWDATA& r = raw[i];
        if (RawEmpty(r)) continue;
        const std::uint16_t cls = r.usChannelID;
        const bool knownClass = cls == VORN_CLASS_NAMED || cls == VORN_CLASS_PLAIN ||
                                cls == VORN_CLASS_SCENE || cls == VORN_CLASS_OTHER;
        if (!knownClass || r.ucChannelIndex >= VORN_CHANNELS) return 0;
        // Named channels are the ones shown on the page, so their index must lie within it.
        if (cls == VORN_CLASS_NAMED && r.ucChannelIndex >= VORN_PAGE_CHANNELS) return 0;
        if (!IsVORNDeviceTypeAccepted(RawType(r))) return 0;
        // Compares with the earlier records only, which is enough to find every pair. A record
        // emptied below keeps its channel index and still counts.
        if (std::any_of(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(i),
                        [&](const VORN_CFG_RAWDATA& e) { return e.ucChannelIndex == r.ucChannelIndex; }))
            return 0;
        if (!IsThermostat(RawType(r))) continue;
        // A thermostat takes its own place and the one below it on the page.
        if (r.ucChannelIndex >= 12 && r.ucChannelIndex < VORN_PAGE_CHANNELS) {
            r.ulSelectedFunction |= VORN_NO_DEVICE;
        } else if (r.ucChannelIndex < 12) {
            for (auto& other : raw)
                if (&other != &r && other.ucChannelIndex == r.ucChannelIndex + 4)
                    other.ulSelectedFunction |= VORN_NO_DEVICE;
        }
    }
    // Only named records hold a name, ended within its buffer; a plain record among the first
    // sixteen holds none, and checking its bytes would run on into the next record.
    for (std::size_t i = 0; i < VORN_PAGE_CHANNELS; ++i)
        if (!RawEmpty(raw[i]) && raw[i].usChannelID == VORN_CLASS_NAMED)
            VerifyUTF8String(raw[i].ucUserFriendlyChannelName);
    return 1;
}

void ResetVORNDeviceInfo() {
    std::lock_guard lock(model().lock);
    ResetDevices();
}

void ConvertVORNCfgRawData() {
    std::lock_guard lock(model().lock);
    ConvertRaw();
}

void InitVORNDeviceStatus() {
    std::lock_guard lock(model().lock);
    StatusDefaults();
}

void RebuildVORNDeviceModel(int resetFirst) {
    std::optional<Units> units;
    {
        std::lock_guard lock(model().lock);
        // Without the reset, channels that have no raw record keep their present device entry.
        if (resetFirst != 0) ResetDevices();
        ConvertRaw();
        StatusDefaults();
        // Taken out under the lock so that they are applied once, and used only after the lock is
        // released.
        units = std::exchange(model().units, std::nullopt);
    }
    if (units) ApplyUnits(*units);
    // Takes the lock itself, so it must stay outside the block above.
    SaveDevAttrToFile();
}

void SaveDevAttrToFile() {
    std::string bytes;
    {
        // The lock covers only the copy into bytes; readers of the model do not wait for the disk.
        // Status values are not part of the file.
        std::lock_guard lock(model().lock);
        bytes = SerializeDevAttr(model().devices);
    }
    if (!PF_WriteFileAtomic(kDevAttrFile, bytes, kDevAttrMode))
        std::printf("SaveDevAttrToFile: cannot write %s\n", kDevAttrFile);
}

int LoadDevAttrFromFile() {
    std::ifstream in(kDevAttrFile, std::ios::binary);
    std::vector<std::uint8_t> bytes;
    if (in) {
        bytes.resize(VORN_DEVATTR_FILE + 1);  // one more shows a longer file
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A read that meets the end of the file sets the stream's fail state, even for a file of
        // the right size. The length therefore comes from gcount, and the test below asks is_open
        // instead of the stream state.
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    }
    std::lock_guard lock(model().lock);
    std::memset(model().raw.data(), 0xFF, sizeof model().raw);
    // Done before parsing, so a missing or refused file leaves every channel unconfigured.
    ResetDevices();
    if (!in.is_open() || !ParseDevAttr(bytes, model().devices)) {
        if (in.is_open())
            std::printf("LoadDevAttrFromFile: %s is not a whole file; left as it is\n", kDevAttrFile);
        return 0;
    }
    return 1;
}

VORN_CFG_RAWDATA GetVORNCfgRawData(int record) {
    VORN_CFG_RAWDATA r;
    // A record number out of range returns the same fill as a cleared record.
    std::memset(&r, 0xFF, sizeof r);
    if (!ValidChannel(record)) return r;
    std::lock_guard lock(model().lock);
    return model().raw[static_cast<std::size_t>(record)];
}

VORN_DEVICE_INFO GetVORNDeviceInfo(int channel) {
    return ReadDevice(channel, DefaultVORNDeviceInfo(), [](const VORN_DEVICE_INFO& d) { return d; });
}

std::uint16_t GetVORNDeviceType(int channel) {
    return ReadDevice(channel, VORN_NO_DEVICE, [](const auto& d) { return d.DeviceType; });
}
std::uint16_t GetVORNDeviceSubType(int channel) {
    return ReadDevice(channel, std::uint16_t{0}, [](const auto& d) { return d.DeviceSubType; });
}
const char* GetVORNDeviceName(int channel) {
    return ReadDevice(channel, static_cast<const char*>(nullptr),
                      [](const auto& d) { return static_cast<const char*>(d.CharnelName); });
}
// A bad channel gives -1, which differs from the 0 of a channel without a scene.
int GetVORNSceneNum(int channel) {
    return ReadDevice(channel, -1, [](const auto& d) { return static_cast<int>(d.SceneNumber); });
}
std::uint16_t GetVORNOptionValue(int channel) {
    return ReadDevice(channel, std::uint16_t{0}, [](const auto& d) { return d.OptionValue; });
}
// Filled from package bytes 70 and 71 of a type 132 channel; the key in the next getter comes from
// bytes 72 to 75.
std::uint32_t GetVORNArmDictId(int channel) {
    return ReadDevice(channel, std::uint32_t{0}, [](const auto& d) { return d.Param1; });
}
std::uint32_t GetVORNArmDictKey(int channel) {
    return ReadDevice(channel, std::uint32_t{0}, [](const auto& d) { return d.Param2; });
}
int GetVORNLightDimmerShutterFanDefaultValue(int channel) {
    return ReadDevice(channel, 0, [](const auto& d) { return static_cast<int>(Scale(d, 0).DefaultValue); });
}
int GetVORNDimmerShutterFanMinimumValue(int channel) {
    return ReadDevice(channel, 0, [](const auto& d) { return static_cast<int>(Scale(d, 0).MinimumValue); });
}
int GetVORNDimmerShutterFanMaximumValue(int channel) {
    return ReadDevice(channel, 0, [](const auto& d) { return static_cast<int>(Scale(d, 0).MaximumValue); });
}
// Returns the bits of the float, not its value: a step of 10 comes back as 0x41200000, and the
// caller has to convert it with bit_cast. The minimum and maximum getters return ordinary
// integers.
std::uint32_t GetVORNDimmerShutterFanStepwiseValue(int channel) {
    return ReadDevice(channel, std::uint32_t{0},
                      [](const auto& d) { return std::bit_cast<std::uint32_t>(Scale(d, 0).StepwiseValue); });
}
// Bits of a float again, from the second scale: 21 degrees is 0x41A80000.
std::uint32_t GetVORNRTCSPTDefaultValue(int channel) {
    return ReadDevice(channel, std::uint32_t{0},
                      [](const auto& d) { return std::bit_cast<std::uint32_t>(Scale(d, 1).DefaultValue); });
}
int GetVORNRTCSPTMinimumValue(int channel) {
    return ReadDevice(channel, 0, [](const auto& d) { return static_cast<int>(Scale(d, 1).MinimumValue); });
}
int GetVORNRTCSPTMaximumValue(int channel) {
    return ReadDevice(channel, 0, [](const auto& d) { return static_cast<int>(Scale(d, 1).MaximumValue); });
}
std::uint32_t GetVORNRTCSPTStepwiseValue(int channel) {
    return ReadDevice(channel, std::uint32_t{0},
                      [](const auto& d) { return std::bit_cast<std::uint32_t>(Scale(d, 1).StepwiseValue); });
}
int GetVORNRTCStateIndicationDefaultValue(int channel) {
    return ReadDevice(channel, 0, [](const auto& d) { return static_cast<int>(Scale(d, 2).DefaultValue); });
}

// Gives -1 for a bad channel or index, so a stored -1 cannot be told apart from an error.
float GetVORNStatusValue(int channel, int index) {
    if (!ValidChannel(channel) || index < 0 || index >= VORN_STATUS_VALUES) return -1.0f;
    std::lock_guard lock(model().lock);
    return model().status[static_cast<std::size_t>(channel)].StatusValue[static_cast<std::size_t>(index)];
}

// The value is stored without a range check, and the next rebuild puts the defaults back over most
// indexes.
int SetVORNStatusValue(int channel, int index, float value) {
    if (!ValidChannel(channel) || index < 0 || index >= VORN_STATUS_VALUES) return 0;
    std::lock_guard lock(model().lock);
    model().status[static_cast<std::size_t>(channel)].StatusValue[static_cast<std::size_t>(index)] = value;
    return 1;
}

int FindVORNChannelByTypeNth(int type, int n) {
    if (n < 1) return -1;
    std::lock_guard lock(model().lock);
    const auto want = static_cast<std::uint16_t>(type);
    // Counts matches in channel order, with n starting at 1; n drops only when the type matches.
    // With type 56 on channels 2 and 7, n = 2 returns 7 and n = 3 returns -1.
    for (int c = 0; c < VORN_CHANNELS; ++c)
        if (model().devices[static_cast<std::size_t>(c)].DeviceType == want && --n == 0) return c;
    return -1;
}

int FindVORNChannelByType(int type) {
    return FindVORNChannelByTypeNth(type, 1);
}
