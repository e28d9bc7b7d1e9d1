// src/VORN/src/vorn_devattr_file.h — the byte layout of ./VORNDevAttr.cfg: the 94 device
// records of channels 0..93, 360 little-endian bytes each, without a header.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "vorn_devicemodel.h"

constexpr std::size_t VORN_DEVATTR_RECORD = 360;
constexpr std::size_t VORN_DEVATTR_FILE = VORN_DEVATTR_RECORD * VORN_CHANNELS;  // 33,840

using VornDeviceTable = std::array<VORN_DEVICE_INFO, VORN_CHANNELS>;

// A record of an unconfigured channel.
VORN_DEVICE_INFO DefaultVORNDeviceInfo();

std::string SerializeDevAttr(const VornDeviceTable& table);
// The records of a whole file; false (out untouched) when it is not exactly 33,840 bytes. A
// record whose channel number is neither its place nor 255, or whose device type is not
// accepted, reads as an unconfigured one; every name ends at its first NUL or after 50 bytes
// and is cut at its first invalid UTF-8 sequence.
bool ParseDevAttr(std::span<const std::uint8_t> bytes, VornDeviceTable& out);
