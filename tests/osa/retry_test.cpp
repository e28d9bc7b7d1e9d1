// Start-up steps that a passing refusal kept from working: tried again while refused, said once
// for each cause, and left alone once a try meets no refusal or the caller stops them.
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "eventually.h"
#include "osa_retry.h"
#include "pf_passing.h"

namespace {

using namespace std::chrono_literals;

// A step whose tries meet the given refusals (0: none) in turn, the last one for good; it starts
// when a try meets none.
class Step {
public:
    explicit Step(std::vector<int> refusals) : refusals_(std::move(refusals)) {}
    std::function<bool()> start() {
        return [this] {
            const std::size_t n = tries_++;
            const int refusal = refusals_[std::min(n, refusals_.size() - 1)];
            PF_NotePassingRefusal(refusal);
            return refusal == 0;
        };
    }
    int tries() const { return tries_; }

private:
    const std::vector<int> refusals_;
    std::atomic<int> tries_{0};
};

std::string Waits(const std::string& what, const char* cause) {
    return what + " not started for now (" + cause + "): tried again every 1 s, for 2 min at most\n";
}

class Retries : public testing::Test {
protected:
    void TearDown() override { OSA_StopRetries(); }
};

TEST_F(Retries, AStepRefusedForNowIsTriedAgainUntilItStartsEachCauseSaidOnce) {
    Step step({EMFILE, EMFILE, ENOMEM, 0});
    testing::internal::CaptureStdout();
    EXPECT_FALSE(OSA_StartOrRetryLater("the test list", step.start()));
    const bool started = Eventually([&] { return step.tries() == 4; }, 10s);
    OSA_StopRetries();  // lets the try under way end and say its outcome
    const std::string said = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started) << said;
    EXPECT_EQ(said, Waits("the test list", "Too many open files") + Waits("the test list", "Cannot allocate memory") +
                        "the test list started\n");
}

// A step that fails for another reason, or starts, at its first try is not queued at all: it says
// its own outcome, and nothing is said for it.
TEST_F(Retries, AStepNotRefusedAtItsFirstTryIsNotTriedAgain) {
    for (const bool starts : {true, false}) {
        Step step({0});
        testing::internal::CaptureStdout();
        EXPECT_EQ(OSA_StartOrRetryLater("the test list", [&] { return step.start()() && starts; }), starts);
        std::this_thread::sleep_for(1500ms);  // checking that no second try comes
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(step.tries(), 1) << starts;
    }
}

// A step whose name waits already keeps its place: the second is tried once, as it is asked.
TEST_F(Retries, AStepOfANameThatWaitsIsTriedOnceAndTheFirstGoesOn) {
    Step first({EMFILE, EMFILE, 0});
    Step second({EMFILE});
    testing::internal::CaptureStdout();
    OSA_StartOrRetryLater("the test list", first.start());
    OSA_StartOrRetryLater("the test list", second.start());
    const bool started = Eventually([&] { return first.tries() == 3; }, 10s);
    OSA_StopRetries();  // the try under way ends before the steps do
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(started);
    EXPECT_EQ(second.tries(), 1);
}

TEST_F(Retries, StoppingForgetsTheStepsThatWait) {
    Step step({EMFILE});
    testing::internal::CaptureStdout();
    OSA_StartOrRetryLater("the stopped list", step.start());
    OSA_StartOrRetryOnTick("the stopped page", step.start());
    OSA_StopRetries();
    OSA_RetryOnTick();
    std::this_thread::sleep_for(1500ms);  // checking that no try comes
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(step.tries(), 2);
}

// A step of a thread of its own is tried again by that thread's tick only.
TEST_F(Retries, AStepOfTheTickIsTriedAgainAtEachTickOnly) {
    Step step({EMFILE, EMFILE, 0});
    testing::internal::CaptureStdout();
    EXPECT_FALSE(OSA_StartOrRetryOnTick("the test page", step.start()));
    std::this_thread::sleep_for(1500ms);  // checking that the retry thread leaves it
    EXPECT_EQ(step.tries(), 1);
    for (int tick = 2; tick <= 4; ++tick) {
        OSA_RetryOnTick();
        EXPECT_EQ(step.tries(), std::min(tick, 3)) << "tick " << tick;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              Waits("the test page", "Too many open files") + "the test page started\n");
}

// A step the caller cannot go on without is tried on the caller's thread until it starts, or
// until the caller's stop event.
TEST_F(Retries, AStepWaitedForIsTriedHereUntilItStartsOrTheStop) {
    Step starts({ENFILE, 0});
    testing::internal::CaptureStdout();
    EXPECT_TRUE(OSA_StartOrWait("the test settings", starts.start()));
    EXPECT_EQ(starts.tries(), 2);

    const int stop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_GE(stop, 0);
    const std::uint64_t one = 1;
    ASSERT_EQ(write(stop, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    Step refused({EMFILE});
    EXPECT_FALSE(OSA_StartOrWait("the test line", refused.start(), stop));
    EXPECT_EQ(refused.tries(), 1);
    close(stop);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              Waits("the test settings", "Too many open files in system") + "the test settings started\n" +
                  Waits("the test line", "Too many open files"));
}

}  // namespace
