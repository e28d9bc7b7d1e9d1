// tools/hapeer/ha_peer.cpp — the home-automation interface module at the far end of /dev/ttyS0,
// for running the station by hand on a device root (scripts/run).
//
// It links a pseudo-terminal as /dev/ttyS0 in the root (the simulated module of the tests'
// harness) and acknowledges every good frame of the station; with VALLORN_VERBOSE=1 it shows
// each frame on the line as one line of bytes, as the station shows its own. It acts as a small installation:
// it answers the system-information request and downloads its configuration after each one (a light, a
// dimmer, a blind, a thermostat and a scene; package 29 in degrees Celsius and metres per second), answers
// every read with the value it keeps for that datapoint, turns switching and brightness commands into
// statuses, and has no entries in its security tables.
//
// Usage: ha_peer   (VALLORN_ROOT names the device root; SIGTERM ends it, and SIGINT unless it
// started ignored)
#include <signal.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pf_console.h"
#include "pf_root.h"
#include "sim_home_module.h"

namespace {

using Bytes = SimHomeModule::Bytes;
using Module = SimHomeModule;

constexpr std::uint8_t kSwitch = 129;
constexpr std::uint8_t kBrightness = 131;
constexpr std::uint8_t kUnitsPackage = 29;

class Installation {
public:
    Installation() {
        values_ = {
            {{0, 1}, {1}},          {{0, 12}, {0}},          {{1, 1}, {1}},  {{1, 2}, {128}},
            {{2, 12}, {0}},         {{2, 13}, {0, 0, 0, 0}}, {{3, 10}, {1}}, {{3, 11}, {0x21}},
            {{3, 6}, {0x0C, 0x33}}, {{3, 7}, {0x0C, 0x4C}},  {{3, 8}, {1}},  {{3, 9}, {0}},
        };
    }

    // The frames that answer one frame of the station.
    std::vector<Bytes> Answer(const Bytes& frame) {
        if (frame.size() < 6) return {};
        const std::uint8_t type = frame[0] & 7;
        const Bytes payload(frame.begin() + 3, frame.end() - 2);
        if (type == 0 && payload[0] == 0x10) return SystemInfo();
        if (type == 2 && payload.size() == 8 && payload[0] == 0xF8 && payload[5] == 0x00)
            return {
                Module::SecurityFrame({0xF9, 0x00, 0x00, 0x00, 0x00, 0x80}, NextSeq())};  // no panel entries
        if (type != 1 || payload.size() < 3) return {};
        const std::uint8_t head = payload[0];
        const std::uint8_t channel = payload[1];
        if ((head & 0x01) != 0) {
            const std::uint8_t dp = payload.size() >= 4 && payload[2] == 0x01 ? payload[3] : payload[2];
            return {Module::ChannelStatus(channel, dp, Value(channel, dp), NextSeq())};
        }
        if (head == 0x10 && payload.size() >= 4 && (payload[2] == kSwitch || payload[2] == kBrightness)) {
            const std::uint8_t dp = payload[2] == kSwitch ? 1 : 2;
            values_[{channel, dp}] = {payload[3]};
            return {Module::ChannelStatus(channel, dp, {payload[3]}, NextSeq())};
        }
        return {};
    }

private:
    std::vector<Bytes> SystemInfo() {
        // A station asks when it starts and when its desktop is up: each time it gets the whole
        // configuration, so that the desktop hears of it too.
        std::vector<Bytes> out = {Module::SystemInfoReply(1, 2, 3, 0x0001, 0x00000001, NextSeq())};
        out.push_back(Module::ClearFrame(NextSeq()));
        const auto named = [](std::uint8_t channel, std::uint16_t type, const char* name) {
            Module::Package p;
            p.channel = channel;
            p.type = type;
            p.name = name;
            return p;
        };
        std::vector<Module::Package> packages = {named(0, 48, "Hall light"), named(1, 49, "Living room"),
                                                 named(2, 51, "Blind"), named(3, 56, "Heating"),
                                                 named(5, 55, "Evening")};
        packages.back().at = {{60, 1}};  // the scene it plays
        while (packages.size() < kUnitsPackage) {
            Module::Package none;  // places without a device
            none.channel = static_cast<std::uint8_t>(packages.size());
            none.type = 0xFFFF;
            packages.push_back(none);
        }
        Module::Package units;
        units.channel = kUnitsPackage;
        units.idField = 448;
        units.type = 26;
        units.at = {{17, 1}, {18, 1}};  // degrees Celsius, metres per second
        packages.push_back(units);
        for (const auto& p : packages) out.push_back(Module::ConfigFrame(p.bytes(), NextSeq()));
        out.push_back(Module::RunFrame(static_cast<int>(packages.size()), NextSeq()));
        return out;
    }

    Bytes Value(std::uint8_t channel, std::uint8_t dp) const {
        const auto it = values_.find({channel, dp});
        return it != values_.end() ? it->second : Bytes(4, 0);  // enough for any plain datapoint
    }

    int NextSeq() { return seq_++ & 7; }

    std::map<std::pair<std::uint8_t, std::uint8_t>, Bytes> values_;
    int seq_ = 0;
};

void Show(const char* direction, const Bytes& bytes) {
    if (!PF_Verbose()) return;
    std::string line = std::string("ha_peer: ") + direction;
    char hex[4];
    for (const auto b : bytes) {
        std::snprintf(hex, sizeof hex, " %02x", b);
        line += hex;
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

int main() {
    PF_RequireRoot();
    sigset_t stop;
    sigemptyset(&stop);
    if (!PF_InterruptIgnored()) sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before the module's thread exists

    Installation installation;
    std::vector<Bytes> pending;  // answers go out after the acknowledgement of what they answer
    // Declared after what its thread's watcher uses, so that it ends that thread first.
    SimHomeModule module;
    module.watch([&](const char* direction, const Bytes& bytes) {
        Show(direction, bytes);
        if (std::string(direction) == "recv") {
            if (VORNCheckCrc(bytes.data(), bytes.size()) != 0) pending = installation.Answer(bytes);
            return;
        }
        for (const Bytes& frame : pending) {
            module.send(frame);
            Show("send", frame);
        }
        pending.clear();
    });
    std::printf("ha_peer: home-automation module on %s\n", PF_Path("/dev/ttyS0").c_str());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stop, &sig);
    return 0;
}
