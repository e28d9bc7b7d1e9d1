// Message boxes: any thread posts, only the owner reads.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "osa_msgbox.h"
#include "osa_thr.h"

namespace {

using namespace std::chrono_literals;

// Exercises message boxes that any thread may post to but only the owning thread may read. SetUp
// makes the test's thread the owner of a new box and TearDown deletes it. Reading goes in a fixed
// order: a peek reports the id and length of the first unread message, OSA_GetMessageData fetches
// it with exactly that length, and OSA_PurgeMessage then removes it. The tests also cover the size
// and capacity limits, waiting, calls from other threads, dead box numbers and deletion during a
// wait.
class MsgBox : public testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs; box is then -1, which
    // OSA_DeInitMsgBox refuses.
    void SetUp() override {
        ASSERT_EQ(OSA_GetSelfThrHandle(&self), 1);
        box = OSA_InitMsgBox(&self);
        ASSERT_GT(box, 0);
    }
    void TearDown() override { OSA_DeInitMsgBox(box); }

    // Peeks without waiting: {id, length}, or {-1, -1} when nothing is unread.
    std::pair<int, int> Peek() {
        int id = -1, len = -1;
        return OSA_PeekMessageEx(box, &id, &len, 0) == 1 ? std::pair{id, len} : std::pair{-1, -1};
    }

    OSA_ThrHndl self = 0;
    int box = -1;
};

TEST_F(MsgBox, NullOwnerIsRefused) {
    EXPECT_EQ(OSA_InitMsgBox(nullptr), -1);
}

TEST_F(MsgBox, SendRefusesBadMessages) {
    const std::array<char, 8192> big{};
    struct Case {
        int id;
        const void* payload;
        int len;
    };
    // One row each for a zero id, a payload one byte over the limit and a negative length. The
    // largest payload accepted is 8191 bytes.
    const Case cases[] = {{0, "x", 1}, {7, big.data(), 8192}, {7, "x", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(OSA_SendMessageEx(box, c.id, c.payload, c.len), 0) << c.id << " " << c.len;
    // A refused post must leave nothing behind in the box.
    EXPECT_EQ(Peek(), std::pair(-1, -1));
    EXPECT_EQ(OSA_SendMessageEx(box, 7, big.data(), 8191), 1);
    EXPECT_EQ(Peek(), std::pair(7, 8191));
}

TEST_F(MsgBox, NullPayloadPostsAMessageOfLengthZero) {
    // The stated length of 5 is ignored because there is no payload to copy.
    EXPECT_EQ(OSA_SendMessageEx(box, 3, nullptr, 5), 1);
    EXPECT_EQ(Peek(), std::pair(3, 0));
}

TEST_F(MsgBox, OwnerLoopFetchesThenPurgesInOrder) {
    ASSERT_EQ(OSA_SendMessageEx(box, 1, "first", 5), 1);
    ASSERT_EQ(OSA_SendMessageEx(box, 2, "second", 6), 1);
    // Reuses id 1 while the first message with that id is still queued, so fetching and purging by
    // id must act on the older one and leave "third" in place.
    ASSERT_EQ(OSA_SendMessageEx(box, 1, "third", 5), 1);
    std::string seen;
    for (int i = 0; i < 3; ++i) {
        const auto [id, len] = Peek();
        ASSERT_GT(len, 0);
        std::array<char, 16> buf{};
        // The fetch has to come first, because an unread message cannot be purged.
        ASSERT_EQ(OSA_GetMessageData(box, id, buf.data(), len), len);
        ASSERT_EQ(OSA_PurgeMessage(box, id), 1);
        // The payload arrives without a terminator, so the string is built from the length.
        seen += std::to_string(id) + ":" + std::string(buf.data(), static_cast<std::size_t>(len)) + " ";
    }
    EXPECT_EQ(seen, "1:first 2:second 1:third ");
    EXPECT_EQ(Peek(), std::pair(-1, -1));
}

TEST_F(MsgBox, WrongLengthFetchLeavesTheMessageUnread) {
    ASSERT_EQ(OSA_SendMessageEx(box, 4, "abcd", 4), 1);
    std::array<char, 8> buf{};
    // The length must equal the stored one: for these 4 bytes both 3 and 5 are refused, and the
    // message remains available for the correct fetch below.
    EXPECT_EQ(OSA_GetMessageData(box, 4, buf.data(), 3), -1);
    EXPECT_EQ(OSA_GetMessageData(box, 4, buf.data(), 5), -1);
    EXPECT_EQ(OSA_PurgeMessage(box, 4), 0);  // unread messages stay
    EXPECT_EQ(Peek(), std::pair(4, 4));
    for (int len : {0, 8193}) EXPECT_EQ(OSA_GetMessageData(box, 4, buf.data(), len), -1);
    EXPECT_EQ(OSA_GetMessageData(box, 4, nullptr, 4), -1);
    EXPECT_EQ(OSA_GetMessageData(box, 4, buf.data(), 4), 4);
    // Reads as a string because buf has 8 zeroed bytes and the payload fills only 4.
    EXPECT_EQ(std::string(buf.data()), "abcd");
    EXPECT_EQ(OSA_PurgeMessage(box, 4), 1);
}

TEST_F(MsgBox, MessageWithoutPayloadIsPurgeableOnceSeen) {
    // Found without waiting, it could never be fetched; seen once, it counts as read.
    ASSERT_EQ(OSA_SendMessageEx(box, 9, nullptr, 0), 1);
    ASSERT_EQ(OSA_SendMessageEx(box, 8, nullptr, 0), 1);
    // OSA_GetMessageData refuses length 0, so the peek itself has to mark the message as read, or
    // the purge below would fail.
    EXPECT_EQ(Peek(), std::pair(9, 0));
    EXPECT_EQ(OSA_PurgeMessage(box, 9), 1);
    EXPECT_EQ(Peek(), std::pair(8, 0));
    EXPECT_EQ(OSA_PurgeMessage(box, 8), 1);
    EXPECT_EQ(Peek(), std::pair(-1, -1));
}

TEST_F(MsgBox, NinetyNineFitAndTheHundredthIsRefused) {
    // The capacity is one less than OSA_MSGBOX_CELLS, so the loop posts ids 1 to 99 and the box is
    // full.
    for (int i = 1; i <= OSA_MSGBOX_CELLS - 1; ++i)
        ASSERT_EQ(OSA_SendMessageEx(box, i, &i, sizeof i), 1) << i;
    EXPECT_EQ(OSA_SendMessageEx(box, 100, nullptr, 0), 0);
    // Purging one makes room again.
    int value = 0;
    // Reading the message is what makes it purgeable; only the purge frees its place.
    ASSERT_EQ(OSA_GetMessageData(box, 1, &value, sizeof value), static_cast<int>(sizeof value));
    ASSERT_EQ(OSA_PurgeMessage(box, 1), 1);
    EXPECT_EQ(OSA_SendMessageEx(box, 100, nullptr, 0), 1);
    // With message 1 gone, message 2 is the first unread one, ahead of the newly posted 100.
    EXPECT_EQ(Peek(), std::pair(2, static_cast<int>(sizeof value)));
}

TEST_F(MsgBox, PeekWaitsForAPostFromAnotherThread) {
    int id = 0, len = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OSA_PeekMessageEx(box, &id, &len, 0), -1);
    EXPECT_EQ(OSA_PeekMessageEx(box, &id, &len, 50), -1);
    // Covers both calls above: the first returns at once and the second waits about 50 ms. The
    // bound of 45 leaves some slack for timing.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 45ms);
    std::thread sender([&] {
        std::this_thread::sleep_for(30ms);
        OSA_SendMessageEx(box, 11, "hi", 2);
        OSA_SendMessageEx(box, 12, nullptr, 0);
    });
    // The post comes about 30 ms into this wait, which must end then and not run for the full 5000
    // ms.
    EXPECT_EQ(OSA_PeekMessageEx(box, &id, &len, 5000), 1);
    EXPECT_EQ(std::pair(id, len), std::pair(11, 2));
    // After the join both messages are certainly posted, so the next peek has a choice and must
    // still report 11.
    sender.join();
    EXPECT_EQ(OSA_PeekMessage(box, &id, &len), 1);  // still the first unread one
    EXPECT_EQ(std::pair(id, len), std::pair(11, 2));
}

TEST_F(MsgBox, OnlyTheOwnerReads) {
    ASSERT_EQ(OSA_SendMessageEx(box, 5, "abc", 3), 1);
    // Runs on a thread of its own, which does not own the box; get() waits for it, so the captured
    // references stay valid.
    std::async(std::launch::async, [&] {
        int id = 0, len = 0;
        char buf[3];
        EXPECT_EQ(OSA_PeekMessageEx(box, &id, &len, 0), -1);
        // This variant answers 0 when refused, where OSA_PeekMessageEx answers -1.
        EXPECT_EQ(OSA_PeekMessage(box, &id, &len), 0);
        EXPECT_EQ(OSA_GetMessageData(box, 5, buf, 3), -1);
        EXPECT_EQ(OSA_PurgeMessage(box, 5), 0);
        EXPECT_EQ(OSA_SendMessageEx(box, 6, nullptr, 0), 1);  // anyone posts
    }).get();
    // The refused calls must not have marked message 5 as read or removed it, and message 6 queues
    // behind it.
    EXPECT_EQ(Peek(), std::pair(5, 3));
}

TEST_F(MsgBox, InvalidBoxesAreRefusedByEveryOperation) {
    // The thread already owns box and may own a second one. Once deleted, its number must stay
    // invalid through the whole loop.
    const int gone = OSA_InitMsgBox(&self);
    ASSERT_EQ(OSA_DeInitMsgBox(gone), 1);
    for (int bad : {0, -1, gone, box + 1000}) {
        int id = 0, len = 0;
        char buf[4];
        EXPECT_EQ(OSA_SendMessageEx(bad, 1, "x", 1), 0) << bad;
        EXPECT_EQ(OSA_PeekMessageEx(bad, &id, &len, 0), -1) << bad;
        EXPECT_EQ(OSA_GetMessageData(bad, 1, buf, 1), -1) << bad;
        EXPECT_EQ(OSA_PurgeMessage(bad, 1), 0) << bad;
        EXPECT_EQ(PrintMsgBox(bad), 0) << bad;
        EXPECT_EQ(OSA_DeInitMsgBox(bad), 0) << bad;
    }
    EXPECT_EQ(PrintMsgBox(box), 1);
}

TEST(MsgBoxLifetime, DeletingABoxWakesItsWaitingOwner) {
    std::promise<int> handle;
    auto owner = std::async(std::launch::async, [&] {
        OSA_ThrHndl me = 0;
        OSA_GetSelfThrHandle(&me);
        const int b = OSA_InitMsgBox(&me);
        // Hands over the number before waiting, since the wait below has no time limit and ends
        // only through a message or the deletion.
        handle.set_value(b);
        int id = 0, len = 0;
        return OSA_PeekMessageEx(b, &id, &len, -1);
    });
    const int b = handle.get_future().get();
    // Gives the owner time to enter its wait. Should the deletion come first, the peek meets an
    // invalid box and also returns -1.
    std::this_thread::sleep_for(20ms);
    // The deletion comes from a thread that does not own the box, and is accepted.
    EXPECT_EQ(OSA_DeInitMsgBox(b), 1);
    ASSERT_EQ(owner.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(owner.get(), -1);
}

}  // namespace
