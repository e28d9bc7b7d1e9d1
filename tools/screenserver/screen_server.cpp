// tools/screenserver/screen_server.cpp — the running station in a web browser (scripts/run): a
// page with its live screen, its six keys, a field for the bus peer's commands and the run's
// console, served over HTTP and one WebSocket (Boost.Beast).
//
// The screen comes from the root's screen share (pf_screen_share.h): while a page is open the
// program that draws publishes each change, and each page is sent the rectangle that changed
// since the screen it has, as a PNG; nothing is sent while the screen stands still. The pen and
// the keys are written into the root's input devices as the panel and the key device report
// them; typed lines go to the bus peer's command FIFO, whose answers, like every line of the run,
// come back through the console file the run copies its terminal into.
//
// Usage: screen_server [--root DIR] [--port N] [--network] [--console FILE] [--commands FIFO]
//                      [--address-file FILE]
//   --root DIR        the device root, in place of VALLORN_ROOT: a reboot of the simulated unit
//                     ends the programs whose environment names the root, and the page (its address
//                     and token with it) stays through the reboots of the station it shows
//   --port N          the port (default 8480; 0: one the system picks)
//   --network         serve other machines too: every request must then carry the printed token
//   --console FILE    the file the run's terminal output is copied into (tee -a)
//   --commands FIFO   where typed lines go (bus_peer --commands)
//   --address-file F  written with the page's address once the server listens
// Without --root, VALLORN_ROOT names the device root; SIGTERM ends it, and SIGINT unless it started
// ignored.
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// clang-format off
#include <utility>  // before Boost: its headers of this version use std::exchange unincluded
// clang-format on

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console_tail.h"
#include "gui_touch_panel.h"
#include "page_html.h"
#include "page_input.h"
#include "page_outbox.h"
#include "pf_atomic_file.h"
#include "pf_console.h"
#include "pf_input.h"
#include "pf_root.h"
#include "pf_screen_share.h"
#include "run_state.h"
#include "screen_delta.h"
#include "web_access.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

constexpr int kDefaultPort = 8480;
constexpr std::size_t kMaxPages = 8;
// Connections open at once, the pages' included: far more than a person's pages open, and fewer
// when the descriptor limit would not leave kOtherDescriptors free beside them for what the
// server opens besides (the event loop, the console, the run's end, the input devices, the
// commands' FIFO, a connection over the limit being closed).
constexpr std::size_t kMaxConnections = 64;
constexpr rlim_t kOtherDescriptors = 32;
// How long accepting waits after an accept failed (no descriptor or memory left), unless a
// connection ends first.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
constexpr std::size_t kRememberedFrames = 64;  // per page, for the latency of frames shown
constexpr auto kRequestTime = std::chrono::seconds(10);
constexpr auto kClosingTime = std::chrono::seconds(2);
constexpr std::size_t kHeaderLimit = 8192;

// A line of the run's console. What it quotes of a request or a page is shown as text, never as
// the terminal's control sequences.
void Say(const std::string& line) {
    std::printf("web: %s\n", ConsoleText(line).c_str());
    std::fflush(stdout);
}

std::uint64_t SteadyNs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

struct Options {
    int port = kDefaultPort;
    bool network = false;
    std::string console, commands, addressFile;
};

std::size_t ConnectionCap() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMaxConnections;
    if (limit.rlim_cur <= kOtherDescriptors) return 1;
    return std::min<std::size_t>(kMaxConnections, limit.rlim_cur - kOtherDescriptors);
}

// The connections open now, and the pause of accepting that the end of one cuts short.
struct Connections {
    explicit Connections(net::io_context& io) : acceptPause(io) {}
    std::size_t open = 0;
    net::steady_timer acceptPause;
};

// One connection counted among the open ones while its socket is open: held by the request and
// then by the page it becomes, before their socket, so that the socket is closed first. The io
// context drops the handlers that hold the last ones after the server has gone.
class ConnectionTicket {
public:
    explicit ConnectionTicket(const std::shared_ptr<Connections>& connections) : connections_(connections) {
        ++connections->open;
    }
    ConnectionTicket(ConnectionTicket&&) = default;
    ConnectionTicket& operator=(ConnectionTicket&&) = delete;
    ~ConnectionTicket() {
        if (const auto connections = connections_.lock()) {
            --connections->open;
            connections->acceptPause.cancel();
        }
    }

private:
    std::weak_ptr<Connections> connections_;  // empty once moved from
};

class ScreenServer;

// One open page: its WebSocket, and what is still to be sent to it. A page that reads slowly is
// sent the newest screen, never a queue of old ones: its changed rectangle grows meanwhile.
class Page : public std::enable_shared_from_this<Page> {
public:
    Page(ScreenServer& server, int id, ConnectionTicket ticket, websocket::stream<beast::tcp_stream> ws)
        : server_(server), id_(id), ticket_(std::move(ticket)), ws_(std::move(ws)) {}

    void Start(http::request<http::string_body> request);
    int id() const { return id_; }

    void QueueConsole(const std::vector<std::string>& lines);
    void QueueState(const std::string& message);
    void QueueNote(const std::string& text);
    void QueueText(std::string message);
    void QueueScreen(const ScreenRect& changed, std::uint64_t paintNs);
    // The page has frame `seq` on its screen: it is told how long after the paint that was.
    void Shown(std::uint32_t seq);
    void Close(const std::string& why);
    void Pump();

private:
    void Read();
    void Written(const beast::error_code& error);
    void Gone(const std::string& why);

    ScreenServer& server_;
    const int id_;
    ConnectionTicket ticket_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer in_;
    bool open_ = false, writing_ = false, closing_ = false, gone_ = false;
    std::string closeReason_;
    PageOutbox outbox_;
    std::deque<std::pair<std::uint32_t, std::uint64_t>> sent_;  // seq and paint time of frames sent
    std::shared_ptr<const std::string> out_;
};

class ScreenServer {
public:
    ScreenServer(net::io_context& io, Options options, WebAccess access,
                 std::unique_ptr<PF_ScreenWatch> watch)
        : io_(io),
          options_(std::move(options)),
          access_(std::move(access)),
          watch_(std::move(watch)),
          acceptor_(io),
          connections_(std::make_shared<Connections>(io)),
          connectionCap_(ConnectionCap()),
          signals_(io),
          console_(options_.console),
          inotify_(io),
          ownerEnd_(io) {}

    // Binds and listens; the reason when it cannot.
    std::optional<std::string> Listen(const tcp::endpoint& at) {
        beast::error_code error;
        acceptor_.open(at.protocol(), error);
        if (!error) acceptor_.set_option(net::socket_base::reuse_address(true), error);
        if (!error) acceptor_.bind(at, error);
        if (!error) acceptor_.listen(net::socket_base::max_listen_connections, error);
        if (error == net::error::address_in_use)
            return "port " + std::to_string(at.port()) + " is taken by another program";
        if (error) return "cannot listen on port " + std::to_string(at.port()) + ": " + error.message();
        return std::nullopt;
    }
    int port() const { return acceptor_.local_endpoint().port(); }

    void Run() {
        signals_.add(SIGTERM);
        if (!PF_InterruptIgnored()) signals_.add(SIGINT);
        signals_.async_wait([this](const beast::error_code& error, int) {
            if (!error) Stop();
        });
        WatchConsole();
        frames_ = std::thread([this] { WatchFrames(); });
        Accept();
        io_.run();
        watch_->Interrupt();
        frames_.join();
    }

    // --- what the pages ask ---

    bool Admit(const std::shared_ptr<Page>& page) {
        if (stopping_ || pages_.size() >= kMaxPages) return false;
        pages_[page->id()] = page;
        SyncOwner();
        page->QueueState(state_.Message());
        std::string keys = "keys";
        for (const PF_StationKey& key : PF_StationKeys()) keys += std::string(" ") + key.name;
        page->QueueText(keys);
        page->QueueConsole(std::vector<std::string>(backlog_.begin(), backlog_.end()));
        if (pages_.size() == 1) {
            screenFresh_ = false;  // nothing was published while no one looked
            watch_->SetLooking(true);
        }
        Say("page " + std::to_string(page->id()) + " opened (" + std::to_string(pages_.size()) + " open)");
        return true;
    }

    void Left(int id, const std::string& why) {
        if (pages_.erase(id) == 0) return;
        if (penPage_ == id) {
            WriteTouch(gui::TouchPanel::Up());
            penPage_ = 0;
        }
        for (auto it = heldKeys_.begin(); it != heldKeys_.end();) {
            if (it->second != id) {
                ++it;
                continue;
            }
            WriteKey(it->first, false);
            it = heldKeys_.erase(it);
        }
        if (pages_.empty()) watch_->SetLooking(false);
        Say("page " + std::to_string(id) + " closed (" + why + "; " + std::to_string(pages_.size()) +
            " open)");
        if (stopping_ && pages_.empty()) io_.stop();
    }

    void Message(Page& page, std::string_view text) {
        std::visit([&](auto&& input) { Do(page, input); }, ParsePageInput(text));
    }

    // The encoded rectangle of the screen now, shared by the pages that need the same one.
    std::shared_ptr<const std::string> Encoded(const ScreenRect& rect, std::uint32_t* seq) {
        *seq = screenSeq_;
        if (!encoded_ || encodedSeq_ != screenSeq_ || !(encodedRect_ == rect)) {
            encoded_ = std::make_shared<const std::string>(
                EncodeScreenDelta(ScreenPixels(*screen_), rect, screenSeq_));
            encodedSeq_ = screenSeq_;
            encodedRect_ = rect;
        }
        return encoded_;
    }
    bool ScreenReady() const { return screenFresh_ && screen_ != nullptr; }
    void Log(const std::string& line) { Say(line); }

private:
    // --- input from a page ---

    void Do(Page& page, const PagePen& p) {
        const POINT at{p.x, p.y};
        if (p.pen == PagePen::Pen::Down) {
            if (penPage_ != 0 && penPage_ != page.id())
                return page.QueueNote("another page is touching the screen");
            if (!PF_InputTaken())
                return page.QueueNote("touch not made: the station is not up yet (it takes no touches yet)");
            penPage_ = page.id();
            panel_.emplace(PF_Path("/usr/app/ts_param"));  // the calibration the root holds now
            penDown_ = at;
            penSince_ = std::chrono::steady_clock::now();
            WriteTouch(panel_->Down(at));
            return;
        }
        if (penPage_ != page.id()) return;
        if (p.pen == PagePen::Pen::Move) return WriteTouch(panel_->Move(at));
        WriteTouch(gui::TouchPanel::Up());
        penPage_ = 0;
        const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - penSince_);
        const std::string where = std::to_string(penDown_.x) + " " + std::to_string(penDown_.y);
        Say("page " + std::to_string(page.id()) + " touched " + where +
            (at.x == penDown_.x && at.y == penDown_.y
                 ? ""
                 : ", lifted at " + std::to_string(at.x) + " " + std::to_string(at.y)) +
            " (" + std::to_string(held.count()) + " ms)");
    }

    void Do(Page& page, const PageKey& k) {
        const auto held = heldKeys_.find(k.key.code);
        if (k.pressed) {
            if (held != heldKeys_.end()) return;  // held already, here or on another page
            if (!PF_InputTaken())
                return page.QueueNote(std::string("key ") + k.key.name +
                                      " not made: the station is not up yet");
            heldKeys_[k.key.code] = page.id();
            WriteKey(k.key.code, true);
            return;
        }
        if (held == heldKeys_.end() || held->second != page.id()) return;
        heldKeys_.erase(held);
        WriteKey(k.key.code, false);
        Say("page " + std::to_string(page.id()) + " key " + k.key.name + " pressed and released");
    }

    void Do(Page& page, const PageTyped& t) {
        if (options_.commands.empty())
            return page.QueueNote("no bus peer takes commands here (scripts/run starts one)");
        Say("page " + std::to_string(page.id()) + " typed: " + t.line);
        const int fd = open(options_.commands.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const std::string line = t.line + "\n";
        const bool sent = fd >= 0 && write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        if (fd >= 0) close(fd);
        if (!sent) page.QueueNote("not sent: the bus peer does not read its commands (it has ended?)");
    }

    void Do(Page& page, const PageShown& shown) { page.Shown(shown.seq); }

    void Do(Page& page, const PageRefused& refused) {
        Say("page " + std::to_string(page.id()) + " sent a bad message: " + refused.reason);
        page.QueueNote("refused: " + refused.reason);
    }

    void WriteTouch(const PF_InputRecords& records) {
        const int fd = PF_OpenInputFifo(PF_TOUCH_DEVICE);
        if (!PF_WriteInputRecords(fd, records))
            Say("a touch was not written: no touch device, or it is full");
        if (fd >= 0) close(fd);
    }
    void WriteKey(std::uint16_t code, bool pressed) {
        const int fd = PF_OpenInputFifo(PF_KEY_DEVICE);
        if (!PF_WriteInputReport(fd, {{EV_KEY, code, pressed ? 1 : 0}}))
            Say("a key was not written: no key device");
        if (fd >= 0) close(fd);
    }

    // --- the screen ---

    void WatchFrames() {
        std::uint32_t seq = 0;
        for (;;) {
            auto pixels = std::make_shared<std::vector<std::uint32_t>>(PF_SCREEN_PIXELS);
            PF_SharedFrame frame;
            if (!watch_->WaitFrame(seq, frame, std::span<std::uint32_t, PF_SCREEN_PIXELS>(*pixels))) return;
            seq = frame.seq;
            net::post(io_, [this, frame, pixels] { OnFrame(frame, pixels); });
        }
    }

    void OnFrame(const PF_SharedFrame& frame, const std::shared_ptr<std::vector<std::uint32_t>>& pixels) {
        if (pages_.empty()) return;
        SyncOwner();
        const ScreenRect changed = screen_ && screenFresh_
                                       ? ChangedRect(ScreenPixels(*screen_), ScreenPixels(*pixels))
                                       : kWholeScreen;
        screen_ = pixels;
        screenSeq_ = frame.seq;
        screenFresh_ = true;
        if (changed.Empty()) return;
        for (auto& [id, page] : pages_) page->QueueScreen(changed, frame.paintNs);
    }

    // --- the run ---

    // The share's owner may have changed since the last look (a station started again, the updater).
    void SyncOwner() {
        std::string program;
        const pid_t owner = watch_->Owner(&program);
        if (!state_.Drawing(owner, program)) return;
        WatchOwnerEnd(owner);
        Broadcast([&](Page& p) { p.QueueState(state_.Message()); });
    }

    void WatchOwnerEnd(pid_t owner) {
        beast::error_code ignored;
        ownerEnd_.close(ignored);
        const int fd = static_cast<int>(syscall(SYS_pidfd_open, owner, 0));
        if (fd < 0) {
            if (state_.Ended(owner)) Broadcast([&](Page& p) { p.QueueState(state_.Message()); });
            return;
        }
        ownerEnd_.assign(fd);
        ownerEnd_.async_wait(net::posix::stream_descriptor::wait_read,
                             [this, owner](const beast::error_code& error) {
                                 if (error) return;
                                 if (state_.Ended(owner))
                                     Broadcast([&](Page& p) { p.QueueState(state_.Message()); });
                             });
    }

    void WatchConsole() {
        if (options_.console.empty()) return;
        const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd < 0 || inotify_add_watch(fd, options_.console.c_str(), IN_MODIFY) < 0) {
            Say("the console is not shown: " + options_.console + ": " + std::strerror(errno));
            if (fd >= 0) close(fd);
            return;
        }
        inotify_.assign(fd);
        ReadConsole();
        WaitConsole();
    }
    void WaitConsole() {
        inotify_.async_wait(net::posix::stream_descriptor::wait_read, [this](const beast::error_code& error) {
            if (error) return;
            char events[4096];
            while (read(inotify_.native_handle(), events, sizeof events) > 0) {
            }
            ReadConsole();
            WaitConsole();
        });
    }
    void ReadConsole() {
        const std::vector<std::string> lines = console_.ReadNew();
        if (lines.empty()) return;
        for (const std::string& line : lines) {
            backlog_.push_back(line);
            if (backlog_.size() > PAGE_CONSOLE_LINES) backlog_.pop_front();
            if (line.find("station ready") != std::string::npos) SyncOwner();  // drawn before it said so
            if (state_.ConsoleLine(line)) Broadcast([&](Page& p) { p.QueueState(state_.Message()); });
        }
        Broadcast([&](Page& p) { p.QueueConsole(lines); });
    }

    template <class F>
    void Broadcast(F f) {
        for (auto& [id, page] : pages_) f(*page);
    }

    // --- the server ---

    void Accept();
    void PauseAccepting(const beast::error_code& error);
    void Stop() {
        if (stopping_) return;
        stopping_ = true;
        ReadConsole();  // the run's last lines say why it ended
        beast::error_code ignored;
        acceptor_.close(ignored);
        signals_.cancel(ignored);
        inotify_.close(ignored);
        ownerEnd_.close(ignored);
        if (pages_.empty()) return io_.stop();
        Broadcast([](Page& p) { p.Close("the run has ended"); });
        // Pages that do not answer the close are left.
        auto timer = std::make_shared<net::steady_timer>(io_, kClosingTime);
        timer->async_wait([this, timer](const beast::error_code&) { io_.stop(); });
    }

    friend class Page;
    friend class Request;
    net::io_context& io_;
    const Options options_;
    const WebAccess access_;
    std::unique_ptr<PF_ScreenWatch> watch_;
    tcp::acceptor acceptor_;
    const std::shared_ptr<Connections> connections_;
    const std::size_t connectionCap_;
    bool atCap_ = false, acceptFailing_ = false;  // said once, until a connection is taken again
    net::signal_set signals_;
    ConsoleTail console_;
    net::posix::stream_descriptor inotify_;
    net::posix::stream_descriptor ownerEnd_;
    std::thread frames_;
    bool stopping_ = false;
    int nextPage_ = 1;
    std::map<int, std::shared_ptr<Page>> pages_;
    std::deque<std::string> backlog_;
    RunState state_;
    // The screen as last published, and whether it is: nothing is published while no one looks.
    std::shared_ptr<std::vector<std::uint32_t>> screen_;
    std::uint32_t screenSeq_ = 0;
    bool screenFresh_ = false;
    std::shared_ptr<const std::string> encoded_;
    std::uint32_t encodedSeq_ = 0;
    ScreenRect encodedRect_;
    // The pen and the keys the pages hold: a page that closes lets go of them.
    int penPage_ = 0;
    std::optional<gui::TouchPanel> panel_;
    POINT penDown_{};
    std::chrono::steady_clock::time_point penSince_;
    std::map<std::uint16_t, int> heldKeys_;
};

// One connection until it is the page, refused, or a page's socket.
class Request : public std::enable_shared_from_this<Request> {
public:
    Request(ScreenServer& server, ConnectionTicket ticket, tcp::socket socket)
        : server_(server), ticket_(std::move(ticket)), stream_(std::move(socket)), deadline_(server.io_) {}

    void Start() {
        beast::error_code error;
        const auto peer = stream_.socket().remote_endpoint(error);
        from_ = error ? "?" : peer.address().to_string() + ":" + std::to_string(peer.port());
        parser_.emplace();
        parser_->header_limit(kHeaderLimit);
        parser_->body_limit(0);
        // The stream's own time limit would close the socket, and a late request is to be answered.
        deadline_.expires_after(kRequestTime);
        deadline_.async_wait([self = shared_from_this()](const beast::error_code& error) {
            if (error) return;
            self->late_ = true;
            self->stream_.cancel();
        });
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](const beast::error_code& e, std::size_t) { self->Read(e); });
    }

private:
    void Read(const beast::error_code& error) {
        deadline_.cancel();
        if (error == net::error::operation_aborted && late_) {
            // A browser opens connections ahead and may leave them unused: only a request begun is late.
            if (buffer_.size() == 0) return;
            return Refuse(408, "no whole request in time");
        }
        if (error == http::error::end_of_stream || error == net::error::operation_aborted) return;
        if (error)
            return Refuse(error == http::error::header_limit ? 431 : 400,
                          "a bad request: " + error.message());
        auto& request = parser_->get();
        const auto values = [&](http::field f) {
            std::vector<std::string_view> found;
            for (auto [it, end] = request.equal_range(f); it != end; ++it)
                found.emplace_back(it->value().data(), it->value().size());
            return found;
        };
        const std::string method(request.method_string());
        const std::string target(request.target());
        const WebVerdict verdict =
            JudgeRequest(server_.access_, {method, target, values(http::field::host),
                                           values(http::field::origin), websocket::is_upgrade(request)});
        // The log names the path, not the query: a token is not to be printed.
        what_ = method.substr(0, 16) + " " + target.substr(0, target.find('?')).substr(0, 64);
        switch (verdict.route) {
            case WebRoute::Refused:
                return Refuse(verdict.status, verdict.reason);
            case WebRoute::Page:
                return Answer(http::status::ok, "text/html; charset=utf-8", std::string(kPageHtml));
            case WebRoute::Socket:
                return OpenPage(parser_->release());
        }
    }

    void OpenPage(http::request<http::string_body> request) {
        if (server_.stopping_ || server_.pages_.size() >= kMaxPages)
            return Refuse(503, "already " + std::to_string(kMaxPages) + " pages open");
        auto page = std::make_shared<Page>(server_, server_.nextPage_++, std::move(ticket_),
                                           websocket::stream<beast::tcp_stream>(std::move(stream_)));
        page->Start(std::move(request));
    }

    void Refuse(int status, const std::string& reason) {
        server_.Log("refused " + (what_.empty() ? std::string("a request") : what_) + " from " + from_ +
                    ": " + std::to_string(status) + " " + reason);
        Answer(static_cast<http::status>(status), "text/plain; charset=utf-8",
               std::to_string(status) + " " +
                   std::string(http::obsolete_reason(static_cast<http::status>(status))) + ": " + reason +
                   "\n");
    }

    void Answer(http::status status, const char* type, std::string body) {
        auto response = std::make_shared<http::response<http::string_body>>(status, 11);
        response->set(http::field::server, "screen_server");
        response->set(http::field::content_type, type);
        response->set(http::field::cache_control, "no-store");
        // The page runs only its own script, talks only to its own server, shows in no other
        // site's frame, and names no address (its token) to the sites it links to.
        response->set("Content-Security-Policy",
                      "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                      "img-src data: blob:; connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; "
                      "form-action 'none'");
        response->set(http::field::x_frame_options, "DENY");
        response->set("X-Content-Type-Options", "nosniff");
        response->set("Referrer-Policy", "no-referrer");
        response->keep_alive(false);
        response->body() = std::move(body);
        response->prepare_payload();
        stream_.expires_after(kRequestTime);
        http::async_write(stream_, *response,
                          [self = shared_from_this(), response](const beast::error_code&, std::size_t) {
                              beast::error_code ignored;
                              self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                          });
    }

    ScreenServer& server_;
    ConnectionTicket ticket_;
    beast::tcp_stream stream_;
    net::steady_timer deadline_;
    bool late_ = false;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string from_, what_;
};

void ScreenServer::Accept() {
    acceptor_.async_accept([this](const beast::error_code& error, tcp::socket socket) {
        if (stopping_) return;
        if (error) return PauseAccepting(error);
        acceptFailing_ = false;
        if (connections_->open < connectionCap_) {
            atCap_ = false;
            std::make_shared<Request>(*this, ConnectionTicket(connections_), std::move(socket))->Start();
        } else {
            // Closed at once rather than left queued: a request queued behind connections that
            // are not served would wait as long as they do, and the page would not load even once
            // one of the open ones ended.
            beast::error_code ignored;
            socket.close(ignored);
            if (!atCap_)
                Say("refusing connections: " + std::to_string(connectionCap_) +
                    " are open, the most served at once (new ones are served again once one ends)");
            atCap_ = true;
        }
        Accept();
    });
}

// An accept that failed is not started again at once: what makes one fail (no descriptor or
// memory left) would make the next fail at once too, and the server would spin. It waits for a
// connection to end, which frees a descriptor, or for a short pause (another program's may be freed).
void ScreenServer::PauseAccepting(const beast::error_code& error) {
    if (!acceptFailing_)
        Say("not taking connections: " + error.message() + " (again once a connection ends)");
    acceptFailing_ = true;
    connections_->acceptPause.expires_after(kAcceptPause);
    connections_->acceptPause.async_wait([this](const beast::error_code&) {
        if (!stopping_) Accept();
    });
}

void Page::Start(http::request<http::string_body> request) {
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& r) { r.set(http::field::server, "screen_server"); }));
    ws_.read_message_max(PAGE_MESSAGE_MAX);
    ws_.async_accept(request, [self = shared_from_this()](const beast::error_code& error) {
        if (error) return self->server_.Log("a page's socket did not open: " + error.message());
        const bool admitted = self->server_.Admit(self);
        self->open_ = true;
        if (!admitted) return self->Close("too many pages open");
        self->Read();
        self->Pump();
    });
}

void Page::Read() {
    ws_.async_read(in_, [self = shared_from_this()](const beast::error_code& error, std::size_t) {
        if (error)
            return self->Gone(error == websocket::error::closed ? "the page closed it" : error.message());
        if (!self->ws_.got_text()) {
            self->server_.Log("page " + std::to_string(self->id_) + " sent a binary message: closed");
            return self->Close("a page sends text only");
        }
        const std::string text = beast::buffers_to_string(self->in_.data());
        self->in_.consume(self->in_.size());
        self->server_.Message(*self, text);
        self->Read();
    });
}

void Page::Gone(const std::string& why) {
    if (gone_) return;
    gone_ = true;
    open_ = false;
    server_.Left(id_, why);
}

void Page::QueueConsole(const std::vector<std::string>& lines) {
    outbox_.QueueConsole(lines);
    Pump();
}
void Page::QueueState(const std::string& message) {
    outbox_.QueueState(message);
    Pump();
}
void Page::QueueNote(const std::string& text) {
    QueueText("note\n" + text);
}
void Page::QueueText(std::string message) {
    outbox_.QueueText(std::move(message));
    Pump();
}
void Page::QueueScreen(const ScreenRect& changed, std::uint64_t paintNs) {
    outbox_.QueueScreen(changed, paintNs);
    Pump();
}

void Page::Close(const std::string& why) {
    if (closing_ || gone_) return;
    closing_ = true;
    closeReason_ = why;
    Pump();
}

void Page::Shown(std::uint32_t seq) {
    for (const auto& [sentSeq, paintNs] : sent_)
        if (sentSeq == seq && paintNs != 0)
            return QueueText("frame " + std::to_string(seq) + " " +
                             std::to_string((SteadyNs() - paintNs) / 1000));
}

void Page::Pump() {
    if (writing_ || gone_ || !open_) return;
    PageOutgoing next = outbox_.TakeNext(server_.ScreenReady());
    const bool binary = std::holds_alternative<PageScreen>(next);
    if (auto* text = std::get_if<std::string>(&next)) {
        out_ = std::make_shared<const std::string>(std::move(*text));
    } else if (const auto* screen = std::get_if<PageScreen>(&next)) {
        std::uint32_t seq = 0;
        out_ = server_.Encoded(screen->rect, &seq);
        sent_.emplace_back(seq, screen->paintNs);
        if (sent_.size() > kRememberedFrames) sent_.pop_front();
    } else if (closing_) {
        writing_ = true;
        ws_.async_close(websocket::close_reason(websocket::close_code::going_away, closeReason_),
                        [self = shared_from_this()](const beast::error_code&) {
                            self->writing_ = false;
                            self->Gone(self->closeReason_);
                        });
        return;
    } else {
        return;
    }
    writing_ = true;
    ws_.binary(binary);
    ws_.async_write(net::buffer(*out_), [self = shared_from_this()](const beast::error_code& error,
                                                                    std::size_t) { self->Written(error); });
}

void Page::Written(const beast::error_code& error) {
    writing_ = false;
    if (error) return Gone(error.message());
    Pump();
}

}  // namespace

int main(int argc, char** argv) {
    // The server is its run's: it ends with the program that started it, however that ends (a run
    // killed outright would otherwise leave it serving, and holding the run's console open).
    const pid_t run = getppid();
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != run) return 1;
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc;
        if (a == "--root" && value) {
            // Set after the start, the variable is this process's alone: /proc/PID/environ, which
            // the reboot reads, keeps the environment the program was started with.
            setenv("VALLORN_ROOT", argv[++i], 1);
        } else if (a == "--port" && value) {
            const std::string_view port = argv[++i];
            const auto [end, bad] = std::from_chars(port.data(), port.data() + port.size(), options.port);
            if (bad != std::errc() || end != port.data() + port.size() || options.port < 0 ||
                options.port > 65535) {
                std::fprintf(stderr, "screen_server: --port takes 0 to 65535, not %s\n", argv[i]);
                return 2;
            }
        } else if (a == "--network") {
            options.network = true;
        } else if (a == "--console" && value) {
            options.console = argv[++i];
        } else if (a == "--commands" && value) {
            options.commands = argv[++i];
        } else if (a == "--address-file" && value) {
            options.addressFile = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: screen_server [--root DIR] [--port N] [--network] [--console FILE] "
                         "[--commands FIFO] [--address-file FILE]\n");
            return 2;
        }
    }
    PF_RequireRoot();
    WebAccess access;
    access.names = WebHostNames(options.network);
    if (options.network) {
        access.token = NewWebToken();
        if (access.token.empty()) {
            std::fprintf(stderr, "screen_server: no random token to be had: not served to other machines\n");
            return 1;
        }
    }
    std::string error;
    auto watch = PF_ScreenWatch::Create(PF_SimPath(PF_SCREEN_SHARE_FILE), error);
    if (!watch) {
        std::fprintf(stderr, "screen_server: no screen share: %s\n", error.c_str());
        return 1;
    }
    net::io_context io(1);
    ScreenServer server(io, options, access, std::move(watch));
    const auto address = options.network ? net::ip::address_v4::any() : net::ip::address_v4::loopback();
    if (const auto refused = server.Listen({address, static_cast<unsigned short>(options.port)})) {
        std::fprintf(stderr, "screen_server: %s\n", refused->c_str());
        return 1;
    }
    const std::string host =
        options.network ? access.names.size() > 3 ? access.names[3] : "localhost" : "127.0.0.1";
    const std::string url = "http://" + host + ":" + std::to_string(server.port()) + "/" +
                            (access.token.empty() ? "" : "?token=" + access.token);
    if (!options.addressFile.empty() && !PF_WriteFileAtomic(options.addressFile, url + "\n", 0600)) {
        std::fprintf(stderr, "screen_server: %s cannot be written\n", options.addressFile.c_str());
        return 1;
    }
    Say("the station's page is at " + url);
    server.Run();
    return 0;
}
