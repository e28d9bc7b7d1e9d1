// src/testmode/testphone.cpp — the automatic phone test's cycles, counters and results.
#include "testphone.h"

#include <mutex>
#include <random>
#include <string>

#include "autotest.h"
#include "etcfile.h"
#include "phone_common.h"
#include "testmode.h"

namespace {

// Plays the part of a user at the station. CountTime adds a second to the counter that fits the
// phone's state, and Tick presses a key when a counter equals the target InitCycle drew for it.
// Acknowledgements arrive separately through CountAck and may also begin a new cycle. The free
// functions at the end forward to one shared PhoneTest.
constexpr int kFixedTalk = 120, kMostTalk = 120, kMostInterval = 10, kMostStations = 4, kMostRing = 30;
constexpr int kRandomKeys[] = {131, 133, 132};
constexpr int kKeyReleased = 0;

enum UiState : int { kIdle = 0, kRinging = 1, kAnswered = 2, kWatching = 3 };
enum AckedOrder : int { kHangUp = 2, kAnswer = 3, kWatch = 4 };

// The test's own generator: seeded once, so that draws in one millisecond differ and the
// process-wide one (which also makes the bus frame ids) is left alone.
int StationDraw(int n) {
    static std::mutex lock;
    static std::mt19937 generator{std::random_device{}()};
    // Each draw changes the generator's state, and draws come from both the GUI thread and the
    // call thread.
    std::lock_guard guard(lock);
    return std::uniform_int_distribution<int>(1, n)(generator);
}

}  // namespace

PhoneTest::PhoneTest(Draw draw, Press press, Ended ended)
    : draw_(std::move(draw)), press_(std::move(press)), ended_(std::move(ended)) {}

void PhoneTest::Start(const PHONE_TEST_INIT_PARAM* param) {
    if (param == nullptr) return;
    {
        std::lock_guard guard(cycleLock_);
        param_ = *param;
        for (std::atomic<int>* field :
             {&state_.status, &state_.time_ring, &state_.time_talk, &state_.key_interval, &state_.interval,
              &state_.callernum, &state_.time_ring_count, &state_.time_talk_count, &state_.time_key_count,
              &state_.interval_count, &state_.test_count, &state_.answer_count, &state_.ok_callin_count,
              &state_.ok_callout_count})
            *field = 0;
        state_.status = 1;
    }
    // Called after the block has released cycleLock_: InitCycle takes the same mutex, which is not
    // recursive, so calling it inside the block would deadlock.
    InitCycle();
}

void PhoneTest::Stop() {
    // Status 2 makes the next Tick return at once, so Finish is not reached and no results are
    // written.
    state_.status = 2;
    ended_();
}

// Draws the targets of one cycle and zeroes the counters measured against them. An interval of 5
// stays 5, while 0 becomes 1 to 10; the talk type works the other way round, since a nonzero value
// means the fixed 120 seconds. time_key_count is left alone, so the random keys keep their rhythm
// across cycles.
void PhoneTest::InitCycle() {
    std::lock_guard guard(cycleLock_);
    state_.time_talk = param_.time_talktype != 0 ? kFixedTalk : draw_(kMostTalk);
    state_.time_talk_count = 0;
    state_.interval = param_.interval != 0 ? param_.interval : draw_(kMostInterval);
    state_.interval_count = 0;
    state_.callernum = param_.callernum != 0 ? param_.callernum : draw_(kMostStations);
    state_.key_interval = param_.key_interval;
    state_.time_ring = draw_(kMostRing);
    state_.time_ring_count = 0;
}

void PhoneTest::CountAck(int order) {
    switch (order) {
        case kAnswer:
            ++state_.ok_callin_count;
            break;
        case kWatch:
            ++state_.ok_callout_count;
            break;
        case kHangUp:
            // An acknowledged hang-up draws new targets even if Tick has just drawn some for the
            // same hang-up.
            InitCycle();
            state_.time_ring_count = 0;
            state_.time_talk_count = 0;
            state_.interval_count = 0;
            break;
        default:
            break;
    }
}

void PhoneTest::CountTime(int phoneUiState) {
    if (param_.key_interval > 0) ++state_.time_key_count;
    switch (phoneUiState) {
        case kIdle:
            ++state_.interval_count;
            break;
        case kRinging:
            ++state_.time_ring_count;
            break;
        case kAnswered:
        // Watching shares the talk counter with an answered call, so time_talk limits both.
        case kWatching:
            ++state_.time_talk_count;
            break;
        default:
            break;
    }
}

void PhoneTest::Tick() {
    if (Running() == 0) return;
    const bool out = param_.test_item == 0 || param_.test_item == 1;
    const bool in = param_.test_item == 0 || param_.test_item == 2;
    auto& s = state_;
    // With time_ring at 3, the third counted second of ringing presses the hook key. Drawn targets
    // are at least 1, so a counter zeroed here cannot match again in the same tick.
    if (in && s.time_ring_count == s.time_ring) {  // answer
        Hook();
        ++s.answer_count;
        s.time_ring_count = 0;
        s.time_talk_count = 0;
        // Drops idle seconds gathered before this call, so the next call-out waits its full
        // interval.
        if (param_.test_item == 0) s.interval_count = 0;
    }
    if ((in || out) && s.time_talk_count == s.time_talk) {  // hang up
        Hook();
        s.time_talk_count = 0;
        InitCycle();
    }
    if (out && s.interval_count == s.interval) {  // call out
        Hook();
        s.interval_count = 0;
        if (param_.test_item == 0) s.time_talk_count = 0;
        ++s.test_count;
    }
    RandomKey();
    // test_count rises as the hook key is pressed, so with count 3 the test ends in the very tick
    // that starts the third call-out.
    if (param_.count != 0 && (s.test_count >= param_.count || s.status == 2)) Finish();
}

void PhoneTest::RandomKey() {
    if (param_.key_interval <= 0 || state_.time_key_count != param_.key_interval) return;
    // draw_ yields 1 to 3, hence the subtraction: a draw of 2 takes index 1, key 133.
    press_(kRandomKeys[draw_(3) - 1]);
    state_.time_key_count = 0;
}

// The last call-out's acknowledgement is still under way, hence the one added.
void PhoneTest::Finish() {
    // Set before ended_ is called, so the callback already finds Running() at 0.
    state_.status = 2;
    const auto text = [](int n) { return std::to_string(n); };
    SetValueToEtcFile(TEST_RESULT_FILE, "callout", "okcount", text(state_.ok_callout_count + 1).c_str());
    SetValueToEtcFile(TEST_RESULT_FILE, "callin", "testcount", text(state_.answer_count).c_str());
    SetValueToEtcFile(TEST_RESULT_FILE, "callin", "okcount", text(state_.ok_callin_count).c_str());
    ended_();
}

namespace {

// The station's test: its own random source, keys to the phone thread.
PhoneTest& StationPhoneTest() {
    // Built on the first call from whichever thread comes first; the language makes that
    // initialisation happen once.
    static PhoneTest test(
        StationDraw, [](int key) { SendKeyMsgToPhoneThr(kKeyReleased, key); }, AutoTestPhoneTestEnded);
    return test;
}

}  // namespace

void startAutoPhoneTest(const PHONE_TEST_INIT_PARAM* parameters) {
    StationPhoneTest().Start(parameters);
}
void stopAutoPhoneTest() {
    StationPhoneTest().Stop();
}
int isAutoPhoneTestRunning() {
    return StationPhoneTest().Running();
}
int getPhoneTestCallerNum() {
    return StationPhoneTest().CallerNum();
}
void countPhoneTestAck(int order) {
    StationPhoneTest().CountAck(order);
}
void countPhoneTestTime(int phoneUiState) {
    StationPhoneTest().CountTime(phoneUiState);
}
// Needs to follow each counted second: the steps compare for equality, so two seconds counted
// without a tick between them could carry a counter past its target.
void autoPhoneTestTick() {
    StationPhoneTest().Tick();
}
