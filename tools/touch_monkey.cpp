// tools/touch_monkey.cpp
#include "touch_monkey.h"

#include <algorithm>
#include <array>
#include <climits>
#include <fstream>
#include <string_view>

namespace {

// Reads touch zones from an ini-like file and taps random points in them until a write fails.
// ParseTestConfig collects the zones and the sum of their rates; each tap draws a number below
// that sum, PickTouchZone turns it into a zone, and GetRandomTouchCoord turns the zone's edges
// into raw panel values. Clock, sleep, random source and event output all come through
// MonkeyPorts. The sum must not be zero when tapping starts, which RunTouchMonkey checks first.
constexpr std::size_t kMaxLineChars = 1023;
constexpr std::size_t kMaxPartChars = 255;
constexpr std::int64_t kRawMax = 4095;
constexpr unsigned kRecordGapMs = 5;
constexpr unsigned kTapRestMs = 180;
constexpr unsigned kStartPauseMs = 2000;

// Reads leading digits only: "12px" gives 12, while "-5" and " 5" give 0. The trace prints the
// character code, so '7' shows as 55.
std::int32_t ReadValue(std::string_view value, std::FILE* trace) {
    std::int64_t n = 0;
    for (std::size_t i = 0; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        if (trace != nullptr)
            std::fprintf(trace, "\n new monkey test value%d %d\n", value[i], static_cast<int>(i));
        // Capping at every digit keeps the next multiplication within 64 bits, however long the
        // number is.
        n = std::min<std::int64_t>(n * 10 + (value[i] - '0'), INT32_MAX);
    }
    return static_cast<std::int32_t>(n);
}

std::int32_t* FieldOf(TouchZone& zone, std::string_view key) {
    const std::array<std::pair<std::string_view, std::int32_t*>, 5> fields = {
        {{"x1", &zone.x1}, {"y1", &zone.y1}, {"x2", &zone.x2}, {"y2", &zone.y2}, {"rate", &zone.rate}}};
    for (const auto& [name, field] : fields)
        if (name == key) return field;
    return nullptr;
}

}  // namespace

TestConfig ParseTestConfig(std::istream& in, std::FILE* trace) {
    TestConfig config;
    TouchZone* zone = nullptr;  // the zone that key lines set; none before the first section
    std::string text;
    while (std::getline(in, text)) {
        std::string_view line(text.data(), std::min(text.size(), kMaxLineChars));
        // A blank line makes the search return npos; the min turns that into removing the whole
        // line.
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        // A '[' anywhere in the line starts a new section, and its name is ignored. Once
        // kMaxTouchZones is reached, `zone` stays null and the keys of further sections are
        // dropped.
        if (line.find('[') != std::string_view::npos) {
            zone = nullptr;
            if (config.zones.size() < kMaxTouchZones) zone = &config.zones.emplace_back();
            continue;
        }
        const auto equals = line.find('=');
        if (zone == nullptr || equals == std::string_view::npos) continue;
        // The key must match exactly: "x1 =5" sets nothing because of the space before '='.
        std::int32_t* field = FieldOf(*zone, line.substr(0, std::min(equals, kMaxPartChars)));
        if (field != nullptr) *field = ReadValue(line.substr(equals + 1, kMaxPartChars), trace);
    }
    // Summed after reading, so a rate given twice in a section counts with its last value only.
    for (const TouchZone& z : config.zones) config.rateTotal += z.rate;
    return config;
}

TestConfig ReadTestConfig(const std::string& path) {
    std::fprintf(stderr, "test ini =%s\n", path.c_str());
    std::ifstream in(path);
    if (!in) return {};
    return ParseTestConfig(in, stderr);
}

const TouchZone* PickTouchZone(const TestConfig& config, std::int64_t randNum) {
    std::int64_t nowRate = 0;
    // Walks the running sum: with rates 30 and 70, a draw of 45 passes the first zone (30) and
    // stops at the second (100).
    for (const TouchZone& zone : config.zones) {
        nowRate += zone.rate;
        if (nowRate >= randNum) return &zone;
    }
    return nullptr;
}

std::int32_t GetRandomTouchCoord(const MonkeyPorts& ports, std::int32_t a, std::int32_t b, bool vertical) {
    const std::int64_t screen = vertical ? 480 : 800;
    // Widened to 64 bits before multiplying, since a large configured value times 4095 would
    // overflow 32 bits.
    const std::int64_t lo = std::int64_t{std::min(a, b)} * kRawMax / screen;
    const std::int64_t hi = std::int64_t{std::max(a, b)} * kRawMax / screen;
    // Edges 200 and 400 across 800 give lo 1023 and hi 2047. Equal edges leave no range to take a
    // remainder by, so 1 is used.
    const std::int64_t v = hi > lo ? lo + ports.random() % (hi - lo) : 1;
    // The axis is mirrored, so screen position 0 maps to 4095; the min keeps zones beyond the
    // screen edge from going negative.
    return static_cast<std::int32_t>(kRawMax - std::min(v, kRawMax));
}

// Returns false only when a write fails; the remaining records of that tap are then not sent.
bool TouchMonkeyTap(const MonkeyPorts& ports, const TestConfig& config) {
    if (const TouchZone* zone = PickTouchZone(config, ports.random() % config.rateTotal)) {
        const std::int32_t x = GetRandomTouchCoord(ports, zone->x1, zone->x2, false);
        const std::int32_t y = GetRandomTouchCoord(ports, zone->y1, zone->y2, true);
        // Position and pressure go out before the touch begins, and pressure drops to 0 after the
        // release.
        const std::array<std::array<std::int32_t, 3>, 6> records = {{{EV_ABS, ABS_X, x},
                                                                     {EV_ABS, ABS_Y, y},
                                                                     {EV_ABS, ABS_PRESSURE, 7500},
                                                                     {EV_KEY, BTN_TOUCH, 1},
                                                                     {EV_KEY, BTN_TOUCH, 0},
                                                                     {EV_ABS, ABS_PRESSURE, 0}}};
        for (const auto& [type, code, value] : records) {
            input_event ev{};  // a tap carries no time
            ev.type = static_cast<std::uint16_t>(type);
            ev.code = static_cast<std::uint16_t>(code);
            ev.value = value;
            if (!ports.write(ev)) {
                std::fputs("write /dev/input/event0 failed\n", stderr);
                return false;
            }
            ports.sleepMs(kRecordGapMs);
        }
    }
    ports.sleepMs(kTapRestMs);
    return true;
}

int RunTouchMonkey(const MonkeyPorts& ports, const std::string& configPath) {
    ports.sleepMs(kStartPauseMs);
    std::fputs("\n >>>>>>>>>>>>>> begin TP monkey test... <<<<<<<<<<<<<<<<< \n", stderr);
    const TestConfig config = ReadTestConfig(configPath);
    for (const TouchZone& z : config.zones)
        std::fprintf(stderr, "\nnew monkey test%d %d %d %d %d\n", z.x1, z.x2, z.y1, z.y2, z.rate);
    // Also catches a file that could not be opened, and keeps the remainder in TouchMonkeyTap from
    // dividing by zero.
    if (config.rateTotal == 0) {
        std::fprintf(stderr, "\n%s has no zone with a rate: nothing to tap\n", configPath.c_str());
        return kMonkeyFailed;
    }
    ports.seed(static_cast<unsigned>(ports.timeOfDay().tv_sec));
    // Has no other exit than a failed tap, so this function never reports success.
    while (TouchMonkeyTap(ports, config)) {
    }
    return kMonkeyFailed;
}
