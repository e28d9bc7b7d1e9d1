// src/testmode/testphone.h — the automatic phone test: once a second it presses the station's own
// hook key to watch outdoor stations and to answer calls, presses random function keys, counts
// what the bus acknowledged and, after the requested call-outs, writes the counts into
// "./result.cfg". It has no thread of its own: the desktop counts and ticks it on the GUI thread,
// the call thread counts acknowledgements.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>

// The parameters of one test, as the auto-test page fills them.
struct PHONE_TEST_INIT_PARAM {
    int test_item;      // 0 call out and call in, 1 call out only, 2 call in only
    int status;         // not used by the test
    int time_talktype;  // 0: each talk lasts 1..120 s at random; else 120 s
    int count;          // call-outs after which the test ends; 0: never by itself
    int callernum;      // outdoor station to watch; 0: 1..4 at random each cycle
    int interval;       // idle seconds before each call-out; 0: 1..10 at random each cycle
    int key_interval;   // seconds between random key presses; 0 or less: none
};

// The run state. Atomics: the call thread counts acknowledgements while the GUI thread ticks.
struct PHONE_TEST_PARAM {
    std::atomic<int> status{0};  // 1 running, 2 finished
    std::atomic<int> time_ring{0};
    std::atomic<int> time_talk{0};
    std::atomic<int> key_interval{0};
    std::atomic<int> interval{0};
    std::atomic<int> callernum{0};
    std::atomic<int> time_ring_count{0};
    std::atomic<int> time_talk_count{0};
    std::atomic<int> time_key_count{0};
    std::atomic<int> interval_count{0};
    std::atomic<int> test_count{0};        // call-outs started
    std::atomic<int> answer_count{0};      // incoming calls the test answered
    std::atomic<int> ok_callin_count{0};   // answers the bus acknowledged
    std::atomic<int> ok_callout_count{0};  // call-outs the bus acknowledged
};

constexpr const char* TEST_RESULT_FILE = "./result.cfg";

class PhoneTest {
public:
    using Draw = std::function<int(int n)>;      // a value 1..n
    using Press = std::function<void(int key)>;  // a key released, as the hardware sends it
    using Ended = std::function<void()>;         // the test finished or was stopped

    PhoneTest(Draw draw, Press press, Ended ended);

    void Start(const PHONE_TEST_INIT_PARAM* param);  // a null pointer changes nothing
    void Stop();                                     // writes no results
    int Running() const { return state_.status == 1 ? 1 : 0; }
    int CallerNum() const { return state_.callernum; }
    void CountAck(int order);
    void CountTime(int phoneUiState);  // one second
    void Tick();                       // one step, right after CountTime
    const PHONE_TEST_PARAM& State() const { return state_; }

private:
    void InitCycle();
    void Hook() { press_(kHookKey); }
    void RandomKey();
    void Finish();
    static constexpr int kHookKey = 130;

    Draw draw_;
    Press press_;
    Ended ended_;
    std::mutex cycleLock_;  // a new cycle is drawn on either thread
    PHONE_TEST_INIT_PARAM param_{};
    PHONE_TEST_PARAM state_;
};
