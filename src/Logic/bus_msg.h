// src/Logic/bus_msg.h — the internal messages of the call control and the local ports they
// travel on. Both layouts hold bytes only, so a message is its own byte image on the wire.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int UDP_PORT_PHONE = 5160;    // phone thread: bus frames, keys, window requests
constexpr int UDP_PORT_CALL = 5161;     // call thread: internal messages
constexpr int UDP_PORT_UARTSND = 5165;  // UART send thread: internal messages
constexpr std::size_t UDP_MAX_DATAGRAM = 268;

constexpr std::uint8_t CMD_PRIVATE = 0;  // order of thread-to-thread and bus-interface commands

// Sub-orders of CMD_PRIVATE (data[0]).
enum : std::uint8_t {
    INTRA_CMD_QUERY_INDOOR_NUM = 1,
    INTRA_CMD_QUERY_VERSION = 2,
    PRIV_CALL_DOORBELL = 3,
    PRIV_CALL_BUS_CMD = 5,
    INTRA_CMD_SCREEN_STATE = 6,
    INTRA_CMD_SET_INDOOR_NUM = 7,
    PRIV_CALL_ANSWER_FAILED = 8,
    PRIV_PHONE_DESKTOP = 48,
    PRIV_PHONE_KEY = 49,
    PRIV_CALL_FULLSCREEN = 50,
    PRIV_CALL_TIMEOUT = 51,
    PRIV_CALL_SNAPSHOT_DONE = 52,
    PRIV_CALL_SPK_CLOSED = 53,
    INTRA_CMD_REBOOT = 69,
    PRIV_PHONE_LOCALADDR = 129,
    PRIV_PHONE_VERSION = 130,
    PRIV_CALL_VIDEO_SHOWN = 153,
};

// Vallorn internal call message, 264 bytes.
struct CALL_MSG_S {
    std::uint8_t order;
    std::uint8_t len;  // data bytes in use
    std::uint8_t frameid;
    std::uint8_t flag;  // bit 0 is bit 7 of the frame's length byte
    std::array<std::uint8_t, 2> srcaddr;
    std::array<std::uint8_t, 2> dstaddr;
    std::array<std::uint8_t, 256> data;
};
static_assert(sizeof(CALL_MSG_S) == 264);

// Keltix internal call message, 267 bytes; addresses in internal (unrotated) form.
struct CALL_MSG_EX_S {
    std::uint8_t flag7;
    std::uint8_t flag6;
    std::uint8_t len;
    std::uint8_t order;
    std::array<std::uint8_t, 3> srcaddr;
    std::array<std::uint8_t, 3> dstaddr;
    std::uint8_t frameid;
    std::array<std::uint8_t, 256> data;
};
static_assert(sizeof(CALL_MSG_EX_S) == 267);

// The first data byte of a hang-up (order 2) in either protocol: 0 is the hang-up that the peer
// acknowledges (130) and that leaves a pending request standing; any other value is final.
constexpr bool IsFinalHangUp(std::uint8_t flag) {
    return flag != 0;
}

// Bytes before the data of each layout: a shorter datagram carries no message.
constexpr std::size_t CALL_MSG_HEAD = offsetof(CALL_MSG_S, data);
constexpr std::size_t CALL_MSG_EX_HEAD = offsetof(CALL_MSG_EX_S, data);
