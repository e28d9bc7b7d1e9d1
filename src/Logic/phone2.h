// src/Logic/phone2.h — the phone thread's dispatcher under the Keltix protocol.
#pragma once
#include <cstdint>

// Dispatches one datagram of the phone port (a bus frame in the Keltix wire layout); 0.
int DealSystemMsgFunEx(const std::uint8_t* frame);
