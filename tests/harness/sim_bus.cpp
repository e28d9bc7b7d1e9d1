// tests/harness/sim_bus.cpp
#include "sim_bus.h"

#include <algorithm>

#include "pcba_fixture.h"

// Plays the far end of the station's serial line for a test. Bytes the station writes reach onRead
// on the line's reader thread, are kept raw, cut into frames by the assembler and handed to
// onFrame, which records, acknowledges and, for an own-address query, replies. The test's thread
// builds frames with the static builders, sends them, and reads or waits on what the recorder
// holds. keltix_ picks the frame layout throughout. line_ is the last member, so that the others
// exist before its callback can run and outlive it at destruction.
SimBus::SimBus(bool keltix)
    : keltix_(keltix),
      assembler_(keltix),
      line_("/dev/ttyS1", [this](std::span<const std::uint8_t> bytes, auto) { onRead(bytes); }) {}

SimBus::~SimBus() = default;

// Parses the bytes anew on each call; a frame the analyser rejects gives -1, which no one-byte
// order can equal.
int SimBus::Frame::order(bool keltix) const {
    if (keltix) {
        CALL_MSG_EX_S m{};
        return AnalyseBusFrameEx(bytes.data(), &m) != nullptr ? m.order : -1;
    }
    CALL_MSG_S m{};
    return AnalyseBusFrame(bytes.data(), &m) != nullptr ? m.order : -1;
}

void SimBus::setOwnAddressReport(const Bytes& report) {
    // The reader thread copies the report in onFrame while a test may be replacing it.
    std::lock_guard lock(guard_);
    ownAddress_ = report;
}

void SimBus::send(const Bytes& bytes) {
    line_.send(bytes);
}

namespace {

// A message of either layout with the fields both share.
template <typename Msg, typename Addr>
Msg Message(std::uint8_t order, Addr dst, std::uint8_t frameid, const Bytes& data) {
    // Zeroed first, so that the flags and the data bytes past len are 0 unless the caller sets
    // them.
    Msg m{};
    m.order = order;
    // The length travels in one byte, so data has at most 255 bytes and has to fit m.data.
    m.len = static_cast<std::uint8_t>(data.size());
    m.frameid = frameid;
    m.dstaddr = dst;
    std::copy(data.begin(), data.end(), m.data.begin());
    return m;
}

// The builder fills a buffer of fixed size and returns the length used; only those n bytes belong
// to the frame.
Bytes Wire(const BusFrameBuf& out, std::size_t n) {
    return Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace

Bytes SimBus::VallornFrame(std::uint8_t order, std::array<std::uint8_t, 2> dst,
                           std::array<std::uint8_t, 2> src, std::uint8_t frameid, const Bytes& data,
                           std::uint8_t flag) {
    auto m = Message<CALL_MSG_S>(order, dst, frameid, data);
    m.flag = flag;
    BusFrameBuf out;
    return Wire(out, BuildBusFrame(m, src, out));
}

Bytes SimBus::KeltixFrame(std::uint8_t order, std::array<std::uint8_t, 3> dst,
                          std::array<std::uint8_t, 3> src, std::uint8_t frameid, const Bytes& data,
                          std::uint8_t flag7, std::uint8_t flag6) {
    auto m = Message<CALL_MSG_EX_S>(order, dst, frameid, data);
    m.flag7 = flag7;
    m.flag6 = flag6;
    BusFrameBuf out;
    return Wire(out, BuildBusFrameEx(m, src, out));
}

Bytes SimBus::Ack(const Bytes& frame) {
    // The order at index 3 and the last byte tie the acknowledgement to this one frame. at()
    // throws on a frame too short to have an order.
    const BusAck ack = BuildBusAck(frame.at(3), frame.back());
    return Bytes(ack.begin(), ack.end());
}

std::vector<SimBus::Frame> SimBus::frames() const {
    return recorded_.list(kFrames);
}

std::vector<SimBus::Frame> SimBus::dataFrames() const {
    auto all = frames();
    std::erase_if(all, [](const Frame& f) { return f.isAck(); });
    return all;
}

std::vector<SimBus::Frame> SimBus::DataFramesOnce(const std::vector<Frame>& all) {
    std::vector<Frame> once;
    for (const Frame& f : all)
        if (!f.isAck() && (once.empty() || once.back().bytes != f.bytes)) once.push_back(f);
    return once;
}

std::vector<SimBus::Frame> SimBus::acks() const {
    auto all = frames();
    std::erase_if(all, [](const Frame& f) { return !f.isAck(); });
    return all;
}

std::vector<SimBus::Frame> SimBus::acksSent() const {
    return recorded_.list(kAcksSent);
}

Bytes SimBus::raw() const {
    return recorded_.raw();
}

std::uint8_t SimBus::fixtureSend(const Bytes& data) {
    // Counts up from 0x40 and wraps from 0xFF to 0x00, so an id comes round again after 256
    // requests.
    const std::uint8_t frameid = fixtureFrameId_++;
    send(FixtureRequest(keltix_, frameid, data));
    return frameid;
}

std::vector<Bytes> SimBus::FixtureRepliesIn(bool keltix, const std::vector<Frame>& all,
                                            std::uint8_t frameid) {
    std::vector<Bytes> out;
    // Frames that are no fixture reply, or answer another request, are passed over. A reply
    // written twice is listed twice.
    for (const Frame& f : all)
        if (const auto reply = FixtureReplyOf(keltix, f.bytes); reply && reply->frameid == frameid)
            out.push_back(reply->data);
    return out;
}

std::vector<Bytes> SimBus::fixtureReplies(std::uint8_t frameid) const {
    return FixtureRepliesIn(keltix_, frames(), frameid);
}

bool SimBus::waitFixtureReplies(std::uint8_t frameid, std::size_t count,
                                std::chrono::milliseconds timeout) const {
    return waitFor(
        [&](const std::vector<Frame>& all) {
            // Counts over the whole record, so replies that came before the wait began count too.
            return FixtureRepliesIn(keltix_, all, frameid).size() >= count;
        },
        timeout);
}

bool SimBus::fixtureUnlock(std::chrono::milliseconds timeout) {
    // The request 0x00 fetches a challenge, and the answer to it is computed from that reply and
    // the seed. Each of the two waits gets the full timeout, so the call may take twice as long.
    // Nothing may call clear() meanwhile, since front() needs the reply still recorded.
    const std::uint8_t challenge = fixtureSend({0x00});
    if (!waitFixtureReplies(challenge, 1, timeout)) return false;
    const std::uint8_t response =
        fixtureSend(FixtureResponse(fixtureReplies(challenge).front(), FixtureSeed(keltix_)));
    if (!waitFixtureReplies(response, 1, timeout)) return false;
    return fixtureReplies(response).front() == Bytes{0x01, 0x01};
}

void SimBus::clear() {
    recorded_.clear();
}

bool SimBus::waitFor(const std::function<bool(const std::vector<Frame>&)>& pred,
                     std::chrono::milliseconds timeout) const {
    return recorded_.waitFor([&](const auto& lists, const Bytes&) { return pred(lists[kFrames]); }, timeout);
}

bool SimBus::waitForRaw(const std::function<bool(const Bytes&)>& pred,
                        std::chrono::milliseconds timeout) const {
    return recorded_.waitFor([&](const auto&, const Bytes& raw) { return pred(raw); }, timeout);
}

void SimBus::onFrame(const Bytes& frame) {
    const Frame f{frame, std::chrono::steady_clock::now()};
    // Recorded before any answer goes out, so a frame is listed even when it is not acknowledged.
    recorded_.add(kFrames, f);
    std::optional<Bytes> report;
    {
        // Copied out under the lock, which is free again before anything is sent.
        std::lock_guard lock(guard_);
        report = ownAddress_;
    }
    // An acknowledgement is never acknowledged in turn.
    if (f.isAck()) return;
    if (autoAck_) {
        const Bytes ack = Ack(frame);
        send(ack);
        recorded_.add(kAcksSent, {ack, std::chrono::steady_clock::now()});
    }
    const std::size_t head = keltix_ ? BUS_FRAME_EX_HEAD : BUS_FRAME_HEAD;
    // The data starts at head; the size check comes before frame[head] is read and leaves room for
    // a byte after it.
    const bool query =
        frame[3] == CMD_PRIVATE && frame.size() > head + 1 && frame[head] == INTRA_CMD_QUERY_INDOOR_NUM;
    if (!query || !report) return;
    // Every byte starts as the command and all but the first are then overwritten: a report of 5,
    // 6 gives 129, 5, 6.
    Bytes data(1 + report->size(), PRIV_PHONE_LOCALADDR);
    std::copy(report->begin(), report->end(), data.begin() + 1);
    send(keltix_ ? KeltixFrame(CMD_PRIVATE, {0, 0, 0}, {0, 0, 0}, 0, data)
                 : VallornFrame(CMD_PRIVATE, {0, 0}, {0, 0}, 0, data));
}

void SimBus::onRead(std::span<const std::uint8_t> bytes) {
    // Kept before assembling, so raw() also holds bytes that never make up a frame. One read may
    // complete no frame, one or several.
    recorded_.addRaw(bytes.data(), bytes.size());
    assembler_.Feed(
        bytes, [this](std::span<const std::uint8_t> frame) { onFrame(Bytes(frame.begin(), frame.end())); });
}
