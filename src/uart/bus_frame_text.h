// src/uart/bus_frame_text.h — bus frames of both protocols as one readable line: the order's
// name, who sent it to whom, the frame id and the data ("call (1) door station 1 -> indoor
// station 1, id 05, data 20 15 01 1e 11"). For the console of the station and of the bus peer.
#pragma once
#include <cstdint>
#include <span>
#include <string>

// The name of a bus order ("hang up", "unlock acknowledged"); "order N" for one without a name.
std::string BusOrderName(std::uint8_t order, bool keltix);

// A station address in words ("door station 2", "all guard units", "bus interface").
std::string BusAddrName(std::span<const std::uint8_t> addr, bool keltix);

// One complete frame (data frame or acknowledgement) as one line without a newline. The data of
// orders that carry secrets reads "**".
std::string DescribeBusFrame(std::span<const std::uint8_t> frame, bool keltix);
