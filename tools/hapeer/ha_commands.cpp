// tools/hapeer/ha_commands.cpp
#include "ha_commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "peer_lines.h"
#include "vorn_float16.h"

namespace {

using Bytes = HomeSample::Bytes;

constexpr std::uint8_t kIntrusion = 0x10;                      // in the arming channel's state
constexpr std::uint8_t kArmStatePoint = 38, kErrorPoint = 13;  // of the arming channel
constexpr std::uint8_t kWindowStatePoint = 2;                  // of a window sensor
constexpr int kMostChannels = 16;
constexpr unsigned kLastChannel = 93;

// A whole word as a number; false (and `n` unchanged) when it is none.
template <class T>
bool Parse(std::string_view word, T& n, int base = 10) {
    // Parsed into a local first, so that a failure leaves the caller's `n` as it was.
    T v{};
    const char* end = word.data() + word.size();
    std::from_chars_result r{};
    if constexpr (std::is_floating_point_v<T>)
        r = std::from_chars(word.data(), end, v);
    else
        r = std::from_chars(word.data(), end, v, base);
    // The end check refuses a number with something after it, such as "12x". In base 16 it also
    // refuses "0x1F", because from_chars takes no prefix and stops at the x.
    if (r.ec != std::errc() || r.ptr != end || word.empty()) return false;
    // from_chars accepts "inf" and "nan" as floating-point numbers. A NaN would pass the callers'
    // range checks, since each comparison with it is false, and then reach a conversion to an
    // integer.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(v)) return false;
    n = v;
    return true;
}

// The 16-bit code goes out with its high byte first, as Word32 does with its four bytes.
Bytes Float16(double v) {
    const std::uint16_t code = EncodeFloat16(static_cast<float>(v));
    return {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xFF)};
}

Bytes Word32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

HaAction Say(std::string text) {
    HaAction a;
    a.text = "ha_peer: " + std::move(text) + "\n";
    return a;
}

}  // namespace

std::string HaCommands::Help() {
    return "ha commands (the home-automation module, ha_peer):\n"
           "  ha status CH DP HH ..          channel CH (0-93) reports datapoint DP with these data\n"
           "                                 bytes (hex): ha status 0 1 01 switches the hall light on\n"
           "  ha intrusion                   the arming channel \"Alarm\" reports an intrusion: the\n"
           "                                 alarm dialog opens\n"
           "  ha fault battery|power         it reports a low battery or a missing power supply\n"
           "  ha weather temperature C       the weather station: degrees Celsius (21.5)\n"
           "  ha weather rain 1|0            precipitation (shown as snow below 0 degrees) or none\n"
           "  ha weather wind M              wind speed in metres per second\n"
           "  ha weather light LX            brightness in lux\n"
           "  ha energy solar KW             solar power now, in kW\n"
           "  ha energy solar-today WH       solar energy today, in Wh\n"
           "  ha energy use KW               power used now, in kW\n"
           "  ha energy use-today WH         energy used today, in Wh\n"
           "  ha energy battery PERCENT      the battery's charge (0-100)\n"
           "  ha energy health KW            the battery's health value\n"
           "  ha window N open|tilted|closed window sensor N (1-2) of the group \"Ground floor\"\n"
           "  ha download [N]                a new configuration: the sample again, or N lights (0-16)\n"
           "  ha silent                      the module stops answering the station\n"
           "  ha back                        it answers again\n"
           "  ha help                        this list\n";
}

// Builds the one frame and the line shown for it. With `kept` false the frame comes from Event
// instead of Status, for reports that must not change what later reads of the channel answer; the
// intrusion and fault commands ask for that.
HaAction HaCommands::Report(std::uint8_t channel, std::uint8_t datapoint, const Bytes& data,
                            const std::string& said, bool kept) {
    HaAction a = Say(said);
    a.frames.push_back(kept ? sample_.Status(channel, datapoint, data)
                            : sample_.Event(channel, datapoint, data));
    return a;
}

// The leading "ha" is optional, and a line with nothing after it gives the help. A known verb with
// the wrong words either gets its own usage line from its handler or, for intrusion and fault,
// falls through to the unknown-command answer.
HaAction HaCommands::Command(std::string_view line) {
    auto words = PeerWords(line);
    if (!words.empty() && words[0] == "ha") words.erase(words.begin());
    if (words.empty() || words[0] == "help" || words[0] == "?") {
        HaAction a;
        a.text = Help();
        return a;
    }
    const std::string_view verb = words[0];
    // Handled before the silence check below, or "back" could never end the silence. Repeating
    // either verb just sets the same state again.
    if (verb == "silent" || verb == "back") {
        HaAction a = Say(verb == "silent" ? "the module is silent: it answers nothing (\"ha back\" ends it)"
                                          : "the module answers again");
        silent_ = verb == "silent";
        a.silence = silent_;
        return a;
    }
    // Refused before any handler runs, so a silent module sends no reports and the sample stays
    // unchanged.
    if (silent_) return Say("the module is silent: \"ha back\" first");
    if (verb == "status") return Status(words);
    if (verb == "intrusion" && words.size() == 1) {
        // Starts from the state the sample holds, so the alarm bit is added to whatever else is
        // set: a last byte of 0x01 becomes 0x11. The state must have at least one byte, since
        // back() needs one.
        Bytes state = sample_.Kept(HomeSample::kArming, kArmStatePoint);
        state.back() |= kIntrusion;
        // Once: the channel's reads answer its state without the alarm, which would raise it anew.
        return Report(HomeSample::kArming, kArmStatePoint, state, "the arming channel reports an intrusion",
                      false);
    }
    // The error value is a 32-bit word with a single bit set: battery goes out as the bytes 00 20
    // 00 00, power as 00 02 00 00.
    if (verb == "fault" && words.size() == 2 && (words[1] == "battery" || words[1] == "power"))
        return Report(HomeSample::kArming, kErrorPoint, Word32(words[1] == "battery" ? 0x200000 : 0x20000),
                      "the arming channel reports " +
                          std::string(words[1] == "battery" ? "a low battery" : "a missing power supply"),
                      false);
    if (verb == "weather") return Weather(words);
    if (verb == "energy") return Energy(words);
    if (verb == "window") return Window(words);
    if (verb == "download") return Download(words);
    return Say("unknown command \"" + PeerEcho(line) + "\"; ha help lists them");
}

// Sends any datapoint of any channel in range, with the bytes as typed; nothing here checks that
// their number suits the datapoint. "status 0 1 01" reports datapoint 1 of channel 0 with the
// single byte 01. Every word is checked before the report is built, so one bad byte sends nothing.
HaAction HaCommands::Status(const std::vector<std::string_view>& words) {
    constexpr const char* kUsage =
        "usage: ha status CH DP HH ..: channel 0-93, datapoint 0-255, data bytes in hex";
    if (words.size() < 4)
        return Say(std::string("status: channel, datapoint and at least one data byte; ") + kUsage);
    unsigned channel = 0, datapoint = 0;
    if (!Parse(words[1], channel) || channel > kLastChannel)
        return Say("status: \"" + PeerEcho(words[1]) + "\" is no channel 0-93; " + kUsage);
    if (!Parse(words[2], datapoint) || datapoint > 0xFF)
        return Say("status: \"" + PeerEcho(words[2]) + "\" is no datapoint 0-255; " + kUsage);
    Bytes data;
    for (std::size_t i = 3; i < words.size(); ++i) {
        unsigned b = 0;
        // Each word is one byte, so "1F" is taken but "100" is refused as above 0xFF.
        if (!Parse(words[i], b, 16) || b > 0xFF)
            return Say("status: \"" + PeerEcho(words[i]) + "\" is no hex byte; " + kUsage);
        data.push_back(static_cast<std::uint8_t>(b));
    }
    return Report(static_cast<std::uint8_t>(channel), static_cast<std::uint8_t>(datapoint), data,
                  "channel " + std::to_string(channel) + " reports datapoint " + std::to_string(datapoint));
}

// Wrong word count, a value that is no number and an unknown name all skip every entry of the
// table and end at the usage line.
HaAction HaCommands::Weather(const std::vector<std::string_view>& words) {
    struct Kind {
        const char* name;
        std::uint8_t datapoint;
    };
    constexpr Kind kKinds[] = {{"temperature", 7}, {"rain", 6}, {"wind", 9}, {"light", 5}};
    double value = 0;
    const bool given = words.size() == 3 && Parse(words[2], value);
    for (const Kind& k : kKinds) {
        if (!given || words[1] != k.name) continue;
        // Rain is the one kind sent as a single byte, 1 or 0, instead of a 16-bit float. Another
        // value leaves the loop for the usage line.
        if (k.datapoint == 6) {
            if (value != 0 && value != 1) break;
            return Report(HomeSample::kSystemChannel, k.datapoint, {static_cast<std::uint8_t>(value)},
                          std::string("the weather station reports ") + (value != 0 ? "rain" : "no rain"));
        }
        return Report(HomeSample::kSystemChannel, k.datapoint, Float16(value),
                      std::string("the weather station reports its ") + k.name + " " + std::string(words[2]));
    }
    return Say("usage: ha weather temperature C | rain 1|0 | wind M | light LX");
}

// The table gives each name its datapoint and the form of its data: a 16-bit float, a 32-bit whole
// number or a one-byte share of 255. A value outside its form's range breaks out to the usage
// line.
HaAction HaCommands::Energy(const std::vector<std::string_view>& words) {
    enum class Form { Float, Word, Percent };
    struct Kind {
        const char* name;
        std::uint8_t datapoint;
        Form form;
    };
    constexpr Kind kKinds[] = {{"solar", 10, Form::Float},     {"solar-today", 12, Form::Word},
                               {"use", 19, Form::Float},       {"use-today", 20, Form::Word},
                               {"battery", 22, Form::Percent}, {"health", 23, Form::Float}};
    double value = 0;
    const bool given = words.size() == 3 && Parse(words[2], value);
    for (const Kind& k : kKinds) {
        if (!given || words[1] != k.name) continue;
        Bytes data;
        if (k.form == Form::Float) data = Float16(value);
        if (k.form == Form::Word) {
            // Checked before the cast, because converting a double that does not fit the integer
            // type is undefined. The cast drops a fraction: 1500.9 is sent as 1500.
            if (value < 0 || value > 4294967295.0) break;
            data = Word32(static_cast<std::uint32_t>(value));
        }
        if (k.form == Form::Percent) {
            if (value < 0 || value > 100) break;
            // Scales 0-100 to 0-255 and rounds halves up: 100 gives 255, and 50 gives 127.5, sent
            // as 128.
            data = {static_cast<std::uint8_t>(std::lround(value * 255 / 100))};
        }
        return Report(HomeSample::kSystemChannel, k.datapoint, data,
                      std::string("the energy system reports ") + k.name + " " + std::string(words[2]));
    }
    return Say(
        "usage: ha energy solar KW | solar-today WH | use KW | use-today WH | battery PERCENT | health KW");
}

// The position is sent as one byte: 255, 50 or 0.
HaAction HaCommands::Window(const std::vector<std::string_view>& words) {
    struct State {
        const char* name;
        std::uint8_t value;
    };
    constexpr State kStates[] = {{"open", 255}, {"tilted", 50}, {"closed", 0}};
    int n = 0;
    const bool given = words.size() == 3 && Parse(words[1], n) && n >= 1 && n <= HomeSample::kWindows;
    for (const State& s : kStates) {
        if (!given || words[2] != s.name) continue;
        // Sensors are numbered from 1 for the person but from kFirstWindow on the channels, so
        // sensor 1 is kFirstWindow itself. The range check on `n` keeps the channel within the
        // windows.
        return Report(static_cast<std::uint8_t>(HomeSample::kFirstWindow + n - 1), kWindowStatePoint,
                      {s.value}, "window sensor " + std::to_string(n) + " reports " + s.name);
    }
    return Say("usage: ha window N open|tilted|closed, N 1-" + std::to_string(HomeSample::kWindows));
}

// Both forms replace the configuration through Reinstall, whose frames are passed on in the order
// it gives them.
HaAction HaCommands::Download(const std::vector<std::string_view>& words) {
    if (words.size() == 1) {
        HaAction a = Say("the module downloads the sample's configuration again");
        a.frames = sample_.Reinstall(HomeSample::Channels());
        return a;
    }
    int n = 0;
    // 0 is allowed and installs a configuration with no channels at all.
    if (words.size() != 2 || !Parse(words[1], n) || n < 0 || n > kMostChannels)
        return Say("usage: ha download [N], N lights 0-16");
    std::vector<HomeSample::Channel> lights;
    // Channels count from 0 and names from 1: with N = 2, channel 0 is "Light 1" and channel 1 is
    // "Light 2".
    for (int i = 0; i < n; ++i)
        lights.push_back(
            {.channel = static_cast<std::uint8_t>(i), .type = 48, .name = "Light " + std::to_string(i + 1)});
    HaAction a = Say("the module downloads a configuration of " + std::to_string(n) + " lights");
    a.frames = sample_.Reinstall(lights);
    return a;
}
