// tools/buspeer/bus_peer.cpp — the bus at the far end of /dev/ttyS1, for running the station by
// hand on a device root (scripts/run).
//
// It links a pseudo-terminal as /dev/ttyS1 in the root, plays the bus interface (acknowledges
// every intact data frame of the station, answers the own-address query) and the other devices
// on the bus (PeerDevices), which the commands typed on its standard input drive. Every data
// frame sent and received is shown as one readable line; with VALLORN_VERBOSE=1 the
// acknowledgements too. "key NAME" presses one of the station's keys through the root's key
// device; "tap", "hold" and "drag" touch its screen through the root's touch device, as the panel
// reports the pen under the calibration the root holds. Keys and touches wait, and say so, while
// no program on the root takes them (the station starting or ending), and are made once one
// does. With --announce it first sends a few
// frames of its protocol, so that protocol_probe can decide. With --ha FIFO the lines that begin
// with "ha" go to the home-automation module that reads that FIFO (ha_peer), so that one terminal
// drives both. With --commands FIFO it also takes lines written into that FIFO (the browser's
// screen server), as if typed.
//
// Usage: bus_peer [--keltix] [--announce] [--ha FIFO] [--commands FIFO]   (VALLORN_ROOT names the
// device root; SIGTERM ends it, and SIGINT unless it started ignored)
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "VallornProtocolAnalyse.h"
#include "bus_frame_text.h"
#include "gui_touch_panel.h"
#include "peer_devices.h"
#include "peer_lines.h"
#include "pf_atomic_file.h"
#include "pf_console.h"
#include "pf_input.h"
#include "pf_root.h"

namespace {

constexpr int kAnnounceMs = 300;
constexpr int kAnnounceFrames = 10;
constexpr int kHeldPollMs = 100;  // how often held keys and touches ask whether the station takes them

volatile sig_atomic_t g_stop = 0;

void Stop(int) {
    g_stop = 1;
}

class Peer {
public:
    Peer(int master, bool keltix, std::string homeCommands)
        : master_(master),
          keltix_(keltix),
          homeCommands_(std::move(homeCommands)),
          devices_(keltix),
          assembler_(keltix) {}

    void Send(std::span<const std::uint8_t> frame) {
        Show("sent", frame);
        while (!frame.empty()) {
            const ssize_t n = write(master_, frame.data(), frame.size());
            if (n <= 0) return;
            frame = frame.subspan(static_cast<std::size_t>(n));
        }
    }

    void Do(const PeerAction& a) {
        for (const auto& f : a.frames) Send(f);
        // The person's keys and touches in the order given, each a gap after the one before
        // ended: a page a key or a tap opens is there before the next touch.
        constexpr std::chrono::milliseconds kGap(kPeerTouchGapMs);
        for (const PF_StationKey& key : a.keys) inputs_.push_back({kGap, key});
        for (const PeerTouch& t : a.touches)
            inputs_.push_back({std::chrono::milliseconds(t.afterMs) +
                                   (t.pen == PeerTouch::Pen::Down ? kGap : Clock::duration{}),
                               t});
        InputDue();
        if (!a.cameraLabel.empty()) LabelCamera(a.cameraLabel);
        if (!a.text.empty()) std::fputs(a.text.c_str(), stdout);
        std::fflush(stdout);
        if (a.quit) g_stop = 1;
    }

    void Announce() { Send(devices_.ProbeFrame()); }

    // Milliseconds until the next key or step of a gesture is due (0: now), or `longest`; while
    // they are held, until the station is asked again whether it takes them.
    int MsToNextInput(int longest) const {
        if (inputs_.empty()) return longest;
        if (held_) return std::min(longest, kHeldPollMs);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(NextDue() - Clock::now());
        return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, longest));
    }

    // Presses the keys and writes the touches' steps that are due, once the station takes them:
    // what it would read before then is lost. What waited comes from then on, as far apart as it
    // was typed.
    void InputDue() {
        if (inputs_.empty()) return;
        if (!PF_InputTaken()) return Hold();
        held_ = false;
        while (!inputs_.empty() && NextDue() <= Clock::now()) {
            const auto input = inputs_.front().input;
            inputs_.pop_front();
            if (const auto* key = std::get_if<PF_StationKey>(&input))
                PressKey(*key);
            else
                WriteTouch(std::get<PeerTouch>(input));
            // Counted from when it was made, not from when it was due: a peer held up (a loaded
            // machine) keeps the gap before the next instead of making at once what fell due.
            lastMade_ = Clock::now();
        }
    }

    // Lines for the home-automation module go to its command FIFO; the rest to the bus devices.
    void OnCommand(const std::string& line) {
        std::string_view word(line);
        word.remove_prefix(std::min(word.find_first_not_of(" \t"), word.size()));
        if (word.substr(0, word.find_first_of(" \t\r")) != "ha") return Do(devices_.Command(line));
        const int fd =
            homeCommands_.empty() ? -1 : open(homeCommands_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const std::string out = line + "\n";
        const bool sent = fd >= 0 && write(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size());
        if (fd >= 0) close(fd);
        if (!sent) {
            std::printf(
                "peer: no home-automation module takes commands here (scripts/run starts ha_peer for "
                "them)\n");
            std::fflush(stdout);
        }
    }

    void OnBytes(std::span<const std::uint8_t> bytes) {
        assembler_.Feed(bytes, [this](std::span<const std::uint8_t> frame) {
            Show("recv", frame);
            if (frame.size() == BUS_ACK_LEN) return;
            Send(BuildBusAck(frame[3], frame.back()));
            Do(devices_.OnStationFrame(frame));
        });
    }

private:
    // The keys and gestures wait, each said once; a gesture under way is cut off, since the
    // station that saw its pen go down is gone.
    void Hold() {
        held_ = true;
        if (panel_) {
            std::printf("peer: the rest of a gesture is dropped: the station stopped taking touches\n");
            DropGesture();
        }
        for (DueInput& waiting : inputs_) {
            const auto* key = std::get_if<PF_StationKey>(&waiting.input);
            const std::string what =
                key != nullptr ? std::string("key ") + key->name : std::get<PeerTouch>(waiting.input).gesture;
            if (waiting.told || what.empty()) continue;
            waiting.told = true;
            std::printf(
                "peer: %s waits: the station takes no keys or touches now (it is starting or ending); "
                "it is made once the station takes them\n",
                what.c_str());
        }
        std::fflush(stdout);
    }

    // Pressed and released as the key device reports them, on the root's key FIFO.
    static void PressKey(const PF_StationKey& key) {
        const int fd = PF_OpenInputFifo(PF_KEY_DEVICE);
        const bool pressed = PF_WriteInputReport(fd, {{EV_KEY, key.code, 1}}) &&
                             PF_WriteInputReport(fd, {{EV_KEY, key.code, 0}});
        if (fd >= 0) close(fd);
        if (pressed)
            std::printf("peer: key %s pressed and released\n", key.name);
        else
            std::printf("peer: key %s not pressed: no key device at %s\n", key.name,
                        PF_Path(PF_KEY_DEVICE).c_str());
        std::fflush(stdout);
    }

    void WriteTouch(const PeerTouch& t) {
        using Pen = PeerTouch::Pen;
        // The calibration the root holds when the pen goes down is the one it is moved with.
        if (t.pen == Pen::Down) panel_.emplace(PF_Path("/usr/app/ts_param"));
        if (!panel_) return;  // the rest of a gesture that could not start
        const int fd = PF_OpenInputFifo(PF_TOUCH_DEVICE);
        const PF_InputRecords records = t.pen == Pen::Down   ? panel_->Down({t.x, t.y})
                                        : t.pen == Pen::Move ? panel_->Move({t.x, t.y})
                                                             : gui::TouchPanel::Up();
        const bool written = PF_WriteInputRecords(fd, records);
        if (fd >= 0) close(fd);
        if (!written) {
            std::printf("peer: touch not written: no touch device at %s\n", PF_Path(PF_TOUCH_DEVICE).c_str());
            DropGesture();
        } else if (!t.said.empty()) {
            std::fputs(t.said.c_str(), stdout);
        }
        if (t.pen == Pen::Up) panel_.reset();
        std::fflush(stdout);
    }

    // The rest of a gesture that could not be made goes with it.
    void DropGesture() {
        while (!inputs_.empty() && std::holds_alternative<PeerTouch>(inputs_.front().input) &&
               std::get<PeerTouch>(inputs_.front().input).pen != PeerTouch::Pen::Down)
            inputs_.pop_front();
        panel_.reset();
    }

    // sim/camera's label line, its other lines kept: the station's video shows the door that rings.
    static void LabelCamera(const std::string& label) {
        const std::string path = PF_SimPath("camera");
        std::ifstream in(path);
        std::string kept, line;
        while (std::getline(in, line))
            if (line.rfind("label", 0) != 0) kept += line + "\n";
        if (!PF_WriteFileAtomic(path, kept + "label " + label + "\n", 0644))
            std::printf("peer: the camera's picture still names the door before: %s not written\n",
                        path.c_str());
    }

    void Show(const char* direction, std::span<const std::uint8_t> frame) const {
        if (frame.size() == BUS_ACK_LEN && !PF_Verbose()) return;
        std::printf("peer: %s %s\n", direction, DescribeBusFrame(frame, keltix_).c_str());
        std::fflush(stdout);
    }

    using Clock = std::chrono::steady_clock;
    struct DueInput {
        Clock::duration after;  // after the input before it was made
        std::variant<PF_StationKey, PeerTouch> input;
        bool told = false;  // that it waits for the station
    };
    // When the first of the inputs is due.
    Clock::time_point NextDue() const { return lastMade_ + inputs_.front().after; }

    const int master_;
    const bool keltix_;
    const std::string homeCommands_;  // the FIFO ha_peer reads its commands from; "" none
    PeerDevices devices_;
    BusFrameAssembler assembler_;
    std::deque<DueInput> inputs_;           // keys and gestures' steps, in order
    Clock::time_point lastMade_{};          // when the last key or gesture's step was made
    std::optional<gui::TouchPanel> panel_;  // the pen's, while it is down
    bool held_ = false;                     // the inputs wait for the station to take them
};

}  // namespace

int main(int argc, char** argv) {
    PF_RequireRoot();
    bool keltix = false;
    bool announce = false;
    std::string homeCommands, commands;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keltix") == 0) keltix = true;
        if (std::strcmp(argv[i], "--announce") == 0) announce = true;
        if (std::strcmp(argv[i], "--ha") == 0 && i + 1 < argc) homeCommands = argv[++i];
        if (std::strcmp(argv[i], "--commands") == 0 && i + 1 < argc) commands = argv[++i];
    }
    // Read and written here too, so that it never reaches its end while its writers come and go.
    const int commandFd = commands.empty() ? -1 : open(commands.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (!commands.empty() && commandFd < 0) {
        std::fprintf(stderr, "bus_peer: cannot read commands from %s: %s\n", commands.c_str(),
                     std::strerror(errno));
        return 1;
    }
    int master = -1, slave = -1;
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
        std::perror("bus_peer: openpty");
        return 1;
    }
    const std::string link = PF_Path("/dev/ttyS1");
    std::error_code ec;
    std::filesystem::remove(link, ec);
    std::filesystem::create_symlink(name, link, ec);
    if (ec) {
        std::fprintf(stderr, "bus_peer: cannot link %s: %s\n", link.c_str(), ec.message().c_str());
        return 1;
    }
    if (!PF_InterruptIgnored()) signal(SIGINT, Stop);
    signal(SIGTERM, Stop);
    std::printf("bus_peer: %s bus on %s; \"help\" lists the commands\n", keltix ? "Keltix" : "Vallorn",
                link.c_str());
    std::fflush(stdout);

    Peer peer(master, keltix, homeCommands);
    int announced = announce ? 0 : kAnnounceFrames;
    auto nextAnnounce = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnnounceMs);
    bool input = true;  // standard input may end (a script, /dev/null): the bus goes on
    std::string line, written;
    const auto command = [&peer](const std::string& l) { peer.OnCommand(l); };
    while (!g_stop) {
        pollfd p[3] = {{master, POLLIN, 0}, {input ? STDIN_FILENO : -1, POLLIN, 0}, {commandFd, POLLIN, 0}};
        const int ready = poll(p, 3, peer.MsToNextInput(kAnnounceMs));
        peer.InputDue();
        if (announced < kAnnounceFrames && std::chrono::steady_clock::now() >= nextAnnounce) {
            peer.Announce();
            ++announced;
            nextAnnounce += std::chrono::milliseconds(kAnnounceMs);
        }
        if (ready <= 0) continue;
        if ((p[0].revents & POLLIN) != 0) {
            std::uint8_t buf[256];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) peer.OnBytes(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)));
        }
        if ((p[1].revents & (POLLIN | POLLHUP)) != 0) input = ReadPeerLines(STDIN_FILENO, line, command);
        if ((p[2].revents & POLLIN) != 0) ReadPeerLines(commandFd, written, command);
    }
    if (commandFd >= 0) close(commandFd);
    std::filesystem::remove(link, ec);
    close(slave);
    close(master);
    return 0;
}
