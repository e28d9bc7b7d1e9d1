// A tap on the touch device to the end of the station's answer on the screen, for each page a
// resident opens: the start page and the page of tiles, a tile, the tiles' dialogs, the
// settings menu (the settings key) and each of its pages (the voice messages and the black list
// among them), the call history at 10 and 100 records, a row chosen in it and a record's
// details.
//
// The whole station runs (Keltix, so that every page is there) on a device root of its own,
// with the bus interface (bus_peer) and the home-automation module playing the home sample
// (ha_peer), quiet and headless as a user runs it. A tap is written into the touch FIFO as the
// panel reports it; the time runs from that write to the end of the station's last paint that
// changed the page's pixels. The station records when it paints (sim/flushes,
// PF_ReadFlushRecord); after each paint the benchmark reads the station's GUI plane
// (PF_ReadGuiPlane) and keeps the time of the last paint that changed it, until its pixels have
// not changed for a while. The status bar's time, which repaints itself every second, does not
// count: a paint that changes nothing else is not the page's answer.
// Each iteration opens its page anew, untimed up to the tap that opens it, and leaves it again.
//
// TAP_PAINT_ITERATIONS=<n> times each page n times (8 by default). Once a station is up and
// its page of tiles complete, the benchmark prints its process id on stderr ("station ready:
// process N"), for a profiler to attach.
// TAP_PAINT_SHOTS=<folder> keeps a screenshot of each page as the benchmark left it
// (<folder>/<benchmark>.png): look at them to see that each road opened its page.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "../tests/src/callhistory/callhistory_bytes.h"
#include "bench_outcome.h"
#include "harness_paths.h"
#include "input_events.h"
#include "jpeg_uyvy.h"
#include "pf_display.h"
#include "pf_flush_record.h"
#include "process_runner.h"
#include "screenshot.h"
#include "temp_root.h"
#include "udp_listener.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The station has answered a tap once the page's pixels have not changed for this long.
constexpr auto kQuiet = 300ms;
// A tap that paints nothing within this long missed its mark.
constexpr auto kNoAnswer = 3s;

// A tap at a point of the screen, or a press of one of the station's keys.
struct Point {
    int x, y;
    int key = 0;  // a StationKeyCode: the key is pressed and released instead
};

// The status bar's icons and the right-hand column of buttons the pages share.
constexpr Point kInfoIcon{282, 450}, kMessageIcon{343, 450};
constexpr Point kSettingsKey{0, 0, STATION_KEY_SETTINGS}, kTalkKey{0, 0, STATION_KEY_TALK};
constexpr Point kAdjust{698, 372}, kBack{698, 297}, kPageDown{567, 392};

// The status bar's time (its cell, to the screen's bottom): its own repaint each second is no
// answer to a tap.
constexpr int kClockLeft = 147, kClockRight = 251, kClockTop = 420;

using Pixels = std::vector<std::uint32_t>;

// Whether two pictures of the GUI plane differ outside the status bar's time.
bool PageDiffers(const Pixels& a, const Pixels& b) {
    const auto row = [](const Pixels& p, int y, int x) { return p.begin() + y * PF_SCREEN_WIDTH + x; };
    if (!std::equal(row(a, 0, 0), row(a, kClockTop, 0), row(b, 0, 0))) return true;
    for (int y = kClockTop; y < PF_SCREEN_HEIGHT; ++y)
        if (!std::equal(row(a, y, 0), row(a, y, kClockLeft), row(b, y, 0)) ||
            !std::equal(row(a, y, kClockRight), row(a, y + 1, 0), row(b, y, kClockRight)))
            return true;
    return false;
}

// A list row of the settings menu and the record pages, by its place among the five shown.
Point Row(int visible) {
    return {300, 82 + 64 * visible + 32};
}
// A point of a home-sample channel's cell, from the cell's top left corner.
Point InCell(int channel, int dx, int dy) {
    return {6 + 199 * (channel % 4) + dx, 34 + 98 * (channel / 4) + dy};
}
enum : int { kLight = 0, kColourLight = 6, kMedia = 11, kSplitUnit = 12 };

std::uint64_t NowNs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

// A 640 x 480 snapshot of one colour, as a JPEG.
std::string Snapshot() {
    std::vector<std::uint8_t> uyvy(640 * 480 * 2);
    for (std::size_t i = 0; i < uyvy.size(); i += 4) {
        uyvy[i] = 0x60;
        uyvy[i + 1] = 0x80;
        uyvy[i + 2] = 0xA0;
        uyvy[i + 3] = 0x80;
    }
    std::vector<std::uint8_t> out(JpegMaxEncodedBytes(640, 480));
    JpegUyvyEncoder encoder;
    const std::size_t n = encoder.encode(uyvy.data(), 640, 480, 1280, 90, out);
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
}

// The call history: `count` door calls, newest first, each with a snapshot, all seen (the
// status bar's message icon blinks while one is not).
void WriteHistory(const TempRoot& root, int count) {
    const std::string jpeg = Snapshot();
    std::string file = chtest::Head(static_cast<std::uint16_t>(count));
    for (int i = 0; i < count; ++i) {
        chtest::Record r;
        r.read = 1;
        r.action = static_cast<std::uint32_t>(1 + i % 5);
        r.name = std::to_string(1 + i % 4);
        r.when.u16Year = 2026;
        r.when.u16Month = 12;
        r.when.u16Day = static_cast<std::uint16_t>(1 + (count - i) % 28);
        r.when.u16Hour = static_cast<std::uint16_t>(i % 24);
        r.when.u16Minute = static_cast<std::uint16_t>(i % 60);
        r.snapshots = 1;
        r.snapshot[0] = "202612" + std::to_string(100 + i) + "_0.jpg";
        root.write("/usr/mnt/userdata/photo/snapshot/" + r.snapshot[0], jpeg);
        file += chtest::Bytes(r);
    }
    root.write("/usr/mnt/userdata/call_history_list.dat", file);
}

class Station {
public:
    explicit Station(int records) {
        UsePrivatePorts();
        // The saver never starts while the benchmark walks the pages.
        root_.write("/usr/app/system.cfg", "[screensaver]\nscreensavertime=3\n");
        WriteHistory(root_, records);
        const std::string tools = VALLORN_DEVTOOLS_DIR;
        bus_ = std::make_unique<RunningProgram>(std::vector<std::string>{tools + "/bus_peer", "--keltix"},
                                                std::map<std::string, std::string>{}, std::string(), true);
        // Verbose: the module's lines show when the station last asked it something.
        home_ =
            std::make_unique<RunningProgram>(std::vector<std::string>{tools + "/ha_peer"},
                                             std::map<std::string, std::string>{{"VALLORN_VERBOSE", "1"}});
        for (const char* line : {"/dev/ttyS1", "/dev/ttyS0"})
            while (!std::filesystem::is_symlink(root_.path(line))) std::this_thread::sleep_for(50ms);
        app_ = std::make_unique<RunningProgram>(
            std::vector<std::string>{std::string(VALLORN_BIN_DIR) + "/DM365_VallornIndoor_debug", "1"},
            std::map<std::string, std::string>{{"VALLORN_GUI", "headless"}, {"VALLORN_VERBOSE", "0"}},
            root_.path("/usr/app"));
        ready_ = app_->waitForOutput("station ready", 60s);
        // The page of tiles: the module's configuration downloaded and drawn, and the states of
        // its channels read (one each 1.5 s, each drawn as it comes).
        // TAP_PAINT_QUICK (CTest's run) starts at once, the reads still going on: the roads are
        // walked, the figures are not worth keeping.
        const bool quick = std::getenv("TAP_PAINT_QUICK") != nullptr;
        if (ready_) ready_ = Painted(180s, quick ? 1s : 3s);
        // A tile's command waits in the link's queue behind a state read (the link pauses 1.5 s
        // after each): the tiles' figures are taken once the start-up's reads are done.
        if (ready_ && !quick && !ModuleQuiet(150s, 4s))
            std::fprintf(stderr, "the station still reads the module's states\n");
        if (!ready_) std::fprintf(stderr, "the station's output:\n%s\n", app_->output().c_str());
        // For a profiler to attach to (perf record -p, strace -p) from here on.
        if (ready_) std::fprintf(stderr, "station ready: process %d, %d records\n", app_->pid(), records);
    }
    ~Station() {
        app_->signal(SIGTERM);
        app_->wait(30s);
    }
    bool ready() const { return ready_; }
    // Whether this process may read the station's screen (process_vm_readv, which the machine's
    // ptrace rules may refuse).
    bool ScreenReadable() { return StartWatching(); }

    // Taps (or presses a key) and waits for the station's answer on the screen: the time from
    // the write into the input FIFO to the end of its last paint that changed the page, in
    // seconds; nothing when the page did not change.
    std::optional<double> TimedTap(Point p) {
        AwaitKeyRepeat(p);
        if (!StartWatching()) return std::nullopt;
        const std::uint64_t tapNs = NowNs();
        if (!Press(p)) return std::nullopt;
        const std::optional<std::uint64_t> changedNs = AwaitAnswer(kNoAnswer);
        if (!changedNs) return std::nullopt;
        return static_cast<double>(*changedNs - tapNs) * 1e-9;
    }
    // A tap on the road to a page: untimed, its answer awaited in the same way, but it may
    // change nothing (a list row that is already chosen). False when it could not be written.
    bool Tap(Point p) {
        AwaitKeyRepeat(p);
        if (!StartWatching() || !Press(p)) return false;
        AwaitAnswer(kQuiet);
        return true;
    }
    // A line typed to the bus interface (a door that rings, that hangs up), its answer on the
    // screen awaited as a tap's.
    bool Type(const std::string& line) {
        if (!StartWatching() || !bus_->type(line + "\n")) return false;
        AwaitAnswer(kNoAnswer);
        return true;
    }
    // Waits `time`, then until the page has not changed for a while.
    void Settle(std::chrono::milliseconds time) {
        std::this_thread::sleep_for(time);
        if (StartWatching()) AwaitAnswer(kQuiet);
    }

    void KeepShot(const std::string& name) {
        const char* folder = std::getenv("TAP_PAINT_SHOTS");
        if (folder == nullptr) return;
        const Screenshot shot = TakeScreenshot(*app_, root_.path("sim/screen.png"));
        if (shot.width == 0) return;
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(root_.path("sim/screen.png"), std::string(folder) + "/" + name + ".png",
                                   std::filesystem::copy_options::overwrite_existing);
    }

private:
    bool Press(Point p) {
        if (p.key == 0) return TapScreenPoint(root_, p.x, p.y);
        lastKey_ = Clock::now();
        return PressStationKey(root_, p.key);
    }
    // The input engine drops a press of a key within 500 ms of its last one: waited out before
    // the time starts.
    void AwaitKeyRepeat(Point p) const {
        if (p.key != 0) std::this_thread::sleep_until(lastKey_ + 600ms);
    }
    static std::uint64_t Flushes() {
        const auto r = PF_ReadFlushRecord();
        return r ? r->flushes : 0;
    }
    std::span<std::uint32_t, PF_SCREEN_PIXELS> Plane(Pixels& p) {
        return std::span<std::uint32_t, PF_SCREEN_PIXELS>(p.data(), PF_SCREEN_PIXELS);
    }
    // Takes the page as it is before an input: what the answer is measured against.
    bool StartWatching() {
        const auto r = PF_ReadFlushRecord();
        if (!r || !PF_ReadGuiPlane(app_->pid(), *r, Plane(page_))) {
            std::fprintf(stderr, "the station's screen cannot be read (process_vm_readv)\n");
            return false;
        }
        watchedFlushes_ = r->flushes;
        return true;
    }
    // After each paint, looks at the page; once it has not changed for kQuiet, the time of the
    // paint after which it last changed. Nothing when it did not change within `firstChange`.
    std::optional<std::uint64_t> AwaitAnswer(Clock::duration firstChange) {
        const auto start = Clock::now();
        std::optional<std::uint64_t> changedNs;
        auto changed = start;
        for (;;) {
            std::this_thread::sleep_for(2ms);
            const auto now = Clock::now();
            if (const auto r = PF_ReadFlushRecord(); r && r->flushes != watchedFlushes_) {
                watchedFlushes_ = r->flushes;
                if (PF_ReadGuiPlane(app_->pid(), *r, Plane(seen_)) && PageDiffers(seen_, page_)) {
                    std::swap(seen_, page_);
                    changedNs = r->lastNs;
                    changed = now;
                }
            }
            if (changedNs ? now - changed >= kQuiet : now - start > firstChange) return changedNs;
        }
    }
    // Waits until the module has said nothing for `quiet`; false when it still talks after `bound`.
    bool ModuleQuiet(std::chrono::seconds bound, std::chrono::seconds quiet) {
        const auto end = Clock::now() + bound;
        std::size_t said = home_->output().size();
        auto changed = Clock::now();
        while (Clock::now() < end) {
            std::this_thread::sleep_for(100ms);
            if (const std::size_t now = home_->output().size(); now != said) {
                said = now;
                changed = Clock::now();
            } else if (Clock::now() - changed > quiet) {
                return true;
            }
        }
        return false;
    }
    // Waits until the station has painted and then stayed quiet for `quiet`, within `bound`.
    bool Painted(std::chrono::seconds bound, std::chrono::seconds quiet) {
        const auto end = Clock::now() + bound;
        std::uint64_t seen = Flushes();
        auto changed = Clock::now();
        while (Clock::now() < end) {
            std::this_thread::sleep_for(50ms);
            const std::uint64_t now = Flushes();
            if (now != seen) {
                seen = now;
                changed = Clock::now();
            } else if (seen > 0 && Clock::now() - changed > quiet) {
                return true;
            }
        }
        return false;
    }

    TempRoot root_;
    std::unique_ptr<RunningProgram> bus_, home_, app_;
    Pixels page_ = Pixels(PF_SCREEN_PIXELS), seen_ = Pixels(PF_SCREEN_PIXELS);
    std::uint64_t watchedFlushes_ = 0;
    bool ready_ = false;
    Clock::time_point lastKey_{};
};

// The stations the benchmarks share: one per number of history records, started when first
// needed and kept for the rest of the run, or until a road went astray on it.
std::map<int, std::unique_ptr<Station>> stations;

Station& StationWith(int records) {
    auto& s = stations[records];
    if (!s) {
        stations.clear();  // one station at a time
        stations[records] = std::make_unique<Station>(records);
        return *stations[records];
    }
    return *s;
}

// One page: the taps that lead to it from the page of tiles (untimed), the tap that opens it
// (timed), and the taps that lead back (untimed). `settle` is waited out before the timed tap,
// for what a page on the road draws later (the call history's thumbnails, decoded from half a
// second after it opened). `ring` and `hangUp` are typed to the bus interface before the road
// and after it (a door call).
struct Road {
    std::string name;
    int records;
    std::vector<Point> to;
    Point open;
    std::vector<Point> back;
    std::chrono::milliseconds settle{0};
    std::string ring{}, hangUp{};
};

void TimeRoad(benchmark::State& state, const Road& road) {
    Station& station = StationWith(road.records);
    if (!station.ready()) {
        state.SkipWithError("the station did not start");
        return;
    }
    if (!station.ScreenReadable()) {
        SkipCannotRunHere(state, "the station's screen cannot be read (process_vm_readv refused)");
        return;
    }
    // A station left on an unknown page would lead the next roads astray: the next starts anew.
    const auto fail = [&](const char* why) {
        state.SkipWithError(why);
        station.KeepShot(road.name + "_failed");
        stations.clear();
    };
    std::vector<double> times;
    for (auto _ : state) {
        if (!road.ring.empty() && !station.Type(road.ring)) return fail("the bus interface took no line");
        for (const Point& p : road.to)
            if (!station.Tap(p)) return fail("a tap on the road could not be written");
        if (road.settle.count() > 0) station.Settle(road.settle);
        const std::optional<double> t = station.TimedTap(road.open);
        if (!t) return fail("the page painted nothing");
        state.SetIterationTime(*t);
        times.push_back(*t);
        if (times.size() == 1) station.KeepShot(road.name);
        for (const Point& p : road.back) station.Tap(p);
        if (!road.hangUp.empty()) station.Type(road.hangUp);
    }
    if (!times.empty()) {
        // The run's first tap apart from the others: on a station just started it meets what
        // the others do not (the codec's first switch to local sound, a first decode).
        state.counters["first_ms"] = times.front() * 1e3;
        if (times.size() > 1)
            state.counters["rest_max_ms"] = *std::max_element(times.begin() + 1, times.end()) * 1e3;
        std::sort(times.begin(), times.end());
        state.counters["median_ms"] = times[times.size() / 2] * 1e3;
        state.counters["max_ms"] = times.back() * 1e3;
    }
}

// The settings menu's rows on Keltix, each reached by paging down from the top.
struct SettingsRow {
    const char* name;
    int pageDowns;
    int visible;
};
constexpr SettingsRow kSettingsRows[] = {
    {"intercom", 0, 0},       {"actuators", 0, 1},     {"program_button", 0, 2}, {"leave_home", 0, 3},
    {"voice_messages", 0, 4}, {"door_password", 1, 0}, {"blacklist", 1, 1},      {"audio", 1, 2},
    {"auto_unlock", 1, 3},    {"display", 1, 4},       {"date_time", 2, 0},      {"camera_list", 2, 1},
    {"language", 2, 2},       {"setup", 2, 3},
};

constexpr std::chrono::milliseconds kThumbnails{1500};
// The call window's picture and ring tone under way.
constexpr std::chrono::milliseconds kCallShown{1500};

std::vector<Road> Roads() {
    std::vector<Road> roads = {
        {"start_page", 10, {}, kInfoIcon, {kInfoIcon}},
        {"tile_page", 10, {kInfoIcon}, kInfoIcon, {}},
        {"tile_switched", 10, {}, InCell(kLight, 95, 45), {}},
        {"colour_light_dialog", 10, {}, InCell(kColourLight, 170, 46), {{400, 407}}},
        {"media_zone_dialog", 10, {}, InCell(kMedia, 170, 46), {{400, 390}}},
        {"split_unit_dialog", 10, {}, InCell(kSplitUnit, 170, 46), {{399, 342}}},
        {"settings_menu", 10, {}, kSettingsKey, {kBack}},
        // Door station 1 rings, the talk key answers, the door hangs up (answered, the call
        // leaves no new record for the message icon to blink).
        {"call_answered", 10, {}, kTalkKey, {}, kCallShown, "ring 1", "hangup"},
    };
    for (const SettingsRow& r : kSettingsRows) {
        Road road{std::string("settings_") + r.name, 10, {kSettingsKey}, kAdjust, {kBack, kBack}};
        for (int i = 0; i < r.pageDowns; ++i) road.to.push_back(kPageDown);
        road.to.push_back(Row(r.visible));
        roads.push_back(road);
    }
    // The message icon opens the call history while no record is new.
    for (int records : {10, 100}) {
        roads.push_back({"history_list_" + std::to_string(records), records, {}, kMessageIcon, {kBack}});
        roads.push_back({"history_row_selected_" + std::to_string(records),
                         records,
                         {kMessageIcon},
                         Row(2),
                         {kBack},
                         kThumbnails});
    }
    roads.push_back({"history_detail", 100, {kMessageIcon, Row(1)}, kAdjust, {kAdjust, kBack}, kThumbnails});
    // One station for each number of records, in turn.
    std::stable_sort(roads.begin(), roads.end(),
                     [](const Road& a, const Road& b) { return a.records < b.records; });
    return roads;
}

const bool kRegistered = [] {
    const char* iterations = std::getenv("TAP_PAINT_ITERATIONS");
    const int n = iterations != nullptr ? std::max(1, std::atoi(iterations)) : 8;
    for (const Road& road : Roads())
        benchmark::RegisterBenchmark(("BM_TapToPainted/" + road.name).c_str(),
                                     [road](benchmark::State& state) { TimeRoad(state, road); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(n);
    return true;
}();

}  // namespace
