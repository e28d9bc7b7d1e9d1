// The device model: configuration packages into raw records, the check, the device and
// status records, the accessors, and ./VORNDevAttr.cfg.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <filesystem>
#include <string>

#include "home_model.h"
#include "record_bytes.h"
#include "sim_home_module.h"
#include "temp_root.h"
#include "vorn_devattr_file.h"
#include "vorn_devicemodel.h"
#include "vorn_values.h"

namespace {

using Package = SimHomeModule::Package;
using Bytes = SimHomeModule::Bytes;

// Follows a configuration from package bytes to the values the accessors return and the file on
// disk. Store() puts a package into a numbered raw record, CheckDisplayCfgRawData() judges the
// records together, and RebuildVORNDeviceModel() turns them into device and status records;
// Download() runs this chain and leaves ./VORNDevAttr.cfg written. The file tests then compare its
// bytes with the record layout, load it back or damage it first. Raw records, model and working
// directory are shared by the process, so the fixture resets the model and enters a temporary
// root.
int Store(int n, const Package& p) {
    const Bytes b = p.bytes();
    return StoreVORNCfgPackage(n, b.data(), static_cast<int>(b.size()));
}

// A download of these packages, numbered from 0; the check's result.
int Download(const std::vector<Package>& packages) {
    // Records left from an earlier download would count as repeats or mix with the new ones.
    // Results of Store() are ignored here, so a refused package shows up just as a missing record.
    ClearDisplayCfgRawData();
    for (std::size_t i = 0; i < packages.size(); ++i) Store(static_cast<int>(i), packages[i]);
    const int passed = CheckDisplayCfgRawData();
    if (passed != 0) RebuildVORNDeviceModel(1);
    return passed;
}

Package Named(std::uint8_t channel, std::uint16_t type, std::string name = "Hall") {
    Package p;
    p.channel = channel;
    p.type = type;
    p.name = std::move(name);
    return p;
}

class DeviceModel : public testing::Test {
protected:
    void SetUp() override {
        chdir(root_.path("/usr/app").c_str());
        ResetHomeModel();
    }
    TempRoot root_;
};

TEST_F(DeviceModel, ADownloadConfiguresItsChannelsAndLeavesTheRestAtDefaults) {
    ASSERT_EQ(Download({Named(0, 48), Named(1, 49), Named(2, 51)}), 1);
    EXPECT_EQ(GetVORNDeviceType(0), 48);
    EXPECT_EQ(GetVORNDeviceType(2), 51);
    EXPECT_STREQ(GetVORNDeviceName(1), "Hall");
    for (int c : {3, 50, 93}) {
        EXPECT_EQ(GetVORNDeviceType(c), 0xFFFF);
        EXPECT_EQ(GetVORNDeviceInfo(c).ChannelNumber, 255);
        EXPECT_EQ(GetVORNCfgRawData(c).ulSelectedFunction, 0xFFFFFFFFu);
    }
    EXPECT_EQ(GetVORNDimmerShutterFanMaximumValue(1), 100);
    // The accessor returns the float's bit pattern as an integer; bit_cast reads it as the number
    // again, where a plain conversion would give a huge value.
    EXPECT_EQ(std::bit_cast<float>(GetVORNDimmerShutterFanStepwiseValue(1)), 10.0f);
    EXPECT_EQ(FindVORNChannelByType(49), 1);
    EXPECT_EQ(FindVORNChannelByTypeNth(49, 2), -1);
    EXPECT_EQ(FindVORNChannelByType(57), -1);
}

TEST_F(DeviceModel, ThermostatTakesTwoPlacesAndStartsAtItsDefaults) {
    // At 3 it removes channel 7; at 13 it is removed itself; at 40 it changes nothing.
    Package at40 = Named(40, 56);
    at40.idField = 0;
    std::vector<Package> packages = {Named(3, 56), Named(7, 48), Named(13, 91), Named(11, 48)};
    // The fillers of type 0xFFFF move at40 to package number 30 and the type 75 channel to 31. The
    // loop below skips them, so records 4 to 29 stay empty.
    packages.resize(30, Named(0, 0xFFFF));
    packages.push_back(at40);
    packages.push_back(Named(44, 75));
    ClearDisplayCfgRawData();
    for (std::size_t i = 0; i < packages.size(); ++i)
        if (packages[i].type != 0xFFFF) Store(static_cast<int>(i), packages[i]);
    ASSERT_EQ(CheckDisplayCfgRawData(), 1);
    RebuildVORNDeviceModel(1);
    // The thermostat at 3 also takes 7, four channels on; the same step from 13 would end past 15,
    // the last named channel. Channel 11 is in nobody's way and stays.
    EXPECT_EQ(GetVORNDeviceType(3), 56);
    EXPECT_EQ(GetVORNDeviceType(7), 0xFFFF);
    EXPECT_EQ(GetVORNDeviceType(13), 0xFFFF);
    EXPECT_EQ(GetVORNDeviceType(11), 48);
    EXPECT_EQ(GetVORNDeviceType(40), 56);
    EXPECT_EQ(GetVORNDeviceType(44), 75);

    ASSERT_EQ(Download({Named(4, 56)}), 1);
    EXPECT_EQ(GetVORNRTCSPTMinimumValue(4), 15);
    EXPECT_EQ(GetVORNRTCSPTMaximumValue(4), 35);
    EXPECT_EQ(std::bit_cast<float>(GetVORNRTCSPTStepwiseValue(4)), 0.5f);
    EXPECT_EQ(std::bit_cast<float>(GetVORNRTCSPTDefaultValue(4)), 21.0f);
    // Status point 5 starts at the default set point, so the thermostat has a target before a
    // first value arrives.
    EXPECT_EQ(GetVORNStatusValue(4, 5), 21.0f);
    for (int dp : {0, 1, 3, 8}) EXPECT_EQ(GetVORNStatusValue(4, dp), 1.0f) << dp;
    EXPECT_EQ(GetVORNLightDimmerShutterFanDefaultValue(4), 1);
}

TEST_F(DeviceModel, CheckRefusesWhatCannotBeShown) {
    struct Case {
        const char* what;
        std::vector<Package> packages;
    };
    Package unknownType = Named(2, 50);
    Package twice = Named(5, 48);
    Package twiceOtherType = Named(5, 49);
    const Case cases[] = {
        {"a named channel beyond the page", {Named(0, 48), Named(16, 48)}},
        {"type 50", {unknownType}},
        {"channel 5 twice with another type", {twice, twiceOtherType}},
        {"unknown class", {[] {
             auto p = Named(0, 48);
             p.idField = 0x0100;
             return p;
         }()}},
    };
    // Channel 5 with types 48 and 49 passes Store(), which refuses just the same channel and type
    // again; it is the check over the whole set that turns it down.
    for (const auto& c : cases) EXPECT_EQ(Download(c.packages), 0) << c.what;
    // Channel 94 and more has no place in the model: refused as a record, failed in the check.
    ClearDisplayCfgRawData();
    Package far = Named(100, 75);
    // The package number and the channel are judged apart: number 30 is valid, so the record is
    // stored although it holds channel 100, and the check then fails. Numbers 94 and -1 are
    // refused at once, as is an update for channel 100.
    EXPECT_EQ(Store(30, far), 1);
    EXPECT_EQ(CheckDisplayCfgRawData(), 0);
    EXPECT_EQ(Store(94, Named(3, 48)), 0);
    EXPECT_EQ(Store(-1, Named(3, 48)), 0);
    const Bytes update = far.bytes();
    EXPECT_EQ(UpdateVORNCfgPackage(update.data(), static_cast<int>(update.size())), 0);
}

TEST_F(DeviceModel, RepeatedPackageIsRefusedAndNotStored) {
    ClearDisplayCfgRawData();
    EXPECT_EQ(Store(0, Named(5, 48)), 1);
    EXPECT_EQ(Store(1, Named(5, 48)), 0);
    // The refused package left record 1 empty, which is why the same number can take type 49 next.
    EXPECT_EQ(GetVORNCfgRawData(1).ulSelectedFunction, 0xFFFFFFFFu);
    EXPECT_EQ(Store(1, Named(5, 49)), 1);
}

TEST_F(DeviceModel, PackageFieldsByClass) {
    ClearDisplayCfgRawData();
    Package arm = Named(0, 132, "Alarm");
    arm.variant = 7;
    // Pairs of byte offset and value, with multi-byte fields high byte first: 61 and 62 give
    // 0x0102, 70 and 71 give 0x1234, and 72 to 75 give 0xDEADBEEF.
    arm.at = {{59, 2},    {60, 9},    {61, 0x01}, {62, 0x02}, {69, 3},   {70, 0x12},
              {71, 0x34}, {72, 0xDE}, {73, 0xAD}, {74, 0xBE}, {75, 0xEF}};
    Package scene = Named(0, 55);  // package 23: a scene channel, scene number in byte 7
    scene.channel = 23;
    scene.variant = 0x0011;
    Package other = Named(40, 75);  // package 30: option in bytes 59-60
    other.at = {{59, 0x01}, {60, 0x02}};
    ASSERT_EQ(Store(0, arm), 1);
    ASSERT_EQ(Store(23, scene), 1);
    ASSERT_EQ(Store(30, other), 1);
    const auto r = GetVORNCfgRawData(0);
    EXPECT_EQ(r.usChannelID, 1120);
    // The variant fills the upper half and the type the lower: 7 and 132 (0x84) give 0x00070084.
    EXPECT_EQ(r.ulSelectedFunction, 0x00070084u);
    EXPECT_STREQ(r.ucUserFriendlyChannelName, "Alarm");
    EXPECT_EQ(r.ucSceneSize, 2);
    EXPECT_EQ(r.ucScene[0], 9);
    EXPECT_EQ(r.usParameterSize, 0x0102);
    EXPECT_EQ(r.usOptionValue, 3);
    EXPECT_EQ(r.usParam1, 0x1234);
    EXPECT_EQ(r.ulParam2, 0xDEADBEEFu);
    EXPECT_EQ(GetVORNCfgRawData(23).usChannelID, 225);
    EXPECT_EQ(GetVORNCfgRawData(23).ucScene[0], 0x11);
    EXPECT_EQ(GetVORNCfgRawData(23).ulSelectedFunction, 55u);  // no variant beyond package 15
    EXPECT_EQ(GetVORNCfgRawData(30).usChannelID, 1024);
    EXPECT_EQ(GetVORNCfgRawData(30).usOptionValue, 0x0102);

    ASSERT_EQ(CheckDisplayCfgRawData(), 1);
    RebuildVORNDeviceModel(1);
    // The raw records could be read right after Store(); these accessors read the model, which
    // takes the check and the rebuild first.
    EXPECT_EQ(GetVORNArmDictId(0), 0x1234u);
    EXPECT_EQ(GetVORNArmDictKey(0), 0xDEADBEEFu);
    EXPECT_EQ(GetVORNDeviceSubType(0), 7);
    EXPECT_EQ(GetVORNSceneNum(23), 0x11);
    EXPECT_EQ(GetVORNOptionValue(40), 0x0102);
    EXPECT_EQ(GetVORNArmDictId(40), 0xFFFFu);  // no package byte fills them in this class
}

TEST_F(DeviceModel, UnitsPackageSetsTemperatureUnitAndOnlyValidWindUnits) {
    Package units = Named(29, 29);
    units.at = {{17, 1}, {18, 7}};
    ClearDisplayCfgRawData();
    ASSERT_EQ(Store(29, units), 1);
    EXPECT_EQ(IsVORNTempFahrenheit(), 1) << "the units wait for the configuration's check";
    ASSERT_EQ(CheckDisplayCfgRawData(), 1);
    RebuildVORNDeviceModel(1);
    EXPECT_EQ(IsVORNTempFahrenheit(), 0);
    SetVORNWindSpeed(0x03E8);                             // 10.00 m/s
    EXPECT_STREQ(GetVORNWindText(), "10.00 m/s, 5 bft");  // 7 is no unit
    units.at = {{17, 2}, {18, 3}};
    const Bytes update = units.bytes();
    ASSERT_EQ(UpdateVORNCfgPackage(update.data(), static_cast<int>(update.size())), 1);
    // An update needs no new check here, but its units take effect with the rebuild. The stored
    // speed is kept and shown in the new unit: 10.00 m/s becomes 19.44 kn.
    RebuildVORNDeviceModel(0);
    EXPECT_EQ(IsVORNTempFahrenheit(), 1);
    EXPECT_STREQ(GetVORNWindText(), "19.44 kn, 5 bft");
}

TEST_F(DeviceModel, AccessorsOutsideTheTablesGiveFixedValues) {
    for (int c : {-1, 94, 1000}) {
        EXPECT_EQ(GetVORNDeviceType(c), 0xFFFF);
        EXPECT_EQ(GetVORNDeviceSubType(c), 0);
        EXPECT_EQ(GetVORNDeviceName(c), nullptr);
        EXPECT_EQ(GetVORNSceneNum(c), -1);
        EXPECT_EQ(GetVORNOptionValue(c), 0);
        EXPECT_EQ(GetVORNRTCSPTDefaultValue(c), 0u);
        EXPECT_EQ(GetVORNStatusValue(c, 0), -1.0f);
        EXPECT_EQ(SetVORNStatusValue(c, 0, 1.0f), 0);
    }
    // Points run from 0 to 70 and channels from 0 to 93, so the pair tested at the end is the last
    // cell of the table. A failed read gives -1.0, a failed write 0.
    for (int dp : {-1, 71}) {
        EXPECT_EQ(GetVORNStatusValue(0, dp), -1.0f);
        EXPECT_EQ(SetVORNStatusValue(0, dp, 1.0f), 0);
    }
    EXPECT_EQ(SetVORNStatusValue(93, 70, 2.5f), 1);
    EXPECT_EQ(GetVORNStatusValue(93, 70), 2.5f);
}

// ---- the file ----

std::string Le32(std::uint32_t v) {
    std::string s(4, '\0');
    recordbytes::PutLe(s, 0, v, 4);
    return s;
}

TEST_F(DeviceModel, FileHoldsTheRecordsInTheirLayout) {
    ASSERT_EQ(Download({Named(0, 48, "Hall"), Named(4, 56)}), 1);
    const std::string file = root_.read("/usr/app/VORNDevAttr.cfg");
    // 94 channels of 360 bytes, so the record of channel c starts at c * 360.
    ASSERT_EQ(file.size(), 33840u);

    const std::string light = file.substr(0, 360);
    // Channel number in four bytes, type 48 (0x30) from byte 4, name from byte 8. The explicit
    // length 12 keeps the zero bytes, at which the literal would otherwise end.
    EXPECT_EQ(light.substr(0, 12), std::string("\x00\x00\x00\x00\x30\x00\x00\x00Hall", 12));

    const std::string thermostat = file.substr(4 * 360, 360);
    std::string scales;
    // Floats are stored as their bits: 0x3F800000 is 1.0, 0x3F000000 the step of 0.5 and
    // 0x41A80000 the set point 21.0. Eight values of four bytes fill 276 to 307.
    for (std::uint32_t v : {0u, 3u, 0x3F800000u, 0x3F800000u, 15u, 35u, 0x3F000000u, 0x41A80000u})
        scales += Le32(v);
    EXPECT_EQ(thermostat.substr(276, 32), scales);
    EXPECT_EQ(thermostat.substr(308, 16), std::string(16, '\0'));

    // An unconfigured record holds number 255, type 0xFFFF, zeros up to byte 324 and nine ones: 8
    // + 316 + 36 = 360. The thermostat record ends in the same nine ones.
    std::string unconfigured = std::string("\xFF\x00\x00\x00\xFF\xFF\x00\x00", 8) + std::string(316, '\0');
    for (int i = 0; i < 9; ++i) unconfigured += Le32(1);
    EXPECT_EQ(file.substr(360, 360), unconfigured);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(thermostat.substr(324 + 4 * i, 4), Le32(1));
}

TEST_F(DeviceModel, LoadReadsBackWhatWasSaved) {
    ASSERT_EQ(Download({Named(0, 48, "Küche"), Named(4, 56)}), 1);
    const std::string saved = root_.read("/usr/app/VORNDevAttr.cfg");
    // Clears the model, so that the values checked below can come from nothing but the file.
    ResetVORNDeviceInfo();
    EXPECT_EQ(GetVORNDeviceType(0), 0xFFFF);
    EXPECT_EQ(LoadDevAttrFromFile(), 1);
    EXPECT_STREQ(GetVORNDeviceName(0), "Küche");
    EXPECT_EQ(GetVORNRTCSPTMaximumValue(4), 35);
    // Serialising the loaded records again compares the whole model byte for byte, beyond the few
    // fields checked above.
    EXPECT_EQ(SerializeDevAttr([] {
                  VornDeviceTable t;
                  for (int c = 0; c < VORN_CHANNELS; ++c)
                      t[static_cast<std::size_t>(c)] = GetVORNDeviceInfo(c);
                  return t;
              }()),
              saved);
}

TEST_F(DeviceModel, ADroppedChannelLeavesNoTraceOfItsNameInTheFile) {
    ASSERT_EQ(Download({Named(0, 48, "Hall light by the stairs"), Named(1, 49)}), 1);
    ASSERT_EQ(Download({Named(1, 49)}), 1);
    const std::string file = root_.read("/usr/app/VORNDevAttr.cfg");
    ASSERT_EQ(file.size(), 33840u);
    // The whole 256-byte name field has to be zero: a single NUL at its start would hide the old
    // name from readers but leave it in the file.
    EXPECT_EQ(file.substr(8, 256), std::string(256, '\0'));
    // Loaded and saved again, the file stays as it was.
    ASSERT_EQ(LoadDevAttrFromFile(), 1);
    SaveDevAttrToFile();
    EXPECT_EQ(root_.read("/usr/app/VORNDevAttr.cfg"), file);
}

TEST_F(DeviceModel, BrokenFilesGetTheFallbackAndAreLeftAlone) {
    ASSERT_EQ(Download({Named(0, 48, "Hall")}), 1);
    const std::string good = root_.read("/usr/app/VORNDevAttr.cfg");
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case whole[] = {
        {"truncated", good.substr(0, good.size() - 1)},
        {"longer", good + "x"},
        {"empty", ""},
    };
    // The size has to match exactly, so one byte less or more fails like an empty file. The load
    // then leaves channels unconfigured and does not write over the file.
    for (const auto& c : whole) {
        root_.write("/usr/app/VORNDevAttr.cfg", c.bytes);
        EXPECT_EQ(LoadDevAttrFromFile(), 0) << c.what;
        EXPECT_EQ(GetVORNDeviceType(0), 0xFFFF) << c.what;
        EXPECT_EQ(root_.read("/usr/app/VORNDevAttr.cfg"), c.bytes) << c.what;
    }
    std::filesystem::remove(root_.path("/usr/app/VORNDevAttr.cfg"));
    EXPECT_EQ(LoadDevAttrFromFile(), 0);

    // Records that cannot be one of this model read as unconfigured; names are cut.
    std::string odd = good;
    // A record's number has to equal its position, so number 7 in the first record makes channel 0
    // unconfigured. The load still returns 1, since a bad record costs just its own channel.
    recordbytes::PutLe(odd, 0, 7, 4);            // channel 0 holding number 7
    recordbytes::PutLe(odd, 360 + 0, 1, 4);      // channel 1 ...
    recordbytes::PutLe(odd, 360 + 4, 50, 2);     // ... of type 50
    recordbytes::PutLe(odd, 2 * 360 + 0, 2, 4);  // channel 2: a light
    recordbytes::PutLe(odd, 2 * 360 + 4, 48, 2);
    // Without a NUL the name could run on into the fields behind it; it is cut to 50 characters
    // instead.
    odd.replace(2 * 360 + 8, 256, std::string(256, 'A'));  // no NUL in the name
    recordbytes::PutLe(odd, 3 * 360 + 0, 3, 4);            // channel 3: a light with a broken name
    recordbytes::PutLe(odd, 3 * 360 + 4, 48, 2);
    // 0xC3 opens a two-byte UTF-8 character, but the bracket cannot continue it, so the name is
    // cut before the broken character and reads ab.
    odd.replace(3 * 360 + 8, 4, "ab\xC3(");
    root_.write("/usr/app/VORNDevAttr.cfg", odd);
    EXPECT_EQ(LoadDevAttrFromFile(), 1);
    EXPECT_EQ(GetVORNDeviceType(0), 0xFFFF);
    EXPECT_EQ(GetVORNDeviceType(1), 0xFFFF);
    EXPECT_EQ(GetVORNDeviceType(2), 48);
    EXPECT_EQ(std::string(GetVORNDeviceName(2)), std::string(50, 'A'));
    EXPECT_STREQ(GetVORNDeviceName(3), "ab");
}

}  // namespace
