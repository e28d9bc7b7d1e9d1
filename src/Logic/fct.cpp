// src/Logic/fct.cpp
#include "fct.h"

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <random>

#include "osa.h"
#include "phone_common.h"
#include "testmode.h"

namespace {

enum : std::uint8_t { kChallenge = 0, kResponse = 1, kAudio = 35, kSpecial = 36 };
constexpr std::uint8_t kLeaveTestMode = 10;

struct Handshake {
    std::mutex guard;
    std::mt19937 rng;  // its own generator: the process-wide one makes frame ids
    std::atomic<std::uint16_t> sendRollCode{0};
    std::atomic<std::uint16_t> seedRollCode{FCT_SEED_DEFAULT};
    std::atomic<std::uint8_t> cmdOpenCmdType{0};
};

Handshake& hs() {
    static Handshake h;
    return h;
}

template <typename Msg>
Msg Reply(const Msg& to, std::initializer_list<std::uint8_t> data) {
    Msg m{};
    m.order = FCT_ANSWER;
    m.len = static_cast<std::uint8_t>(data.size());
    m.frameid = to.frameid;
    m.dstaddr = to.srcaddr;
    std::copy(data.begin(), data.end(), m.data.begin());
    if constexpr (requires { m.flag6; }) m.flag6 = 1;  // the station's own orders carry it
    return m;
}

template <typename Msg>
int SendRequest(const decltype(Msg::dstaddr)& dst, std::initializer_list<std::uint8_t> data) {
    Msg m{};
    m.order = FCT_ORDER;
    m.len = static_cast<std::uint8_t>(data.size());
    m.frameid = static_cast<std::uint8_t>(GetNewFrameId());
    m.dstaddr = dst;
    std::copy(data.begin(), data.end(), m.data.begin());
    if constexpr (requires { m.flag6; }) m.flag6 = 1;
    return SendMsgToUartThr(&m);
}

bool IsSpecialUnit(int type, int num) {
    return type == 2 && num == 0;
}

template <typename Msg>
void AnswerChallenge(const Msg* msg) {
    if (msg == nullptr || msg->len != 3 || msg->data[0] != kChallenge) return;
    const auto response = static_cast<std::uint16_t>((msg->data[1] << 8 | msg->data[2]) ^ GetSeedRollCode());
    auto m = Reply(
        *msg, {kResponse, static_cast<std::uint8_t>(response >> 8), static_cast<std::uint8_t>(response)});
    m.order = FCT_ORDER;
    SendMsgToUartThr(&m);
}

template <typename Msg>
void DealCommand(const Msg* msg) {
    if (msg == nullptr) return;
    const auto& d = msg->data;
    if (msg->len == 1 && d[0] == kChallenge) {
        MakeRollCode();
        const std::uint16_t code = GetSendRollCode();
        const auto m =
            Reply(*msg, {kChallenge, static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)});
        SendMsgToUartThr(&m);
    } else if (msg->len == 3 && d[0] == kResponse) {
        if ((d[1] << 8 | d[2]) != (GetSendRollCode() ^ GetSeedRollCode())) return;
        const auto m = Reply(*msg, {kResponse, 1});
        SendMsgToUartThr(&m);
    } else if (msg->len == 2 && d[0] == kAudio) {
        const auto m = Reply(*msg, {kAudio, d[1]});
        SendMsgToUartThr(&m);
        hs().cmdOpenCmdType = d[1];
        if (d[1] == kLeaveTestMode) ExitPcbaTestMode();
    }
}

}  // namespace

std::uint16_t GetSendRollCode() {
    return hs().sendRollCode;
}

std::uint16_t GetSeedRollCode() {
    return hs().seedRollCode;
}

void SetSeedRollCode(std::uint16_t seed) {
    hs().seedRollCode = seed;
}

std::uint8_t GetCmdOpenCmdType() {
    return hs().cmdOpenCmdType;
}

void MakeRollCode() {
    auto& h = hs();
    std::lock_guard lock(h.guard);
    h.rng.seed(OSA_GetTimeMs());
    h.sendRollCode = static_cast<std::uint16_t>(h.rng());
}

int SendFctRequest(int type, int num) {
    if (IsSpecialUnit(type, num)) return SendRequest<CALL_MSG_S>({0x20, 1}, {kSpecial, 1, 1});
    return SendRequest<CALL_MSG_S>({static_cast<std::uint8_t>(type << 4), static_cast<std::uint8_t>(num)},
                                   {kChallenge});
}

int SendFctRequestEx(int type, int num) {
    const std::array<std::uint8_t, 3> dst = {0, static_cast<std::uint8_t>(type), 1};
    if (IsSpecialUnit(type, num)) return SendRequest<CALL_MSG_EX_S>(dst, {kSpecial, 1, 1});
    return SendRequest<CALL_MSG_EX_S>(dst, {kChallenge});
}

int SendFctCommand(int type, int num, int cmd, int value) {
    return SendRequest<CALL_MSG_S>({static_cast<std::uint8_t>(type << 4), static_cast<std::uint8_t>(num)},
                                   {static_cast<std::uint8_t>(cmd), static_cast<std::uint8_t>(value)});
}

int SendFctCommandEx(int type, int, int cmd, int value) {
    return SendRequest<CALL_MSG_EX_S>({0, static_cast<std::uint8_t>(type), 1},
                                      {static_cast<std::uint8_t>(cmd), static_cast<std::uint8_t>(value)});
}

void AnswerFctChallenge(const CALL_MSG_S* msg) {
    AnswerChallenge(msg);
}

void AnswerFctChallengeEx(const CALL_MSG_EX_S* msg) {
    AnswerChallenge(msg);
}

void DealFctCommand(const CALL_MSG_S* msg) {
    DealCommand(msg);
}

void DealFctCommandEx(const CALL_MSG_EX_S* msg) {
    DealCommand(msg);
}
