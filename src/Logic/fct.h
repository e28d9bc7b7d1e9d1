// src/Logic/fct.h — the factory-test handshake on the bus (order 0x31, answer 0xB1).
//
// The device under test sends two random bytes; the tester answers with them XOR the two bytes
// of a seed word both hold (the limits file's SERVICE/FactoryTestSeed). The challenge and its
// check are the fixture gate's (testmode); here are the tester's side and the audio commands.
#pragma once
#include <algorithm>
#include <cstdint>
#include <span>

#include "bus_msg.h"
#include "phone.h"

// The device's last challenge (first byte high), the shared seed word and the last audio
// command value.
std::uint16_t GetSendRollCode();
std::uint16_t GetSeedRollCode();
std::uint8_t GetCmdOpenCmdType();

// Draws a new challenge, two bytes of 0..254, from the handshake's own generator (seeded once
// from the system's random source).
void MakeRollCode();

// The answer (order 0xB1) to a factory-test request: its frame id, back to its sender.
template <typename Msg>
Msg FctReply(const Msg& to, std::span<const std::uint8_t> data) {
    Msg m{};
    m.order = FCT_ANSWER;
    m.len = static_cast<std::uint8_t>(data.size());
    m.frameid = to.frameid;
    m.dstaddr = to.srcaddr;
    std::copy(data.begin(), data.end(), m.data.begin());
    if constexpr (requires { m.flag6; }) m.flag6 = 1;  // the station's own orders carry it
    return m;
}

// Tester: a challenge request to station (type, num); Keltix addresses {0, type, 1}.
int SendFctRequest(int type, int num);
int SendFctRequestEx(int type, int num);
// Tester: an audio command {cmd, value}.
int SendFctCommand(int type, int num, int cmd, int value);
int SendFctCommandEx(int type, int num, int cmd, int value);
// Tester: answers a challenge {0, code high, code low} addressed to us, only when it replies to
// a challenge request of ours (same frame id) sent in the last 5 s: anything else would let any
// unit on the bus learn the seed.
void AnswerFctChallenge(const CALL_MSG_S* msg);
void AnswerFctChallengeEx(const CALL_MSG_EX_S* msg);
// Device (in PCBA test mode): echoes the audio command 35; its value 10 leaves the test mode.
void DealFctCommand(const CALL_MSG_S* msg);
void DealFctCommandEx(const CALL_MSG_EX_S* msg);
