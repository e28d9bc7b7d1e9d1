// src/Logic/phone.h — the phone thread (Vallorn): system state, own bus address and the
// dispatcher of the datagrams on the phone port.
#pragma once
#include <array>
#include <cstdint>

// The station's own bus address, written by the phone thread and read by every thread.
struct LOCAL_INFO_S {
    int IsSlaveFlag;
    int DefaultOSAddr;
    std::array<std::uint8_t, 2> LocalAddr;   // Vallorn: type byte, number as two BCD digits
    std::array<std::uint8_t, 3> LocalAddr2;  // Keltix 24-bit address; [2] is the station number
    int SoftAddrFlag;
};

LOCAL_INFO_S* LocalInfo();
#define g_strLocalInfo (*LocalInfo())

// The coarse mode of the station (0 blocked, 1 idle, 2 in a call, ...), under its own lock.
void SetSystemState(int state);
int GetSystemState();

// Dispatches one datagram of the phone port (a bus frame in the Vallorn wire layout); 0.
int DealSystemMsgFun(const std::uint8_t* frame);
