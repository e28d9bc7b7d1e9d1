// src/Logic/fct.h — the factory-test handshake on the bus (order 0x31, answer 0xB1).
//
// The device under test sends a random 16-bit roll code; the tester answers with the code
// XOR a seed word both hold; the device accepts a matching answer, then echoes audio commands.
#pragma once
#include <cstdint>

#include "bus_msg.h"
#include "phone.h"

constexpr std::uint16_t FCT_SEED_DEFAULT = 0x5A3C;

// The device's last roll code, the shared seed word and the last audio command value.
std::uint16_t GetSendRollCode();
std::uint16_t GetSeedRollCode();
void SetSeedRollCode(std::uint16_t seed);
std::uint8_t GetCmdOpenCmdType();

// Draws a new roll code from the handshake's own generator (seeded with the clock).
void MakeRollCode();

// Tester: a challenge request to station (type, num); Keltix addresses {0, type, 1}.
int SendFctRequest(int type, int num);
int SendFctRequestEx(int type, int num);
// Tester: an audio command {cmd, value}.
int SendFctCommand(int type, int num, int cmd, int value);
int SendFctCommandEx(int type, int num, int cmd, int value);
// Tester: answers a challenge {0, code high, code low} addressed to us.
void AnswerFctChallenge(const CALL_MSG_S* msg);
void AnswerFctChallengeEx(const CALL_MSG_EX_S* msg);
// Device (in PCBA test mode): challenge, response check and audio commands.
void DealFctCommand(const CALL_MSG_S* msg);
void DealFctCommandEx(const CALL_MSG_EX_S* msg);
