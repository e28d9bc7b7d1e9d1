// tests/harness/sim_home_module.cpp
#include "sim_home_module.h"

#include <algorithm>

// Plays the home-automation module at the far end of the station's serial line. Each read goes
// through onRead into the assembler; acknowledgement bytes are only recorded, while frames go on
// to onFrame, which records them and has answer() reply to those with a good CRC. The static
// builders make the module's own messages, which a test passes to send(). The script and the
// watcher have a mutex each, as the test's thread sets them while the reader thread uses them.
// line_ is the last member, so its callback finds the others alive.
SimHomeModule::SimHomeModule(Answer usual)
    : usual_(usual), line_("/dev/ttyS0", [this](std::span<const std::uint8_t> bytes, Clock::time_point at) {
          onRead(bytes, at);
      }) {}

SimHomeModule::~SimHomeModule() = default;

void SimHomeModule::script(const std::vector<Answer>& answers) {
    std::lock_guard lock(guard_);
    // Appended to what is still waiting, not put in its place.
    script_.insert(script_.end(), answers.begin(), answers.end());
}

void SimHomeModule::watch(std::function<void(const char*, const Bytes&)> watcher) {
    // tellWatcher holds this mutex during the call, which makes the replacement wait for a running
    // one. A watcher must therefore not call watch() itself, as it would wait for its own end.
    std::lock_guard lock(watching_);
    watcher_ = std::move(watcher);
}

void SimHomeModule::tellWatcher(const char* direction, const Bytes& bytes) {
    std::lock_guard lock(watching_);
    if (watcher_) watcher_(direction, bytes);
}

void SimHomeModule::send(const Bytes& bytes) {
    line_.send(bytes);
}

std::vector<SimHomeModule::Record> SimHomeModule::frames() const {
    return recorded_.list(kFrames);
}

std::vector<SimHomeModule::Record> SimHomeModule::acks() const {
    return recorded_.list(kAcks);
}

std::vector<SimHomeModule::Record> SimHomeModule::answers() const {
    return recorded_.list(kAnswers);
}

SimHomeModule::Bytes SimHomeModule::raw() const {
    return recorded_.raw();
}

void SimHomeModule::clear() {
    recorded_.clear();
}

// The predicate sees the station's frames and acknowledgements, but not the answers this module
// gave.
bool SimHomeModule::waitFor(
    const std::function<bool(const std::vector<Record>&, const std::vector<Record>&)>& pred,
    std::chrono::milliseconds timeout) const {
    return recorded_.waitFor(
        [&](const auto& lists, const Bytes&) { return pred(lists[kFrames], lists[kAcks]); }, timeout);
}

SimHomeModule::Bytes SimHomeModule::Frame(std::uint8_t type, const Bytes& payload, int seq) {
    return BuildVORNFrame(VORNControlByte(3, seq, type), payload);
}

SimHomeModule::Bytes SimHomeModule::ConfigFrame(const Bytes& package, int seq) {
    Bytes payload(1 + package.size(), 0x00);  // command byte 0x00, then the package
    std::copy(package.begin(), package.end(), payload.begin() + 1);
    return Frame(1, payload, seq);
}

SimHomeModule::Bytes SimHomeModule::SystemInfoReply(int major, int minor, int patch, std::uint16_t serialHigh,
                                                    std::uint32_t serialLow, int seq) {
    // The version takes 16 bits: one for major, four for minor, eleven for patch; higher bits are
    // cut off. Version 1.2.300 gives 0x80 | 0x10 | 0x01 = 0x91, then 0x2C. The serial number
    // follows, highest byte first.
    const Bytes payload = {
        0x10,
        0x00,
        0x00,
        0x00,
        0x00,
        static_cast<std::uint8_t>((major & 1) << 7 | (minor & 0x0F) << 3 | ((patch >> 8) & 7)),
        static_cast<std::uint8_t>(patch & 0xFF),
        static_cast<std::uint8_t>(serialHigh >> 8),
        static_cast<std::uint8_t>(serialHigh & 0xFF),
        static_cast<std::uint8_t>(serialLow >> 24),
        static_cast<std::uint8_t>(serialLow >> 16),
        static_cast<std::uint8_t>(serialLow >> 8),
        static_cast<std::uint8_t>(serialLow & 0xFF)};
    return SystemFrame(payload, seq);
}

SimHomeModule::Bytes SimHomeModule::RunFrame(int packages, int seq) {
    // The package count goes high byte first: 300 becomes 0x01, 0x2C.
    return SystemFrame(
        {0x50, 0x00, static_cast<std::uint8_t>(packages >> 8), static_cast<std::uint8_t>(packages)}, seq);
}

SimHomeModule::Bytes SimHomeModule::ChannelStatus(std::uint8_t channel, std::uint8_t datapoint,
                                                  const Bytes& data, int seq) {
    // The first payload byte stays 0x00, ahead of the channel, the datapoint and the data.
    Bytes payload(3 + data.size(), 0x00);
    payload[1] = channel;
    payload[2] = datapoint;
    std::copy(data.begin(), data.end(), payload.begin() + 3);
    return StatusFrame(payload, seq);
}

SimHomeModule::Bytes SimHomeModule::SecurityInfo(std::uint8_t more, std::uint8_t entry, std::uint8_t type,
                                                 std::uint8_t item, char digit, const std::string& text,
                                                 int seq) {
    // Types 1 to 3 have two more bytes before the text: index 9 stays 0 and index 10 holds the
    // digit. The text then starts at 11, otherwise at 9, and digit is ignored.
    const bool digits = type >= 1 && type <= 3;
    Bytes payload(9 + (digits ? 2 : 0) + text.size(), 0x00);
    const std::uint8_t head[] = {0xF9, 0x00, 0x00, 0x00, 0x00, more, entry, type, item};
    std::copy(std::begin(head), std::end(head), payload.begin());
    if (digits) payload[10] = static_cast<std::uint8_t>(digit);
    // Placed by counting back from the end, which fits both layouts: type 1 with a text of two
    // characters makes 13 bytes, the text at 11 and 12.
    std::copy(text.begin(), text.end(), payload.end() - static_cast<std::ptrdiff_t>(text.size()));
    return SecurityFrame(payload, seq);
}

SimHomeModule::Bytes SimHomeModule::SecurityNotice(std::uint8_t type, int seq) {
    return SecurityFrame({0xF7, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, type}, seq);
}

SimHomeModule::Bytes SimHomeModule::Broken(Bytes frame) {
    // One flipped bit in the CRC at the frame's end leaves control byte, length and payload as
    // they were, so the frame still has its full size.
    if (!frame.empty()) frame.back() ^= 0x01;
    return frame;
}

SimHomeModule::Bytes SimHomeModule::Package::bytes() const {
    // A package has 76 bytes whatever the channel; places not written stay 0, and the 16-bit
    // fields go high byte first.
    Bytes p(76, 0);
    p[0] = channel;
    p[2] = static_cast<std::uint8_t>(idField >> 8);
    p[3] = static_cast<std::uint8_t>(idField & 0xFF);
    p[4] = static_cast<std::uint8_t>(type >> 8);
    p[5] = static_cast<std::uint8_t>(type & 0xFF);
    p[6] = static_cast<std::uint8_t>(variant >> 8);
    p[7] = static_cast<std::uint8_t>(variant & 0xFF);
    // The name has bytes 8 to 57: a longer one is cut at 50 bytes, a shorter one is followed by
    // zeros.
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 50), p.begin() + 8);
    // Written last and in order, so an entry here overrides the fields above and any earlier entry
    // for its offset. An offset past 75 throws.
    for (const auto& [offset, value] : at) p.at(offset) = value;
    return p;
}

SimHomeModule::Package SimHomeModule::ChannelPackage(const Channel& c) {
    // 0x0478 is 1120 + 24, the class with the configuration version in its low bits; 0x01C0 is 448
    // with 0 there.
    constexpr std::uint16_t kNamedId = 0x0478, kPlainId = 0x01C0;  // channel classes 1120 and 448
    Package p;
    p.channel = c.channel;
    p.idField = c.channel < 16 ? kNamedId : kPlainId;
    p.type = c.type;
    p.variant = c.subType;
    p.name = c.name;
    // Keeps the low byte only, so callers shift the one they want down: option 0x0123 of type 96
    // puts 0x01 at 67 and 0x23 at 68.
    const auto byte = [&p](std::size_t at, std::uint32_t v) {
        p.at.emplace_back(at, static_cast<std::uint8_t>(v));
    };
    byte(60, c.scene);
    // The device type decides where the option goes. A type without a case gets no option byte
    // here.
    switch (c.type) {
        case 53:
            byte(63, c.option);
            break;
        case 54:
            byte(64, c.option);
            break;
        case 56:
        case 91:
            byte(65, c.option);
            break;
        case 55:
            byte(66, c.option);
            break;
        case 96:
            byte(67, c.option >> 8);
            byte(68, c.option);
            break;
        case 132:
            byte(69, c.option);
            byte(70, c.dictId >> 8);
            byte(71, c.dictId);
            // Highest byte first: key 0x11223344 puts 0x11 at 72 and 0x44 at 75, the package's
            // last byte.
            for (int i = 0; i < 4; ++i) byte(72 + static_cast<std::size_t>(i), c.dictKey >> (24 - 8 * i));
            break;
        default:
            break;
    }
    // This has to come after the scene's entry, as bytes() lets the later one win: channel 30 with
    // scene 7 and option 0x0105 ends with 1 at 59 and 5 at 60.
    if (c.channel >= 30) {  // the option of the channels from 30 on, over the scene's byte
        byte(59, c.option >> 8);
        byte(60, c.option);
    }
    return p;
}

std::vector<SimHomeModule::Bytes> SimHomeModule::Download(const std::vector<Channel>& channels, int seq) {
    // The clear frame takes seq itself and each later frame one more: from 0, two channels give 0
    // for clear, 1 and 2 for the packages, 3 for run. An empty list gives a clear frame and a run
    // frame with count 0.
    std::vector<Bytes> frames = {ClearFrame(seq)};
    for (const Channel& c : channels) frames.push_back(ConfigFrame(ChannelPackage(c).bytes(), ++seq));
    frames.push_back(RunFrame(static_cast<int>(channels.size()), ++seq));
    return frames;
}

std::optional<SimHomeModule::Write> SimHomeModule::WriteOf(const Bytes& frame) {
    // Writes go in channel frames (the control byte's low three bits 1): a system frame's
    // payload may start alike.
    constexpr std::uint8_t kWriteHeader = 0x10, kTypeBits = 0x07, kChannelFrame = 1;
    // Nine bytes are the control byte, two of length, 10 CH FC, one data byte and two of CRC;
    // anything shorter is turned away before it is indexed.
    if (frame.size() < 9 || VORNCheckCrc(frame.data(), frame.size()) == 0) return std::nullopt;
    if ((frame[0] & kTypeBits) != kChannelFrame) return std::nullopt;
    const std::size_t length = static_cast<std::size_t>(frame[1] << 8 | frame[2]);
    // The length counts the payload alone, without the three bytes before it and the two of CRC.
    // With length 6 the frame has 11 bytes, and the data are those at 6 to 8.
    if (length < 3 || frame.size() != length + 5 || frame[3] != kWriteHeader) return std::nullopt;
    return Write{frame[4], frame[5],
                 Bytes(frame.begin() + 6, frame.begin() + 3 + static_cast<std::ptrdiff_t>(length))};
}

std::vector<SimHomeModule::Write> SimHomeModule::writes() const {
    std::vector<Write> out;
    for (const Record& r : frames())
        if (auto w = WriteOf(r.bytes); w && FirstAttempt(r)) out.push_back(*w);
    return out;
}

bool SimHomeModule::waitForWrite(const Write& w, std::chrono::milliseconds timeout) const {
    return waitFor(
        [&w](const std::vector<Record>& frames, const std::vector<Record>&) {
            // Any attempt will do here, also a retry that writes() leaves out, and so will a write
            // recorded before the call.
            return std::any_of(frames.begin(), frames.end(),
                               [&w](const Record& r) { return WriteOf(r.bytes) == w; });
        },
        timeout);
}

void SimHomeModule::answer(std::uint8_t control) {
    // Checked before the script is touched, so no entry is used up meanwhile; a scripted Silence
    // does use up its entry.
    if (silent_) return;
    Answer a;
    {
        // Held only to pick the answer; sending and the watcher's call come after it is released.
        std::lock_guard lock(guard_);
        a = script_.empty() ? usual_ : script_.front();
        if (!script_.empty()) script_.pop_front();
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
            // The sequence number sits in bits 3 to 5, and the mask wraps it and drops the retry
            // bits: control 0xF9 has number 7, and (31 + 1) & 7 gives 0.
            byte = VORNAckByte(VORNControlByte(0, ((control >> 3) + 1) & 7, 0), VORN_ACK_OK);
            break;
        case Answer::HighBits:
            byte = VORNAckByte(control, VORN_ACK_OK) | 0x40;
            break;
        case Answer::Silence:
            // Leaves before the recording below, so answers() lists only bytes that were sent.
            return;
    }
    const Bytes ack(1, byte);
    send(ack);
    recorded_.add(kAnswers, {ack, Clock::now()});
    tellWatcher("sent", ack);
}

void SimHomeModule::onFrame(const Bytes& frame) {
    recorded_.add(kFrames, {frame, Clock::now()});
    tellWatcher("recv", frame);
    // A frame with a bad CRC is recorded and shown but gets no answer, and the script keeps its
    // next entry for the next good frame.
    if (VORNCheckCrc(frame.data(), frame.size()) != 0) answer(frame[0]);
}

void SimHomeModule::onRead(std::span<const std::uint8_t> bytes, Clock::time_point at) {
    recorded_.addRaw(bytes.data(), bytes.size());
    assembler_.Feed(bytes, at, [&](const VornFrameAssembler::Event& e) {
        const Bytes received(e.bytes.begin(), e.bytes.end());
        // Whatever the assembler does not call an acknowledgement is treated as a frame.
        // Acknowledgements carry the time of the read, frames the time at which onFrame records
        // them.
        if (e.kind != VornFrameAssembler::Event::Ack) return onFrame(received);
        recorded_.add(kAcks, {received, at});
    });
}
