// NetSock with its own threads against the main thread (the ThreadSanitizer
// run takes these): a host's server thread with a plain socket as its
// client, and a client's search, connect and client threads with a test
// thread playing its host.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "net/net.h"
#include "netsock_support.h"
#include "runtime/le32.h"
#include "testkit/scratch.h"

namespace {

using Clock = std::chrono::steady_clock;

class NetSockThreads : public ::testing::Test {
protected:
    void SetUp() override {
        net_Reset();
        netsock_Reset();
    }
    void TearDown() override {
        // Reverse of the setup: NetSock is reset before the net layer it was opened on. It runs
        // after a failed test too, so no state reaches the next one.
        netsock_Reset();
        net_Reset();
    }
    // Unlike the harness's open(), this does not ask for driven mode, so NetSock runs its passes
    // on its own threads.
    void open(uint16_t gamePort) {
        ASSERT_EQ(netsock_Init(), kNetSockOk);
        ASSERT_EQ(netsock_SetPorts(0, gamePort), kNetSockOk);
        ASSERT_EQ(netsock_SetSocketMode(1), kNetSockOk);
        ASSERT_EQ(netsock_Open("127.0.0.1"), kNetSockOk);
    }
    // A message for this side within the seconds: its sender and bytes.
    bool receive(uint32_t* from, Bytes* bytes, double seconds = 10) {
        // netsock_Receive is asked again every millisecond until this moment. On a timeout the
        // result is false and the bytes keep what they held before.
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        Bytes buffer(kNetSockBufferSize);
        while (Clock::now() < end) {
            uint32_t length = static_cast<uint32_t>(buffer.size());
            if (netsock_Receive(buffer.data(), &length, from) == kNetSockOk) {
                bytes->assign(buffer.begin(), buffer.begin() + length);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    ScratchFolder scratch{"netsock_threads"};
};

Bytes numbered(uint32_t n) {
    // The size changes with the number: 0 gives 4 bytes and 199 gives 203. A lost, swapped or cut
    // message therefore differs from the expected one in its number or its length.
    Bytes b(4 + n % 300);
    le32_Write(b.data(), n);
    return b;
}

TEST_F(NetSockThreads, AHostsServerThreadCarriesAClientsPlayerAndData) {
    open(0);
    const NetSockServerConfig c = test_Config(4);
    ASSERT_EQ(netsock_Host(&c), kNetSockOk);
    const uint16_t port = netsock_State.localPort;
    UdpPeer peer;
    peer.send(packet_Connect(""), port);
    // No pass is run here: the reply comes from the host's server thread, within the time takeType
    // waits.
    ASSERT_EQ(peer.takeType(kNetSockConnectReply).word(4) & 0xFFFF, kNetSockAccepted);
    peer.send(packet_AddPlayer("Ranger", "data"), port);
    const uint32_t id = peer.takeType(kNetSockAddPlayerReply).word(8);
    uint32_t from = 0;
    Bytes bytes;
    // The news of the player is queued ahead of its data and must be taken first, or the loop
    // below would find it in place of packet 0. Its sender is 0, not a player.
    ASSERT_TRUE(receive(&from, &bytes));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(bytes, packet_Word(kNetSockPlayerJoined, id));
    // In batches the sockets' buffers hold.
    constexpr uint32_t kPackets = 200, kBatch = 20;
    // Each batch is taken in full on both sides before the next begins, so at most 20 packets wait
    // each way. The largest batch, 180 to 199, carries 3870 bytes of numbered data.
    for (uint32_t batch = 0; batch < kPackets; batch += kBatch) {
        for (uint32_t i = batch; i < batch + kBatch; ++i) {
            peer.send(packet_Data(numbered(i)), port);
            ASSERT_EQ(netsock_SendToPlayer(numbered(i).data(), static_cast<uint32_t>(numbered(i).size()), id),
                      kNetSockOk);
            netsock_TickPlayers();
        }
        for (uint32_t i = batch; i < batch + kBatch; ++i) {
            ASSERT_TRUE(receive(&from, &bytes));
            EXPECT_EQ(from, id);
            EXPECT_EQ(bytes, numbered(i));
        }
        for (uint32_t i = batch; i < batch + kBatch; ++i)
            EXPECT_EQ(peer.takeType(kNetSockData).payload, packet_Data(numbered(i)));
    }
    peer.send(packet_Empty(kNetSockDisconnect), port);
    ASSERT_TRUE(receive(&from, &bytes));
    EXPECT_EQ(bytes, packet_Word(kNetSockPlayerRemoved, id));
    EXPECT_EQ(netsock_Leave(), kNetSockOk);
    // Leaving must have joined the server thread by the time it returns; a thread still joinable
    // would mean it was left behind.
    EXPECT_FALSE(netsock_State.serverThread.thread.joinable());
}

// Atomic because the callback runs on the search thread and, when a search is asked for again, on
// the main thread too.
std::atomic<uint32_t> g_found{0};
void onFound(const NetSockServerConfig*, uintptr_t) { ++g_found; }

TEST_F(NetSockThreads, AClientsThreadsSearchJoinAddSendAndLeave) {
    UdpPeer host;
    // The client's game port is the test host's own port, so its query finds that thread.
    open(host.port);
    constexpr uint32_t kPackets = 100, kBatch = 20;
    std::atomic<bool> done{false};
    // The host: answers each request of the client and echoes its data.
    std::thread hostThread([&] {
        while (!done) {
            // The short wait lets the loop look at done about every 50 ms when nothing comes, so
            // the test's end is not held up.
            const Taken t = host.take(50);
            if (!t.ok) continue;
            switch (t.type()) {
                case kNetSockQuery: host.send(packet_Answer(test_Config(4, "threads")), t.port); break;
                case kNetSockConnect: {
                    Bytes reply(kNetSockConnectReplySize);
                    // 0x10000 becomes the host's player id on the client, and is what the echoed
                    // data must show as its sender.
                    netsock_BuildConnectReply(reply.data(), kNetSockAccepted, 0, 0x10000);
                    host.send(reply, t.port);
                    break;
                }
                case kNetSockAddPlayer: {
                    Bytes reply(kNetSockAddPlayerReplySize);
                    netsock_BuildTwoWords(reply.data(), kNetSockAddPlayerReply, 0, 0x10001);
                    host.send(reply, t.port);
                    break;
                }
                // The payload is still a whole data packet with its header, so framing it again is
                // enough to echo it.
                case kNetSockData: host.send(t.payload, t.port); break;
                case kNetSockDisconnect: host.send(packet_Word(kNetSockDisconnectReply, 0), t.port); break;
                default: break;
            }
        }
    });
    // The host stops however the test ends.
    struct Stop {
        // Declared after the thread, so it is destroyed first. A failed ASSERT returns from the
        // test early, and destroying a std::thread that was not joined ends the program. Joining
        // here also keeps host and done alive as long as the thread uses them.
        std::atomic<bool>& done;
        std::thread& thread;
        ~Stop() {
            done = true;
            thread.join();
        }
    } stop{done, hostThread};
    g_found = 0;
    const NetSockServerConfig request = test_Config(0);
    ASSERT_EQ(netsock_StartSearch(&request, 0, onFound, 0, 0), kNetSockOk);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (g_found == 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(g_found.load(), 0u);
    // Asked again, the main thread reports the known session while the
    // search thread does too.
    const uint32_t reported = g_found;
    EXPECT_EQ(netsock_StartSearch(&request, 0, onFound, 0, 0), kNetSockSearchRunning);
    EXPECT_GT(g_found.load(), reported);
    NetSockServerConfig join = test_Config(0);
    {
        // The search thread may be writing the found list at this moment. The block lets go of the
        // lock before netsock_Join is called.
        std::lock_guard<std::mutex> hold(netsock_State.foundLock);
        std::memcpy(join.key, netsock_State.found[0].config.key, 16);
    }
    int32_t status = netsock_Join(&join);
    // Calling netsock_Join again is how the state of the join is asked for. The limit is 10
    // seconds past the end of the search's time, so a silent host cannot hang the test.
    while (status == kNetSockJoining && Clock::now() < end + std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        status = netsock_Join(&join);
    }
    ASSERT_EQ(status, kNetSockOk);
    NetSockPlayerDesc d{};
    std::strcpy(d.name, "Ranger");
    uint32_t id = 0;
    // The call waits for the reply, which the host thread must send meanwhile; the id comes from
    // that reply.
    ASSERT_EQ(netsock_AddPlayer(&id, &d, 0), kNetSockOk);
    EXPECT_EQ(id, 0x10001u);
    uint32_t from = 0;
    Bytes bytes;
    for (uint32_t batch = 0; batch < kPackets; batch += kBatch) {
        for (uint32_t i = batch; i < batch + kBatch; ++i)
            ASSERT_EQ(netsock_SendToHost(numbered(i).data(), static_cast<uint32_t>(numbered(i).size())), kNetSockOk);
        // The echoes must come back in the order sent, so one lost or overtaken packet fails the
        // batch at its place.
        for (uint32_t i = batch; i < batch + kBatch; ++i) {
            ASSERT_TRUE(receive(&from, &bytes));
            EXPECT_EQ(from, 0x10000u);
            EXPECT_EQ(bytes, numbered(i));
        }
    }
    // The host thread is still running here and answers the disconnect; Stop ends it only when the
    // test returns.
    EXPECT_EQ(netsock_Leave(), kNetSockOk);
    EXPECT_EQ(netsock_State.inSession, 0u);
}

}  // namespace
