// src/uart/bus_frame_text.h — bus frames of both protocols as one readable line: the order's
// name, who sent it to whom, the frame id and the data ("call (1) door station 1 -> indoor
// station 1, id 05, data 20 15 01 1e 11"). For the console of the station and of the bus peer.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A data frame of either protocol in one shape: addresses in the Keltix layout (a Vallorn one
// uses the first two bytes, the third is 0), the Keltix first byte unrotated.
struct BusFrameFields {
    std::uint8_t order = 0;
    std::uint8_t frameid = 0;
    std::array<std::uint8_t, 3> src{};
    std::array<std::uint8_t, 3> dst{};
    std::vector<std::uint8_t> data;
};

// The fields of a complete data frame (as long as its length byte says); nothing for an
// acknowledgement or a frame of another length. The check byte is not looked at.
std::optional<BusFrameFields> ReadBusFrame(std::span<const std::uint8_t> frame, bool keltix);

// The name of a bus order ("hang up", "unlock acknowledged"); "order N" for one without a name.
std::string BusOrderName(std::uint8_t order, bool keltix);

// A station address in words ("door station 2", "all guard units", "bus interface").
std::string BusAddrName(std::span<const std::uint8_t> addr, bool keltix);

// One complete frame (data frame or acknowledgement) as one line without a newline. The data of
// orders that carry secrets reads "**".
std::string DescribeBusFrame(std::span<const std::uint8_t> frame, bool keltix);
