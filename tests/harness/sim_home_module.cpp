// tests/harness/sim_home_module.cpp
#include "sim_home_module.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>

#include "vorn_frame.h"

SimHomeModule::SimHomeModule(Answer usual) : usual_(usual) {
    pty_.linkAs("/dev/ttyS0");
    reader_ = std::thread([this] { run(); });
}

SimHomeModule::~SimHomeModule() {
    stop_ = true;
    reader_.join();
}

void SimHomeModule::script(const std::vector<Answer>& answers) {
    std::lock_guard lock(guard_);
    script_.insert(script_.end(), answers.begin(), answers.end());
}

void SimHomeModule::watch(std::function<void(const char*, const Bytes&)> watcher) {
    std::lock_guard lock(guard_);
    watcher_ = std::move(watcher);
}

void SimHomeModule::send(const Bytes& bytes) {
    std::lock_guard lock(writeLock_);
    pty_.write(bytes);
}

std::vector<SimHomeModule::Record> SimHomeModule::frames() const {
    std::lock_guard lock(guard_);
    return frames_;
}

std::vector<SimHomeModule::Record> SimHomeModule::acks() const {
    std::lock_guard lock(guard_);
    return acks_;
}

std::vector<SimHomeModule::Record> SimHomeModule::answers() const {
    std::lock_guard lock(guard_);
    return answers_;
}

SimHomeModule::Bytes SimHomeModule::raw() const {
    std::lock_guard lock(guard_);
    return raw_;
}

void SimHomeModule::clear() {
    std::lock_guard lock(guard_);
    frames_.clear();
    acks_.clear();
    answers_.clear();
    raw_.clear();
}

bool SimHomeModule::waitFor(
    const std::function<bool(const std::vector<Record>&, const std::vector<Record>&)>& pred,
    std::chrono::milliseconds timeout) const {
    std::unique_lock lock(guard_);
    return changed_.wait_for(lock, timeout, [&] { return pred(frames_, acks_); });
}

SimHomeModule::Bytes SimHomeModule::Frame(std::uint8_t type, const Bytes& payload, int seq) {
    return BuildVORNFrame(VORNControlByte(3, seq, type), payload);
}

SimHomeModule::Bytes SimHomeModule::ConfigFrame(const Bytes& package, int seq) {
    Bytes payload(1 + package.size(), 0x00);  // command byte 0x00, then the package
    std::copy(package.begin(), package.end(), payload.begin() + 1);
    return Frame(1, payload, seq);
}

SimHomeModule::Bytes SimHomeModule::Broken(Bytes frame) {
    if (!frame.empty()) frame.back() ^= 0x01;
    return frame;
}

SimHomeModule::Bytes SimHomeModule::Package::bytes() const {
    Bytes p(76, 0);
    p[0] = channel;
    p[2] = static_cast<std::uint8_t>(idField >> 8);
    p[3] = static_cast<std::uint8_t>(idField & 0xFF);
    p[4] = static_cast<std::uint8_t>(type >> 8);
    p[5] = static_cast<std::uint8_t>(type & 0xFF);
    p[6] = static_cast<std::uint8_t>(variant >> 8);
    p[7] = static_cast<std::uint8_t>(variant & 0xFF);
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 50), p.begin() + 8);
    for (const auto& [offset, value] : at) p.at(offset) = value;
    return p;
}

void SimHomeModule::answer(std::uint8_t control) {
    Answer a;
    std::function<void(const char*, const Bytes&)> watcher;
    {
        std::lock_guard lock(guard_);
        a = script_.empty() ? usual_ : script_.front();
        if (!script_.empty()) script_.pop_front();
        watcher = watcher_;
    }
    std::uint8_t byte = 0;
    switch (a) {
        case Answer::Ack:
            byte = VORNAckByte(control, VORN_ACK_OK);
            break;
        case Answer::Nack:
            byte = VORNAckByte(control, VORN_ACK_NACK);
            break;
        case Answer::Busy:
            byte = VORNAckByte(control, VORN_ACK_BUSY);
            break;
        case Answer::WrongSequence:
            byte = VORNAckByte(VORNControlByte(0, ((control >> 3) + 1) & 7, 0), VORN_ACK_OK);
            break;
        case Answer::HighBits:
            byte = VORNAckByte(control, VORN_ACK_OK) | 0x40;
            break;
        case Answer::Silence:
            return;
    }
    const Bytes ack(1, byte);
    send(ack);
    {
        std::lock_guard lock(guard_);
        answers_.push_back({ack, Clock::now()});
    }
    if (watcher) watcher("sent", ack);
}

void SimHomeModule::onFrame(const Bytes& frame) {
    std::function<void(const char*, const Bytes&)> watcher;
    {
        std::lock_guard lock(guard_);
        frames_.push_back({frame, Clock::now()});
        watcher = watcher_;
    }
    changed_.notify_all();
    if (watcher) watcher("recv", frame);
    if (VORNCheckCrc(frame.data(), frame.size()) != 0) answer(frame[0]);
}

void SimHomeModule::run() {
    VornFrameAssembler assembler(false);
    while (!stop_) {
        pollfd p{pty_.master(), POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        std::uint8_t buf[512];
        const ssize_t n = ::read(pty_.master(), buf, sizeof buf);
        if (n <= 0) continue;
        const auto now = Clock::now();
        {
            std::lock_guard lock(guard_);
            raw_.insert(raw_.end(), buf, buf + n);
        }
        changed_.notify_all();
        assembler.Feed(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)), now,
                       [&](const VornFrameAssembler::Event& e) {
                           const Bytes bytes(e.bytes.begin(), e.bytes.end());
                           if (e.kind != VornFrameAssembler::Event::Ack) return onFrame(bytes);
                           {
                               std::lock_guard lock(guard_);
                               acks_.push_back({bytes, now});
                           }
                           changed_.notify_all();
                       });
    }
}
