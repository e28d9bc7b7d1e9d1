// src/uart/bus_frame_text.cpp
#include "bus_frame_text.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "VallornProtocolAnalyse.h"

namespace {

// Turns a raw bus frame into one readable line. DescribeBusFrame handles acknowledgements itself;
// for the rest ReadBusFrame checks the size and splits the frame into fields, and OrderText and
// BusAddrName put words to them. The words come from constant tables of this type, searched by
// Find, with separate order and device tables for the two protocols. A code that is not listed is
// printed as a number instead of being rejected.
struct Name {
    std::uint8_t code;
    const char* text;
};

// clang-format off
constexpr Name kVallornOrders[] = {
    {1, "call"}, {2, "hang up"}, {3, "answer"}, {4, "camera request"}, {6, "hand over"},
    {7, "ring again"}, {9, "light"}, {10, "monitor request"}, {13, "unlock"},
    {17, "doorbell request"}, {21, "unlock key"}, {25, "camera select"}, {32, "camera control"},
    {80, "camera report"}, {81, "switch camera"}, {82, "extension camera select"},
    {129, "call acknowledged"}, {130, "hang-up acknowledged"}, {131, "answer acknowledged"},
    {132, "camera acknowledged"}, {134, "hand-over acknowledged"}, {137, "light acknowledged"},
    {138, "monitor acknowledged"}, {141, "unlock acknowledged"}, {145, "doorbell answered"},
    {153, "camera mode"}, {209, "camera report"}, {210, "extension camera acknowledged"},
};
// The same code can mean different things in the two protocols: 4 is a camera request in the
// Vallorn table and the start of a recording here. Answers carry the request's code plus 128, as
// 12 and 140 do. The entries for 1 and 129 serve where OrderText has no operation byte to go by,
// and for acknowledgement frames.
constexpr Name kKeltixOrders[] = {
    {1, "call operation"}, {2, "hang up"}, {4, "recording starts"}, {5, "call transfer"},
    {8, "forced talk"}, {10, "call request"}, {11, "call request"}, {12, "door release"},
    {14, "unlock"}, {15, "door-open password"}, {17, "mute state"}, {21, "unlock key"},
    {23, "actuator"}, {32, "second call"}, {35, "video control"}, {38, "door status or SOS"},
    {129, "call operation acknowledged"}, {130, "hang-up acknowledged"},
    {132, "recording acknowledged"}, {133, "call transfer acknowledged"},
    {136, "forced talk acknowledged"}, {151, "actuator acknowledged"},
    {138, "call request answered"}, {139, "call request answered"},
    {140, "door release acknowledged"}, {142, "unlock acknowledged"},
    {160, "second call answered"}, {163, "video control answered"}, {166, "SOS acknowledged"},
};
// The operation byte of the Keltix order 1 (data[2]) and of its acknowledgement 129 (data[1]).
constexpr Name kKeltixOperations[] = {
    {1, "call"}, {2, "monitor"}, {3, "answer"}, {6, "camera step"}, {0x80, "call data"},
    {0x81, "call"}, {0x82, "hang up"}, {0x83, "answer"}, {0x84, "talk restart"},
};
// Commands to and reports of the bus interface (order 0, data[0]).
constexpr Name kPrivate[] = {
    {INTRA_CMD_QUERY_INDOOR_NUM, "own address query"}, {INTRA_CMD_QUERY_VERSION, "version query"},
    {PRIV_CALL_DOORBELL, "doorbell"}, {PRIV_CALL_BUS_CMD, "bus command"},
    {INTRA_CMD_SCREEN_STATE, "screen state"}, {INTRA_CMD_SET_INDOOR_NUM, "set own number"},
    {PRIV_CALL_ANSWER_FAILED, "answer failed"}, {PRIV_CALL_FULLSCREEN, "full screen"},
    {INTRA_CMD_REBOOT, "reboot"}, {PRIV_PHONE_LOCALADDR, "own address"},
    {PRIV_PHONE_VERSION, "version"},
};
// Device types: the high nibble of a Vallorn address's first byte, a Keltix address's second byte.
constexpr Name kVallornDevices[] = {
    {1, "indoor station"}, {2, "door station"}, {3, "call unit"}, {4, "lock"}, {9, "camera unit"},
};
// Here the type is a whole byte, so codes such as 0x20 fit, which a Vallorn nibble could not hold.
constexpr Name kKeltixDevices[] = {
    {1, "indoor station"}, {2, "door station"}, {3, "second-call unit"}, {4, "lock"},
    {0x11, "guard unit"}, {0x12, "actuator"}, {0x20, "camera unit"},
};
// clang-format on

const char* Find(std::span<const Name> table, std::uint8_t code) {
    const auto it =
        std::find_if(table.begin(), table.end(), [code](const Name& n) { return n.code == code; });
    // Null means the code is not listed, and callers must supply their own wording. If a table
    // held a code twice, the first entry would win.
    return it != table.end() ? it->text : nullptr;
}

std::span<const Name> Orders(bool keltix) {
    // The two tables differ in length, so each is made a span before the choice to give both
    // branches one type that keeps its size.
    return keltix ? std::span<const Name>(kKeltixOrders) : std::span<const Name>(kVallornOrders);
}

std::string Hex(std::uint8_t b) {
    char text[4];
    std::snprintf(text, sizeof text, "%02x", b);
    return text;
}

// A secret still prints one ** per byte, so the number of data bytes stays visible.
std::string Bytes(std::span<const std::uint8_t> bytes, bool secret) {
    std::string text;
    for (const std::uint8_t b : bytes)
        text += (text.empty() ? "" : " ") + (secret ? std::string("**") : Hex(b));
    return text;
}

// A listed code gives "unlock (13)"; one without a name gives the fallback word and the number,
// such as "order 99".
std::string Named(const char* name, std::uint8_t code, const char* unknown) {
    const std::string number = std::to_string(code);
    return name != nullptr ? std::string(name) + " (" + number + ")" : std::string(unknown) + " " + number;
}

// The order with what its first data bytes say about it.
std::string OrderText(std::uint8_t order, std::span<const std::uint8_t> data, bool keltix) {
    // Order 0 is named after its first data byte, so empty data must be caught before data[0] is
    // read.
    if (order == CMD_PRIVATE)
        return data.empty() ? "bus interface (0)" : Named(Find(kPrivate, data[0]), data[0], "bus interface");
    // The size test protects data[2]. Data 00 00 02 gives "monitor (1)"; shorter data falls
    // through to the order table.
    if (keltix && order == 1 && data.size() > 2) {
        const char* op = Find(kKeltixOperations, data[2]);
        return std::string(op != nullptr ? op : "call operation") + " (1)";
    }
    // The acknowledgement holds its operation one byte earlier than the order does: data 00 03
    // gives "answer acknowledged (129)".
    if (keltix && order == 129 && data.size() > 1) {
        const char* op = Find(kKeltixOperations, data[1]);
        return std::string(op != nullptr ? op : "call operation") + " acknowledged (129)";
    }
    return Named(Find(Orders(keltix), order), order, "order");
}

}  // namespace

std::optional<BusFrameFields> ReadBusFrame(std::span<const std::uint8_t> frame, bool keltix) {
    const std::size_t head = keltix ? BUS_FRAME_EX_HEAD : BUS_FRAME_HEAD;
    // The size is tested first so that frame[1] and frame[2] can be read. The total must then
    // match exactly: a Vallorn length byte of 82 declares 2 data bytes, so the frame must have 9 +
    // 2 + 1 = 12. The check byte is not tested here.
    if (frame.size() < head + 1 || frame[1] != BUS_KIND_DATA ||
        frame.size() != head + (frame[2] & BUS_LEN_MASK) + 1)
        return std::nullopt;
    BusFrameFields f;
    if (keltix) {
        CALL_MSG_EX_S m{};
        AnalyseBusFrameEx(frame.data(), &m);
        f.order = m.order;
        f.frameid = m.frameid;
        f.src = m.srcaddr;
        f.dst = m.dstaddr;
        f.data.assign(m.data.begin(), m.data.begin() + m.len);
    } else {
        CALL_MSG_S m{};
        AnalyseBusFrame(frame.data(), &m);
        f.order = m.order;
        f.frameid = m.frameid;
        // Vallorn addresses have two bytes; the third is filled with 0 and must be left out when
        // the address is named.
        f.src = {m.srcaddr[0], m.srcaddr[1], 0};
        f.dst = {m.dstaddr[0], m.dstaddr[1], 0};
        f.data.assign(m.data.begin(), m.data.begin() + m.len);
    }
    return f;
}

// Unlike Named, this leaves the number off a listed order, and it knows nothing of the data, so a
// Keltix order 1 stays "call operation".
std::string BusOrderName(std::uint8_t order, bool keltix) {
    const char* name = Find(Orders(keltix), order);
    return name != nullptr ? name : "order " + std::to_string(order);
}

std::string BusAddrName(std::span<const std::uint8_t> addr, bool keltix) {
    if (addr.size() != (keltix ? 3u : 2u)) return "?";
    // All zeros and all FF must be recognised before the device lookup, since types 0, 15 and FF
    // are in neither device table and would print as plain addresses.
    if (std::all_of(addr.begin(), addr.end(), [](std::uint8_t b) { return b == 0; })) return "bus interface";
    if (std::all_of(addr.begin(), addr.end(), [](std::uint8_t b) { return b == 0xFF; })) return "everyone";
    // Vallorn 23 05 has type 2 and number 5, giving "door station 5"; the low nibble of the first
    // byte is not shown. For Keltix it is the first byte that is left out.
    const std::uint8_t type = keltix ? addr[1] : static_cast<std::uint8_t>(addr[0] >> 4);
    const std::uint8_t number = keltix ? addr[2] : addr[1];
    const char* device =
        Find(keltix ? std::span<const Name>(kKeltixDevices) : std::span<const Name>(kVallornDevices), type);
    if (device == nullptr) return "address " + Bytes(addr, false);
    // The plural is made by adding an s, so a new device name has to take one.
    if (number == 0xFF) return std::string("all ") + device + "s";
    return std::string(device) + " " + std::to_string(number);
}

std::string DescribeBusFrame(std::span<const std::uint8_t> frame, bool keltix) {
    // Five bytes are too few for a data frame of either protocol, so this test cannot claim one.
    // frame[2] is the order being acknowledged.
    if (frame.size() == BUS_ACK_LEN && frame[1] == BUS_KIND_ACK) {
        const bool intact = CalcCheckByte(BUS_ACK_LEN - 1, frame.data()) == frame[4];
        return "ack of " + Named(Find(Orders(keltix), frame[2]), frame[2], "order") +
               (intact ? "" : ", broken");
    }
    const auto f = ReadBusFrame(frame, keltix);
    if (!f) return "broken frame: " + Bytes(frame, false);
    // BusAddrName answers "?" to an address of the wrong length, so the filler byte of a Vallorn
    // address is cut off here.
    const std::size_t width = keltix ? 3 : 2;
    // The source is printed first although the destination comes first on the wire. Vallorn 55 FF
    // 00 02 10 05 20 01 07 and a matching check byte give "hang up (2) door station 1 -> indoor
    // station 5, id 07".
    std::string text = OrderText(f->order, f->data, keltix) + " " +
                       BusAddrName(std::span<const std::uint8_t>(f->src.data(), width), keltix) + " -> " +
                       BusAddrName(std::span<const std::uint8_t>(f->dst.data(), width), keltix) + ", id " +
                       Hex(f->frameid);
    if (!f->data.empty()) text += ", data " + Bytes(f->data, IsSecretOrder(f->order) != 0);
    // A wrong check byte does not suppress the line, it marks it. ReadBusFrame has confirmed the
    // exact length, so the last byte is the check byte.
    if (CalcCheckByte(frame.size() - 1, frame.data()) != frame.back()) text += ", broken";
    return text;
}
