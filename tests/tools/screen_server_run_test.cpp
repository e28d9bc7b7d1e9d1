// The screen server as a program on a root of its own, talked to over its port as a browser
// does: what it answers, the pages it serves, what the pages hold, and the connections it takes
// when it has few descriptors.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pf_input.h"
#include "process_runner.h"
#include "temp_root.h"
#include "wait_bound.h"

using namespace std::chrono_literals;

namespace {

// Only a fault waits this long for an answer.
constexpr auto kAnswerBound = 30s;

// A socket of the test, closed with it.
class Socket {
public:
    explicit Socket(int fd = -1) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Socket& operator=(Socket&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    int fd() const { return fd_; }

    bool Send(std::string_view bytes) const {
        return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Appends the next bytes that come to `into`; false when the peer closed, or nothing came
    // before the deadline.
    bool Receive(std::string& into, std::chrono::steady_clock::time_point deadline) const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) != 1) return false;
        char buf[65536];
        const ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return false;
        into.append(buf, static_cast<std::size_t>(n));
        return true;
    }
    // Whether the server has closed it (or reset it): nothing to read but its end.
    bool ClosedByPeer() const {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 0) != 1) return false;
        char byte;
        return recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
    }

private:
    int fd_;
};

Socket Connect(int port) {
    Socket s(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s.fd(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) return Socket();
    return s;
}

// The status of an HTTP answer's first line; 0 when there is none.
int StatusOf(const std::string& answer) {
    if (!answer.starts_with("HTTP/1.1 ") || answer.size() < 12) return 0;
    return std::atoi(answer.substr(9, 3).c_str());
}

// A page's socket, opened and used as a browser does: text messages out (masked), messages in.
class PageSocket {
public:
    PageSocket(int port, const std::string& host) : socket_(Connect(port)) {
        socket_.Send("GET /socket HTTP/1.1\r\nHost: " + host +
                     "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                     "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        const auto deadline = DeadlineAfter(kAnswerBound);
        std::size_t end;
        while ((end = in_.find("\r\n\r\n")) == std::string::npos)
            if (!socket_.Receive(in_, deadline)) return;
        status_ = StatusOf(in_);
        in_.erase(0, end + 4);
    }
    int status() const { return status_; }  // of the handshake's answer; 0 when none came

    bool Send(std::string_view text) const {
        std::string frame(1, '\x81');  // a whole text message
        if (text.size() < 126) {
            frame += static_cast<char>(0x80 | text.size());
        } else {
            frame += static_cast<char>(0x80 | 126);
            frame += static_cast<char>(text.size() >> 8);
            frame += static_cast<char>(text.size() & 0xFF);
        }
        const char mask[4] = {0x12, 0x34, 0x56, 0x78};
        frame.append(mask, 4);
        for (std::size_t i = 0; i < text.size(); ++i) frame += static_cast<char>(text[i] ^ mask[i % 4]);
        return socket_.Send(frame);
    }

    // Reads messages until a text one that starts with `start`; false when none came in the bound
    // or the socket closed.
    bool WaitText(std::string_view start) {
        const auto deadline = DeadlineAfter(kAnswerBound);
        for (;;) {
            const std::optional<std::string> text = NextMessage(deadline);
            if (!text) return false;
            if (text->starts_with(start)) return true;
        }
    }

    // The page is closed, as a browser's tab.
    void Close() { socket_ = Socket(); }

private:
    // The next text or binary message (binary ones as they come, to be passed over); nullopt at
    // the deadline or the socket's end.
    std::optional<std::string> NextMessage(std::chrono::steady_clock::time_point deadline) {
        std::string message;
        for (;;) {
            while (in_.size() < 2 || in_.size() < FrameSize())
                if (!socket_.Receive(in_, deadline)) return std::nullopt;
            const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(in_[i]); };
            const bool last = (byte(0) & 0x80) != 0;
            const int opcode = byte(0) & 0x0F;
            const std::size_t header = FrameSize() - PayloadSize();
            const std::string payload = in_.substr(header, PayloadSize());
            in_.erase(0, header + payload.size());
            if (opcode == 0x8) return std::nullopt;  // the server closes it
            if (opcode >= 0x8) continue;             // a ping or a pong
            message += payload;
            if (last) return message;
        }
    }
    // The server's frames are not masked: two bytes, the longer length, the payload.
    std::size_t LengthBytes() const {
        const int length = static_cast<unsigned char>(in_[1]) & 0x7F;
        return length == 126 ? 2 : length == 127 ? 8 : 0;
    }
    std::size_t PayloadSize() const {
        const int length = static_cast<unsigned char>(in_[1]) & 0x7F;
        if (length < 126) return static_cast<std::size_t>(length);
        std::size_t size = 0;
        for (std::size_t i = 0; i < LengthBytes(); ++i)
            size = size << 8 | static_cast<unsigned char>(in_[2 + i]);
        return size;
    }
    std::size_t FrameSize() const {
        if (in_.size() < 2 + LengthBytes()) return 2 + LengthBytes();
        return 2 + LengthBytes() + PayloadSize();
    }

    Socket socket_;
    std::string in_;
    int status_ = 0;
};

// The key records (type EV_KEY: a key's or the pen's BTN_TOUCH) the server writes into one of
// the root's input FIFOs, read as the station reads them.
class InputFifo {
public:
    explicit InputFifo(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~InputFifo() {
        if (fd_ >= 0) close(fd_);
    }
    InputFifo(const InputFifo&) = delete;
    InputFifo& operator=(const InputFifo&) = delete;
    bool opened() const { return fd_ >= 0; }

    // The {code, value} of the key records written since the last call, waiting for the first
    // within the bound when `wait`.
    std::vector<std::pair<int, int>> Keys(bool wait) {
        std::vector<std::pair<int, int>> keys;
        const auto deadline = DeadlineAfter(kAnswerBound);
        do {
            input_event ev{};
            while (read(fd_, &ev, sizeof ev) == static_cast<ssize_t>(sizeof ev))
                if (ev.type == EV_KEY) keys.emplace_back(ev.code, ev.value);
            if (!keys.empty() || !wait) return keys;
            pollfd p{fd_, POLLIN, 0};
            poll(&p, 1, 10);
        } while (std::chrono::steady_clock::now() < deadline);
        return keys;
    }

private:
    int fd_;
};

using KeyRecords = std::vector<std::pair<int, int>>;

// How long the process's threads have been running or ready to run (ns): a loop is ready to run
// all the time, however loaded the machine, where the processor time it gets shrinks with the load.
std::uint64_t RunnableNs(pid_t pid) {
    std::uint64_t total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) return 0;
    while (const dirent* task = readdir(dir)) {
        if (task->d_name[0] == '.') continue;
        std::ifstream stat(tasks + "/" + task->d_name + "/schedstat");
        std::uint64_t running = 0, waiting = 0;
        if (stat >> running >> waiting) total += running + waiting;
    }
    closedir(dir);
    return total;
}

std::size_t DescriptorsOpen(pid_t pid) {
    std::size_t count = 0;
    DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (dir == nullptr) return 0;
    while (const dirent* fd = readdir(dir))
        if (fd->d_name[0] != '.') ++count;
    closedir(dir);
    return count;
}

// In the server's process before it starts: as few descriptors as a small system's default
// leaves, fewer than the connections held below.
void LimitDescriptorsTo64() {
    const rlimit limit{64, 64};
    setrlimit(RLIMIT_NOFILE, &limit);
}

class ScreenServerRun : public testing::Test {
protected:
    void Start(BeforeExec beforeExec = nullptr) {
        server_ = std::make_unique<RunningProgram>(
            std::vector<std::string>{std::string(VALLORN_DEVTOOLS_DIR) + "/screen_server", "--port", "0"},
            std::map<std::string, std::string>{}, std::string(), false, beforeExec);
        const std::string banner = "web: the station's page is at http://127.0.0.1:";
        ASSERT_TRUE(server_->waitForOutput(banner, WaitBound(kAnswerBound))) << server_->output();
        const std::string out = server_->output();
        port_ = std::atoi(out.substr(out.find(banner) + banner.size()).c_str());
        ASSERT_GT(port_, 0) << out;
        host_ = "127.0.0.1:" + std::to_string(port_);
    }

    // The request sent on a connection of its own, and what came back until the server closed it.
    std::string Exchange(const std::string& request) const {
        const Socket s = Connect(port_);
        std::string answer;
        if (!s.Send(request)) return answer;
        const auto deadline = DeadlineAfter(kAnswerBound);
        while (s.Receive(answer, deadline)) {
        }
        return answer;
    }
    std::string PageRequest() const { return "GET / HTTP/1.1\r\nHost: " + host_ + "\r\n\r\n"; }
    // The page asked for until it is served; a connection closed unanswered (the server at its
    // most connections) is tried again. False when it was not served within the bound.
    bool PageServed() const {
        return WaitFor([&] { return StatusOf(Exchange(PageRequest())) == 200; },
                       std::chrono::duration_cast<std::chrono::milliseconds>(kAnswerBound));
    }
    bool Logged(const std::string& text) const {
        return server_->waitForOutput(text, WaitBound(kAnswerBound));
    }
    // How long (ms) of the next `window` the server was running or ready to run: one that waits
    // for something to do is ready for moments, a loop all the time.
    std::int64_t ReadyMsOf(std::chrono::milliseconds window) const {
        const std::uint64_t before = RunnableNs(server_->pid());
        std::this_thread::sleep_for(window);
        return static_cast<std::int64_t>((RunnableNs(server_->pid()) - before) / 1000000);
    }

    TempRoot root_;
    std::unique_ptr<RunningProgram> server_;
    int port_ = 0;
    std::string host_;
};

TEST_F(ScreenServerRun, ARequestBegunAndNotFinishedInTimeIsAnswered408AndAnUnusedConnectionIsClosed) {
    Start();
    const Socket begun = Connect(port_), unused = Connect(port_);
    ASSERT_TRUE(begun.Send("GET / HTTP/1.1\r\nHost: " + host_ + "\r\n"));
    std::string answer, nothing;
    const auto deadline = DeadlineAfter(kAnswerBound);
    while (begun.Receive(answer, deadline)) {
    }
    EXPECT_EQ(StatusOf(answer), 408) << answer.substr(0, 200);
    EXPECT_NE(answer.find("no whole request in time"), std::string::npos) << answer;
    EXPECT_TRUE(Logged("408 no whole request in time"));
    // A browser opens connections ahead and leaves some unused: such a one is closed unanswered.
    while (unused.Receive(nothing, deadline)) {
    }
    EXPECT_EQ(nothing, "");
    EXPECT_TRUE(unused.ClosedByPeer());
}

TEST_F(ScreenServerRun, ARequestWithTwoHostsOrTwoOriginsIsAnswered400) {
    Start();
    const std::string own = "http://" + host_;
    struct Case {
        const char* what;
        std::string headers;
        const char* reason;
    };
    const Case cases[] = {
        {"two Hosts, the second another site's", "Host: " + host_ + "\r\nHost: rebind.example\r\n",
         "more than one Host header"},
        {"the same Host twice", "Host: " + host_ + "\r\nHost: " + host_ + "\r\n",
         "more than one Host header"},
        {"its own page and another site's",
         "Host: " + host_ + "\r\nOrigin: " + own + "\r\nOrigin: http://evil.example\r\n",
         "more than one Origin header"},
    };
    for (const auto& c : cases) {
        const std::size_t mark = server_->output().size();
        const std::string answer = Exchange("GET / HTTP/1.1\r\n" + c.headers + "\r\n");
        EXPECT_EQ(StatusOf(answer), 400) << c.what << ": " << answer.substr(0, 200);
        EXPECT_TRUE(server_->waitForOutput(std::string("400 ") + c.reason, WaitBound(kAnswerBound), mark))
            << c.what;
    }
    EXPECT_EQ(StatusOf(Exchange(PageRequest())), 200) << "its own page, asked for once";
}

TEST_F(ScreenServerRun, ANinthPageIsAnswered503) {
    Start();
    std::vector<std::unique_ptr<PageSocket>> pages;
    for (int i = 0; i < 8; ++i) {
        pages.push_back(std::make_unique<PageSocket>(port_, host_));
        ASSERT_EQ(pages.back()->status(), 101) << "page " << i + 1;
        ASSERT_TRUE(pages.back()->WaitText("keys ")) << "page " << i + 1 << " opened";
    }
    const PageSocket ninth(port_, host_);
    EXPECT_EQ(ninth.status(), 503);
    EXPECT_TRUE(Logged("503 already 8 pages open"));
}

// The pen and a key, each held by one page: another page neither takes it nor lets it go, and
// the page holding it lets go of it when it closes, after which another may take it.
TEST_F(ScreenServerRun, WhatAPageHoldsNoOtherTakesOrLetsGoAndItIsLetGoWhenThatPageCloses) {
    struct Case {
        const char* what;
        InputFifo& device;
        const char* take;
        std::vector<const char*> othersTries;
        int code;
    };
    const auto keys = PF_StationKeys();
    const int talk = std::find_if(keys.begin(), keys.end(), [](const auto& k) {
                         return std::string_view(k.name) == "talk";
                     })->code;
    // The station reads both devices while it takes input: the server writes into neither before.
    InputFifo touch(root_.path(PF_TOUCH_DEVICE)), key(root_.path(PF_KEY_DEVICE));
    ASSERT_TRUE(touch.opened() && key.opened());
    const Case cases[] = {
        {"the pen", touch, "down 100 100", {"down 200 200", "move 210 210", "up 210 210"}, BTN_TOUCH},
        {"a key", key, "key talk 1", {"key talk 1", "key talk 0"}, talk},
    };
    Start();
    PF_MarkInputTaken(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputFifo& device = c.device;
        auto holder = std::make_unique<PageSocket>(port_, host_);
        PageSocket other(port_, host_);
        ASSERT_TRUE(holder->WaitText("keys ") && other.WaitText("keys "));

        ASSERT_TRUE(holder->Send(c.take));
        EXPECT_EQ(device.Keys(true), (KeyRecords{{c.code, 1}}));
        for (const char* tried : c.othersTries) ASSERT_TRUE(other.Send(tried));
        // A page's messages are taken in their order: its answer to a line typed comes after them.
        ASSERT_TRUE(other.Send("type x"));
        ASSERT_TRUE(other.WaitText("note\nno bus peer takes commands here"));
        EXPECT_EQ(device.Keys(false), KeyRecords{}) << "the other page took it or let it go";

        holder->Close();
        EXPECT_EQ(device.Keys(true), (KeyRecords{{c.code, 0}})) << "let go when its page closed";
        ASSERT_TRUE(other.Send(c.take));
        EXPECT_EQ(device.Keys(true), (KeyRecords{{c.code, 1}})) << "taken by the other page then";
        other.Close();
        EXPECT_EQ(device.Keys(true), (KeyRecords{{c.code, 0}}));
    }
}

// More idle connections than the server has descriptors, as anyone on the network can open:
// the server waits for them without spinning, and serves the page as soon as some have ended,
// rather than after the idle ones before it in the queue run out of time.
TEST_F(ScreenServerRun, IdleConnectionsBeyondItsDescriptorsNeitherKeepItBusyNorKeepThePageAway) {
    Start(LimitDescriptorsTo64);
    std::vector<Socket> held;
    for (int i = 0; i < 120; ++i) {
        held.push_back(Connect(port_));
        ASSERT_GE(held.back().fd(), 0) << i;
    }
    EXPECT_LT(ReadyMsOf(3000ms), 1500) << "it spins";
    held.erase(held.begin(), held.begin() + 20);
    EXPECT_TRUE(PageServed());
    // The server takes connections in their order, and more than 20 of them.
    EXPECT_FALSE(held.front().ClosedByPeer())
        << "the page was served only once the idle connections before it had run out of time";
}

// The descriptor limit lowered under the running server (or the system's table full): an accept
// that fails for want of a descriptor is not tried again at once, and the server takes
// connections again once those it holds have ended.
TEST_F(ScreenServerRun, OutOfDescriptorsItWaitsForOneRatherThanTryingAgainAtOnce) {
    Start();
    {
        // The undefined-behaviour sanitizer takes two descriptors to check a type the first time
        // it meets it: the server meets the end of a connection, which those it will hold come
        // to, while it has them.
        const Socket ended = Connect(port_);
        ASSERT_EQ(shutdown(ended.fd(), SHUT_WR), 0);
        std::string nothing;
        const auto deadline = DeadlineAfter(kAnswerBound);
        while (ended.Receive(nothing, deadline)) {
        }
        ASSERT_TRUE(ended.ClosedByPeer());
    }
    rlimit limit{};
    ASSERT_EQ(prlimit(server_->pid(), RLIMIT_NOFILE, nullptr, &limit), 0);
    limit.rlim_cur = DescriptorsOpen(server_->pid()) + 8;  // 8 connections, then none
    ASSERT_EQ(prlimit(server_->pid(), RLIMIT_NOFILE, &limit, nullptr), 0);
    std::vector<Socket> held;
    for (int i = 0; i < 40; ++i) held.push_back(Connect(port_));
    EXPECT_TRUE(Logged("web: not taking connections: Too many open files"));
    EXPECT_LT(ReadyMsOf(3000ms), 1500) << "it spins";
    held.clear();
    EXPECT_TRUE(PageServed());
}

}  // namespace
