// src/Logic/fct.cpp
#include "fct.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <initializer_list>
#include <mutex>
#include <random>

#include "call_neighbours.h"
#include "phone_common.h"
#include "sysCfgLimits.h"

namespace {

// Carries out the tester's and the device's side of the factory-test exchange for two message
// formats. SendRequest builds the outgoing orders and notes the frame id of each bare challenge
// request; AnswerChallenge responds only if an incoming challenge uses up such a note. DealCommand
// echoes the audio command and can end the test mode. The templates hold this logic once, and the
// public functions pick the message type and address. All of them share one Handshake object.
enum : std::uint8_t { kChallenge = 0, kResponse = 1, kAudio = 35, kSpecial = 36 };
constexpr std::uint8_t kLeaveTestMode = 10;
constexpr auto kChallengeWait = std::chrono::seconds(5);

// A challenge request of ours still waiting for its challenge.
struct Pending {
    // -1 marks a free entry; real frame ids are bytes, so it matches none of them.
    int frameid = -1;
    std::chrono::steady_clock::time_point sent{};
};

struct Handshake {
    // Guards the generator and the ring of pending requests; the two atomics are read without it.
    std::mutex guard;
    std::mt19937 rng{std::random_device{}()};  // its own generator: the process-wide one makes frame ids
    std::atomic<std::uint16_t> sendRollCode{0};
    std::atomic<std::uint8_t> cmdOpenCmdType{0};
    std::array<Pending, 8> pending{};  // oldest overwritten first
    std::size_t nextPending = 0;
};

Handshake& hs() {
    static Handshake h;
    return h;
}

template <typename Msg>
Msg Reply(const Msg& to, std::initializer_list<std::uint8_t> data) {
    return FctReply(to, std::span<const std::uint8_t>(data.begin(), data.size()));
}

void RememberChallengeRequest(int frameid) {
    auto& h = hs();
    std::lock_guard lock(h.guard);
    // The ring holds eight requests: a ninth within the 5 s replaces the first, whose challenge
    // then gets no response.
    h.pending[h.nextPending] = {frameid, std::chrono::steady_clock::now()};
    h.nextPending = (h.nextPending + 1) % h.pending.size();
}

// True once for a challenge that replies to a request of ours of the last 5 s.
bool TakeChallengeRequest(int frameid) {
    auto& h = hs();
    std::lock_guard lock(h.guard);
    const auto now = std::chrono::steady_clock::now();
    const auto it = std::find_if(h.pending.begin(), h.pending.end(), [&](const Pending& p) {
        // Frame ids are one byte and come round again, so the age limit keeps an old request from
        // matching a new frame.
        return p.frameid == frameid && now - p.sent <= kChallengeWait;
    });
    if (it == h.pending.end()) return false;
    // Uses the entry up: a repeat of the same challenge gets no second response.
    it->frameid = -1;
    return true;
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
    // Noted before sending, so a fast challenge cannot arrive ahead of its entry. The three-byte
    // kSpecial request is not noted.
    if (m.len == 1 && m.data[0] == kChallenge) RememberChallengeRequest(m.frameid);
    return SendMsgToUartThr(&m);
}

bool IsSpecialUnit(int type, int num) {
    return type == 2 && num == 0;
}

template <typename Msg>
void AnswerChallenge(const Msg* msg) {
    // Checked before the ring is searched, so a malformed message does not use up a pending entry.
    if (msg == nullptr || msg->len != 3 || msg->data[0] != kChallenge) return;
    if (!TakeChallengeRequest(msg->frameid)) return;
    // Challenge bytes 0x12, 0x34 form 0x1234; with a seed of 0x00FF the response is 0x12CB, sent
    // high byte first.
    const auto response = static_cast<std::uint16_t>((msg->data[1] << 8 | msg->data[2]) ^ GetSeedRollCode());
    auto m = Reply(
        *msg, {kResponse, static_cast<std::uint8_t>(response >> 8), static_cast<std::uint8_t>(response)});
    // FctReply marks the message as an answer, but the tester's response travels as an order.
    m.order = FCT_ORDER;
    SendMsgToUartThr(&m);
}

template <typename Msg>
void DealCommand(const Msg* msg) {
    if (msg == nullptr) return;
    const auto& d = msg->data;
    if (msg->len == 2 && d[0] == kAudio) {
        const auto m = Reply(*msg, {kAudio, d[1]});
        // The echo goes out before the value is acted on, so the sender is answered even when
        // value 10 ends the test mode.
        SendMsgToUartThr(&m);
        hs().cmdOpenCmdType = d[1];
        if (d[1] == kLeaveTestMode) CallNeighbours().exitPcbaTestMode();
    }
}

}  // namespace

std::uint16_t GetSendRollCode() {
    return hs().sendRollCode;
}

std::uint16_t GetSeedRollCode() {
    return static_cast<std::uint16_t>(GetFactoryTestSeed());
}

std::uint8_t GetCmdOpenCmdType() {
    return hs().cmdOpenCmdType;
}

void MakeRollCode() {
    auto& h = hs();
    std::lock_guard lock(h.guard);
    std::uniform_int_distribution<int> byte(0, 254);
    // Drawn in a statement of its own because the operands of | have no fixed order of evaluation.
    const int high = byte(h.rng);
    h.sendRollCode = static_cast<std::uint16_t>(high << 8 | byte(h.rng));
}

int SendFctRequest(int type, int num) {
    if (IsSpecialUnit(type, num)) return SendRequest<CALL_MSG_S>({0x20, 1}, {kSpecial, 1, 1});
    // Type 2, number 3 becomes the address {0x20, 3}: the type sits in the high half of the first
    // byte.
    return SendRequest<CALL_MSG_S>({static_cast<std::uint8_t>(type << 4), static_cast<std::uint8_t>(num)},
                                   {kChallenge});
}

int SendFctRequestEx(int type, int num) {
    // The Keltix address carries the type only; num just serves to recognise the special unit.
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
