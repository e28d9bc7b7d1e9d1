// tools/buspeer/peer_devices.h — the devices the bus peer plays beside the station, for both
// protocols: the bus interface (own-address report, doorbell), door stations, indoor stations
// of other flats, guard units, locks and the flat's call unit.
//
// Commands typed by a person start what a device does on its own (a door station rings, the
// party of the call hangs up) or press the station's own keys and touch its screen; the
// station's orders to the played devices are answered as the devices would (an answered door
// call is acknowledged, an unlock answered or ignored). Frames are built with the station's own
// frame code.
// Acknowledgements, key presses and writing the touches are the caller's business.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pcba_fixture.h"
#include "pf_input.h"

using PeerBytes = std::vector<std::uint8_t>;

// A key press or gesture starts this long after the one before it ended, however quickly they
// were typed or pasted: a keypad takes one press in 300 ms and drops a quicker one, and the page a
// key or a tap opens is there for the next touch.
constexpr int kPeerTouchGapMs = 400;

// One step of a gesture on the station's touch panel, in screen pixels (800 x 480).
struct PeerTouch {
    enum class Pen { Down, Move, Up };
    Pen pen;
    int x = 0, y = 0;     // where the pen is put down or moved to
    int afterMs = 0;      // after the step before it
    std::string said;     // to show the person once the step is written; may be empty
    std::string gesture;  // the first step's: the gesture as the person typed it ("tap 698 372")
};

// What a command or a frame of the station asks the peer to do.
struct PeerAction {
    std::vector<PeerBytes> frames;    // to write to the station, in order
    std::string text;                 // to show the person (lines ending in "\n"); may be empty
    std::vector<PF_StationKey> keys;  // station keys to press and release
    std::vector<PeerTouch> touches;   // a gesture, after any gesture still under way
    std::string cameraLabel;          // what the door camera's picture names from now on; "" as it was
    bool quit = false;
};

class PeerDevices {
public:
    // The station's own number (1..254) is what the own-address report tells it.
    explicit PeerDevices(bool keltix, std::uint8_t ownNumber = 1);

    // One line typed by the person ("ring 1", "hangup", "key talk", "help" ...).
    PeerAction Command(std::string_view line);
    // One intact data frame of the station, already acknowledged.
    PeerAction OnStationFrame(std::span<const std::uint8_t> frame);

    // The bus interface's own frames (CMD_PRIVATE) that protocol_probe counts as evidence.
    PeerBytes ProbeFrame() const;

    static std::string Help();

private:
    using Addr = std::array<std::uint8_t, 3>;  // Keltix layout; Vallorn uses the first two
    enum class Kind { Indoor, Door };

    PeerBytes Frame(std::uint8_t order, const Addr& src, const Addr& dst, std::uint8_t frameid,
                    const PeerBytes& data) const;
    PeerBytes Private(const PeerBytes& data) const;
    PeerBytes Order(std::uint8_t order, const Addr& src, const PeerBytes& data);  // a new frame id, to us
    Addr Device(Kind kind, std::uint8_t number) const;
    std::string Name(const Addr& a) const;

    PeerAction Ring(int door);
    PeerAction FlatCall(int flat);
    PeerAction HangUp();
    PeerAction Answer();
    PeerAction Doorbell();
    PeerAction Fixture(const std::vector<std::string_view>& words);
    static PeerAction Touch(const std::vector<std::string_view>& words);
    PeerAction OnFixtureReply(const FixtureReply& reply);
    bool IsDoor(const Addr& a) const;
    std::string CameraLabel(const Addr& door) const;

    const bool keltix_;
    const Addr own_;
    std::uint8_t nextFrameId_ = 1;
    std::optional<Addr> calling_;                // calls the station, which has not acknowledged it yet
    std::optional<Addr> party_;                  // the device in a call with the station
    bool calledRings_ = false;                   // the station's call rings at party_, which may answer
    bool answerUnlock_ = true;                   // locks answer door-open orders
    std::optional<std::uint8_t> unlockFrameId_;  // the fixture's challenge request, unanswered
};
