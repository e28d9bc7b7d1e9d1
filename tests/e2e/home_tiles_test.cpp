// The whole page of tiles on the running station, with the module playing the home sample (one
// channel of every kind): each tile shows the state the module reports and sends its command on
// the module's line when tapped on the touch device; the colour light, the media zone and the
// split unit open their dialogs, whose buttons send their commands; a new download closes an open
// dialog and rebuilds the page; the arming tile sends the ciphered request the PIN dialog made,
// an intrusion raises the alarm and the weather opens its page from the status bar; a box that
// comes unasked waits until the dialog the resident has open has closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "draw_check.h"
#include "home_sample.h"
#include "pin_dialog.h"
#include "readme_text.h"
#include "station_on_bus.h"
#include "zel_slider_basic.h"

using namespace callwintest;

namespace {

using Module = SimHomeModule;
using Sample = HomeSample;

struct Point {
    int x, y;
};

// A point of a channel's cell, from the cell's top left corner.
Point InCell(int channel, int dx, int dy) {
    return {6 + 199 * (channel % 4) + dx, 34 + 98 * (channel / 4) + dy};
}
// The command area of the tiles with a dialog.
Point CommandArea(int channel) {
    return InCell(channel, 73, 46);
}
constexpr int kColourTop = 40;  // the colour-light dialog's top on the screen

// The number of pixels of the rectangle that differ between two screenshots.
int Unlike(const Screenshot& a, const Screenshot& b, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += a.at(x, y) != b.at(x, y) ? 1 : 0;
    return n;
}

// Whether the page has just been built: the hall light's tile is there, its bulb drawn dark. A
// screen caught while the page before it repaints, the closed dialog's place erased and not yet
// drawn again, shows the tile's line but no bulb at all, and a busy station may be caught so.
bool FreshPage(const Screenshot& shot) {
    constexpr std::uint32_t kLit = 0xFFD95A, kDarkBulb = 0x8A9DB8;
    constexpr int kDarkBulbPixels = 100;  // of the 139 its outline has
    if (shot.width != 800) return false;
    const std::uint32_t line = shot.at(100, 35);
    if (((line >> 16) & 0xFF) < 0xC0 || ((line >> 8) & 0xFF) < 0xC0 || (line & 0xFF) > 0x80) return false;
    const Point icon = InCell(HomeSample::kLight, 75, 36);
    int dark = 0;
    for (int y = icon.y; y < icon.y + 40; ++y)
        for (int x = icon.x; x < icon.x + 40; ++x) {
            const std::uint32_t p = shot.at(x, y) & 0xFFFFFF;
            if (p == kLit) return false;
            dark += p == kDarkBulb ? 1 : 0;
        }
    return dark >= kDarkBulbPixels;
}

// Whether the colour light shows its red arcs: the sample's page is painted (its reports are
// drawn last, after a short wait).
bool PageInItsState(const Screenshot& shot) {
    if (shot.width != 800) return false;
    const Point icon = InCell(HomeSample::kColourLight, 40, 20);
    for (int y = icon.y; y < icon.y + 60; ++y)
        for (int x = icon.x; x < icon.x + 70; ++x) {
            const std::uint32_t p = shot.at(x, y);
            if (((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40) return true;
        }
    return false;
}

class HomeTiles : public StationOnBus {
protected:
    explicit HomeTiles(bool keltix = false) : StationOnBus(keltix) {}
    void SetUp() override {
        root_.write("/usr/app/system.cfg", settings_);
        StationOnBus::SetUp();
        if (HasFatalFailure()) return;
        sample_.Play(home());
        ASSERT_NO_FATAL_FAILURE(Download());
        WholePage();
    }
    void TearDown() override {
        StationOnBus::TearDown();
        home().watch({});  // the sample goes before the module
    }
    Module& home() { return app_->home(); }

    // A tile's centre by the table of pages' formula, and the point right of it by its offset
    // that opens a tile's dialog.
    Point TileCentre(int channel) const {
        const auto f = pages_.Numbers("the tile of channel C (0-15) has its centre at x = ", 6);
        if (f.size() < 6 || f[2] == 0 || f[5] == 0) return {-1, -1};
        return {f[0] + f[1] * (channel % f[2]), f[3] + f[4] * (channel / f[5])};
    }
    Point DialogArea(int channel) const {
        const auto offset =
            pages_.Numbers("the colour light, media zone and split unit open their dialogs ", 1);
        const Point centre = TileCentre(channel);
        return {centre.x + (offset.empty() ? 0 : offset[0]), centre.y};
    }

    // The OK of the colour-light, media-zone and split-unit dialog (0, 1, 2) where the table of pages
    // gives it.
    Point DialogOk(int dialog) const {
        const auto [x, y] =
            pages_.Tap("split unit open their dialogs 75 pixels right of that, whose OK is", dialog);
        return {x, y};
    }

    // The sample's configuration from the module, and the page in the sample's state. A page
    // built `again` is seen new on the screen: the reads of the page before it still go on.
    void Download(bool again = false) {
        home().clear();
        std::size_t mark = app_->output().size();
        for (const auto& f : Sample::Download(seq_)) home().send(f);
        ASSERT_TRUE(app_->waitForOutput("[desktop] msg=9063 wParam=2 lParam=0", kAnswerTimeout, mark))
            << app_->output();
        // The page is built before the desktop reads the channels' states.
        if (again)
            ASSERT_EQ(ShotWhen(FreshPage).width, 800) << app_->output();
        else
            ASSERT_TRUE(home().waitFor(
                [](const std::vector<Module::Record>& frames, const auto&) {
                    return std::any_of(frames.begin(), frames.end(), [](const auto& r) {
                        return r.bytes.size() > 3 && r.bytes[3] == 0x11;
                    });
                },
                kAnswerTimeout))
                << app_->output();
        mark = app_->output().size();
        for (const auto& f : sample_.Report()) home().send(f);
        // The last of them: the appliance's state (station datapoint 53).
        ASSERT_TRUE(app_->waitForOutput(
            "[desktop] msg=9065 wParam=" + std::to_string(Sample::kAppliance << 16 | 53) + " ",
            kAnswerTimeout, mark))
            << app_->output();
    }
    void Status(std::uint8_t channel, std::uint8_t datapoint, const Module::Bytes& data) {
        home().send(sample_.Status(channel, datapoint, data));
    }
    bool Writes(std::uint8_t channel, std::uint8_t function, const Module::Bytes& data) {
        return home().waitForWrite({channel, function, data}, kAnswerTimeout);
    }
    // Whether a write of that function went out on the channel.
    bool WritesFunction(std::uint8_t channel, std::uint8_t function) {
        return home().waitFor(
            [&](const std::vector<Module::Record>& frames, const auto&) {
                return std::any_of(frames.begin(), frames.end(), [&](const auto& r) {
                    const auto w = Module::WriteOf(r.bytes);
                    return w && w->channel == channel && w->function == function;
                });
            },
            kAnswerTimeout);
    }
    void TapAt(Point p) { Tap(p.x, p.y); }
    // Taps the point and waits until the rectangle of the screen has changed, then compares the
    // page with the reference.
    void OpenAndCompare(Point p, const std::string& ref, int left, int top, int right, int bottom) {
        const Screenshot before = Shot();
        TapAt(p);
        const int area = (right - left) * (bottom - top);
        ASSERT_EQ(ShotWhen([&](const Screenshot& s) {
                      return s.width == 800 && Unlike(before, s, left, top, right, bottom) > area / 2;
                  }).width,
                  800)
            << ref << "\n"
            << app_->output();
        ShotLike(std::string(E2E_REF_DIR) + "/" + ref, Page, kPageHeight, 600);
    }

    // The page in the sample's state, compared with its reference.
    void WholePage() {
        ASSERT_EQ(ShotWhen(PageInItsState).width, 800) << app_->output();
        ShotLike(std::string(E2E_REF_DIR) + "/home_whole_page", Page, kPageHeight, 600);
    }

    const Readme pages_{"docs/pages.md"};
    Sample sample_;
    int seq_ = 0;
    // A test waits for the panel's tables without a touch, longer than the screen saver's
    // half minute when the machine is slow: the saver never starts.
    std::string settings_ = "[screensaver]\nscreensavertime=3\n";
};

}  // namespace

// The module answers as the channel would: with the status of what the command changed, which
// the desktop routes to the tile (station datapoint; -1: a scene, which reports nothing).
TEST_F(HomeTiles, EveryKindShowsItsStateAndATapSendsItsCommandWhichTheChannelAnswers) {
    struct Case {
        Point at;
        std::uint8_t channel, function;
        Module::Bytes data;
        int answered;
    };
    const Case cases[] = {
        {TileCentre(Sample::kLight), Sample::kLight, 0x81, {0x00}, 0},
        {InCell(Sample::kDimmer, 158, 60), Sample::kDimmer, 0x82, {0x0E}, 1},
        {InCell(Sample::kBlind, 32, 60), Sample::kBlind, 0x85, {0x01}, 3},
        {TileCentre(Sample::kScene), Sample::kScene, 0x88, {Sample::kSceneNumber}, -1},
        {TileCentre(Sample::kFan), Sample::kFan, 0x81, {0x01}, 60},
        {CommandArea(Sample::kColourLight), Sample::kColourLight, 0x81, {0x00}, 0},
        {TileCentre(Sample::kForcedSwitch), Sample::kForcedSwitch, 0x87, {0x00}, 14},
        {TileCentre(Sample::kForcedBlind), Sample::kForcedBlind, 0x8D, {0x02}, 14},
        {CommandArea(Sample::kMedia), Sample::kMedia, 0x92, {0x01}, 27},
        {CommandArea(Sample::kSplitUnit), Sample::kSplitUnit, 0x8C, {0x00}, 70},
        {TileCentre(Sample::kAppliance), Sample::kAppliance, 0x9C, {0x01}, 0},
        {TileCentre(Sample::kTimedLight), Sample::kTimedLight, 0x86, {0x01}, 0},
        {TileCentre(Sample::kEntryLight), Sample::kEntryLight, 0x90, {0x01}, 0},
    };
    for (const Case& c : cases) {
        const std::size_t mark = app_->output().size();
        TapAt(c.at);
        EXPECT_TRUE(Writes(c.channel, c.function, c.data))
            << int{c.channel} << " at " << c.at.x << "," << c.at.y << "\n"
            << app_->output();
        if (c.answered < 0) continue;
        EXPECT_TRUE(app_->waitForOutput(
            "[desktop] msg=9065 wParam=" + std::to_string(c.channel << 16 | c.answered) + " ", kAnswerTimeout,
            mark))
            << int{c.channel} << "\n"
            << app_->output();
    }
}

TEST_F(HomeTiles, TheArmingTileSendsTheCipheredRequestAndAnIntrusionRaisesTheAlarm) {
    // The right button offers mode 4; the PIN dialog takes 1 to 6 and OK.
    OpenAndCompare(InCell(Sample::kArming, 143, 60), "home_arming_pin", 255, 8, 544, 420);
    for (const Point key : {Point{302, 136}, {399, 136}, {496, 136}, {302, 198}, {399, 198}, {496, 198}})
        TapAt(key);
    TapAt({473, 384});
    EXPECT_TRUE(Writes(
        Sample::kArming, 0x9B,
        {0x67, 0x24, 0x40, 0x34, 0xC0, 0x89, 0x9B, 0xC2, 0xDE, 0x5F, 0xD9, 0x01, 0x65, 0x17, 0xF6, 0xD9}))
        << app_->output();

    // An intrusion opens the alarm page, captioned by the zone's text.
    ASSERT_EQ(ShotWhen([](const Screenshot& s) { return s.width == 800; }).width, 800);
    const Screenshot page = Shot();
    Status(Sample::kArming, 38, {0x00, 0x00, 0x00, 0x10});
    ASSERT_EQ(ShotWhen([&](const Screenshot& s) {
                  return s.width == 800 && Unlike(page, s, 200, 100, 600, 300) > 400 * 200 / 2;
              }).width,
              800)
        << app_->output();
    // Below the alert's title, which shows the time it came.
    constexpr int kBelowTitle = 120;
    ShotLike(
        std::string(E2E_REF_DIR) + "/home_arming_alarm",
        [](const Screenshot& s) {
            return std::vector<std::uint32_t>(s.pixels.begin() + 800 * kBelowTitle,
                                              s.pixels.begin() + 800 * kPageHeight);
        },
        kPageHeight - kBelowTitle, 600);
}

TEST_F(HomeTiles, AWeatherTemperatureShowsTheStatusBarIconThatOpensTheWeatherPage) {
    const Screenshot before = Shot();
    Status(Sample::kSystemChannel, 7, {0x0C, 0x33});  // 21.5 degrees outside
    const auto icon = [&before](const Screenshot& s) {
        return s.width == 800 && StatusIcon(s, 496) != StatusIcon(before, 496);
    };
    ASSERT_EQ(ShotWhen(icon).width, 800) << app_->output();
    // A configuration the station refuses (a channel of a kind it does not know) changes nothing
    // it shows: the icon stays and opens its page.
    const std::size_t mark = app_->output().size();
    for (const auto& f : Module::Download({{.channel = 0, .type = 47, .name = "Unknown"}}, seq_))
        home().send(f);
    ASSERT_TRUE(app_->waitForOutput("[desktop] msg=9063 wParam=3 ", kAnswerTimeout, mark)) << app_->output();
    std::this_thread::sleep_for(500ms);  // nothing follows the refusal
    EXPECT_TRUE(icon(Shot())) << "the weather icon stays";
    OpenAndCompare({526, 450}, "home_weather_page", 200, 100, 600, 300);
}

TEST_F(HomeTiles, TheDialogTilesOpenTheirDialogsWhoseButtonsSendTheirCommands) {
    // The colour light: the brightness slider sends its value half a second after the release.
    OpenAndCompare(DialogArea(Sample::kColourLight), "home_colour_dialog", 50, 40, 750, 420);
    TapAt({50 + 380, kColourTop + 151});
    EXPECT_TRUE(WritesFunction(Sample::kColourLight, 0x83)) << app_->output();
    // Its knob dragged from the right end to the middle stays there when the finger lifts: the
    // middle goes out while the finger is held, and again, last, after the lift.
    const auto brightness = [&] {
        std::vector<Module::Bytes> sent;
        for (const auto& w : home().writes())
            if (w.channel == Sample::kColourLight && w.function == 0x83) sent.push_back(w.data);
        return sent;
    };
    const std::size_t before = brightness().size();
    constexpr int kKnobY = kColourTop + 151,
                  kMiddleX = 50 + 115 + ZEL_SLIDER_MARGIN + (50 * (530 - ZEL_SLIDER_HANDLE_W) + 99) / 100;
    constexpr std::uint8_t kMiddle = 50 * 255 / 100;
    ASSERT_TRUE(TouchDown(root_, 50 + 115 + 530 - 30, kKnobY));
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(TouchMove(root_, kMiddleX, kKnobY));
    EXPECT_TRUE(WaitUntil([&] {
        return brightness().size() > before && brightness().back() == Module::Bytes{kMiddle};
    })) << "while held";
    const std::size_t held = brightness().size();
    ASSERT_TRUE(TouchUp(root_));
    EXPECT_TRUE(WaitUntil([&] { return brightness().size() > held; }))
        << "the lift sends what the slider shows";
    std::this_thread::sleep_for(700ms);  // nothing else comes
    EXPECT_EQ(brightness().back(), Module::Bytes{kMiddle}) << app_->output();
    EXPECT_EQ(brightness().size(), held + 1);
    TapAt(DialogOk(0));

    // The media zone, once the panel's zones and favourites are paged: its own zone is never
    // listed among the groups; play, a group, a favourite.
    ASSERT_TRUE(home().waitFor(
        [](const std::vector<Module::Record>& frames, const auto&) {
            return std::any_of(frames.begin(), frames.end(), [](const auto& r) {
                return r.bytes.size() > 10 && r.bytes[3] == 0xF7 &&
                       r.bytes[10] == 7;  // the last closing request
            });
        },
        30s))
        << app_->output();
    OpenAndCompare(DialogArea(Sample::kMedia), "home_media_dialog", 100, 67, 700, 413);
    TapAt({100 + 305, 67 + 201});  // playing: pause
    EXPECT_TRUE(Writes(Sample::kMedia, 0x92, {0x01})) << app_->output();
    OpenAndCompare({100 + 204, 67 + 43}, "home_media_groups", 100, 130, 644, 365);
    TapAt({100 + 272, 67 + 86 + 26});  // the first zone listed
    EXPECT_TRUE(WritesFunction(Sample::kMedia, 0x99)) << app_->output();
    OpenAndCompare({100 + 122, 67 + 43}, "home_media_favourites", 100, 130, 644, 365);
    TapAt({100 + 272, 67 + 86 + 26});
    EXPECT_TRUE(WritesFunction(Sample::kMedia, 0x9A)) << app_->output();
    TapAt(DialogOk(1));

    // The split unit, on: its on/off key turns it off, the set-point's plus sends one set-point.
    OpenAndCompare(DialogArea(Sample::kSplitUnit), "home_split_dialog", 170, 115, 629, 365);
    TapAt({170 + 169, 115 + 138});
    EXPECT_TRUE(WritesFunction(Sample::kSplitUnit, 0x89)) << app_->output();
    TapAt({170 + 429, 115 + 48});
    EXPECT_TRUE(Writes(Sample::kSplitUnit, 0x8C, {0x00})) << app_->output();
    TapAt(DialogOk(2));
}

TEST_F(HomeTiles, ANewDownloadClosesTheOpenColourDialogAndRebuildsThePage) {
    OpenAndCompare(DialogArea(Sample::kColourLight), "home_colour_dialog", 50, 40, 750, 420);
    ASSERT_NO_FATAL_FAILURE(Download(true));
    WholePage();
    // The rebuilt page works: its colour light opens its dialog again.
    OpenAndCompare(DialogArea(Sample::kColourLight), "home_colour_dialog", 50, 40, 750, 420);
}

// The page in its state is no fresh page, nor is it once the colour dialog's place has been
// erased as it closes and not yet painted again.
TEST(HomeTilesPicture, ThePageBeforeTheRebuildCaughtRepaintingIsNoFreshPage) {
    Screenshot page = ReadScreenshot(std::string(E2E_REF_DIR) + "/home_whole_page.png");
    ASSERT_EQ(page.width, 800);
    EXPECT_FALSE(FreshPage(page)) << "its hall light lit";
    for (int y = kColourTop; y < page.height; ++y)
        for (int x = 50; x < 750; ++x) page.pixels[static_cast<std::size_t>(y) * 800 + x] = 0x0E1632;
    EXPECT_FALSE(FreshPage(page)) << "the dialog's place erased";
}

namespace {

// Keltix with the monitor list on: the page of tiles, and the START page the status bar's info
// icon switches to, each of whose buttons opens a window of its own.
class KeltixHomeStart : public HomeTiles {
protected:
    KeltixHomeStart() : HomeTiles(true) { settings_ += "[monitorlist]\nswitch=1\n"; }

    struct Button {
        const char* name;
        std::pair<int, int> point;  // as the table of pages gives it
        std::uint32_t function;
    };
    static constexpr int kButtonX = 698, kBackY = 297;
    static constexpr std::uint32_t kStartPanel = 0x3F455B;
    static bool Start(const Screenshot& s) { return s.width == 800 && s.at(10, 50) == kStartPanel; }
    // The title bar's left part, where every window writes its name.
    static std::vector<std::uint32_t> Title(const Screenshot& s) {
        std::vector<std::uint32_t> px;
        for (int y = 0; y < 34; ++y)
            for (int x = 0; x < 300; ++x) px.push_back(s.at(x, y));
        return px;
    }
    // The window the button opens, once the phone thread has granted it and it shows its own
    // title.
    Screenshot Opened(const Button& b, std::size_t mark, const std::vector<std::uint32_t>& title) {
        const std::string granted = "[desktop] msg=" + std::to_string(MSG_PHONE2DSK_NEWWIN) +
                                    " wParam=" + std::to_string(b.function) + " ";
        EXPECT_TRUE(app_->waitForOutput(granted, kAnswerTimeout, mark)) << b.name << "\n" << app_->output();
        return ShotWhen([&](const Screenshot& s) {
            return s.width == 800 && !Start(s) &&
                   (title.empty() ? Title(s) != startTitle_ : Title(s) == title);
        });
    }
    // The guard unit is busy: the call-out window says so, and the talk key closes it.
    void CloseCallOut() {
        ASSERT_TRUE(WaitOrder(10, ++callRequests_)) << app_->output();
        for (const auto& f : bus_->dataFrames()) {
            CALL_MSG_EX_S m{};
            if (f.isAck() || AnalyseBusFrameEx(f.bytes.data(), &m) == nullptr || m.order != 10) continue;
            last_ = m;
        }
        bus_->send(SimBus::KeltixFrame(138, {0x00, 0x01, 0x12}, last_.dstaddr, last_.frameid, {0, 1}));
        ShotWhen(
            [](const Screenshot& s) { return s.width == 800 && s.at(400, 34) == 0x99FF00; });  // the notice
        Tap(399, 232);
        Key(STATION_KEY_TALK);
    }

    std::vector<std::uint32_t> startTitle_;
    int callRequests_ = 0;
    CALL_MSG_EX_S last_{};
};

}  // namespace

TEST_F(KeltixHomeStart, EachButtonOfTheStartPageOpensItsOwnWindowEveryTime) {
    const Readme pages("docs/pages.md");
    const std::string startButtons = "under Keltix with five at x 698: SOS (";
    const Button buttons[] = {
        {"Surveillance", pages.Tap(startButtons, 0), WINFUNC_MONITORVIEW},
        {"Intercom", pages.Tap(startButtons, 1), WINFUNC_INTERCOM},
        {"Call Guard Unit", pages.Tap(startButtons, 2), WINFUNC_CALLOUT},
        {"Switch Actuator", pages.Tap(startButtons, 3), WINFUNC_RELAYUI},
    };
    const auto [infoX, infoY] =
        pages.Tap("| START page under Keltix with tiles | the status bar's information icon (");
    Tap(infoX, infoY);  // the START page
    const Screenshot start = ShotWhen(Start);
    ASSERT_TRUE(Start(start)) << app_->output();
    startTitle_ = Title(start);
    // Held past the moment the page, left alone, goes back to the tiles (15 s): the button stays
    // under the finger, its window opens on the release and closes back to the START page.
    const std::size_t held = app_->output().size();
    ASSERT_TRUE(TouchDown(root_, buttons[1].point.first, buttons[1].point.second));
    std::this_thread::sleep_for(17s);  // the finger held
    ASSERT_TRUE(TouchUp(root_));
    ASSERT_EQ(Opened(buttons[1], held, {}).width, 800) << app_->output();
    Tap(kButtonX, kBackY);
    ASSERT_TRUE(Start(ShotWhen(Start))) << "back on the START page\n" << app_->output();
    for (const Button& b : buttons) {
        std::vector<std::uint32_t> title;
        for (int n = 0; n < 10; ++n) {
            SCOPED_TRACE(testing::Message() << b.name << ", tap " << n + 1);
            const std::size_t mark = app_->output().size();
            Tap(b.point.first, b.point.second);
            const Screenshot shot = Opened(b, mark, title);
            ASSERT_EQ(shot.width, 800) << app_->output();
            title = Title(shot);
            if (b.function == WINFUNC_CALLOUT)
                ASSERT_NO_FATAL_FAILURE(CloseCallOut());
            else
                Tap(kButtonX, kBackY);
            ASSERT_TRUE(Start(ShotWhen(Start))) << "back on the START page\n" << app_->output();
        }
    }
    // SOS, held as long as the table of pages says: the station calls for help on the bus.
    const auto sos = pages.Numbers("SOS (held 3 s: `hold ", 3);
    ASSERT_EQ(sos.size(), 3u);
    ASSERT_TRUE(TouchDown(root_, sos[0], sos[1]));
    std::this_thread::sleep_for(std::chrono::milliseconds(sos[2]));
    ASSERT_TRUE(TouchUp(root_));
    EXPECT_TRUE(WaitOrder(38)) << "the SOS order\n" << app_->output();
}

namespace {

// A box that comes unasked (an alarm of the arming channel, the card taken out, a configuration
// of a newer version from the module) while the resident has a dialog open (the hidden menus'
// PIN dialog, the arming tile's): it neither covers the dialog nor takes its taps, and shows once
// the dialog has closed.
class UnaskedBoxOverADialog;
struct UnaskedBox {
    const char* name;
    void (UnaskedBoxOverADialog::*dialogOpens)();
    void (UnaskedBoxOverADialog::*dialogCloses)();
    void (UnaskedBoxOverADialog::*comes)();
    std::uint32_t function;  // the window function the box is asked of the desktop as
    RECT box;
};
void PrintTo(const UnaskedBox& c, std::ostream* os) {
    *os << c.name;
}

class UnaskedBoxOverADialog : public HomeTiles, public testing::WithParamInterface<UnaskedBox> {
public:
    UnaskedBoxOverADialog() { env_["VALLORN_DRAW_CHECK"] = "1"; }  // the station tells its windows

    void HiddenMenusPin() { ASSERT_TRUE(OpenPinDialogAndType(*app_, root_, "")) << app_->output(); }
    // With a card in the slot, mounted before the dialog opens.
    void HiddenMenusPinWithACard() {
        InsertCard();
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::is_symlink(root_.path("/vfat")); }));
        HiddenMenusPin();
    }
    void CancelHiddenMenusPin() { ASSERT_TRUE(TapScreenPoint(root_, kPinButtonX, kPinCancelY)); }
    void ArmingPin() {
        const Point at = InCell(Sample::kArming, 143, 60);
        ASSERT_TRUE(TapScreenPoint(root_, at.x, at.y));
    }
    void CancelArmingPin() {
        constexpr int kArmingPinCancel = 11265;
        const std::string suffix = "#" + std::to_string(kArmingPinCancel);
        for (const WindowRecord& w : Windows().windows)
            if (w.visible && w.name.ends_with(suffix)) {
                ASSERT_TRUE(TapScreenPoint(root_, (w.rect.left + w.rect.right) / 2,
                                           (w.rect.top + w.rect.bottom) / 2));
                return;
            }
        FAIL() << "no cancel on the arming PIN dialog";
    }
    void Alarm() { home().send(sample_.Event(Sample::kArming, 38, {0x00, 0x00, 0x00, 0x10})); }
    void CardOut() {
        std::filesystem::remove(root_.path("/dev/mmcblk0"));
        std::filesystem::remove(root_.path("/dev/mmcblk0p1"));
    }
    void NewerConfiguration() {
        Module::Package package;
        package.idField = 1145;
        package.name = "Hall";
        home().send(Module::ClearFrame());
        home().send(Module::ConfigFrame(package.bytes(), 1));
    }

    WindowTree Windows() { return TakeWindowTree(*app_, root_.path("sim/windows.tsv")); }
    // The topmost main window shown.
    static RECT Top(const WindowTree& tree) {
        for (auto it = tree.windows.rbegin(); it != tree.windows.rend(); ++it)
            if (it->main && it->visible) return it->rect;
        return {};
    }
    static bool Same(const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    // The dialog, once it lies over the page.
    RECT AwaitDialog(const RECT& page) {
        RECT top{};
        EXPECT_TRUE(WaitUntil([&] {
            top = Top(Windows());
            return !Same(top, page);
        })) << "no dialog";
        return top;
    }
};

constexpr RECT kAlertRect = {150, 95, 650, 385}, kNoticeRect = {177, 27, 623, 271};
using Fixture = UnaskedBoxOverADialog;
const UnaskedBox kUnaskedBoxes[] = {
    {"AlarmOverThePinDialog", &Fixture::HiddenMenusPin, &Fixture::CancelHiddenMenusPin, &Fixture::Alarm,
     WINFUNC_ALERT, kAlertRect},
    {"CardTakenOutOverThePinDialog", &Fixture::HiddenMenusPinWithACard, &Fixture::CancelHiddenMenusPin,
     &Fixture::CardOut, WINFUNC_POPWIN_SDCARDOUT, kNoticeRect},
    {"NewerConfigurationOverThePinDialog", &Fixture::HiddenMenusPin, &Fixture::CancelHiddenMenusPin,
     &Fixture::NewerConfiguration, WINFUNC_POPWIN_VERSION, kNoticeRect},
    {"AlarmOverTheArmingPin", &Fixture::ArmingPin, &Fixture::CancelArmingPin, &Fixture::Alarm, WINFUNC_ALERT,
     kAlertRect},
};

}  // namespace

TEST_P(UnaskedBoxOverADialog, WaitsUntilTheDialogHasClosed) {
    const UnaskedBox& c = GetParam();
    const RECT page = Top(Windows());
    (this->*c.dialogOpens)();
    if (HasFatalFailure()) return;
    const RECT dialog = AwaitDialog(page);
    const std::size_t mark = app_->output().size();
    (this->*c.comes)();
    ASSERT_TRUE(app_->waitForOutput("[desktop] msg=" + std::to_string(MSG_PHONE2DSK_NEWWIN) +
                                        " wParam=" + std::to_string(c.function) + " ",
                                    kAnswerTimeout, mark))
        << app_->output();
    // Past the desktop's next tick too, which shows what waited: nothing comes over the dialog.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(Same(Top(Windows()), dialog)) << "on top: " << RectText(Top(Windows()));
    (this->*c.dialogCloses)();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(WaitUntil([&] { return Same(Top(Windows()), c.box); }))
        << "on top: " << RectText(Top(Windows()));
}

INSTANTIATE_TEST_SUITE_P(Boxes, UnaskedBoxOverADialog, testing::ValuesIn(kUnaskedBoxes),
                         [](const auto& info) { return std::string(info.param.name); });
