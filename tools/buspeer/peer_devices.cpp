// tools/buspeer/peer_devices.cpp
#include "peer_devices.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "VallornProtocolAnalyse.h"
#include "bus_frame_text.h"
#include "peer_lines.h"

namespace {

constexpr int kDoorStations = 4;
constexpr std::uint8_t kGroup = 0xFF;
constexpr std::uint8_t kRoleMaster = 0x01;  // master unit of its flat, default door station 1

// Keltix call operations (data[2] of order 1) and what the played devices put in their call data.
constexpr std::uint8_t kOperCall = 1;
constexpr std::uint8_t kOperMonitor = 2;
constexpr std::uint8_t kOperAnswer = 3;
constexpr std::uint8_t kPictureOneCamera = 0x11;  // one camera, the first selected
constexpr std::uint8_t kHasPicture = 0x20;

// Touches: the screen's size, a finger's tap, and the panel's sampling while the pen moves.
constexpr int kScreenWidth = 800, kScreenHeight = 480;
constexpr int kTapMs = 100;
constexpr int kDragMs = 500;
constexpr int kSampleMs = 10;
constexpr int kLongestMs = 60000;

std::optional<int> Number(std::string_view word) {
    int n = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return n;
}

PeerAction Say(std::string text) {
    PeerAction a;
    a.text = std::move(text);
    return a;
}

}  // namespace

PeerDevices::PeerDevices(bool keltix, std::uint8_t ownNumber)
    : keltix_(keltix), own_(keltix ? Addr{0x00, 0x01, ownNumber} : Addr{0x10, ownNumber, 0x00}) {}

std::string PeerDevices::Help() {
    return "commands:\n"
           "  ring N          door station N (1-4) calls the station\n"
           "  flat N          the indoor station of flat N calls the station (Keltix)\n"
           "  hangup          the device in the call hangs up (or refuses the station's call)\n"
           "  answer          the guard unit or flat the station calls answers (Keltix)\n"
           "  doorbell        the flat's doorbell rings\n"
           "  door answer     locks answer the station's door-open orders (the default)\n"
           "  door ignore     locks ignore them, as a lock out of reach would\n"
           "  key NAME        presses and releases the station's key NAME: talk, unlock, mute,\n"
           "                  light, snapshot or settings\n"
           "  tap X Y         touches the screen at pixel X Y (0-799, 0-479) and lifts the pen\n"
           "                  (a fresh root's language page: tap 698 372 is its OK)\n"
           "  hold X Y MS     touches it there for MS milliseconds\n"
           "  drag X1 Y1 X2 Y2 [MS]  moves the pen from X1 Y1 to X2 Y2 in MS milliseconds (500)\n"
           "                  keys and touches typed or pasted together are made one after\n"
           "                  another, each " +
           std::to_string(kPeerTouchGapMs) +
           " ms after the one before ended, so that a keypad\n"
           "                  takes every press and a page opened is there for the next touch\n"
           "  fixture unlock  the bare-board test fixture opens the station's test mode with\n"
           "                  the limits file's seed\n"
           "  fixture HH ..   the fixture sends command HH with its data bytes (hex): fixture 3b 02\n"
           "  ha ...          a command of the home-automation module: \"ha help\" lists them\n"
           "  help            this list\n"
           "  quit            stops the peer\n";
}

PeerDevices::Addr PeerDevices::Device(Kind kind, std::uint8_t number) const {
    const std::uint8_t type = kind == Kind::Indoor ? 1 : 2;
    return keltix_ ? Addr{0, type, number} : Addr{static_cast<std::uint8_t>(type << 4), number, 0};
}

std::string PeerDevices::Name(const Addr& a) const {
    return BusAddrName(std::span<const std::uint8_t>(a.data(), keltix_ ? 3 : 2), keltix_);
}

PeerBytes PeerDevices::Frame(std::uint8_t order, const Addr& src, const Addr& dst, std::uint8_t frameid,
                             const PeerBytes& data) const {
    BusFrameBuf out;
    std::size_t len = 0;
    if (keltix_) {
        CALL_MSG_EX_S m{};
        m.order = order;
        m.dstaddr = dst;
        m.frameid = frameid;
        m.len = static_cast<std::uint8_t>(data.size());
        m.flag6 = order == CMD_PRIVATE ? 1 : 0;  // the bus interface's own frames carry it
        std::copy(data.begin(), data.end(), m.data.begin());
        len = BuildBusFrameEx(m, src, out);
    } else {
        CALL_MSG_S m{};
        m.order = order;
        m.dstaddr = {dst[0], dst[1]};
        m.frameid = frameid;
        m.len = static_cast<std::uint8_t>(data.size());
        std::copy(data.begin(), data.end(), m.data.begin());
        len = BuildBusFrame(m, {src[0], src[1]}, out);
    }
    return PeerBytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(len));
}

PeerBytes PeerDevices::Private(const PeerBytes& data) const {
    return Frame(CMD_PRIVATE, {}, {}, 0, data);
}

PeerBytes PeerDevices::ProbeFrame() const {
    return Private({INTRA_CMD_QUERY_INDOOR_NUM});
}

PeerBytes PeerDevices::Order(std::uint8_t order, const Addr& src, const PeerBytes& data) {
    const std::uint8_t frameid = nextFrameId_;
    nextFrameId_ = static_cast<std::uint8_t>(nextFrameId_ % 254 + 1);
    return Frame(order, src, own_, frameid, data);
}

PeerAction PeerDevices::Ring(int door) {
    if (door < 1 || door > kDoorStations) return Say("usage: ring N, the door station 1 to 4\n");
    const Addr caller = Device(Kind::Door, static_cast<std::uint8_t>(door));
    calling_ = caller;
    PeerAction a;
    // Vallorn: no camera data means a picture; Keltix: a door call with a picture from one camera.
    a.frames.push_back(keltix_ ? Order(1, caller, {kHasPicture, 0x15, kOperCall, 30, kPictureOneCamera})
                               : Order(1, caller, {}));
    return a;
}

PeerAction PeerDevices::FlatCall(int flat) {
    // A Vallorn station takes calls from door stations only: it would show any other caller as
    // door station 1.
    if (!keltix_)
        return Say(
            "flat: the Vallorn bus carries no calls between flats; the Keltix bus does "
            "(VALLORN_PROTOCOL=1)\n");
    const std::uint8_t ownNumber = own_[2];
    if (flat < 1 || flat > 254 || flat == ownNumber)
        return Say("usage: flat N, another flat's number: 1 to 254 but not " + std::to_string(ownNumber) +
                   "\n");
    calling_ = Device(Kind::Indoor, static_cast<std::uint8_t>(flat));
    PeerAction a;
    // It asks first (order 11) and calls once the station grants it.
    a.frames.push_back(Order(11, *calling_, {1, 1}));
    return a;
}

PeerAction PeerDevices::HangUp() {
    if (!party_ && calling_) {
        // The station never took that call: there is nothing to hang up, and the caller gives up.
        const std::string caller = Name(*calling_);
        calling_.reset();
        return Say("hangup: the station never acknowledged the call of " + caller +
                   " (a fresh root takes calls once its language page's OK is touched); it gives up\n");
    }
    if (!party_) return Say("hangup: no device is in a call with the station\n");
    PeerAction a;
    a.frames.push_back(Order(2, *party_, {0}));
    party_.reset();
    calledRings_ = false;
    return a;
}

PeerAction PeerDevices::Answer() {
    if (!keltix_) return Say("answer: the Vallorn station calls no one, so nothing waits for an answer\n");
    if (!party_ || !calledRings_)
        return Say("answer: nothing rings; the station calls the guard unit or another flat first\n");
    calledRings_ = false;
    PeerAction a;
    a.frames.push_back(Order(1, *party_, {1, 1, kOperAnswer, 120, 0}));
    return a;
}

PeerAction PeerDevices::Doorbell() {
    PeerAction a;
    a.frames.push_back(Private({PRIV_CALL_DOORBELL}));
    return a;
}

PeerAction PeerDevices::Command(std::string_view line) {
    const auto words = PeerWords(line);
    if (words.empty()) return {};
    const std::string_view verb = words[0];
    const int number = words.size() == 2 ? Number(words[1]).value_or(-1) : -1;
    if (verb == "help" || verb == "?") return Say(Help());
    if (verb == "quit" || verb == "exit") {
        PeerAction a;
        a.quit = true;
        return a;
    }
    if (verb == "ring") return Ring(number);
    if (verb == "flat") return FlatCall(number);
    if (verb == "hangup" && words.size() == 1) return HangUp();
    if (verb == "answer" && words.size() == 1) return Answer();
    if (verb == "doorbell" && words.size() == 1) return Doorbell();
    if (verb == "key" && words.size() == 2) {
        for (const PF_StationKey& key : PF_StationKeys()) {
            if (words[1] != key.name) continue;
            PeerAction a;
            a.keys.push_back(key);
            return a;
        }
    }
    if (verb == "fixture" && words.size() >= 2) return Fixture(words);
    if (verb == "tap" || verb == "hold" || verb == "drag") return Touch(words);
    if (verb == "door" && words.size() == 2 && (words[1] == "answer" || words[1] == "ignore")) {
        answerUnlock_ = words[1] == "answer";
        return Say(answerUnlock_ ? "locks answer door-open orders\n" : "locks ignore door-open orders\n");
    }
    return Say("unknown command \"" + PeerEcho(line) + "\"; help lists the commands\n");
}

PeerAction PeerDevices::Fixture(const std::vector<std::string_view>& words) {
    PeerAction a;
    const std::uint8_t frameid = nextFrameId_++;
    if (words[1] == "unlock") {
        unlockFrameId_ = frameid;
        a.frames.push_back(FixtureRequest(keltix_, frameid, {0x00}));
        return a;
    }
    PeerBytes data;
    for (std::size_t i = 1; i < words.size(); ++i) {
        unsigned byte = 0;
        const auto [end, ec] = std::from_chars(words[i].data(), words[i].data() + words[i].size(), byte, 16);
        if (ec != std::errc() || end != words[i].data() + words[i].size() || byte > 0xFF)
            return Say("fixture: \"" + PeerEcho(words[i]) + "\" is no hex byte\n");
        data.push_back(static_cast<std::uint8_t>(byte));
    }
    if (data.size() > BUS_MAX_DATA)
        return Say("fixture: " + std::to_string(data.size()) +
                   " bytes are more than a frame holds: " + std::to_string(BUS_MAX_DATA) +
                   " at most, the command's own byte included; nothing sent\n");
    a.frames.push_back(FixtureRequest(keltix_, frameid, data));
    return a;
}

// The pen's steps of "tap X Y", "hold X Y MS" and "drag X1 Y1 X2 Y2 [MS]"; a drag is sampled as
// the panel samples a moving pen.
PeerAction PeerDevices::Touch(const std::vector<std::string_view>& words) {
    const std::string_view verb = words[0];
    const std::size_t points = verb == "drag" ? 2 : 1;
    const std::size_t need = 1 + 2 * points + (verb == "hold" ? 1 : 0);
    const bool optionalMs = verb == "drag";
    std::vector<int> n;
    for (std::size_t i = 1; i < words.size(); ++i) n.push_back(Number(words[i]).value_or(-1));
    bool ok = words.size() == need || (optionalMs && words.size() == need + 1);
    for (std::size_t i = 0; ok && i < 2 * points; ++i)
        ok = n[i] >= 0 && n[i] < (i % 2 == 0 ? kScreenWidth : kScreenHeight);
    const int ms = n.size() > 2 * points ? n[2 * points] : verb == "drag" ? kDragMs : kTapMs;
    if (!ok || ms < 1 || ms > kLongestMs)
        return Say("usage: tap X Y, hold X Y MS, drag X1 Y1 X2 Y2 [MS]: X 0-799, Y 0-479, MS 1-60000\n");
    using Pen = PeerTouch::Pen;
    std::string gesture = std::string(verb) + " " + std::to_string(n[0]) + " " + std::to_string(n[1]);
    if (points == 2) gesture += " -> " + std::to_string(n[2]) + " " + std::to_string(n[3]);
    PeerAction a;
    a.touches.push_back({Pen::Down, n[0], n[1], 0, "", gesture});
    if (points == 2) {
        const int steps = std::max(1, ms / kSampleMs);
        for (int i = 1; i <= steps; ++i)
            a.touches.push_back({Pen::Move, n[0] + (n[2] - n[0]) * i / steps,
                                 n[1] + (n[3] - n[1]) * i / steps, ms * i / steps - ms * (i - 1) / steps, "",
                                 ""});
    }
    const std::string said =
        "peer: " + gesture + (verb == "tap" ? " done\n" : " in " + std::to_string(ms) + " ms done\n");
    a.touches.push_back({Pen::Up, 0, 0, points == 2 ? 0 : ms, said, ""});
    return a;
}

bool PeerDevices::IsDoor(const Addr& a) const {
    return a == Device(Kind::Door, keltix_ ? a[2] : a[1]);
}

// The test picture of a door station's first camera names the door.
std::string PeerDevices::CameraLabel(const Addr& door) const {
    std::string label = Name(door) + " camera 1";
    std::transform(label.begin(), label.end(), label.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return label;
}

// The station's answer to the fixture; a challenge to our unlock is answered at once.
PeerAction PeerDevices::OnFixtureReply(const FixtureReply& reply) {
    std::string text = "fixture reply";
    char hex[4];
    for (const std::uint8_t b : reply.data) {
        std::snprintf(hex, sizeof hex, " %02X", b);
        text += hex;
    }
    PeerAction a = Say(text + "\n");
    if (unlockFrameId_ == reply.frameid && !reply.data.empty() && reply.data[0] == 0x00) {
        unlockFrameId_.reset();
        a.frames.push_back(
            FixtureRequest(keltix_, nextFrameId_++, FixtureResponse(reply.data, FixtureSeed(keltix_))));
    }
    return a;
}

PeerAction PeerDevices::OnStationFrame(std::span<const std::uint8_t> frame) {
    if (const auto reply = FixtureReplyOf(keltix_, frame)) return OnFixtureReply(*reply);
    auto f = ReadBusFrame(frame, keltix_);
    if (!f) return {};
    const std::uint8_t order = f->order;
    const std::uint8_t frameid = f->frameid;
    const Addr dst = f->dst;
    PeerBytes& data = f->data;
    data.resize(std::max<std::size_t>(data.size(), 5), 0);  // short data reads as zeros

    PeerAction a;
    const auto reply = [&](std::uint8_t answerOrder, const Addr& from, const PeerBytes& bytes) {
        a.frames.push_back(Frame(answerOrder, from, own_, frameid, bytes));
    };
    if (order == CMD_PRIVATE) {
        if (data[0] == INTRA_CMD_QUERY_INDOOR_NUM)
            a.frames.push_back(
                Private({PRIV_PHONE_LOCALADDR, 0x10, keltix_ ? own_[2] : own_[1], kRoleMaster}));
        return a;
    }
    const auto unlock = [&](std::uint8_t answerOrder, const PeerBytes& bytes) {
        if (answerUnlock_)
            reply(answerOrder, dst, bytes);
        else
            a.text = Name(dst) + " ignores the door-open order (door answer: it answers again)\n";
    };
    const auto hangUp = [&](std::uint8_t answerOrder, const PeerBytes& bytes) {
        if (party_ == dst) party_.reset();
        if (calling_ == dst) calling_.reset();
        calledRings_ = false;
        if (data[0] == 0) reply(answerOrder, dst, bytes);  // 1: the station's last word, unanswered
    };

    // The station acknowledges a call (129): only now is the caller in a call with it, and only
    // now does the camera show that door. A station talking with another door takes no call.
    if (order == 129 && calling_ == dst) {
        party_ = calling_;
        calling_.reset();
        if (IsDoor(*party_)) a.cameraLabel = CameraLabel(*party_);
        return a;
    }
    if (!keltix_) {
        switch (order) {
            case 2:
                hangUp(130, {});
                break;
            case 3:  // the station answers the door station
            case 4:  // and asks a monitored one for its picture
                reply(order == 3 ? 131 : 132, dst, {});
                break;
            case 9:  // the light actuator switches the light
                reply(137, dst, {});
                break;
            case 10:  // monitoring: the call unit grants it, the station then talks to the door
                party_ = Addr{data[1], data[2], 0};
                reply(138, dst, {0});
                if (IsDoor(*party_)) a.cameraLabel = CameraLabel(*party_);
                break;
            case 13:
                unlock(141, {});
                break;
            case 17:
                reply(145, dst, {1});
                break;
            default:
                break;
        }
        return a;
    }

    // A whole group was addressed: its first device answers.
    const Addr device = dst[2] == kGroup ? Addr{0, dst[1], 1} : dst;
    switch (order) {
        case 1:
            if (data[2] == kOperCall) {  // the station calls the device the request went to
                party_ = device;
                calledRings_ = true;
                a.text = Name(device) + " rings: \"answer\" takes the call, \"hangup\" refuses it\n";
            }
            if (data[2] == kOperMonitor) {
                party_ = device;
                if (IsDoor(device)) a.cameraLabel = CameraLabel(device);
            }
            if (data[2] == kOperCall || data[2] == kOperAnswer)
                reply(129, device, {static_cast<std::uint8_t>(data[0] | 1), data[2], data[3], data[4]});
            if (data[2] == kOperMonitor)
                reply(129, device, {kHasPicture | 1, kOperMonitor, data[3], kPictureOneCamera});
            break;
        case 2:
            hangUp(130, {0});
            break;
        case 10:  // a call or monitor request: granted
            reply(138, device, {static_cast<std::uint8_t>(data[0] | 1), data[1]});
            break;
        case 4:  // the recording of an absence call starts, at the door station
        case 5:  // the call is transferred
            reply(order + 128, device, {});
            break;
        case 8:  // forced talk on or off, for the absence message and the recording
            reply(136, device, {data[0]});
            break;
        case 12:  // the second lock, released through the door station
            unlock(140, {1});
            break;
        case 14:
            unlock(142, {1});
            break;
        case 23:  // an actuator switches
            reply(151, device, {});
            break;
        case 32:  // the second-call unit rings the flat's doorbell
            reply(160, device, {1, 0, 7, 10});
            break;
        case 38:
            if (dst[1] == 0x11) reply(166, device, {1});  // SOS to the guard units
            break;
        case 139:  // the station's answer to a flat's call request
            if (!calling_) break;
            if ((data[0] & 1) != 0) {
                a.frames.push_back(Order(1, *calling_, {0, 1, kOperCall, 30, 0}));
            } else {
                a.text = "the station refuses " + Name(*calling_) + "\n";
                calling_.reset();
            }
            break;
        default:
            break;
    }
    return a;
}
