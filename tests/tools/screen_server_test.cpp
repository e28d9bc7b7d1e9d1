// The screen server's rules and parts: who may use the page, what a page may send, what it is sent
// of a new screen, what it says of the run, and the console it shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "console_tail.h"
#include "page_input.h"
#include "page_outbox.h"
#include "run_state.h"
#include "screen_delta.h"
#include "temp_root.h"
#include "web_access.h"

namespace {

// Rows of the access table judged against this one carry no token, and they are served only under
// the loopback names listed here.
const WebAccess kLocal{{"localhost", "127.0.0.1", "[::1]"}, ""};
// Adds the machine's own name and an address to the loopback names. Every row served under this
// one carries the token in its query, and rows that leave it out get 403.
const WebAccess kNetwork{{"localhost", "127.0.0.1", "[::1]", "station-host", "192.0.2.7"},
                         "00112233445566778899aabbccddeeff"};

// One request and the verdict it must get. The request is written as method, target, Host values,
// Origin values and whether it asks for an upgrade. Host and Origin are lists so that a row can
// show a header that is missing or sent twice.
struct AccessCase {
    const char* what;
    const WebAccess* access;
    WebRequest request;
    WebRoute route;
    int status;
};

// Each row is a whole request, so a refusal shows which rule answers. A malformed, missing or
// repeated Host or Origin gives 400, a well-formed name that is not ours 421, and a foreign origin
// or a bad token 403. Two Hosts are refused even when both names are ours, since nothing says
// which one counts.
TEST(WebAccess, OnlyTheServersOwnPageAtItsOwnNamesWithTheTokenIsServed) {
    // The origin below repeats this host, port included. The port is not fixed: localhost:9000 is
    // served when the origin says 9000 too, as through a tunnel, while an origin on port 9999
    // against Host port 8480 gets 403.
    const std::string_view host = "127.0.0.1:8480";
    const std::string_view own = "http://127.0.0.1:8480";
    const AccessCase cases[] = {
        {"the page", &kLocal, {"GET", "/", {host}, {}, false}, WebRoute::Page, 200},
        {"its socket, from its page",
         &kLocal,
         {"GET", "/socket", {host}, {own}, true},
         WebRoute::Socket,
         101},
        {"its socket, from no page", &kLocal, {"GET", "/socket", {host}, {}, true}, WebRoute::Socket, 101},
        {"a name in another case",
         &kLocal,
         {"GET", "/", {"LocalHost:8480"}, {"http://LOCALHOST:8480"}, false},
         WebRoute::Page,
         200},
        {"a v6 loopback", &kLocal, {"GET", "/", {"[::1]:8480"}, {}, false}, WebRoute::Page, 200},
        {"a port the tunnel chose",
         &kLocal,
         {"GET", "/", {"localhost:9000"}, {"http://localhost:9000"}, false},
         WebRoute::Page,
         200},
        {"another method", &kLocal, {"POST", "/", {host}, {}, false}, WebRoute::Refused, 405},
        {"a target that is no path",
         &kLocal,
         {"GET", "http://127.0.0.1:8480/", {host}, {}, false},
         WebRoute::Refused,
         400},
        {"no Host", &kLocal, {"GET", "/", {}, {}, false}, WebRoute::Refused, 400},
        {"an empty Host", &kLocal, {"GET", "/", {""}, {}, false}, WebRoute::Refused, 400},
        {"a Host with a bad port",
         &kLocal,
         {"GET", "/", {"127.0.0.1:80a"}, {}, false},
         WebRoute::Refused,
         400},
        {"two Hosts, each one of its names",
         &kLocal,
         {"GET", "/", {host, "localhost:8480"}, {}, false},
         WebRoute::Refused,
         400},
        {"its own name and then another",
         &kLocal,
         {"GET", "/", {host, "rebind.example:8480"}, {}, false},
         WebRoute::Refused,
         400},
        {"its own page and then another site's",
         &kLocal,
         {"GET", "/socket", {host}, {own, "http://evil.example"}, true},
         WebRoute::Refused,
         400},
        {"a name pointed here by another site",
         &kLocal,
         {"GET", "/", {"rebind.example:8480"}, {}, false},
         WebRoute::Refused,
         421},
        {"the machine's name, served locally",
         &kLocal,
         {"GET", "/", {"station-host:8480"}, {}, false},
         WebRoute::Refused,
         421},
        {"another site's page",
         &kLocal,
         {"GET", "/socket", {host}, {"http://evil.example"}, true},
         WebRoute::Refused,
         403},
        {"another port's page",
         &kLocal,
         {"GET", "/socket", {host}, {"http://127.0.0.1:9999"}, true},
         WebRoute::Refused,
         403},
        {"a sandboxed page", &kLocal, {"GET", "/socket", {host}, {"null"}, true}, WebRoute::Refused, 403},
        {"the socket without an upgrade",
         &kLocal,
         {"GET", "/socket", {host}, {}, false},
         WebRoute::Refused,
         426},
        {"another path", &kLocal, {"GET", "/index.html", {host}, {}, false}, WebRoute::Refused, 404},
        {"the network: the page with the token",
         &kNetwork,
         {"GET", "/?token=00112233445566778899aabbccddeeff", {"station-host:8480"}, {}, false},
         WebRoute::Page,
         200},
        {"the network: its socket with the token",
         &kNetwork,
         {"GET",
          "/socket?a=1&token=00112233445566778899aabbccddeeff",
          {"192.0.2.7:8480"},
          {"http://192.0.2.7:8480"},
          true},
         WebRoute::Socket,
         101},
        {"the network: no token",
         &kNetwork,
         {"GET", "/", {"station-host:8480"}, {}, false},
         WebRoute::Refused,
         403},
        {"the network: no token on the socket",
         &kNetwork,
         {"GET", "/socket", {"station-host:8480"}, {}, true},
         WebRoute::Refused,
         403},
        {"the network: a token one digit off",
         &kNetwork,
         {"GET", "/?token=00112233445566778899aabbccddeef0", {"station-host:8480"}, {}, false},
         WebRoute::Refused,
         403},
        {"the network: the token's start",
         &kNetwork,
         {"GET", "/?token=0011", {"station-host:8480"}, {}, false},
         WebRoute::Refused,
         403},
        {"the network: the token and more",
         &kNetwork,
         {"GET", "/?token=00112233445566778899aabbccddeeff00", {"station-host:8480"}, {}, false},
         WebRoute::Refused,
         403},
        {"the network: an empty token",
         &kNetwork,
         {"GET", "/?token=", {"station-host:8480"}, {}, false},
         WebRoute::Refused,
         403},
        {"the network: another site's page with the token",
         &kNetwork,
         {"GET",
          "/socket?token=00112233445566778899aabbccddeeff",
          {"station-host:8480"},
          {"http://evil.example"},
          true},
         WebRoute::Refused,
         403},
    };
    for (const auto& c : cases) {
        const WebVerdict v = JudgeRequest(*c.access, c.request);
        EXPECT_EQ(v.route, c.route) << c.what << ": " << v.reason;
        EXPECT_EQ(v.status, c.status) << c.what << ": " << v.reason;
        // A refusal must also say why. Served rows are not held to any reason.
        if (c.route == WebRoute::Refused) {
            EXPECT_FALSE(v.reason.empty()) << c.what;
        }
    }
}

// Two tokens in a row must differ, and a token is 32 hexadecimal digits, the same form as the one
// the network rows use.
TEST(WebAccess, TokensAreNewEachTimeAndHexadecimal) {
    const std::string a = NewWebToken(), b = NewWebToken();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
    // The cast matters: isxdigit is undefined for a negative char other than EOF, which a plain
    // char may be.
    EXPECT_TRUE(std::all_of(a.begin(), a.end(),
                            [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }));
    // The local list is compared exactly, order included. The network list depends on the machine
    // running the test, so only its being longer is checked.
    const auto local = WebHostNames(false);
    EXPECT_EQ(local, (std::vector<std::string>{"localhost", "127.0.0.1", "[::1]"}));
    const auto network = WebHostNames(true);
    EXPECT_GT(network.size(), local.size()) << "the machine's own name at least";
}

// Each message is parsed and written back as one short string, so one table covers every kind of
// result. The pen prints as 0 for down, 1 for move and 2 for up, and a key prints as its code and
// then 1 for pressed.
TEST(PageInput, WhatAPageSendsIsReadOrRefusedWithTheReason) {
    struct Case {
        const char* message;
        const char* want;  // what it is read as, or "refused"
    };
    // The rows sit on both sides of each limit: x 799 is read and 800 refused, y 479 is read and
    // 480 refused, and a shown number may reach 4294967295, the largest 32-bit value, but not one
    // more. A typed line holding a newline is refused, so one message cannot become two lines.
    const Case cases[] = {
        {"down 0 0", "pen 0 0 0"},
        {"move 799 479", "pen 1 799 479"},
        {"  up   12\t34 ", "pen 2 12 34"},
        {"down 800 0", "refused"},
        {"down 0 480", "refused"},
        {"down -1 5", "refused"},
        {"down 1.5 5", "refused"},
        {"down 1 2 3", "refused"},
        {"down 1", "refused"},
        {"down 0x10 5", "refused"},
        {"key talk 1", "key 3 1"},
        {"key settings 0", "key 6 0"},
        {"key talk 2", "refused"},
        {"key door 1", "refused"},
        {"key talk", "refused"},
        {"type ring 1", "typed ring 1"},
        {"type   ha weather temperature 21.5", "typed ha weather temperature 21.5"},
        {"type", "refused"},
        {"type   ", "refused"},
        {"type ring 1\nquit", "refused"},
        {"shown 42", "shown 42"},
        {"shown 4294967295", "shown 4294967295"},
        {"shown 4294967296", "refused"},
        {"shown", "refused"},
        {"", "refused"},
        {"reboot", "refused"},
    };
    for (const auto& c : cases) {
        const PageInput input = ParsePageInput(c.message);
        std::string got;
        // get_if gives null unless the variant holds that kind, so exactly one branch fills the
        // text. The last branch uses std::get, which throws if a new kind is added to the variant
        // and not handled here.
        if (const auto* p = std::get_if<PagePen>(&input))
            got = "pen " + std::to_string(static_cast<int>(p->pen)) + " " + std::to_string(p->x) + " " +
                  std::to_string(p->y);
        else if (const auto* k = std::get_if<PageKey>(&input))
            got = "key " + std::to_string(k->key.code) + " " + (k->pressed ? "1" : "0");
        else if (const auto* t = std::get_if<PageTyped>(&input))
            got = "typed " + t->line;
        else if (const auto* s = std::get_if<PageShown>(&input))
            got = "shown " + std::to_string(s->seq);
        else
            got = std::get<PageRefused>(input).reason.empty() ? "refused without a reason" : "refused";
        // A refusal with an empty reason became a different text above, so it fails here even
        // where a refusal is wanted.
        EXPECT_EQ(got, c.want) << c.message;
    }
    // The filler alone is PAGE_MESSAGE_MAX long, so the five characters of the command and its
    // space put the message over the limit.
    EXPECT_TRUE(
        std::holds_alternative<PageRefused>(ParsePageInput("type " + std::string(PAGE_MESSAGE_MAX, 'x'))));
}

// Wraps a vector as the pixels the functions under test take. The count is the fixed screen size
// and not the vector's own, so the vector must hold at least PF_SCREEN_PIXELS values.
ScreenPixels Screen(const std::vector<std::uint32_t>& pixels) {
    return ScreenPixels(pixels.data(), PF_SCREEN_PIXELS);
}

// Screens with changes anywhere: the rectangle holds every changed pixel and is no larger than
// their bounds; pixels that differ only in their top byte are no change.
TEST(ScreenDelta, TheChangedRectangleIsTheBoundsOfTheChangedPixels) {
    // A fixed seed gives the same screens on every run, so a failing round can be repeated.
    std::mt19937 random(7);
    std::vector<std::uint32_t> before(PF_SCREEN_PIXELS), after(PF_SCREEN_PIXELS);
    // The mask leaves the top byte zero, which lets the next check flip top bytes alone and expect
    // no change.
    for (auto& p : before) p = random() & 0xFFFFFF;
    after = before;
    EXPECT_TRUE(ChangedRect(Screen(before), Screen(after)).Empty());
    for (std::size_t i = 0; i < after.size(); i += 97) after[i] ^= 0xFF000000u;
    EXPECT_TRUE(ChangedRect(Screen(before), Screen(after)).Empty()) << "the top bytes mean nothing";
    for (int round = 0; round < 200; ++round) {
        after = before;
        // The bounds start inside out, so the first changed pixel sets all four edges through min
        // and max.
        int left = PF_SCREEN_WIDTH, top = PF_SCREEN_HEIGHT, right = 0, bottom = 0;
        const int changes = 1 + static_cast<int>(random() % 5);
        for (int k = 0; k < changes; ++k) {
            const int x = static_cast<int>(random() % PF_SCREEN_WIDTH),
                      y = static_cast<int>(random() % PF_SCREEN_HEIGHT);
            after[static_cast<std::size_t>(y) * PF_SCREEN_WIDTH + x] ^= 1u << (random() % 24);
            // Right and bottom are one past the last changed pixel, so a width is simply right
            // minus left. A single change at x 799 gives left 799, right 800 and width 1.
            left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1),
            bottom = std::max(bottom, y + 1);
        }
        EXPECT_EQ(ChangedRect(Screen(before), Screen(after)),
                  (ScreenRect{left, top, right - left, bottom - top}))
            << round;
    }
    // An empty rectangle adds nothing to a union. Were it taken as a point at 0,0, the result
    // would stretch from the corner to 13,15.
    EXPECT_EQ(UnionRect({}, {5, 6, 7, 8}), (ScreenRect{5, 6, 7, 8}));
    // The second rectangle ends at 790 + 10 = 800 and 470 + 10 = 480, so two opposite corners
    // together span the whole screen.
    EXPECT_EQ(UnionRect({0, 0, 10, 10}, {790, 470, 10, 10}), kWholeScreen);
}

// What PNG a frame message carries: the rectangle's pixels, behind the header a page reads.
std::vector<std::uint32_t> DecodePng(const std::string& png, int* width, int* height) {
    // libpng's simplified reading needs the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<std::uint32_t> pixels;
    // This call fills in the image's width and height. When it fails, the caller's width and
    // height are left as they were, so the caller's zeros fail its size checks.
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return pixels;
    // Must be set after the header is read and before the pixels are. With the bytes in the order
    // blue, green, red, alpha, a little-endian word reads as 0xAARRGGBB, so its low 24 bits
    // compare directly with a screen pixel.
    image.format = PNG_FORMAT_BGRA;
    pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    // A row stride of 0 tells libpng that the rows are packed with no gap, which matches a vector
    // of exactly width times height words.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return pixels;
}

TEST(ScreenDelta, AFrameMessageCarriesTheRectanglesPixels) {
    std::vector<std::uint32_t> screen(PF_SCREEN_PIXELS);
    // Multiplying by a large odd number makes neighbouring pixels differ, so a rectangle cut from
    // the wrong place or with the wrong row length shows up as wrong colours.
    for (std::size_t i = 0; i < screen.size(); ++i)
        screen[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
    // The whole screen, its first and last single pixels, and an inner rectangle whose four
    // numbers all differ, so that swapped fields cannot pass.
    for (const ScreenRect rect :
         {kWholeScreen, ScreenRect{0, 0, 1, 1}, ScreenRect{799, 479, 1, 1}, ScreenRect{123, 45, 67, 89}}) {
        // The four bytes of the sequence number differ, so a wrong byte order cannot go unseen.
        const std::string m = EncodeScreenDelta(Screen(screen), rect, 0x01020304);
        ASSERT_GT(m.size(), SCREEN_DELTA_HEADER);
        // Reads a little-endian number from its highest byte down: the bytes 04 03 02 01 build up
        // as 01, 0102, 010203, 01020304. The cast to unsigned char keeps a byte above 7f from
        // spreading its sign into the upper bits.
        const auto le = [&](std::size_t at, int bytes) {
            std::uint32_t v = 0;
            for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(m[at + i]);
            return v;
        };
        EXPECT_EQ(le(0, 4), 0x01020304u);
        // After the four-byte sequence number come x, y, width and height, two bytes each at
        // offsets 4, 6, 8 and 10.
        EXPECT_EQ((ScreenRect{int(le(4, 2)), int(le(6, 2)), int(le(8, 2)), int(le(10, 2))}), rect);
        int w = 0, h = 0;
        const auto pixels = DecodePng(m.substr(SCREEN_DELTA_HEADER), &w, &h);
        ASSERT_EQ(w, rect.w);
        ASSERT_EQ(h, rect.h);
        // Row y of the image is row rect.y + y of the screen, offset by rect.x. The mask drops the
        // alpha byte the decoder fills in.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF,
                          screen[static_cast<std::size_t>(rect.y + y) * PF_SCREEN_WIDTH + rect.x + x])
                    << x << "," << y << " of " << rect.x << "," << rect.y;
    }
}

// What a page is sent next: a text message as it is, the screen as "screen X Y W H painted NS",
// nothing as "".
std::string SentNext(PageOutbox& outbox, bool screenReady = true) {
    // Taking removes what is returned, so the order of calls in a test is the order in which a
    // page gets its messages. With screenReady false a waiting screen is held back, not lost.
    const PageOutgoing next = outbox.TakeNext(screenReady);
    if (const auto* text = std::get_if<std::string>(&next)) return *text;
    if (const auto* screen = std::get_if<PageScreen>(&next))
        return "screen " + std::to_string(screen->rect.x) + " " + std::to_string(screen->rect.y) + " " +
               std::to_string(screen->rect.w) + " " + std::to_string(screen->rect.h) + " painted " +
               std::to_string(screen->paintNs);
    return "";
}

TEST(PageOutbox, APageThatReadsSlowlyIsSentOneScreenWithEveryChangeSinceItsLast) {
    PageOutbox outbox;
    EXPECT_EQ(SentNext(outbox, false), "") << "no screen to be sent yet";
    EXPECT_EQ(SentNext(outbox), "screen 0 0 800 480 painted 0") << "a new page has no screen";
    EXPECT_EQ(SentNext(outbox), "");
    // While the page takes that one, the screen changes three times.
    outbox.QueueScreen({10, 20, 5, 5}, 1000);
    outbox.QueueScreen({700, 400, 20, 30}, 2000);
    outbox.QueueScreen({300, 200, 1, 1}, 3000);
    // The three rectangles merge into their bounds: left 10, top 20, right 700 + 20 = 720, bottom
    // 400 + 30 = 430, so 710 by 410. The paint time is that of the oldest change not yet sent,
    // 1000, not the newest.
    EXPECT_EQ(SentNext(outbox), "screen 10 20 710 410 painted 1000");
    EXPECT_EQ(SentNext(outbox), "") << "one screen for the three changes";
}

// Things are queued here in nearly the reverse of the order they must be sent in: state first,
// then console, then notes, then the screen. Each kind has its own way to shed what a slow page
// cannot take.
TEST(PageOutbox, APageThatReadsSlowlyIsSentTheNewestStateAndTheConsolesLastLinesBeforeTheScreen) {
    PageOutbox outbox;
    // A new page is already owed the whole screen with time 0. The 5 that comes out at the end
    // shows that the first real paint time takes the place of that 0.
    outbox.QueueScreen(kWholeScreen, 5);
    for (std::size_t i = 0; i < PAGE_TEXTS_MAX + 3; ++i) outbox.QueueText("note\n" + std::to_string(i));
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < PAGE_CONSOLE_LINES + 10; ++i) lines.push_back("line " + std::to_string(i));
    // The lines arrive in two batches, so the limit has to count across batches and not within
    // one.
    outbox.QueueConsole(std::vector<std::string>(lines.begin(), lines.begin() + 4));
    outbox.QueueConsole(std::vector<std::string>(lines.begin() + 4, lines.end()));
    // Only the newest state is kept, so this one is never sent once the next is queued.
    outbox.QueueState("state notup");
    outbox.QueueState("state up");

    EXPECT_EQ(SentNext(outbox), "state up");
    const std::string console = SentNext(outbox);
    EXPECT_TRUE(
        console.starts_with("console\n(10 lines left out: this page read them too slowly)\nline 10\n"))
        << console.substr(0, 100);
    EXPECT_TRUE(console.ends_with("\nline " + std::to_string(PAGE_CONSOLE_LINES + 9)));
    // Notes are kept from the oldest on, so the last three queued are the ones dropped. The
    // console does the opposite and keeps its newest lines.
    for (std::size_t i = 0; i < PAGE_TEXTS_MAX; ++i)
        EXPECT_EQ(SentNext(outbox), "note\n" + std::to_string(i));
    EXPECT_EQ(SentNext(outbox), "screen 0 0 800 480 painted 5") << "the notes past the most kept are dropped";
    EXPECT_EQ(SentNext(outbox), "");
}

TEST(RunState, ThePageSaysWhatTheRunDoes) {
    struct Step {
        const char* event;
        pid_t owner;
        const char* text;  // a program's name, or a console line
        RunPhase want;
        bool changed;
    };
    // The rows form one story told to a single RunState, so each depends on those before it and
    // their order matters. The ready line counts only while starting, must be the whole line apart
    // from trailing spaces, and is ignored during an update. An end counts only from the process
    // that is drawing.
    const Step steps[] = {
        {"line", 0, "station ready", RunPhase::NotUp, false},  // no station draws yet
        {"draws", 0, "", RunPhase::NotUp, false},
        {"draws", 100, "DM365_VallornIndoor_debug", RunPhase::Starting, true},
        {"draws", 100, "DM365_VallornIndoor_debug", RunPhase::Starting, false},
        {"line", 0, "peer: station ready soon", RunPhase::Starting, false},
        {"line", 0, "station ready  ", RunPhase::Up, true},
        {"line", 0, "station ready", RunPhase::Up, false},
        {"ends", 99, "", RunPhase::Up, false},  // not the one drawing
        {"ends", 100, "", RunPhase::Ended, true},
        {"ends", 100, "", RunPhase::Ended, false},
        {"draws", 200, "VallornIndoor_update", RunPhase::Updating, true},
        {"line", 0, "station ready", RunPhase::Updating, false},
        {"ends", 200, "", RunPhase::Ended, true},
        {"draws", 300, "DM365_VallornIndoor_debug", RunPhase::Starting, true},
        {"line", 0, "station ready", RunPhase::Up, true},
    };
    RunState state;
    for (const auto& s : steps) {
        const std::string event = s.event;
        // Anything other than draws or ends is fed in as a console line. The result says whether
        // this event changed the state, so repeating an event must give false.
        const bool changed = event == "draws"  ? state.Drawing(s.owner, s.text)
                             : event == "ends" ? state.Ended(s.owner)
                                               : state.ConsoleLine(s.text);
        EXPECT_EQ(state.phase(), s.want) << s.event << " " << s.owner << " " << s.text;
        EXPECT_EQ(changed, s.changed) << s.event << " " << s.owner << " " << s.text;
        // Checked after every event, so the message must hold a newline in each phase the steps
        // reach.
        EXPECT_NE(state.Message().find('\n'), std::string::npos);
    }
}

TEST(ConsoleText, WhatAPageIsSentIsValidUtf8WithoutControls) {
    struct Case {
        std::string raw, want;
    };
    // Control characters become a question mark, except the tab, which is kept. Each broken UTF-8
    // sequence becomes one replacement character, ef bf bd, however many bytes it had: the three
    // bytes e0 80 af give one, not three. The last row passes its length, since a plain literal
    // would end at the NUL.
    const Case cases[] = {
        {"peer: recv call (1)", "peer: recv call (1)"},
        {"tab\tkept", "tab\tkept"},
        {"bell\a escape\x1b[K del\x7f", "bell? escape?[K del?"},
        {"caf\xc3\xa9 \xe4\xb8\xad", "caf\xc3\xa9 \xe4\xb8\xad"},
        {"half \xc3", "half \xef\xbf\xbd"},
        {"stray \x80 byte", "stray \xef\xbf\xbd byte"},
        {"overlong \xc0\xaf", "overlong \xef\xbf\xbd"},
        {"overlong \xe0\x80\xaf", "overlong \xef\xbf\xbd"},
        {"surrogate \xed\xa0\x80", "surrogate \xef\xbf\xbd"},
        {"beyond \xf4\x90\x80\x80", "beyond \xef\xbf\xbd"},
        {std::string("nul\0here", 8), "nul?here"},
    };
    for (const auto& c : cases) EXPECT_EQ(ConsoleText(c.raw), c.want) << c.raw;
}

TEST(ConsoleTail, LinesComeOnceWholeAndAFileStartedAgainIsReadFromItsStart) {
    TempRoot root;
    // Opening with O_CREAT makes the file but not its directory, so the temp root has to provide
    // sim already.
    const std::string path = root.path("sim/console.log");
    // Opens and closes the file each time, as a separate writer would. The ASSERT inside returns
    // from this lambda only, not from the test.
    const auto append = [&](const std::string& text) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
    };
    ConsoleTail tail(path);
    EXPECT_TRUE(tail.ReadNew().empty()) << "no file yet";
    append("first\nsecond");
    // The second line has no newline yet, so it is held back, and the next read gives it joined
    // with its other half.
    EXPECT_EQ(tail.ReadNew(), std::vector<std::string>{"first"});
    append(" half\nthird\n");
    EXPECT_EQ(tail.ReadNew(), (std::vector<std::string>{"second half", "third"}));
    EXPECT_TRUE(tail.ReadNew().empty());
    // A line ten characters over the limit comes in two pieces, the first exactly CONSOLE_LINE_MAX
    // long.
    append(std::string(CONSOLE_LINE_MAX + 10, 'x') + "\n");
    const auto pieces = tail.ReadNew();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].size(), CONSOLE_LINE_MAX);
    // After this and the next append the file holds 6 bytes, fewer than were already read. Reading
    // on from the old place would find nothing, so the tail has to go back to the start.
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
    append("again\n");
    EXPECT_EQ(tail.ReadNew(), std::vector<std::string>{"again"});
}

}  // namespace
