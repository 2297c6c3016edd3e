// NetSock's message rings and named allocator: the two load limits, the
// wrap of the slots, a message too long for its taker, the blocks' names
// and count, and a producer thread against the main thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/netsock_queue.h"
#include "runtime/le32.h"

namespace {

// Drives the message ring through a small wrapper that sets it up and clears it again, and checks
// the allocator that its slots' blocks come from. A pushed value is stored both as the message's
// bytes and as its sender id, so each pop can tell whether the two still belong together. The
// allocator's counts cover the whole process, so tests compare them with an earlier reading. The
// last test puts a second thread on the pushing side.
struct Ring {
    NetSockQueue q;
    Ring() { netsock_QueueInit(&q); }
    ~Ring() { netsock_QueueClear(&q); }
    NetSockPush push(uint32_t value, uint32_t option = 0) {
        uint8_t b[4];
        le32_Write(b, value);
        return netsock_QueuePush(b, 4, &q, value, 7, option);
    }
    // The value popped, or -1 when empty.
    int64_t pop() {
        uint8_t b[4];
        uint32_t size = 0, from = 0, to = 0;
        // A message too long for the buffer would also end up as -1 here, so this helper suits
        // rings that hold four-byte messages.
        if (netsock_QueuePop(b, sizeof b, &size, &q, &from, &to) != 1) return -1;
        EXPECT_EQ(size, 4u);
        EXPECT_EQ(from, le32_Read(b));
        EXPECT_EQ(to, 7u);
        return le32_Read(b);
    }
};

TEST(NetSockQueue, FromTwoThousandAndFortyEightWaitingDataDropsButANoticeIsStored) {
    Ring r;
    for (uint32_t i = 0; i < 2048; ++i) ASSERT_EQ(r.push(i, kNetSockDropable), NetSockPush::Stored);
    // The limit of 2048 applies only to messages pushed as dropable. A notice passes it, and the
    // drop counter rises for the refused one alone.
    EXPECT_EQ(r.push(2048, kNetSockDropable), NetSockPush::Load);
    EXPECT_EQ(r.push(5000), NetSockPush::Stored);
    EXPECT_EQ(netsock_QueueCount(&r.q), 2049);
    EXPECT_EQ(netsock_QueueDropped(&r.q), 1u);
    for (uint32_t i = 0; i < 2048; ++i) ASSERT_EQ(r.pop(), i);
    EXPECT_EQ(r.pop(), 5000);
    EXPECT_EQ(r.pop(), -1);
}

TEST(NetSockQueue, FourThousandAndEightySixWaitingAreFullUntilOneIsTaken) {
    Ring r;
    for (uint32_t i = 0; i < 4086; ++i) ASSERT_EQ(r.push(i), NetSockPush::Stored);
    // The ring refuses ten short of its 4096 slots, whatever the option. The refused 4086 leaves
    // no gap or trace: 4087 comes out right after 4085.
    EXPECT_EQ(r.push(4086), NetSockPush::Full);
    EXPECT_EQ(r.pop(), 0);
    EXPECT_EQ(r.push(4087), NetSockPush::Stored);
    EXPECT_EQ(netsock_QueueCount(&r.q), 4086);
    for (uint32_t i = 1; i < 4086; ++i) ASSERT_EQ(r.pop(), i);
    EXPECT_EQ(r.pop(), 4087);
}

TEST(NetSockQueue, PushesAndPopsWrapInOrder) {
    Ring r;
    // Part filled first, so that the slots wrap in the middle of a batch.
    for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(r.push(i), NetSockPush::Stored);
    for (uint32_t i = 1000; i < 1000 + 4096; ++i) {
        ASSERT_EQ(r.push(i), NetSockPush::Stored);
        ASSERT_EQ(r.pop(), i - 1000);
    }
    // 4096 pops bring the read index once round to 0, and 5096 pushes leave the write index at
    // 5096 - 4096 = 1000. The thousand values between them are still waiting.
    EXPECT_EQ(r.q.read, 0u);
    EXPECT_EQ(r.q.write, 1000u);
    for (uint32_t i = 4096; i < 5096; ++i) ASSERT_EQ(r.pop(), i);
    EXPECT_EQ(r.pop(), -1);
}

TEST(NetSockQueue, AMessageTooLongForItsTakerIsDroppedAndTheNextComes) {
    Ring r;
    const std::vector<uint8_t> big(100, 0xAB);
    ASSERT_EQ(netsock_QueuePush(big.data(), 100, &r.q, 1, 0, 0), NetSockPush::Stored);
    ASSERT_EQ(r.push(42), NetSockPush::Stored);
    uint8_t small[8] = {};
    // Starting from 9 shows that the pop itself sets all three to 0 when it drops a message.
    uint32_t size = 9, from = 9, to = 9;
    EXPECT_EQ(netsock_QueuePop(small, sizeof small, &size, &r.q, &from, &to), -1);
    EXPECT_EQ(size + from + to, 0u);
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(r.pop(), 42);
}

TEST(NetSockQueue, ASlotKeepsItsBlockUpTo8KbForTheNextMessage) {
    Ring r;
    // One round of the slots makes their blocks.
    for (uint32_t i = 0; i < kNetSockQueueSlots; ++i) {
        ASSERT_EQ(r.push(i), NetSockPush::Stored);
        ASSERT_EQ(r.pop(), i);
    }
    const NetSockAllocStats warm = netsock_AllocStats();
    for (uint32_t i = 0; i < 3 * kNetSockQueueSlots; ++i) {
        ASSERT_EQ(r.push(i), NetSockPush::Stored);
        ASSERT_EQ(r.pop(), i);
    }
    EXPECT_EQ(netsock_AllocStats().count, warm.count);
    // One byte above what a slot may keep, so its block is freed when the message is taken.
    const std::vector<uint8_t> big(kNetSockQueueKeep + 1, 7);
    std::vector<uint8_t> out(big.size());
    uint32_t size, from, to;
    ASSERT_EQ(netsock_QueuePush(big.data(), static_cast<uint32_t>(big.size()), &r.q, 0, 0, 0), NetSockPush::Stored);
    ASSERT_EQ(netsock_QueuePop(out.data(), static_cast<uint32_t>(out.size()), &size, &r.q, &from, &to), 1);
    EXPECT_EQ(out, big);
    // The large block went; the small one it replaced is gone too.
    EXPECT_EQ(netsock_AllocStats().count, warm.count - 1);
}

TEST(NetSockQueue, ARingWithoutSlotsRefusesAndIsEmpty) {
    NetSockQueue q;
    uint8_t b[4] = {1, 2, 3, 4};
    EXPECT_EQ(netsock_QueuePush(b, 4, &q, 0, 0, 0), NetSockPush::NoBuffer);
    // The empty message is sorted out before the missing slots are noticed, hence a different
    // result.
    EXPECT_EQ(netsock_QueuePush(b, 0, &q, 0, 0, 0), NetSockPush::Ignored);
    uint32_t size, from, to;
    EXPECT_EQ(netsock_QueuePop(b, 4, &size, &q, &from, &to), 0);
}

TEST(NetSockAlloc, BlocksAreNamedCountedAndReported) {
    const NetSockAllocStats before = netsock_AllocStats();
    // A request for 0 bytes still gets a block and counts as 1, which makes the total below 1 +
    // 300 = 301.
    void* a = netsock_Alloc(0, kNetSockZeroFill, "first");
    void* b = netsock_Alloc(300, kNetSockZeroFill, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(a)[0], 0);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(static_cast<uint8_t*>(b)[i], 0);
    const NetSockAllocStats held = netsock_AllocStats();
    EXPECT_EQ(held.count, before.count + 2);
    EXPECT_EQ(held.total, before.total + 301);
    std::vector<std::pair<std::string, uint64_t>> lines;
    netsock_AllocReport(
        [](const char* name, uint64_t size, void* user) {
            static_cast<std::vector<std::pair<std::string, uint64_t>>*>(user)->emplace_back(name, size);
        },
        &lines);
    ASSERT_GE(lines.size(), 2u);
    // Blocks held elsewhere in the process may be listed first, so only the last two lines are
    // compared. They come in the order of allocation, and a null name is reported as an empty one.
    EXPECT_EQ(lines[lines.size() - 2], std::make_pair(std::string("first"), uint64_t{1}));
    EXPECT_EQ(lines.back(), std::make_pair(std::string(""), uint64_t{300}));
    netsock_Free(a);
    netsock_Free(nullptr);
    netsock_Free(b);
    const NetSockAllocStats after = netsock_AllocStats();
    EXPECT_EQ(after.count, before.count);
    EXPECT_EQ(after.total, before.total);
}

TEST(NetSockAlloc, ASizeAboveTheLimitIsRefused) {
    EXPECT_EQ(netsock_Alloc(INT64_MAX, 0, "huge"), nullptr);
    EXPECT_EQ(netsock_Alloc(kNetSockAllocMax + 1, 0, "huge"), nullptr);
}

// A producer thread and the main thread move 10^6 messages through one
// ring, the producer waiting whenever the ring is full.
TEST(NetSockQueueThreads, AProducerAndTheMainThreadMoveAMillionMessagesInOrder) {
    constexpr uint32_t kMessages = 1000000;
    Ring r;
    std::thread producer([&] {
        // The index advances only when the value was stored, so a refused one is tried again and
        // none is skipped.
        for (uint32_t i = 0; i < kMessages;)
            if (r.push(i) == NetSockPush::Stored)
                ++i;
            else
                std::this_thread::yield();
    });
    uint32_t next = 0;
    bool inOrder = true;
    while (next < kMessages) {
        const int64_t v = r.pop();
        if (v < 0) {
            std::this_thread::yield();
            continue;
        }
        // The order is gathered in one flag, so a fault does not print up to a million failures.
        inOrder = inOrder && v == next;
        ++next;
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    // With the producer joined nothing more can arrive, so an empty ring now proves that there
    // were no extra messages.
    EXPECT_EQ(r.pop(), -1);
}

}  // namespace
