// src/VORN/src/vorn_devattr_file.cpp
#include "vorn_devattr_file.h"

#include <bit>
#include <cstring>

#include "charset.h"
#include "record_codec.h"

// Turns the device table into the flat bytes of the saved configuration and back. SerializeDevAttr
// and ReadRecord go through the fields in the same order and widths, so a change to one needs the
// same change in the other and in the record size. ParseDevAttr checks each record by itself: a
// bad one becomes the default record made here, and the other channels still load.
VORN_DEVICE_INFO DefaultVORNDeviceInfo() {
    VORN_DEVICE_INFO d{};
    d.ChannelNumber = VORN_NO_CHANNEL;
    d.DeviceType = VORN_NO_DEVICE;
    d.FeedBackInfo.fill(1);
    return d;
}

std::string SerializeDevAttr(const VornDeviceTable& table) {
    std::string out;
    out.reserve(VORN_DEVATTR_FILE);
    RecordWriter w(out);
    for (const auto& d : table) {
        w.U32(static_cast<std::uint32_t>(d.ChannelNumber));
        w.U16(d.DeviceType);
        w.U16(d.DeviceSubType);
        w.Text(d.CharnelName, sizeof d.CharnelName);  // the file is a function of the model
        w.U16(d.SceneNumber);
        w.U16(d.OptionValue);
        w.U32(d.Param1);
        w.U32(d.Param2);
        for (const auto& s : d.ChannelScaleInfo) {
            w.U32(static_cast<std::uint32_t>(s.MinimumValue));
            w.U32(static_cast<std::uint32_t>(s.MaximumValue));
            // The float goes out as its exact bit pattern, not as a rounded number: 0.5 is
            // 0x3F000000, and bit_cast in ReadRecord gives the same 0.5 back.
            w.U32(std::bit_cast<std::uint32_t>(s.StepwiseValue));
            w.U32(std::bit_cast<std::uint32_t>(s.DefaultValue));
        }
        for (const auto f : d.FeedBackInfo) w.U32(static_cast<std::uint32_t>(f));
    }
    return out;
}

namespace {

VORN_DEVICE_INFO ReadRecord(RecordReader& r) {
    VORN_DEVICE_INFO d{};
    d.ChannelNumber = static_cast<std::int32_t>(r.U32());
    d.DeviceType = r.U16();
    d.DeviceSubType = r.U16();
    r.Bytes(d.CharnelName, sizeof d.CharnelName);
    d.SceneNumber = r.U16();
    d.OptionValue = r.U16();
    d.Param1 = r.U32();
    d.Param2 = r.U32();
    for (auto& s : d.ChannelScaleInfo) {
        s.MinimumValue = static_cast<std::int32_t>(r.U32());
        s.MaximumValue = static_cast<std::int32_t>(r.U32());
        s.StepwiseValue = std::bit_cast<float>(r.U32());
        s.DefaultValue = std::bit_cast<float>(r.U32());
    }
    for (auto& f : d.FeedBackInfo) f = static_cast<std::int32_t>(r.U32());
    return d;
}

}  // namespace

bool ParseDevAttr(std::span<const std::uint8_t> bytes, VornDeviceTable& out) {
    // Comes before the first write to the table, so a refused file changes nothing in it.
    if (bytes.size() != VORN_DEVATTR_FILE) return false;
    RecordReader r(bytes);
    for (int channel = 0; channel < VORN_CHANNELS; ++channel) {
        VORN_DEVICE_INFO d = ReadRecord(r);
        // A record belongs to the channel of its position: one that says 7 in place 5 is replaced
        // by the default, not moved to 7.
        const bool placed = d.ChannelNumber == channel || d.ChannelNumber == VORN_NO_CHANNEL;
        const bool typed = d.DeviceType == VORN_NO_DEVICE || IsVORNDeviceTypeAccepted(d.DeviceType);
        if (!placed || !typed) d = DefaultVORNDeviceInfo();
        // The search stops at the name limit because the file may hold no NUL. Zeroing the rest
        // ends the name before VerifyUTF8String walks it and drops leftover bytes behind it.
        const std::size_t len = strnlen(d.CharnelName, VORN_NAME_LEN);
        std::memset(d.CharnelName + len, 0, sizeof d.CharnelName - len);
        VerifyUTF8String(d.CharnelName);
        out[static_cast<std::size_t>(channel)] = d;
    }
    return true;
}
