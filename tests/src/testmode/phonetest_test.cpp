// The automatic phone test in process: scripted call-window states and a scripted random
// source, second by second, with the keys it pressed and what it wrote into "./result.cfg".
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "autotest.h"
#include "controls_fixture.h"
#include "testmode.h"
#include "testphone.h"

namespace phonetest_test {

// These are the states the cases hand to CountTime. The tests expect idle, ring, talk and watch
// seconds to be counted, while kOther stands for a state that counts towards no call, although
// random keys still come in it.
enum Ui : int { kIdle = 0, kRing = 1, kTalk = 2, kWatch = 3, kOther = 5 };
// The same key is expected for calling out, answering and hanging up, so a press is told apart
// only by its second and the state it came in. The random keys are expected as 131 to 133 and
// can't be mistaken for it.
constexpr int kHook = 130;

// A press in the second it came (1-based).
struct Press {
    int second, key;
    // EXPECT_EQ on two vectors of presses needs this, so each case checks key, second, order and
    // number of presses at once.
    bool operator==(const Press&) const = default;
};
// gtest finds this by the argument's type and prints a failing list as {second, key} instead of
// raw bytes.
std::ostream& operator<<(std::ostream& o, const Press& p) {
    return o << "{" << p.second << ", " << p.key << "}";
}

// The test with a random source that answers from a script (1 once it has run out) and records
// what was asked; the presses it made; the working directory in the root's application folder.
class PhoneTestRun : public testing::Test {
protected:
    // The test writes to a relative "./result.cfg", and the working directory belongs to the whole
    // process, so the old one is kept for TearDown. Removing the file lets a test check that none
    // was written.
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        const std::string dir = controlstest::Root().path("/usr/app");
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        std::filesystem::remove("result.cfg");
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    // The callbacks hold only `this` and use members declared further down, so they may run only
    // once the whole fixture is built. That holds here because the tests call Start from their
    // bodies.
    PhoneTest test_{[this](int n) {
                        asked_.push_back(n);
                        // The question is recorded before this, so asked_ is complete even when
                        // the script is empty and the answer falls back to 1.
                        if (draws_.empty()) return 1;
                        const int v = draws_.front();
                        draws_.pop_front();
                        return v;
                    },
                    [this](int key) {
                        presses_.push_back({second_, key});
                    },
                    [this] { ++ended_; }};
    std::deque<int> draws_;
    std::vector<int> asked_;
    std::vector<Press> presses_;
    int second_ = 0;
    int ended_ = 0;

    // The parameter is a copy that ends with this call, so PhoneTest has to take what it needs
    // from the pointer during Start.
    void Start(PHONE_TEST_INIT_PARAM p) { test_.Start(&p); }
    // One second per state, as the desktop drives it.
    void Run(const std::vector<int>& states) {
        for (const int s : states) {
            // Counting up first makes the seconds 1-based, and a press made in CountTime or Tick
            // gets the second being played. The number runs on over several Run calls until a test
            // sets it to 0.
            ++second_;
            test_.CountTime(s);
            test_.Tick();
        }
    }
    // Returns an empty string when the file is missing, because nothing is then read from the
    // stream.
    static std::string File() {
        std::ifstream in("result.cfg");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::vector<int> Repeat(int state, int n) {
        return std::vector<int>(static_cast<std::size_t>(n), state);
    }
    static std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
        std::vector<int> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    }

private:
    std::filesystem::path previous_;
};

TEST_F(PhoneTestRun, ACycleDrawsWhatTheParametersLeaveOpenInItsOrder) {
    // The parameters are positional. Going by the cases, the third is the talk type, the fifth the
    // caller, the sixth the interval and the seventh the key interval. A 0 in the third, fifth or
    // sixth leaves that value to a draw. The ring time is drawn in each case, with 30 asked last.
    struct Case {
        const char* name;
        PHONE_TEST_INIT_PARAM param;
        std::vector<int> asked;
        int talk, interval, caller;
    };
    // Each draws 7, 3, 2, 9 in turn from what is asked.
    const Case cases[] = {
        {"all at random", {1, 0, 0, 5, 0, 0, 0}, {120, 10, 4, 30}, 7, 3, 2},
        {"fixed talk type 5", {1, 0, 5, 5, 0, 0, 0}, {10, 4, 30}, 120, 7, 3},
        {"all given", {1, 0, 1, 5, 4, 6, 2}, {30}, 120, 6, 4},
    };
    for (const Case& c : cases) {
        // Assigning the whole script drops what the case before left over: with a fixed talk type
        // only 7, 3 and 2 are used, and the 9 remains.
        draws_ = {7, 3, 2, 9};
        asked_.clear();
        Start(c.param);
        EXPECT_EQ(asked_, c.asked) << c.name;
        EXPECT_EQ(test_.State().time_talk, c.talk) << c.name;
        EXPECT_EQ(test_.State().interval, c.interval) << c.name;
        EXPECT_EQ(test_.CallerNum(), c.caller) << c.name;
        EXPECT_EQ(test_.State().key_interval, c.param.key_interval) << c.name;
        EXPECT_EQ(test_.Running(), 1) << c.name;
    }
}

TEST_F(PhoneTestRun, EachItemPressesTheHookWhenItsCounterMeetsItsTarget) {
    // In "both: the answer resets the idle count", second 1 is idle and seconds 2 and 3 ring, so
    // the answer comes at 3. The call-out at 5 shows a fresh count of 2; a kept count would have
    // pressed at 4.
    struct Case {
        const char* name;
        int item;
        std::vector<int> states;
        std::vector<Press> presses;
        int calls;    // call-outs started
        int answers;  // incoming calls answered
    };
    // Talk 3 s, interval 2 s, ring 2 s; the next cycle's draws are the same.
    const Case cases[] = {
        {"out: idle, call out, watch, hang up, again",
         1,
         Join({Repeat(kIdle, 2), Repeat(kWatch, 3), Repeat(kIdle, 2), Repeat(kWatch, 1)}),
         {{2, kHook}, {5, kHook}, {7, kHook}},
         2,
         0},
        {"out: a ringing call never answered", 1, Join({Repeat(kRing, 6), Repeat(kIdle, 1)}), {}, 0, 0},
        {"in: ring, answer, talk, hang up; idle never calls",
         2,
         Join({Repeat(kIdle, 4), Repeat(kRing, 2), Repeat(kTalk, 3), Repeat(kIdle, 3)}),
         {{6, kHook}, {9, kHook}},
         0,
         1},
        {"both: the answer resets the idle count",
         0,
         Join({Repeat(kIdle, 1), Repeat(kRing, 2), Repeat(kIdle, 2)}),
         {{3, kHook}, {5, kHook}},
         1,
         1},
        {"both: the call-out resets the talk count",
         0,
         Join({Repeat(kWatch, 2), Repeat(kIdle, 2), Repeat(kWatch, 3)}),
         {{4, kHook}, {7, kHook}},
         1,
         0},
        {"other item: no hook", 7, Join({Repeat(kIdle, 3), Repeat(kRing, 3), Repeat(kTalk, 4)}), {}, 0, 0},
        {"other states count nothing", 1, Join({Repeat(kOther, 5), Repeat(kIdle, 1)}), {}, 0, 0},
    };
    for (const Case& c : cases) {
        // Two cycles of talk, interval and ring. The second set serves the cycle that a hang-up
        // starts, so the targets stay 3, 2 and 2 throughout a case.
        draws_ = {3, 2, 2, 3, 2, 2};
        presses_.clear();
        second_ = 0;
        // The fourth value, the number of calls, is 0 so that no case ends early, and the caller
        // is given so that it takes no draw.
        Start({c.item, 0, 0, 0, 1, 0, 0});
        Run(c.states);
        EXPECT_EQ(presses_, c.presses) << c.name;
        EXPECT_EQ(test_.State().test_count, c.calls) << c.name;
        EXPECT_EQ(test_.State().answer_count, c.answers) << c.name;
    }
}

TEST_F(PhoneTestRun, RandomKeysComeEveryKeyIntervalAlsoInCalls) {
    // Draws 1, 2 and 3 are expected as keys 131, 133 and 132, so the order is not plain addition.
    // With interval 3 the keys fall at 3, 6, 9 and 12, one in each state, and an interval of 0 or
    // below gives none.
    struct Case {
        int keyInterval;
        std::vector<int> states;
        std::vector<Press> presses;
    };
    // After the cycle's draws (talk 100, ring 30) the key draws 1, 2, 3, 1.
    const Case cases[] = {
        {3,
         Join({Repeat(kIdle, 3), Repeat(kTalk, 3), Repeat(kRing, 3), Repeat(kOther, 3)}),
         {{3, 131}, {6, 133}, {9, 132}, {12, 131}}},
        {1, Repeat(kTalk, 2), {{1, 131}, {2, 133}}},
        {0, Repeat(kIdle, 5), {}},
        {-2, Repeat(kIdle, 5), {}},
    };
    for (const Case& c : cases) {
        draws_ = {100, 30, 1, 2, 3, 1};
        presses_.clear();
        second_ = 0;
        // Item 2 never calls out, and talk 100 and ring 30 lie far beyond the 12 seconds played,
        // so no hook press mixes with the random keys.
        Start({2, 0, 0, 0, 1, 9, c.keyInterval});
        Run(c.states);
        EXPECT_EQ(presses_, c.presses) << c.keyInterval;
    }
}

TEST_F(PhoneTestRun, AcknowledgementsCountAnswersAndWatchesAndAHangUpStartsACycle) {
    draws_ = {50, 8, 3, 20};
    Start({0, 0, 0, 0, 0, 0, 0});
    Run(Join({Repeat(kIdle, 2), Repeat(kRing, 4), Repeat(kTalk, 5)}));
    // Only 3 and 4 may count here, 3 for an answered call and 4 for a watched one. The rest must
    // change nothing, and 2 is left out because it starts a new cycle.
    for (const int order : {3, 4, 4, 0, 1, 5, 0x31, -1}) test_.CountAck(order);
    EXPECT_EQ(test_.State().ok_callin_count, 1);
    EXPECT_EQ(test_.State().ok_callout_count, 2);
    EXPECT_EQ(test_.State().time_talk_count, 5);
    draws_ = {60, 9, 4, 25};
    asked_.clear();
    // Order 2 is the hang-up: it draws all four values again and clears the cycle's counters, but
    // the acknowledged totals carry on.
    test_.CountAck(2);
    EXPECT_EQ(asked_, (std::vector<int>{120, 10, 4, 30}));
    EXPECT_EQ(test_.State().time_talk, 60);
    EXPECT_EQ(test_.CallerNum(), 4);
    EXPECT_EQ(test_.State().time_ring, 25);
    EXPECT_EQ(test_.State().time_ring_count + test_.State().time_talk_count + test_.State().interval_count,
              0);
    EXPECT_EQ(test_.State().ok_callin_count, 1);
}

TEST_F(PhoneTestRun, TenAcknowledgedCallOutsEndTheTestWithOkCountTen) {
    Start({1, 0, 1, 10, 2, 1, 0});
    // With an interval of 1 each idle second makes a call, so ten rounds are enough. The limit of
    // 20 keeps a test that never ends from looping forever.
    for (int i = 0; i < 20 && test_.Running() == 1; ++i) {
        Run({kIdle});
        if (test_.Running() == 1) test_.CountAck(4);  // the last one is still under way
    }
    // Only nine acknowledgements are sent, since the tenth call ends the test before its own. The
    // file is still expected to show okcount=10.
    EXPECT_EQ(test_.State().test_count, 10);
    EXPECT_EQ(second_, 10);
    EXPECT_EQ(test_.Running(), 0);
    EXPECT_EQ(ended_, 1);
    EXPECT_EQ(File(), "[callout]\nokcount=10\n[callin]\ntestcount=0\nokcount=0\n");
}

TEST_F(PhoneTestRun, TheCallInRowCountsAnswersMadeAndAcknowledged) {
    std::ofstream("result.cfg") << "[callout]\ntesttime=100\ntestcount=1\nokcount=\n[callin]\ntesttime=100\n"
                                   "testcount=\nokcount=\n";
    draws_ = {2, 1, 2, 1, 2, 1, 2, 1};  // talk 2 s, ring 1 s, every cycle
    Start({0, 0, 0, 1, 1, 5, 0});
    // Each round is one full call: a ringing second brings the answer, and two talking seconds
    // bring the hang-up that draws the next 2 and 1. Three rounds and the start use all eight
    // draws.
    for (int i = 0; i < 3; ++i) {
        Run({kRing});
        test_.CountAck(3);
        Run({kTalk, kTalk});
    }
    Run(Repeat(kIdle, 5));  // the call-out ends the test
    EXPECT_EQ(test_.Running(), 0);
    // Values the file already held, such as testtime=100, must survive, and the empty fields are
    // filled in place.
    EXPECT_EQ(File(),
              "[callout]\ntesttime=100\ntestcount=1\nokcount=1\n[callin]\ntesttime=100\n"
              "testcount=3\nokcount=3\n");
}

TEST_F(PhoneTestRun, CountZeroAndCallInOnlyNeverEndByThemselves) {
    // The first has item 1 with count 0, the second item 2 with count 3. No draws are scripted, so
    // drawn times are 1 second and targets are met many times over.
    for (const PHONE_TEST_INIT_PARAM p :
         {PHONE_TEST_INIT_PARAM{1, 0, 0, 0, 1, 1, 0}, {2, 0, 0, 3, 1, 1, 0}}) {
        Start(p);
        Run(Join({Repeat(kIdle, 30), Repeat(kRing, 40), Repeat(kTalk, 130)}));
        EXPECT_EQ(test_.Running(), 1) << p.test_item;
    }
    EXPECT_FALSE(std::filesystem::exists("result.cfg"));
    EXPECT_EQ(ended_, 0);
}

TEST_F(PhoneTestRun, ANullStartChangesNothingAndAStopWritesNothing) {
    test_.Start(nullptr);
    EXPECT_EQ(test_.Running(), 0);
    EXPECT_TRUE(asked_.empty());
    draws_ = {5, 3, 5};
    Start({1, 0, 0, 1, 0, 4, 0});
    // A null start must leave a running test alone too, so the caller drawn as 3 is still there
    // afterwards.
    test_.Start(nullptr);
    EXPECT_EQ(test_.Running(), 1);
    EXPECT_EQ(test_.CallerNum(), 3);
    test_.Stop();
    EXPECT_EQ(test_.Running(), 0);
    EXPECT_EQ(ended_, 1);
    // Six idle seconds go past the interval of 4, so a test that was still counting would have
    // pressed the hook.
    Run(Repeat(kIdle, 6));
    EXPECT_TRUE(presses_.empty());
    EXPECT_FALSE(std::filesystem::exists("result.cfg"));
}

// The flag after the test ended, with the auto-test page's end callback; monkeys keep it.
TEST_F(PhoneTestRun, TheFlagClearsWhenTheTestEndsUnlessMonkeysRun) {
    PhoneTest test([](int) { return 1; }, [](int) {}, AutoTestPhoneTestEnded);
    // One call with an interval of 1, so a single idle second makes the call and ends the test by
    // its count.
    const PHONE_TEST_INIT_PARAM once{1, 0, 1, 1, 1, 1, 0};
    SetAutoTestStateOn();
    test.Start(&once);
    test.CountTime(kIdle);
    test.Tick();
    EXPECT_EQ(test.Running(), 0);
    EXPECT_EQ(GetAutoTestState(), 0);

    SetAutoTestStateOn();
    test.Start(&once);
    // The second round ends by Stop instead of by the count, and both ways must clear the flag.
    test.Stop();
    EXPECT_EQ(GetAutoTestState(), 0);

    // Monkeys that end at once stand in for the programs, in place of the root's links to the
    // built ones (writing through a link would overwrite the build's programs).
    const std::string dir = controlstest::Root().path("/usr/app/test");
    for (const char* name : {"/_keymonkey", "/_touchmonkey"}) {
        std::filesystem::remove(dir + name);
        std::ofstream(dir + name) << "#!/bin/sh\nexit 0\n";
        // The scripts need the execute bit before they can be started as programs.
        std::filesystem::permissions(dir + name, std::filesystem::perms::owner_all);
    }
    ASSERT_EQ(DealMonkeyTest(1), 1);
    test.Start(&once);
    test.Stop();
    // The phone test has ended, but the flag stays until DealMonkeyTest(0) switches the monkeys
    // off.
    EXPECT_EQ(GetAutoTestState(), 1);
    EXPECT_EQ(DealMonkeyTest(0), 1);
    EXPECT_EQ(GetAutoTestState(), 0);
}

}  // namespace phonetest_test
