// src/Logic/phonecall.cpp
#include "phonecall.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>

#include "VallornProtocolAnalyse.h"
#include "callorders.h"
#include "pf_console.h"
#include "phone.h"
#include "phone_common.h"
#include "protocol.h"

namespace {

// The data of one command: how many bytes and which.
struct Payload {
    std::uint8_t len = 0;
    std::array<std::uint8_t, 4> data{};
};

// Takes at most four bytes, the size of data, and nothing here checks that. Bytes not given stay
// zero, and len is the number given.
Payload Bytes(std::initializer_list<std::uint8_t> bytes) {
    Payload p;
    p.len = static_cast<std::uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), p.data.begin());
    return p;
}

// n runs from 0 to 3. The cast to unsigned makes the shift of a negative parameter bring in zeros:
// Byte(0x01020304, 3) is 1, Byte(-1, 3) is 0xFF.
std::uint8_t Byte(int param, int n) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(param) >> (8 * n)) & 0xFF);
}

// A value outside 0..max becomes 1, not the nearest limit: Clamped(19, 18) is 1, while 0 and 18
// pass unchanged.
std::uint8_t Clamped(int param, int max) {
    return param < 0 || param > max ? 1 : static_cast<std::uint8_t>(param);
}

// The low byte picks the sub-command and is repeated as the first data byte. A sub-command that
// the running protocol does not have gives an empty payload; phone_call still posts the order
// then, with length 0.
Payload CameraPayload(bool keltix, int param) {
    const std::uint8_t s = Byte(param, 0), p1 = Byte(param, 1);
    switch (s) {
        case 1:
            return keltix ? Bytes({s}) : Payload{};
        case 2:
        case 5:
            return keltix ? Bytes({s, p1}) : Payload{};
        case 6:
            // The one sub-command that takes all four bytes of the parameter, in both protocols:
            // 0x04030206 goes out as 6, 2, 3, 4.
            return Bytes({s, p1, Byte(param, 2), Byte(param, 3)});
        case 8:
            return Bytes({s, p1, 0, 0});
        case 9:
        case 10:
            return keltix ? Payload{} : Bytes({s, p1, 0, 0});
        case 11: {
            if (!keltix) return Payload{};
            Payload p = Bytes({s, p1});
            p.len = 1;  // the fixture reads one byte, the second travels along
            return p;
        }
        default:
            return Payload{};
    }
}

Payload CommandPayload(bool keltix, int cmd, int param) {
    const std::uint8_t low = Byte(param, 0);
    switch (cmd) {
        case CALL_CMD_UNLOCK:
        case CALL_CMD_FULLSCREEN:
            return Bytes({low});
        case CALL_CMD_MONITOR:
            return Bytes({Clamped(param, keltix ? 18 : 10)});
        case CALL_CMD_MONITOR_EX:
            return Bytes({keltix ? Clamped(param, 18) : low});
        case CALL_CMD_INTERCOM_EX:
            // The highest byte goes first under Keltix, the reverse of the camera order:
            // 0x01020304 travels as 1, 2, 3, 4.
            return keltix ? Bytes({Byte(param, 3), Byte(param, 2), Byte(param, 1), low}) : Bytes({low});
        case CALL_CMD_CAMERA:
            return CameraPayload(keltix, param);
        default:
            return keltix ? Payload{} : Bytes({low});
    }
}

// The low half of the first byte is left out of the comparison, so 0x31 and 0x3A count as the same
// station when the second bytes agree.
bool OwnVallornAddr(const std::array<std::uint8_t, 2>& a) {
    const auto& own = g_strLocalInfo.LocalAddr;
    return (a[0] & 0xF0) == (own[0] & 0xF0) && a[1] == own[1];
}

bool VallornHangUpForUs(const std::uint8_t* frame) {
    CALL_MSG_S m{};
    AnalyseBusFrame(frame, &m);
    if (m.order != 2 || m.len < 1 || !IsFinalHangUp(m.data[0])) return false;
    // A frame with all ones in both addresses names no station, so it counts for this one too.
    const bool allOnes = m.srcaddr == std::array<std::uint8_t, 2>{0xFF, 0xFF} &&
                         m.dstaddr == std::array<std::uint8_t, 2>{0xFF, 0xFF};
    return OwnVallornAddr(m.dstaddr) || OwnVallornAddr(m.srcaddr) || allOnes;
}

bool KeltixHangUpForUs(const std::uint8_t* frame) {
    CALL_MSG_EX_S m{};
    AnalyseBusFrameEx(frame, &m);
    if (m.order != 2 || m.len < 1 || !IsFinalHangUp(m.data[0])) return false;
    const std::uint32_t own = GetAddr2Value(g_strLocalInfo.LocalAddr2.data());
    const std::uint32_t dst = GetAddr2Value(m.dstaddr.data());
    const std::uint32_t src = GetAddr2Value(m.srcaddr.data());
    // The own address has to be the first argument: the result 1 means that the second one is the
    // group address of the first one's group. 0 and 1 both concern this station, -1 does not.
    return CompareAddr2(own, dst) >= 0 || CompareAddr2(own, src) >= 0 ||
           (IsBroadcastAddr2(src) != 0 && IsBroadcastAddr2(dst) != 0);
}

}  // namespace

int phone_call(std::uintptr_t, int cmd, int param) {
    // Asked once, so that the payload rules and the message layout chosen below belong to the same
    // protocol.
    const bool keltix = IsKeltixProtocol() != 0;
    const Payload p = CommandPayload(keltix, cmd, param);
    if (keltix) {
        CALL_MSG_EX_S m{};
        m.order = static_cast<std::uint8_t>(cmd);
        m.len = p.len;
        std::copy(p.data.begin(), p.data.end(), m.data.begin());
        // The whole structure is sent whatever len says; the receiver learns from len how many
        // data bytes count.
        return socket_send_call(&m, sizeof m);
    }
    CALL_MSG_S m{};
    m.order = static_cast<std::uint8_t>(cmd);
    m.len = p.len;
    std::copy(p.data.begin(), p.data.end(), m.data.begin());
    const int ret = socket_send_call(&m, sizeof m);
    PF_Trace("phone_call 0002 ret=%d\n", ret);
    return ret;
}

void CheckHookOnFrame(const std::uint8_t* frame) {
    if (frame == nullptr || GetSystemState() == SYSTEM_BLOCKED || GetPhoneReadyFlag() == 0) return;
    const bool forUs = IsKeltixProtocol() != 0 ? KeltixHangUpForUs(frame) : VallornHangUpForUs(frame);
    // The flag is only raised here, never lowered: a later frame that is no hang-up must not hide
    // one seen before.
    if (forUs) sg_iRecvHookOnFlag = 1;
}
