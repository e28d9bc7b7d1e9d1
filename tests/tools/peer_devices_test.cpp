// The devices the bus peer plays: what its commands put on the bus and how the played devices
// answer the station's orders, in both protocols. Frames are read back with the station's own
// frame code.
#include "peer_devices.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "VallornProtocolAnalyse.h"
#include "bus_frame_text.h"
#include "phone.h"
#include "sim_bus.h"
#include "temp_root.h"

namespace {

// A frame as the tests compare it: order, source, destination, frame id, data.
struct Seen {
    // The initialisers in the tables below rely on this member order: source stands before
    // destination here, while the SimBus frame builders take the destination first.
    std::uint8_t order;
    Bytes src, dst;
    std::uint8_t frameid;
    Bytes data;
    // Memberwise equality also compares the address lengths, so a two-byte Vallorn address never
    // equals a three-byte Keltix one.
    bool operator==(const Seen&) const = default;
};

// Turns a frame the peer sent into a Seen, recording a test failure for a bad check byte or a
// frame that holds no data. Neither failure ends the calling test.
Seen Read(const PeerBytes& frame, bool keltix) {
    // The last byte is the check byte over all bytes before it, hence size minus one. It is tested
    // apart from the parsing, so a wrong check byte is reported even when the rest of the frame
    // reads well.
    EXPECT_EQ(CalcCheckByte(frame.size() - 1, frame.data()), frame.back());
    const auto f = ReadBusFrame(frame, keltix);
    if (!f) {
        ADD_FAILURE() << "no data frame";
        // An empty Seen has order 0 and empty addresses, so the caller can go on comparing without
        // reading a missing result.
        return {};
    }
    // Addresses are cut to the protocol's width, three bytes in Keltix and two in Vallorn, so that
    // they compare equal to the short literals in the tables.
    const auto width = static_cast<std::ptrdiff_t>(keltix ? 3 : 2);
    return {f->order, Bytes(f->src.begin(), f->src.begin() + width),
            Bytes(f->dst.begin(), f->dst.begin() + width), f->frameid, f->data};
}

// Gives the whole action as text for failure messages: one line for each frame, then what the peer
// would tell the person.
std::string Describe(const PeerAction& a, bool keltix) {
    std::string text;
    for (const auto& f : a.frames) text += DescribeBusFrame(f, keltix) + "\n";
    return text + a.text;
}

// The station's own address in each protocol, which is indoor station 1 in both: {0x10, 0x01} in
// Vallorn and {0x00, 0x01, 0x01} in Keltix.
const Bytes kOwnV{0x10, 0x01};
const Bytes kOwnK{0x00, 0x01, 0x01};

TEST(PeerDevices, CommandsPutTheirDevicesFramesOnTheBus) {
    struct Case {
        bool keltix;
        const char* command;
        std::uint8_t order;
        Bytes src, data;
    };
    // The device number typed ends up as the last address byte: "ring 4" in Keltix comes from {0,
    // 2, 4}. A flat does not call at once but sends order 11, and its call follows only when the
    // station grants that request.
    const Case cases[] = {
        {false, "ring 2", 1, {0x20, 0x02}, {}},
        {true, "ring 4", 1, {0x00, 0x02, 0x04}, {0x20, 0x15, 1, 30, 0x11}},
        {true, "flat 7", 11, {0x00, 0x01, 0x07}, {1, 1}},  // asks first
        {false, " doorbell \r", 0, {0x00, 0x00}, {PRIV_CALL_DOORBELL}},
        {true, "doorbell", 0, {0x00, 0x00, 0x00}, {PRIV_CALL_DOORBELL}},
    };
    for (const auto& c : cases) {
        // A new peer for each case, so that a ring left open by one command cannot change what the
        // next one does.
        PeerDevices peer(c.keltix);
        const PeerAction a = peer.Command(c.command);
        // This must be fatal, because the next line reads the first frame.
        ASSERT_EQ(a.frames.size(), 1u) << c.command;
        const Seen s = Read(a.frames[0], c.keltix);
        EXPECT_EQ(s.order, c.order) << c.command;
        EXPECT_EQ(s.src, c.src) << c.command;
        EXPECT_EQ(s.data, c.data) << c.command;
        // Private frames, here the doorbell's, are checked for order, source and data only; the
        // other orders must be addressed to the station.
        if (c.order != CMD_PRIVATE) {
            EXPECT_EQ(s.dst, c.keltix ? kOwnK : kOwnV) << c.command;
        }
    }
}

TEST(PeerDevices, WrongCommandsSayWhyAndSendNothing) {
    for (const bool keltix : {false, true}) {
        PeerDevices peer(keltix);
        // The bad values sit just past the limits: doors 0 and 5, x 800 and y 480 on a screen that
        // ends at 799 and 479, a hold of 0 or 60001 ms. Flat 1 is the station's own number in
        // Keltix. "hangup" and "answer" are good words but have no call to act on, since the same
        // peer has refused the rings before them.
        for (const char* line : {"ring",
                                 "ring 5",
                                 "ring 0",
                                 "ring x",
                                 "flat 1",
                                 "flat 300",
                                 "hangup",
                                 "answer",
                                 "door open",
                                 "dance",
                                 "key",
                                 "key bell",
                                 "key talk now",
                                 "tap",
                                 "tap 800 10",
                                 "tap 10 480",
                                 "tap -1 5",
                                 "tap 1 2 3",
                                 "hold 10 10",
                                 "hold 10 10 0",
                                 "hold 10 10 60001",
                                 "drag 1 2 3",
                                 "drag 1 2 3 4 5 6",
                                 "drag 1 2 3 4 0"}) {
            // A refused line must leave every kind of output empty and still explain itself, so a
            // person at the peer is never left without a reply.
            const PeerAction a = peer.Command(line);
            EXPECT_TRUE(a.frames.empty()) << line;
            EXPECT_TRUE(a.keys.empty()) << line;
            EXPECT_TRUE(a.touches.empty()) << line;
            EXPECT_FALSE(a.text.empty()) << line;
            EXPECT_FALSE(a.quit) << line;
        }
        EXPECT_TRUE(peer.Command("").frames.empty());
        // The same command is right in one protocol and wrong in the other: frames are expected in
        // Keltix and none in Vallorn.
        EXPECT_EQ(peer.Command("flat 7").frames.empty(), !keltix) << "Vallorn flats call no one";
        EXPECT_NE(peer.Command("help").text.find("ring N"), std::string::npos);
        EXPECT_TRUE(peer.Command("quit").quit);
    }
}

TEST(PeerDevices, KeyCommandsPressTheStationsKeysByName) {
    PeerDevices peer(false);
    // Going through the station's own key table means that a key added there is tested here
    // without a change to this test.
    for (const PF_StationKey& key : PF_StationKeys()) {
        const PeerAction a = peer.Command(std::string("key ") + key.name);
        ASSERT_EQ(a.keys.size(), 1u) << key.name;
        EXPECT_EQ(a.keys[0].code, key.code);
        EXPECT_TRUE(a.frames.empty());
    }
    // The loop compares the table with itself, so it would not notice a changed code. This fixed 3
    // does.
    EXPECT_EQ(peer.Command("key talk").keys[0].code, 3) << "what the key device reports for talk";
    EXPECT_NE(PeerDevices::Help().find("key NAME"), std::string::npos);
}

// Where the pen goes and when, each step after the one before; the lift is at the last point.
TEST(PeerDevices, TouchCommandsPutThePenDownMoveItAndLiftIt) {
    using Pen = PeerTouch::Pen;
    struct Step {
        Pen pen;
        // The wait comes before the step, counted from the previous one. For a lift, x and y are
        // placeholders that the test does not compare.
        int x, y, afterMs;
    };
    struct Case {
        const char* command;
        std::vector<Step> steps;
    };
    // The 30 ms drag has three moves 10 ms apart. Its x grows by 10 a step; its y falls by 20 in
    // all, with each offset cut toward zero: 20/3 gives 6, so 194, then 40/3 gives 13, so 187, and
    // then exactly 180. The lift waits 0 ms because the moves have used up the time. A drag
    // shorter than one sample, 5 ms, makes a single move to the end point.
    const Case cases[] = {
        {"tap 698 372", {{Pen::Down, 698, 372, 0}, {Pen::Up, 0, 0, 100}}},
        {"tap 0 0", {{Pen::Down, 0, 0, 0}, {Pen::Up, 0, 0, 100}}},
        {"hold 799 479 1500", {{Pen::Down, 799, 479, 0}, {Pen::Up, 0, 0, 1500}}},
        {"drag 100 200 130 180 30",
         {{Pen::Down, 100, 200, 0},
          {Pen::Move, 110, 194, 10},
          {Pen::Move, 120, 187, 10},
          {Pen::Move, 130, 180, 10},
          {Pen::Up, 0, 0, 0}}},
        {"drag 10 10 20 10 5", {{Pen::Down, 10, 10, 0}, {Pen::Move, 20, 10, 5}, {Pen::Up, 0, 0, 0}}},
    };
    PeerDevices peer(false);
    for (const auto& c : cases) {
        const PeerAction a = peer.Command(c.command);
        // The lengths must agree before the loop indexes both lists by the same number.
        ASSERT_EQ(a.touches.size(), c.steps.size()) << c.command;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const PeerTouch& t = a.touches[i];
            EXPECT_EQ(t.pen, c.steps[i].pen) << c.command << " step " << i;
            // A lift happens wherever the pen already is, so only steps with the pen down have a
            // point to compare.
            if (t.pen != Pen::Up) {
                EXPECT_EQ(std::pair(t.x, t.y), std::pair(c.steps[i].x, c.steps[i].y)) << c.command;
            }
            EXPECT_EQ(t.afterMs, c.steps[i].afterMs) << c.command << " step " << i;
        }
        EXPECT_FALSE(a.touches.back().said.empty()) << c.command << ": the lift is reported";
        EXPECT_TRUE(a.frames.empty());
    }
    // A drag of the default half second is sampled every 10 ms.
    const PeerAction drag = peer.Command("drag 0 240 799 240");
    // The waits add up to the length of the drag. At 500 ms with a sample every 10 ms there are 50
    // moves, and the pen going down and coming up make 52 steps.
    int ms = 0;
    for (const PeerTouch& t : drag.touches) ms += t.afterMs;
    EXPECT_EQ(ms, 500);
    EXPECT_EQ(drag.touches.size(), 52u);
    EXPECT_NE(PeerDevices::Help().find("drag X1 Y1 X2 Y2 [MS]"), std::string::npos);
}

// The station's acknowledgement of a door station's call.
PeerBytes CallAcknowledged(bool keltix, std::uint8_t door) {
    // An acknowledgement carries the order's number plus 128, so 129 answers order 1, the call.
    // SimBus takes the destination before the source: this goes to the door from the station.
    return keltix ? SimBus::KeltixFrame(129, {0, 2, door}, {0, 1, 1}, 1, {0x21, 1, 30, 0x11})
                  : SimBus::VallornFrame(129, {0x20, door}, {0x10, 1}, 1, {});
}

TEST(PeerDevices, HangUpComesFromTheCallerOnce) {
    for (const bool keltix : {false, true}) {
        PeerDevices peer(keltix);
        peer.Command("ring 3");
        // The acknowledgement turns the ring into a call. The peer remembers that but sends
        // nothing back, as an acknowledgement is not itself answered.
        EXPECT_TRUE(peer.OnStationFrame(CallAcknowledged(keltix, 3)).frames.empty());
        const PeerAction a = peer.Command("hangup");
        ASSERT_EQ(a.frames.size(), 1u);
        const Seen s = Read(a.frames[0], keltix);
        EXPECT_EQ(s.order, 2);
        // The hang-up has to come from the door that rang, not from a fixed address, or the
        // station could not match it to its call.
        EXPECT_EQ(s.src, keltix ? Bytes({0, 2, 3}) : Bytes({0x20, 3}));
        EXPECT_EQ(s.data, Bytes{0});
        EXPECT_TRUE(peer.Command("hangup").frames.empty()) << "the call is over";
    }
}

// A station that is not ready (a fresh root before its language page's OK) never acknowledges
// a ring: that ring was no call, and nothing is hung up.
TEST(PeerDevices, ARingNeverAcknowledgedIsNoCallToHangUp) {
    for (const bool keltix : {false, true}) {
        PeerDevices peer(keltix);
        peer.Command("ring 1");
        // The first hang-up drops the waiting ring and says why nothing was sent; the one after it
        // finds nothing at all to end.
        const PeerAction first = peer.Command("hangup");
        EXPECT_TRUE(first.frames.empty());
        EXPECT_NE(first.text.find("never acknowledged the call of door station 1"), std::string::npos)
            << first.text;
        EXPECT_TRUE(peer.Command("hangup").frames.empty());
        // Another door's acknowledgement makes no call of door 1's ring.
        peer.Command("ring 1");
        // The acknowledgement is matched by the door's address. If the peer took just any order
        // 129 as its own, door 1 would wrongly have a call to hang up here.
        peer.OnStationFrame(CallAcknowledged(keltix, 2));
        EXPECT_TRUE(peer.Command("hangup").frames.empty());
    }
}

// The camera's picture names the door whose call the station took, and the door it watches: a
// ring the station does not take (busy with another door) leaves the picture as it was.
TEST(PeerDevices, TheCameraNamesTheDoorWhoseCallTheStationTookOrWatches) {
    for (const bool keltix : {false, true}) {
        PeerDevices peer(keltix);
        // An empty label means the picture is left alone, so a ring by itself changes nothing
        // until the station acknowledges it.
        EXPECT_TRUE(peer.Command("ring 3").cameraLabel.empty()) << "not taken yet";
        EXPECT_EQ(peer.OnStationFrame(CallAcknowledged(keltix, 3)).cameraLabel, "DOOR STATION 3 CAMERA 1");
        EXPECT_TRUE(peer.Command("ring 1").cameraLabel.empty()) << "the station is busy with door 3";
        // Ends the call of door 3, so that the next ring of door 1 is one the station can take.
        EXPECT_TRUE(peer.Command("hangup").cameraLabel.empty());
        EXPECT_TRUE(peer.Command("ring 1").cameraLabel.empty());
        EXPECT_EQ(peer.OnStationFrame(CallAcknowledged(keltix, 1)).cameraLabel, "DOOR STATION 1 CAMERA 1");
        EXPECT_TRUE(peer.Command("doorbell").cameraLabel.empty());
        // The two protocols name the watched door in different places. Keltix sends order 1 to the
        // door itself, so 4 is in the destination; Vallorn sends order 10 to {0x30, 0} and puts
        // the door's address, 0x20 4, in the data.
        const PeerBytes watch = keltix ? SimBus::KeltixFrame(1, {0, 2, 4}, {0, 1, 1}, 8, {0, 3, 2, 15, 1})
                                       : SimBus::VallornFrame(10, {0x30, 0}, {0x10, 1}, 5, {4, 0x20, 4});
        EXPECT_EQ(peer.OnStationFrame(watch).cameraLabel, "DOOR STATION 4 CAMERA 1");
    }
}

// What a person pasted by mistake comes back as one short printable line.
TEST(PeerDevices, AnUnknownLineIsShownPrintableAndCut) {
    // The first input holds terminal control bytes and 100000 letters, the second a tab and a
    // carriage return. Echoed as they are, they could disturb the person's terminal or flood it.
    PeerDevices peer(false);
    for (const std::string& pasted :
         {"\x1b[2J\x07" + std::string(100000, 'y'), std::string("dance\tnow\r")}) {
        const std::string text = peer.Command(pasted).text;
        EXPECT_NE(text.find("unknown command \""), std::string::npos) << text;
        EXPECT_LT(text.size(), 200u);
        // The last character is left out of the check because the peer's text ends with a newline,
        // which is below 0x20.
        EXPECT_TRUE(std::all_of(text.begin(), text.end() - 1, [](char c) { return c >= 0x20 && c < 0x7F; }))
            << text;
    }
    // The fixture command echoes a bad byte through the same filter: the control byte 0x01 comes
    // out as a question mark, and the nines follow.
    EXPECT_NE(peer.Command("fixture \x01" + std::string(5000, '9')).text.find("\"?999"), std::string::npos);
}

// The station's orders to played devices, each answered from the addressed device with the
// order's frame id.
TEST(PeerDevices, PlayedDevicesAnswerTheStationsOrders) {
    struct Case {
        bool keltix;
        PeerBytes frame;  // the station's
        // No value means that the peer must stay silent.
        std::optional<Seen> want;
    };
    using F = SimBus;
    // Each answer is the order's number plus 128, such as 131 for order 3, with the addresses
    // turned round. An order to a group, whose address ends in 0xFF, is answered by unit 1 of that
    // group. A hang-up with data 1 gets no answer, and neither does an acknowledgement, or two
    // devices could go on answering each other. Some Keltix orders carry the source {0, 0, 0}, and
    // their answers still go to the station's address.
    const Case cases[] = {
        // Vallorn: answer, hang-up, camera, light, unlock, doorbell request, own address.
        {false, F::VallornFrame(3, {0x20, 1}, {0x10, 1}, 9, {}), Seen{131, {0x20, 1}, kOwnV, 9, {}}},
        {false, F::VallornFrame(2, {0x20, 1}, {0x10, 1}, 9, {0}), Seen{130, {0x20, 1}, kOwnV, 9, {}}},
        {false, F::VallornFrame(2, {0x20, 1}, {0x10, 1}, 9, {1}), std::nullopt},  // the last word
        {false, F::VallornFrame(4, {0x20, 2}, {0x10, 1}, 4, {1}), Seen{132, {0x20, 2}, kOwnV, 4, {}}},
        {false, F::VallornFrame(9, {0x40, 0}, {0x10, 1}, 3, {}), Seen{137, {0x40, 0}, kOwnV, 3, {}}},
        {false, F::VallornFrame(10, {0x30, 0}, {0x10, 1}, 5, {4, 0x20, 2}),
         Seen{138, {0x30, 0}, kOwnV, 5, {0}}},
        {false, F::VallornFrame(13, {0x40, 1}, {0x10, 1}, 6, {0, 0, 0}), Seen{141, {0x40, 1}, kOwnV, 6, {}}},
        {false, F::VallornFrame(17, {0x30, 0}, {0x10, 1}, 7, {5}), Seen{145, {0x30, 0}, kOwnV, 7, {1}}},
        {false, F::VallornFrame(0, {0, 0}, {0, 0}, 0, {INTRA_CMD_QUERY_INDOOR_NUM}),
         Seen{0, {0, 0}, {0, 0}, 0, {PRIV_PHONE_LOCALADDR, 0x10, 0x01, 0x01}}},
        {false, F::VallornFrame(129, {0x20, 1}, {0x10, 1}, 9, {0}), std::nullopt},
        // Keltix: answer, monitor start, request, hang-up, unlock, second call, SOS, own address.
        {true, F::KeltixFrame(1, {0, 2, 1}, {0, 1, 1}, 8, {0, 0x15, 3, 120, 0x21}),
         Seen{129, {0, 2, 1}, kOwnK, 8, {1, 3, 120, 0x21}}},
        {true, F::KeltixFrame(1, {0, 2, 1}, {0, 1, 1}, 8, {0, 3, 2, 15, 1}),
         Seen{129, {0, 2, 1}, kOwnK, 8, {0x21, 2, 15, 0x11}}},
        {true, F::KeltixFrame(10, {0, 0x11, 0xFF}, {0, 1, 1}, 3, {1, 1}),
         Seen{138, {0, 0x11, 1}, kOwnK, 3, {1, 1}}},
        {true, F::KeltixFrame(2, {0, 2, 1}, {0, 1, 1}, 4, {0}), Seen{130, {0, 2, 1}, kOwnK, 4, {0}}},
        {true, F::KeltixFrame(14, {0, 4, 1}, {0, 1, 1}, 5, {0x10, 1, 2}),
         Seen{142, {0, 4, 1}, kOwnK, 5, {1}}},
        {true, F::KeltixFrame(12, {0, 2, 1}, {0, 1, 1}, 6, {0, 0, 0}), Seen{140, {0, 2, 1}, kOwnK, 6, {1}}},
        {true, F::KeltixFrame(32, {0, 3, 1}, {0, 1, 1}, 6, {0, 0, 5, 2}),
         Seen{160, {0, 3, 1}, kOwnK, 6, {1, 0, 7, 10}}},
        {true, F::KeltixFrame(38, {0xFF, 0x11, 0xFF}, {0, 0, 0}, 7, {2, 0}),
         Seen{166, {0, 0x11, 1}, kOwnK, 7, {1}}},
        {true, F::KeltixFrame(0, {0, 0, 0}, {0, 0, 0}, 0, {INTRA_CMD_QUERY_INDOOR_NUM}, 0, 1),
         Seen{0, {0, 0, 0}, {0, 0, 0}, 0, {PRIV_PHONE_LOCALADDR, 0x10, 0x01, 0x01}}},
        // Keltix, an absence call: forced talk on and off, the recording's start; a transfer; an
        // actuator.
        {true, F::KeltixFrame(8, {0, 2, 1}, {0, 1, 1}, 9, {1}), Seen{136, {0, 2, 1}, kOwnK, 9, {1}}},
        {true, F::KeltixFrame(8, {0, 2, 1}, {0, 1, 1}, 10, {0}), Seen{136, {0, 2, 1}, kOwnK, 10, {0}}},
        {true, F::KeltixFrame(4, {0, 2, 1}, {0, 0, 0}, 11, {}), Seen{132, {0, 2, 1}, kOwnK, 11, {}}},
        {true, F::KeltixFrame(5, {0, 2, 1}, {0, 0, 0}, 12, {}), Seen{133, {0, 2, 1}, kOwnK, 12, {}}},
        {true, F::KeltixFrame(23, {0, 0x12, 3}, {0, 1, 1}, 13, {0}), Seen{151, {0, 0x12, 3}, kOwnK, 13, {}}},
    };
    for (const auto& c : cases) {
        // The cases do not build on each other: every order reaches a peer that has seen nothing
        // before it.
        PeerDevices peer(c.keltix);
        const PeerAction a = peer.OnStationFrame(c.frame);
        const std::string what = DescribeBusFrame(c.frame, c.keltix);
        if (!c.want) {
            EXPECT_TRUE(a.frames.empty()) << what;
            continue;
        }
        ASSERT_EQ(a.frames.size(), 1u) << what;
        EXPECT_EQ(Read(a.frames[0], c.keltix), *c.want) << what << " answered " << Describe(a, c.keltix);
    }
}

TEST(PeerDevices, IgnoredDoorOpenIsOnlyShown) {
    for (const bool keltix : {false, true}) {
        PeerDevices peer(keltix);
        peer.Command("door ignore");
        // The lock's number is the last address byte in both protocols, and the text checked below
        // has to name lock 2.
        const PeerBytes unlock = keltix ? SimBus::KeltixFrame(14, {0, 4, 2}, {0, 1, 1}, 5, {0x20, 0, 0})
                                        : SimBus::VallornFrame(13, {0x40, 2}, {0x10, 1}, 5, {0, 0, 0});
        const PeerAction ignored = peer.OnStationFrame(unlock);
        EXPECT_TRUE(ignored.frames.empty());
        EXPECT_NE(ignored.text.find("lock 2 ignores"), std::string::npos) << ignored.text;
        // The setting lasts until it is changed back, and the very same unlock is then answered
        // again.
        peer.Command("door answer");
        EXPECT_EQ(peer.OnStationFrame(unlock).frames.size(), 1u);
    }
}

// The station calls the guard unit: the request is granted, the call rings there, and the
// person answers as the guard unit.
TEST(PeerDevices, GuardUnitAnswersTheStationsCall) {
    PeerDevices peer(true);
    ASSERT_EQ(
        peer.OnStationFrame(SimBus::KeltixFrame(10, {0, 0x11, 0xFF}, {0, 1, 1}, 3, {1, 1})).frames.size(),
        1u);
    const PeerAction rings =
        peer.OnStationFrame(SimBus::KeltixFrame(1, {0, 0x11, 1}, {0, 1, 1}, 4, {0, 1, 1, 30, 0}));
    // Only the acknowledgement goes out while the unit rings. The answer is a separate frame that
    // waits for the person's command.
    ASSERT_EQ(rings.frames.size(), 1u);
    EXPECT_EQ(Read(rings.frames[0], true), (Seen{129, {0, 0x11, 1}, kOwnK, 4, {1, 1, 30, 0}}));
    EXPECT_NE(rings.text.find("guard unit 1 rings"), std::string::npos) << rings.text;

    const PeerAction answer = peer.Command("answer");
    ASSERT_EQ(answer.frames.size(), 1u);
    const Seen s = Read(answer.frames[0], true);
    // The guard unit answers with an order 1 of its own, not with an acknowledgement, and its
    // first data byte is 1 where the station's call had 0.
    EXPECT_EQ(s.order, 1);
    EXPECT_EQ(s.src, (Bytes{0, 0x11, 1}));
    EXPECT_EQ(s.data, (Bytes{1, 1, 3, 120, 0}));
    EXPECT_TRUE(peer.Command("answer").frames.empty()) << "answered once";
    // Using at() makes an empty list throw, which the test framework reports as a failure, instead
    // of reading past its end.
    EXPECT_EQ(Read(peer.Command("hangup").frames.at(0), true).src, (Bytes{0, 0x11, 1}));
}

TEST(PeerDevices, FlatCallsOnceTheStationGrantsItsRequest) {
    PeerDevices peer(true);
    peer.Command("flat 7");
    // Order 139 is 11 plus 128, the reply to the flat's request. Its first data byte decides: 1
    // grants the call, 0 as further down refuses it.
    const PeerAction granted = peer.OnStationFrame(SimBus::KeltixFrame(139, {0, 1, 7}, {0, 1, 1}, 1, {1, 1}));
    ASSERT_EQ(granted.frames.size(), 1u);
    const Seen call = Read(granted.frames[0], true);
    EXPECT_EQ(call.order, 1);
    EXPECT_EQ(call.src, (Bytes{0, 1, 7}));
    EXPECT_EQ(call.data, (Bytes{0, 1, 1, 30, 0}));
    // The station's acknowledgement makes this a call that can be hung up, just as it does for a
    // door's ring.
    peer.OnStationFrame(SimBus::KeltixFrame(129, {0, 1, 7}, {0, 1, 1}, 2, {1, 1, 30, 0}));
    EXPECT_EQ(Read(peer.Command("hangup").frames.at(0), true).src, (Bytes{0, 1, 7}));

    peer.Command("flat 8");
    const PeerAction refused = peer.OnStationFrame(SimBus::KeltixFrame(139, {0, 1, 8}, {0, 1, 1}, 2, {0, 1}));
    EXPECT_TRUE(refused.frames.empty());
    EXPECT_NE(refused.text.find("refuses indoor station 8"), std::string::npos) << refused.text;
    // The refusal must also clear the waiting request, otherwise the hang-up would act for flat 8.
    EXPECT_TRUE(peer.Command("hangup").frames.empty()) << "no call after a refusal";
}

TEST(BusFrameText, OneReadableLinePerFrame) {
    struct Case {
        bool keltix;
        PeerBytes frame;
        const char* want;
    };
    // The frames are built destination first, but the text reads from source to destination.
    // Orders are shown in decimal, ids and data in hex. An order 0 frame is named after its first
    // data byte, so 0x81 shows as 129. The data of an unlock is masked with asterisks to keep the
    // code out of the log. Unknown orders and addresses appear as plain numbers.
    const Case cases[] = {
        {false, SimBus::VallornFrame(1, {0x10, 1}, {0x20, 2}, 0x21, {}),
         "call (1) door station 2 -> indoor station 1, id 21"},
        {true, SimBus::KeltixFrame(1, {0, 1, 1}, {0, 2, 1}, 5, {0x20, 0x15, 1, 30, 0x11}),
         "call (1) door station 1 -> indoor station 1, id 05, data 20 15 01 1e 11"},
        {true, SimBus::KeltixFrame(129, {0, 2, 1}, {0, 1, 1}, 5, {0x21, 3, 120, 0x11}),
         "answer acknowledged (129) indoor station 1 -> door station 1, id 05, data 21 03 78 11"},
        {true, SimBus::KeltixFrame(38, {0xFF, 0x11, 0xFF}, {0, 1, 1}, 2, {2, 0}),
         "door status or SOS (38) indoor station 1 -> all guard units, id 02, data 02 00"},
        {false, SimBus::VallornFrame(13, {0x40, 1}, {0x10, 1}, 3, {7, 8, 9}),
         "unlock (13) indoor station 1 -> lock 1, id 03, data ** ** **"},
        {false, SimBus::VallornFrame(0, {0, 0}, {0, 0}, 0, {PRIV_PHONE_LOCALADDR, 0x10, 1, 1}),
         "own address (129) bus interface -> bus interface, id 00, data 81 10 01 01"},
        {false, SimBus::VallornFrame(99, {0x70, 1}, {0x10, 1}, 3, {}),
         "order 99 indoor station 1 -> address 70 01, id 03"},
        {false, SimBus::Ack(SimBus::VallornFrame(2, {0x10, 1}, {0x20, 1}, 3, {0})), "ack of hang up (2)"},
        {false, {0x55, 0xFF, 0x05, 1, 2}, "broken frame: 55 ff 05 01 02"},
    };
    for (const auto& c : cases) EXPECT_EQ(DescribeBusFrame(c.frame, c.keltix), c.want);
    PeerBytes damaged = SimBus::VallornFrame(2, {0x10, 1}, {0x20, 1}, 3, {0});
    // Flipping one bit of the check byte leaves the contents readable, so the line is still
    // decoded and only marked as broken. The cut-off frame in the table has too little to decode
    // and is shown as raw bytes.
    damaged.back() ^= 1;
    EXPECT_EQ(DescribeBusFrame(damaged, false),
              "hang up (2) door station 1 -> indoor station 1, id 03, data 00, broken");
}

}  // namespace

namespace {

TEST(PeerDevices, TheFixtureUnlocksWithTheLimitsSeedAndSendsItsCommands) {
    TempRoot root;
    // Written before any peer exists, so that the peer finds the seed whenever it reads the file.
    // Only the Vallorn case uses it: its bytes 0x12 and 0x34 appear in the expected response.
    root.write("/usr/app/sys_vorn.cfg", "[SERVICE]\nFactoryTestSeed=4660\n");  // 0x1234
    for (const bool keltix : {false, true}) {
        SCOPED_TRACE(keltix ? "Keltix" : "Vallorn");
        PeerDevices peer(keltix);
        const Bytes group = keltix ? Bytes{0x00, 0x01, 0xFF} : Bytes{0x10, 0xFF};
        // The parentheses matter: they build a run of two or three zero bytes, where braces would
        // make a list of two elements.
        const Bytes fixture(keltix ? 3 : 2, 0x00);
        const PeerAction unlock = peer.Command("fixture unlock");
        ASSERT_EQ(unlock.frames.size(), 1u);
        const Seen challengeRequest = Read(unlock.frames[0], keltix);
        // The frame id is copied from the frame under test, so any id passes; it is used again
        // below because the reply has to carry the same one.
        EXPECT_EQ(challengeRequest, (Seen{FCT_ORDER, fixture, group, challengeRequest.frameid, {0x00}}));

        const Bytes challenge{0x00, 0x70, 0x0F};
        const Bytes reply = keltix ? SimBus::KeltixFrame(FCT_ANSWER, {0, 0, 0}, {0x00, 0x01, 0x01},
                                                         challengeRequest.frameid, challenge, 0, 1)
                                   : SimBus::VallornFrame(FCT_ANSWER, {0, 0}, {0x10, 0x01},
                                                          challengeRequest.frameid, challenge);
        const PeerAction answered = peer.OnStationFrame(reply);
        EXPECT_EQ(answered.text, "fixture reply 00 70 0F\n");
        ASSERT_EQ(answered.frames.size(), 1u);
        // The response is 0x01 and then the two challenge bytes, each XORed with one byte of the
        // seed. In Vallorn that gives 0x70 ^ 0x12 = 0x62 and 0x0F ^ 0x34 = 0x3B; in Keltix 0x2A
        // and 0x33.
        const Bytes wantResponse =
            keltix ? Bytes{0x01, 0x70 ^ 0x5A, 0x0F ^ 0x3C} : Bytes{0x01, 0x70 ^ 0x12, 0x0F ^ 0x34};
        EXPECT_EQ(Read(answered.frames[0], keltix).data,
                  wantResponse);  // Keltix reads "sys.cfg": built-in seed
        // The response uses up the pending unlock, so a repeated reply finds nothing waiting.
        EXPECT_TRUE(peer.OnStationFrame(reply).frames.empty()) << "one response per unlock";

        const PeerAction screen = peer.Command("fixture 3b 02");
        ASSERT_EQ(screen.frames.size(), 1u);
        EXPECT_EQ(Read(screen.frames[0], keltix).data, (Bytes{0x3B, 0x02}));
        // Arguments are hex bytes: 3x has a letter that is no hex digit, 100 is larger than a byte
        // and -1 has a sign.
        for (const char* wrong : {"fixture 3x", "fixture 100", "fixture -1"}) {
            const PeerAction a = peer.Command(wrong);
            EXPECT_TRUE(a.frames.empty()) << wrong;
            EXPECT_FALSE(a.text.empty()) << wrong;
        }
        // A frame holds 63 data bytes: the command's own and 62 more.
        const auto command = [](std::size_t dataBytes) {
            std::string line = "fixture 42";
            for (std::size_t i = 0; i < dataBytes; ++i) line += " 5a";
            return line;
        };
        const PeerAction longest = peer.Command(command(BUS_MAX_DATA - 1));
        ASSERT_EQ(longest.frames.size(), 1u);
        EXPECT_EQ(Read(longest.frames[0], keltix).data.size(), BUS_MAX_DATA);
        // With the command's own byte, 63 more make 64, the first size that does not fit. 300 more
        // make 301, which would wrap to 45 in a one-byte count and then look short enough.
        for (const std::size_t over : {BUS_MAX_DATA, std::size_t{70}, std::size_t{300}}) {
            const PeerAction a = peer.Command(command(over));
            EXPECT_TRUE(a.frames.empty()) << over;
            EXPECT_NE(a.text.find("more than a frame holds: 63 at most"), std::string::npos) << a.text;
        }
    }
}

}  // namespace
