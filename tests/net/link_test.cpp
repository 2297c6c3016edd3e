// The link's queue, records, dispatch, early datagrams, requests and
// loopback queues, on the client's steps over a recording transport.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/net.h"
#include "net/net_link.h"
#include "runtime/errlog.h"
#include "runtime/le32.h"
#include "runtime/sys_clock.h"
#include "session/session.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stands in for the network. A test puts datagrams into incoming and reads from sent what the
// client sent; current owns the bytes behind the pointer last given out by receiveNext.
struct Wire {
    std::vector<Bytes> sent;
    std::deque<Bytes> incoming;
    Bytes current;
};
Wire g_wire;
std::vector<std::string> g_calls;
// Time moves only when a test changes this, so the silence checks don't depend on how fast the
// test runs.
uint32_t g_now = 0;

uint32_t tick() { return g_now; }
void noSleep(uint32_t) {}
const SysClock kClock = {tick, noSleep};

// The returned pointer stays good until the next call, which overwrites current. A null return
// means nothing is waiting.
const uint8_t* receiveNext() {
    if (g_wire.incoming.empty()) return nullptr;
    g_wire.current = g_wire.incoming.front();
    g_wire.incoming.pop_front();
    // The length is taken before the extra zero is added, so the padding is not counted. With the
    // padding, data() is non-null even for a datagram of no bytes, which keeps it distinct from
    // the null that means nothing is waiting.
    transportLastLength = static_cast<uint32_t>(g_wire.current.size());
    g_wire.current.push_back(0);
    return g_wire.current.data();
}
int32_t sendToHost(const uint8_t* d, uint32_t n) {
    g_wire.sent.emplace_back(d, d + n);
    return 0;
}
// The table is value-initialised first, so the entries not set here are null.
const TransportTable kTable = [] {
    TransportTable t{};
    t.receiveNext = receiveNext;
    t.sendToHost = sendToHost;
    return t;
}();

// Logs id, length and first payload byte as one string, so a test can compare the whole order of
// delivery at once: id 1 with payload {3} gives "1:1:3", and an empty payload gives "1:0".
template <int Id>
void handler(uintptr_t, const uint8_t* payload, uint32_t length) {
    std::string s = std::to_string(Id) + ":" + std::to_string(length);
    if (length) s += ":" + std::to_string(payload[0]);
    g_calls.push_back(s);
}
void fallback(uintptr_t, const uint8_t*, uint32_t length) { g_calls.push_back("default:" + std::to_string(length)); }

// Id 2 is listed twice on purpose, with handlers that log 2 and 22, so a test can tell which row
// the index kept. The row with a null handler ends the table, which is passed without a count.
const MessageTableRecord kTableRows[] = {
    {1, 1, handler<1>, 0}, {2, 1, handler<2>, 0}, {5, 1, handler<5>, 0}, {2, 1, handler<22>, 0}, {0, 0, nullptr, 0}};

// A game datagram made by hand.
struct Datagram {
    Bytes b;
    // The eight header bytes are the sequence and then the acknowledgement, both little-endian;
    // records or request words follow them.
    Datagram(uint32_t sequence, uint32_t ack) : b(8) {
        le32_Write(b.data(), sequence);
        le32_Write(b.data() + 4, ack);
    }
    // Appends one record: flags, id, the length field the top two flag bits ask for, then the
    // payload. msg(0x80, 1, {3}) adds 80 01 01 03. The caller must pick a code that suits the
    // payload, as codes 0 and 0xC0 write no length at all.
    Datagram& msg(uint8_t flags, uint8_t id, const Bytes& payload = {}) {
        b.push_back(flags);
        b.push_back(id);
        if ((flags & 0xC0) == kMsgLength8) b.push_back(static_cast<uint8_t>(payload.size()));
        if ((flags & 0xC0) == kMsgLength16) {
            b.push_back(static_cast<uint8_t>(payload.size()));
            b.push_back(static_cast<uint8_t>(payload.size() >> 8));
        }
        b.insert(b.end(), payload.begin(), payload.end());
        return *this;
    }
    // Adds bytes with no framing, for records whose stated length does not match what follows.
    Datagram& raw(const Bytes& bytes) {
        b.insert(b.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // Adds a request word. The tests put these in datagrams of sequence 0, whose body is a list of
    // sequence numbers instead of records.
    Datagram& word(uint32_t w) {
        b.resize(b.size() + 4);
        le32_Write(b.data() + b.size() - 4, w);
        return *this;
    }
};

uint32_t seqOf(const Bytes& d) { return le32_Read(d.data()); }
// Reads the body after the 8-byte header as words; a remainder shorter than four bytes is left
// out.
std::vector<uint32_t> wordsOf(const Bytes& d) {
    std::vector<uint32_t> w;
    for (size_t i = 8; i + 4 <= d.size(); i += 4) w.push_back(le32_Read(d.data() + i));
    return w;
}
// Message records in a datagram body.
uint32_t recordsIn(const Bytes& d) {
    uint32_t n = 0;
    // Steps from record to record by the length each one states, without checking it against the
    // end, so the datagram must hold whole records. The record 80 01 01 03 advances at by 2 + 1 +
    // 1 = 4.
    for (size_t at = 8; at < d.size(); ++n) {
        const uint8_t code = d[at] & 0xC0;
        const size_t length = code == kMsgLength8 ? d[at + 2] : code == kMsgLength16 ? (d[at + 2] | d[at + 3] << 8) : 0;
        at += 2 + (code == kMsgLength8 ? 1 : code == kMsgLength16 ? 2 : 0) + length;
    }
    return n;
}

class NetLinkTest : public ::testing::Test {
protected:
    // Sets up a joined multiplayer client with a remote host. The clock and the transport are
    // installed before the link is opened, and the logs are emptied, so tests that run SetUp again
    // inside a loop start each case afresh.
    void SetUp() override {
        ASSERT_TRUE(heaps.ok);
        net_Reset();
        session_Reset();
        g_wire = Wire{};
        g_calls.clear();
        g_now = 1000;
        sys_SetClock(&kClock);
        mp_IsMultiplayer = 1;
        mp_IsHost = 0;
        net_Front.initialised = 1;
        transportTable = &kTable;
        ASSERT_EQ(client_OpenLink(kLinkToRemoteHost, kTableRows), 0);
    }
    // The link is closed while the clock and the network state are still in place; those are reset
    // after it.
    void TearDown() override {
        client_CloseLink();
        sys_SetClock(nullptr);
        net_Reset();
        session_Reset();
    }
    void feed(const Datagram& d) { g_wire.incoming.push_back(d.b); }
    // Queues a message of id 1 whose bytes all equal the low byte of its length. The payload is a
    // local vector that dies on return, so later sends depend on the queue having taken the bytes
    // by then.
    int32_t queue(uint32_t length, uint32_t options = kQueOrdered, int32_t countdown = 5) {
        Bytes p(length, static_cast<uint8_t>(length));
        return que_QueueMessage(&client_Link, 1, options, countdown, p.data(), static_cast<int32_t>(length));
    }
    // As a member it is constructed before SetUp runs and destroyed after TearDown, so the link
    // lives entirely within its lifetime.
    GlobalHeaps heaps{0x400000};
};

TEST(NetRecords, LengthCodes) {
    struct Case {
        uint32_t length, size;
        uint8_t code;
    };
    // The cases sit on both sides of each change of code: 255 bytes take a one-byte length, 2 + 1
    // + 255 = 258, and 256 bytes need two, 2 + 2 + 256 = 260. An empty message is just its flags
    // and id.
    for (const Case& c : {Case{0, 2, 0}, Case{1, 4, 0x80}, Case{255, 258, 0x80}, Case{256, 260, 0x40},
                          Case{640, 644, 0x40}}) {
        uint8_t out[700];
        const Bytes p(c.length, 7);
        EXPECT_EQ(net_WriteMessage(out, kQueOrdered, 9, p.data(), c.length), c.size);
        EXPECT_EQ(net_MessageRecordSize(c.length), c.size);
        EXPECT_EQ(out[0], c.code);
        EXPECT_EQ(out[1], 9);
    }
    uint8_t out[8];
    // With a null payload of length 0 the record is two bytes, so the flags byte shows the two
    // options' bits with no length code mixed in.
    EXPECT_EQ(net_WriteMessage(out, kQueSendOnce | kQueKeep, 1, nullptr, 0), 2u);
    EXPECT_EQ(out[0], kMsgUnordered | kMsgAckNow);
}

TEST_F(NetLinkTest, RefusedLengthsAndTheDeadLink) {
    // The error log is read back below by a relative name, so the test works in a folder of its
    // own.
    ScratchFolder scratch("netdead");
    errlog_On = 1;
    // 640 bytes is the longest message accepted. One byte more is refused, but with a countdown of
    // 5 the link stays alive.
    EXPECT_EQ(queue(641), -1);
    EXPECT_FALSE(client_Link.overflow);
    Bytes p(4);
    EXPECT_EQ(que_QueueMessage(&client_Link, 1, kQueOrdered, 5, p.data(), -1), -1);
    EXPECT_EQ(client_Link.sentCount, 0);
    // The same excess length with a countdown of -1 marks the link as overflowed. From here on the
    // link is dead: queueing reports 0 but stores nothing, and pumps, requests and resends send
    // nothing.
    EXPECT_EQ(que_QueueMessage(&client_Link, 1, kQueOrdered, -1, p.data(), 641), -1);
    EXPECT_TRUE(client_Link.overflow);
    EXPECT_EQ(queue(10), 0);  // dropped without a word
    EXPECT_EQ(client_Link.sentCount, 0);
    client_SendPump();
    client_RequestResend(1);
    client_ResendSequence(1);
    EXPECT_TRUE(g_wire.sent.empty());
    std::ifstream log("_errlog.txt");
    const std::string text(std::istreambuf_iterator<char>(log), {});
    EXPECT_NE(text.find("Network link lost"), std::string::npos);
    // The first and last occurrence are at the same place, so the message was logged once although
    // several calls met the dead link.
    EXPECT_EQ(text.find("Network link lost"), text.rfind("Network link lost"));  // once
    errlog_On = 0;
}

TEST_F(NetLinkTest, FailedWriterIsNeverQueued) {
    uint8_t b[4];
    MsgWriter w = msg_Writer(b, sizeof b);
    // The four-byte buffer is full after this, so the next byte fails the writer.
    msg_PutU32(&w, 1);
    msg_PutU8(&w, 2);
    // A countdown of -1 kills the link when a message is too long, but a failed writer is refused
    // without touching the link.
    EXPECT_EQ(que_QueueWriter(&client_Link, 1, kQueOrdered, -1, &w), -1);
    EXPECT_EQ(client_Link.sentCount, 0);
    EXPECT_FALSE(client_Link.overflow);
}

TEST_F(NetLinkTest, TheFullQueueTakesBackTheSmallestCountdown) {
    // Fills every node. Nodes 100 and 200 share the smallest countdown, 2, and the rest have 9, so
    // both the choice of the smallest and the tie are tested.
    for (int i = 0; i < kLinkNodes; ++i) ASSERT_EQ(queue(1, kQueOrdered, i == 100 ? 2 : i == 200 ? 2 : 9), 0);
    MessageNode* first2 = &client_Link.nodes[100];
    EXPECT_EQ(queue(3, kQueOrdered, 9), 0);
    EXPECT_EQ(client_Link.sentTail, first2);  // the first of the two smallest, reused
    EXPECT_EQ(first2->length, 3u);
    // The count stays the same because the reused node left its old place and was linked again at
    // the tail.
    EXPECT_EQ(client_Link.sentCount, kLinkNodes);

    client_OpenLink(kLinkToRemoteHost, kTableRows);
    // Nodes queued with kQueKeep may not be taken back, even though their countdown of 0 is below
    // that of the new message. With nothing to reuse, the new message is refused, and a countdown
    // of -1 also kills the link.
    for (int i = 0; i < kLinkNodes; ++i) ASSERT_EQ(queue(1, kQueKeep, 0), 0);
    EXPECT_EQ(queue(1, kQueOrdered, 3), -1);
    EXPECT_FALSE(client_Link.overflow);
    EXPECT_EQ(queue(1, kQueOrdered, -1), -1);
    EXPECT_TRUE(client_Link.overflow);
}

TEST_F(NetLinkTest, OutOfOrderDeliveryAndTheRequest) {
    const Bytes one = {1};
    feed(Datagram(1, 0).msg(0x80, 1, one).msg(0x88, 5, one));
    EXPECT_EQ(client_ReceivePump(), 1);
    feed(Datagram(1, 0).msg(0x80, 1, one));  // a duplicate
    // Datagram 3 arrives while 2 is missing. Its 0x88 record is delivered at once and its 0x80
    // record waits in the early list, while the duplicate of 1 delivers nothing.
    feed(Datagram(3, 0).msg(0x80, 1, {3}).msg(0x88, 5, {3}));
    EXPECT_EQ(client_ReceivePump(), 0);
    ASSERT_EQ(g_wire.sent.size(), 1u);
    EXPECT_EQ(seqOf(g_wire.sent[0]), 0u);
    // The gap is reported in a datagram of sequence 0 whose single word is the missing sequence,
    // 2.
    EXPECT_EQ(wordsOf(g_wire.sent[0]), std::vector<uint32_t>{2});
    feed(Datagram(2, 0).msg(0x80, 1, {2}).msg(0x88, 5, {2}));
    // Two datagrams are taken in order: 2 itself and the stored 3.
    EXPECT_EQ(client_ReceivePump(), 2);
    // There is no "5:1:2", because a newer unordered message, from 3, had already been delivered.
    // The replay of 3 delivers its ordered record only, so "5:1:3" appears once.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"1:1:1", "5:1:1", "5:1:3", "1:1:2", "1:1:3"}));
    EXPECT_EQ(client_Early.count, 0);
    EXPECT_EQ(client_Link.lastInOrder, 3u);
    EXPECT_EQ(client_SendNextFrame, 1);
    EXPECT_EQ(g_wire.sent.size(), 1u);  // no gap left: no further request
}

TEST_F(NetLinkTest, ATakenSequenceFreesItsStoredCopy) {
    feed(Datagram(1, 0));
    feed(Datagram(3, 0));
    feed(Datagram(2, 0));
    feed(Datagram(3, 0).msg(0, 1));  // taken fresh before the stored copy is replayed
    // Stored datagrams are replayed after the waiting ones have been read, so the second copy of 3
    // is taken directly. Its "1:0" is logged, and the stored copy, which carried no message, is
    // freed without being counted again.
    EXPECT_EQ(client_ReceivePump(), 3);
    EXPECT_EQ(client_Early.count, 0);
    EXPECT_EQ(g_calls, std::vector<std::string>{"1:0"});
}

TEST_F(NetLinkTest, EarlyDatagramsAreBounded) {
    // Sequences 1 and 2 are missing, so all of these are early, and there are ten more than the
    // list may hold.
    for (uint32_t s = 3; s < 3 + kLinkStoredMax + 10; ++s) feed(Datagram(s, 0));
    client_ReceivePump();
    EXPECT_EQ(client_Early.count, kLinkStoredMax);
    // What was stored is replayed in order once the gap is filled.
    feed(Datagram(1, 0));
    feed(Datagram(2, 0));
    // The ones kept are the first to arrive, 3 to kLinkStoredMax + 2, so the run has no hole once
    // 1 and 2 come in.
    EXPECT_EQ(client_ReceivePump(), 2 + kLinkStoredMax);
    EXPECT_EQ(client_Link.lastInOrder, 2u + kLinkStoredMax);
}

TEST_F(NetLinkTest, RequestWordZeroAndTheCounter) {
    // The two cases differ in whether a message is still waiting to be sent when the request
    // arrives.
    for (bool pending : {false, true}) {
        SetUp();
        queue(4);
        client_SendPump();
        queue(4);
        client_SendPump();  // n = 2
        if (pending) queue(5);
        g_wire.sent.clear();
        // Word 0 names no sequence. It is answered with an empty datagram numbered one past the
        // last sent, here 3.
        feed(Datagram(0, 0).word(0));
        client_ReceivePump();
        ASSERT_EQ(g_wire.sent.size(), 1u) << pending;
        EXPECT_EQ(seqOf(g_wire.sent[0]), 3u);
        // Even with a message waiting, the answer is the header alone; the message is not put into
        // it.
        EXPECT_EQ(g_wire.sent[0].size(), 8u);  // empty
        EXPECT_EQ(client_Link.lastSent, pending ? 3u : 4u);
        TearDown();
    }
}

TEST_F(NetLinkTest, RequestsAreBoundedAndNeverReachPastWhatWasSent) {
    // One pump per message gives 40 datagrams of one record each, so a resend that picked up a
    // neighbour's node would show in the record count.
    for (int i = 0; i < 40; ++i) {
        queue(10);
        client_SendPump();
    }
    g_wire.sent.clear();
    Datagram big(0, 0);
    for (uint32_t w = 1; w <= 40; ++w) big.word(w);
    big.word(1000);
    feed(big);
    feed(Datagram(0, 0).word(5));  // a second request in the same frame
    client_ReceivePump();
    // The limit covers the whole pump, not each request: the first request uses it up, and the
    // second adds nothing.
    ASSERT_EQ(g_wire.sent.size(), kLinkRequestWords);
    for (uint32_t i = 0; i < kLinkRequestWords; ++i) {
        EXPECT_EQ(seqOf(g_wire.sent[i]), i + 1);
        EXPECT_EQ(recordsIn(g_wire.sent[i]), 1u);  // each holds exactly its own node
    }
    g_wire.sent.clear();
    // 41 is one past the last sequence sent and is still answered; 1000 lies beyond that and is
    // skipped without stopping the word after it.
    feed(Datagram(0, 0).word(1000).word(41).word(7));
    client_ReceivePump();  // a new frame answers again, but not 1000
    ASSERT_EQ(g_wire.sent.size(), 2u);
    EXPECT_EQ(seqOf(g_wire.sent[0]), 41u);
    EXPECT_EQ(seqOf(g_wire.sent[1]), 7u);
}

TEST_F(NetLinkTest, MalformedDatagramsStopAtTheirEnd) {
    // A u16 length of 65,535 runs past the end.
    feed(Datagram(1, 0).msg(0x80, 1, {4}).raw({0x40, 2, 0xFF, 0xFF, 1, 2, 3}));
    // Nothing has been sent yet, so word 0 gets an answer and the two 9s get none.
    feed(Datagram(0, 0).word(0).word(9).word(9));  // request words
    g_wire.incoming.back().push_back(0xAB);         // and a stray byte
    client_ReceivePump();
    EXPECT_EQ(g_calls, std::vector<std::string>{"1:1:4"});
    // One for the overlong record and one for the stray byte. What came before the bad part was
    // still used in both datagrams.
    EXPECT_EQ(client_Link.malformed, 2u);
    EXPECT_EQ(g_wire.sent.size(), 1u);  // the whole words were answered
}

TEST_F(NetLinkTest, SilenceIsProbedAcrossTheClockWrap) {
    // Reopening the link restarts its silence timer at this time, 256 ms before the 32-bit clock
    // returns to zero.
    g_now = 0xFFFFFF00u;
    client_OpenLink(kLinkToRemoteHost, kTableRows);
    g_now += 100;  // wrapped, but not silent for long
    client_ReceivePump();
    EXPECT_TRUE(g_wire.sent.empty());
    // The clock stands 156 ms short of zero here, so this addition wraps it. The silence has to
    // come from an unsigned difference; comparing the two times directly would make the later one
    // look earlier.
    g_now += kLinkSilenceMs;
    client_ReceivePump();
    ASSERT_EQ(g_wire.sent.size(), 1u);
    // The probe asks for 1, the next sequence wanted, and adds word 0, which the other side
    // answers even if it has nothing to resend.
    EXPECT_EQ(wordsOf(g_wire.sent[0]), (std::vector<uint32_t>{1, 0}));
    client_ReceivePump();
    EXPECT_EQ(g_wire.sent.size(), 1u);  // the next probe waits another 10 s
    mp_IsHost = 1;  // the hosting process never probes its own host
    g_now += 2 * kLinkSilenceMs;
    client_ReceivePump();
    EXPECT_EQ(g_wire.sent.size(), 1u);
}

TEST_F(NetLinkTest, LengthCodeC0HasNoLength) {
    // The 0xC0 record ends after its flags and id, so the next record starts right behind it.
    // Reading a length there would swallow the second record.
    feed(Datagram(1, 0).msg(0xC0, 1).msg(0x80, 2, {9}));
    client_ReceivePump();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"1:0", "22:1:9"}));  // the later row of id 2
}

TEST_F(NetLinkTest, UnknownIdsGoToTheDefaultHandler) {
    // Id 3 falls in a gap between the table's rows and id 200 lies past its highest id, so both
    // ways of missing a handler are covered.
    feed(Datagram(1, 0).msg(0x80, 3, {1}).msg(0x80, 200, {1}).msg(0x80, 5, {1}));
    // A link put together by hand over the client's own state and index, so that the default
    // handler can be the logging one.
    const NetLink link{&client_Link, &client_Early, client_HandlerIndex, client_HandlerCount, fallback, 0,
                       nullptr, nullptr, false};
    const Bytes& d = g_wire.incoming.front();
    EXPECT_EQ(link_Process(&link, d.data(), static_cast<uint32_t>(d.size()), kLinkFresh), 1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"default:1", "default:1", "5:1:1"}));
    // A missing table frees the index.
    EXPECT_EQ(net_BuildHandlerIndex(&client_HandlerIndex, &client_HandlerCount, nullptr), 0);
    EXPECT_EQ(client_HandlerIndex, nullptr);
    EXPECT_EQ(client_HandlerCount, 0u);
}

TEST_F(NetLinkTest, APumpSplitsWhatDoesNotFitAndResendsEachWhole) {
    struct Case {
        uint32_t count640, extra;
        size_t datagrams;
    };
    // A 640-byte message makes a 644-byte record. Twelve of them, a 456-byte record and the header
    // come to 8,192 bytes, which is already too much for one datagram. With 256 messages, twelve
    // go into each of 21 datagrams and the last four into a 22nd.
    for (const Case& c : {Case{12, 452, 2}, Case{256, 0, 22}}) {
        SetUp();
        for (uint32_t i = 0; i < c.count640; ++i) ASSERT_EQ(queue(640, kQueKeep), 0);
        if (c.extra) queue(c.extra);
        client_SendPump();
        ASSERT_EQ(g_wire.sent.size(), c.datagrams);
        uint32_t records = 0;
        std::vector<Bytes> first = g_wire.sent;
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(seqOf(first[i]), i + 1);
            EXPECT_LE(first[i].size(), kLinkSendMax);
            records += recordsIn(first[i]);
        }
        EXPECT_EQ(records, c.count640 + (c.extra ? 1 : 0));
        // The resend must match byte for byte: the same records in the same order under the old
        // sequence. Nothing is received in between, so the acknowledgement is the same too.
        for (size_t i = 0; i < first.size(); ++i) {
            g_wire.sent.clear();
            client_ResendSequence(static_cast<uint32_t>(i + 1));
            ASSERT_EQ(g_wire.sent.size(), 1u);
            EXPECT_EQ(g_wire.sent[0], first[i]);
        }
        TearDown();
    }
}

TEST_F(NetLinkTest, ASendOnceNodeIsKeptAfterItsTickUntilAcknowledged) {
    Bytes p(3);
    que_QueueMessage(&client_Link, 1, kQueSendOnce, 7, p.data(), 3);
    MessageNode* n = client_Link.sentHead;
    // kQueSendOnce overrides the countdown of 7 that was passed in.
    EXPECT_EQ(n->countdown, 0);
    EXPECT_EQ(n->options & 3u, 0u);
    client_SendPump();
    client_TickResends();
    client_TickResends();
    // The first tick takes the countdown from 0 to -1, and the second leaves it there. The node
    // stays queued, so it can still be resent on request.
    EXPECT_EQ(n->countdown, -1);
    EXPECT_EQ(client_Link.sentCount, 1);
    // The datagram acknowledges sequence 1, the one the pump sent, and that frees the node.
    feed(Datagram(1, 1));
    client_ReceivePump();
    EXPECT_EQ(client_Link.sentCount, 0);
}

// What a handler does in the middle of its datagram, on the message whose
// payload starts with kTrigger; every payload is one byte repeated, so a
// payload overwritten while it was read shows.
enum class Mid { HostSends, NestedPump, Reset, Close };
constexpr uint8_t kTrigger = 0xA0;
Mid g_mid = Mid::HostSends;
// The host's end of the connection, kept global because the handler is a plain function and needs
// it for the HostSends case.
ConnectionRecord g_host;
ReorderList g_hostEarly;
void midHandler(uintptr_t, const uint8_t* payload, uint32_t length);
const MessageTableRecord kMidRows[] = {{1, 1, midHandler, 0}, {0, 0, nullptr, 0}};
// More rows than kMidRows: reopening with them replaces the handler index.
const MessageTableRecord kMidRowsAgain[] = {
    {1, 1, midHandler, 0}, {5, 1, handler<5>, 0}, {30, 1, handler<1>, 0}, {0, 0, nullptr, 0}};

Bytes filled(uint32_t n, uint8_t v) { return Bytes(n, v); }

void midHandler(uintptr_t, const uint8_t* payload, uint32_t length) {
    bool uniform = true;
    // The payload is checked and logged before the handler acts. Damage done by the action shows
    // in the records read afterwards, which then log "overwritten".
    for (uint32_t i = 1; i < length; ++i) uniform = uniform && payload[i] == payload[0];
    g_calls.push_back(length == 0 ? "empty" : uniform ? std::to_string(payload[0]) : "overwritten");
    // Only the trigger payload acts. The handler also runs for messages delivered by the nested
    // pump, and those are just logged, so it does not recurse further.
    if (length == 0 || payload[0] != kTrigger) return;
    switch (g_mid) {
        case Mid::HostSends: {
            // The host's next datagram built in the queue, behind the entry
            // read here.
            const NetLink host =
                server_ClientLink(&g_host, &g_hostEarly, nullptr, 0, server_FindClientRecord(transportHostPlayerId));
            const Bytes e = filled(600, 0xE0);
            que_QueueMessage(&g_host, 1, kQueOrdered, 5, e.data(), 600);
            link_SendPump(&host);
            break;
        }
        case Mid::NestedPump:
            // Takes datagram 2 while datagram 1 is only half delivered, which is why 192 comes
            // before 176 in the expected calls.
            client_ReceivePump();
            break;
        case Mid::Reset: {
            client_OpenLink(kLinkToOwnHost, kMidRowsAgain);
            // The new link's first datagram, a large one: it may not land on
            // the bytes still being read.
            Datagram d(1, 0);
            // Twelve records of 644 bytes and the header make 7,736 bytes, nearly the whole queue,
            // so overlap with the entry still being read would be hard to miss.
            for (uint8_t v = 0xD0; v < 0xDC; ++v) d.msg(0x40, 1, filled(640, v));
            que_LoopbackPush(&que_HostToClient, d.b.data(), static_cast<uint32_t>(d.b.size()));
            break;
        }
        case Mid::Close:
            client_CloseLink();
            break;
    }
}

// Single play: the client reads its host's datagrams where they lie in the
// loopback queue, and a handler may send, pump, rebuild or close the link
// meanwhile without a byte of the datagram being read changing, a message
// delivered twice, or a message of a link that is gone delivered.
TEST_F(NetLinkTest, AHandlerMayPumpSendOrResetWhileItsDatagramIsReadInPlace) {
    struct Case {
        Mid action;
        std::vector<std::string> calls;
    };
    // The first bytes in decimal, as the handler logs them: 0xB0 is 176, 0xC0 is 192 and 0xE0 is
    // 224.
    const std::string a = std::to_string(kTrigger), b = "176", c = "192", e = "224";
    std::vector<std::string> reset = {a};
    for (int v = 0xD0; v < 0xDC; ++v) reset.push_back(std::to_string(v));
    // After Reset the rest of datagram 1 and all of datagram 2 belong to the old link, so just the
    // new link's 208 to 219 follow the trigger. After Close nothing follows it.
    for (const Case& k : {Case{Mid::HostSends, {a, b, c, e}}, Case{Mid::NestedPump, {a, c, b}},
                          Case{Mid::Reset, reset}, Case{Mid::Close, {a}}}) {
        SCOPED_TRACE(static_cast<int>(k.action));
        // The fixture has already run SetUp, so each case first tears down the previous state; the
        // last one is left to the fixture's own TearDown.
        TearDown();
        SetUp();
        mp_IsMultiplayer = 0;
        mp_IsHost = 1;
        ASSERT_EQ(client_OpenLink(kLinkToOwnHost, kMidRows), 0);
        que_InitConnection(&g_host, 0);
        que_ReorderListInit(&g_hostEarly);
        // Datagrams 1 and 2 are pushed by hand below, so the host's own counter must already stand
        // at 2 for its next datagram to be 3.
        g_host.lastSent = 2;
        g_mid = k.action;
        const Datagram one = Datagram(1, 0).msg(0x80, 1, filled(200, kTrigger)).msg(0x80, 1, filled(200, 0xB0));
        const Datagram two = Datagram(2, 0).msg(0x80, 1, filled(200, 0xC0));
        ASSERT_EQ(que_LoopbackPush(&que_HostToClient, one.b.data(), static_cast<uint32_t>(one.b.size())), 0);
        ASSERT_EQ(que_LoopbackPush(&que_HostToClient, two.b.data(), static_cast<uint32_t>(two.b.size())), 0);
        client_ReceivePump();
        EXPECT_EQ(g_calls, k.calls);
        EXPECT_EQ(que_HostToClient.count, 0u);
        EXPECT_EQ(que_HostToClient.used, 0u);
        // The entry being read must have been released as well, even when its handler rebuilt or
        // closed the link.
        EXPECT_EQ(que_HostToClient.held, 0u);
        // The new link has taken its own datagram 1, and HostSends adds datagram 3. After Close
        // the count still reaches 2, although no message of datagram 2 is delivered.
        EXPECT_EQ(client_Link.lastInOrder, k.action == Mid::Reset ? 1u : k.action == Mid::HostSends ? 3u : 2u);
    }
}

// A handler that rebuilds the link, in a datagram taken early or replayed
// from the early list: the rest of that datagram is not delivered, the early
// list of the new link is whole and empty, and nothing of the old link's
// sequences reaches the new one.
TEST_F(NetLinkTest, AHandlerThatRebuildsTheLinkEndsTheDatagramItCameFrom) {
    g_mid = Mid::Reset;
    ASSERT_EQ(client_OpenLink(kLinkToRemoteHost, kMidRows), 0);
    // Sent ahead of 1, so it goes into the early list and its trigger runs during the replay,
    // while that list is in use.
    feed(Datagram(2, 0).msg(0x80, 1, {kTrigger}).msg(0x80, 1, {2}));
    feed(Datagram(1, 0).msg(0x80, 1, {1}));
    client_ReceivePump();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"1", std::to_string(kTrigger)}));
    EXPECT_EQ(client_Early.count, 0);
    EXPECT_EQ(client_Early.head, nullptr);
    EXPECT_EQ(client_Link.lastInOrder, 0u);

    // Ahead of a gap: its unordered message rebuilds the link, whose own
    // datagram 1 then delivers its unordered message as the newest seen.
    g_calls.clear();
    ASSERT_EQ(client_OpenLink(kLinkToRemoteHost, kMidRows), 0);
    // Both records are unordered, so the trigger runs at once, in front of the gap. The rebuild
    // then keeps {5} from being delivered.
    feed(Datagram(5, 0).msg(0x88, 1, {kTrigger}).msg(0x88, 1, {5}));
    client_ReceivePump();
    // Had the old link's highest sequence of 5 survived, this unordered message would count as
    // outdated and be dropped.
    feed(Datagram(1, 0).msg(0x88, 5, {1}));
    client_ReceivePump();
    EXPECT_EQ(g_calls, (std::vector<std::string>{std::to_string(kTrigger), "5:1:1"}));
    EXPECT_EQ(client_Link.highest, 1u);
    EXPECT_EQ(client_Early.count, 0);
}

TEST(NetLoopbackQueue, RefusesAtItsSizeAndDropsWhatDoesNotFit) {
    static LoopbackQueue q;
    que_LoopbackReset(&q);
    const Bytes big(8096, 1);
    // Each entry takes four bytes more than its data, so 8,096 bytes use 8,100.
    ASSERT_EQ(que_LoopbackPush(&q, big.data(), 8096), 0);  // 8,100 bytes used
    EXPECT_EQ(q.used, 8100u);
    const Bytes hundred(100, 2);
    // 8,100 + 100 + 4 is 8,204, more than the queue's 8,192, so the push is refused and the queue
    // is left as it was.
    EXPECT_EQ(que_LoopbackPush(&q, hundred.data(), 100), -1);
    EXPECT_EQ(que_LoopbackPush(&q, hundred.data(), 87), 0);  // 8,100 + 87 + 4 < 8,192
    EXPECT_EQ(que_LoopbackPush(&q, nullptr, 1), -1);
    uint8_t small[16];
    uint32_t length = 0;
    // An entry too large for the buffer is removed anyway, and its length is still reported. If it
    // stayed, it would block the entries behind it for good.
    EXPECT_EQ(que_LoopbackPop(&q, small, sizeof small, &length), -1);
    EXPECT_EQ(length, 8096u);
    EXPECT_EQ(q.count, 1u);
    EXPECT_EQ(que_LoopbackPop(&q, small, sizeof small, &length), -1);
    uint8_t buffer[100];
    que_LoopbackReset(&q);
    ASSERT_EQ(que_LoopbackPush(&q, hundred.data(), 87), 0);
    EXPECT_EQ(que_LoopbackPop(&q, buffer, sizeof buffer, &length), 0);
    EXPECT_EQ(length, 87u);
    EXPECT_EQ(buffer[86], 2);
    // An empty queue gives -2, distinct from the -1 for an entry that did not fit.
    EXPECT_EQ(que_LoopbackPop(&q, buffer, sizeof buffer, &length), -2);
}

// Datagram-sized entries behind entries of 0 to 3 bytes, so that every
// alignment of an entry against the datagram it came from goes through:
// the bytes come back exactly, and nothing beyond them is written.
TEST(NetLoopbackQueue, LargeEntriesComeBackWholeAtEveryAlignment) {
    static LoopbackQueue q;
    static uint8_t out[kLinkDatagramMax + 64];
    // The lengths lie around 1,024 and go up to nearly a full queue: 8,180 + 4 behind a lead entry
    // of 3 + 4 makes 8,191, just under 8,192.
    for (const uint32_t n : {1023u, 1024u, 1025u, 1055u, 1057u, 4099u, 6408u, 8180u})
        for (uint32_t lead = 0; lead < 4; ++lead)
            for (uint32_t shift = 0; shift < 2; ++shift) {
                SCOPED_TRACE(testing::Message() << n << " bytes behind " << lead << ", shifted " << shift);
                Bytes bytes(n + shift);
                // Neighbouring bytes differ by 7, so data copied to a place one or a few bytes off
                // does not compare equal.
                for (uint32_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + n + lead);
                que_LoopbackReset(&q);
                const uint8_t small[3] = {9, 9, 9};
                // With a lead of 0 this is an empty entry, which still counts as one and is popped
                // with 0.
                ASSERT_EQ(que_LoopbackPush(&q, small, lead), 0);
                ASSERT_EQ(que_LoopbackPush(&q, bytes.data() + shift, n), 0);
                uint32_t length = 0;
                ASSERT_EQ(que_LoopbackPop(&q, out, sizeof out, &length), 0);
                // Filled after the lead entry has been popped into the same buffer, so that the
                // bytes around the large entry are known.
                std::memset(out, 0xEE, sizeof out);
                // The capacity passed is exactly n, so an entry that just fills the buffer has to
                // be accepted.
                ASSERT_EQ(que_LoopbackPop(&q, out + shift, n, &length), 0);
                ASSERT_EQ(length, n);
                EXPECT_EQ(std::memcmp(out + shift, bytes.data() + shift, n), 0);
                EXPECT_EQ(out[n + shift], 0xEE);
                // With a shift, byte 0 lies in front of the destination and must keep its fill
                // value; without one it is the first byte of the data.
                EXPECT_EQ(out[0], shift ? 0xEE : bytes[0]);
                EXPECT_EQ(q.used, 0u);
            }
}

}  // namespace
