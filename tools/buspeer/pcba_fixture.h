// tools/buspeer/pcba_fixture.h — the bare-board test fixture's side of order 0x31, for the test
// harness and the bus peer: its requests to the station (from 00 00, or 00 00 00 under Keltix,
// to the station's group), the station's replies (0xB1) and the response that opens the gate.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

using FixtureBytes = std::vector<std::uint8_t>;

struct FixtureReply {
    std::uint8_t frameid;
    FixtureBytes data;
};

// A request with these data bytes (byte 0 the command) to station 1's group.
FixtureBytes FixtureRequest(bool keltix, std::uint8_t frameid, const FixtureBytes& data);
// The station's reply to the fixture when the frame is one.
std::optional<FixtureReply> FixtureReplyOf(bool keltix, std::span<const std::uint8_t> frame);
// The response's data to the challenge's {0, c0, c1}: each byte XOR its byte of the seed word.
FixtureBytes FixtureResponse(const FixtureBytes& challenge, std::uint16_t seed);
// The seed word of the limits file in the device root ("/usr/app/sys.cfg" or "sys_vorn.cfg"),
// or the built-in one when the file does not hold a valid one.
std::uint16_t FixtureSeed(bool keltix);
