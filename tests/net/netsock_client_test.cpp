// A NetSock client in this process, its threads' passes run by the test at
// chosen times, against a plain socket on 127.0.0.1 playing its host: the
// search, the connect reply, the requests and their repeats, the silence
// notices and the time-out, data, and packets from anyone but the host.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/net_socket.h"
#include "netsock_support.h"

namespace {

// Sessions handed to the search callback, copied in the order they arrive. It is global because
// the callback is a plain function, so each test clears it before the calls it wants to count.
std::vector<NetSockServerConfig> g_reported;
void collect(const NetSockServerConfig* c, uintptr_t user) {
    // 77 is the user value given to netsock_StartSearch, and it must come back unchanged.
    EXPECT_EQ(user, 77u);
    g_reported.push_back(*c);
}

Bytes connectReply(uint16_t result, uint16_t reason, uint32_t hostPlayer) {
    Bytes b(kNetSockConnectReplySize);
    netsock_BuildConnectReply(b.data(), result, reason, hostPlayer);
    return b;
}

// Drives one client by hand. Time stands still until a test moves TestClock::now, and a pass runs
// only when a test or a blocking request runs it, so elapsed times and pass counts can be checked
// exactly.
class NetSockClient : public ::testing::Test {
protected:
    // The notices waiting, as (type, value).
    std::vector<std::pair<uint16_t, uint32_t>> notices() {
        std::vector<std::pair<uint16_t, uint32_t>> out;
        for (const auto& [from, bytes] : h.receiveAll()) {
            // The library's own notices carry sender 0, while data carries the host's player id. A
            // test must therefore not call this while data is waiting.
            EXPECT_EQ(from, 0u);
            // The type is the first half word and the value the word at offset 4. A notice shorter
            // than 8 bytes has no value and is listed with 0.
            out.emplace_back(netsock_PacketHalf(bytes.data(), 0),
                             bytes.size() >= 8 ? netsock_PacketWord(bytes.data(), 4) : 0);
        }
        return out;
    }
    // Client passes, each a second and a millisecond after the last.
    void seconds(int n) {
        for (int i = 0; i < n; ++i) {
            // The extra millisecond puts each pass just beyond a full second. Over 400 passes it
            // adds up to 0.4 s, so the pass number still equals the whole seconds elapsed.
            TestClock::now += 1001;
            netsock_ClientPass(&netsock_State, TestClock::now);
        }
    }
    // Brings the client from nothing to a running search aimed at one port on this machine.
    // netsock_StartSearch sends the first query itself, before any pass. A failed ASSERT here ends
    // only this helper; the tests that then wait for the query stop at that point.
    void startSearch(uint16_t gamePort) {
        netsock_SetDriven(1);
        ASSERT_EQ(netsock_Init(), kNetSockOk);
        ASSERT_EQ(netsock_SetPorts(0, gamePort), kNetSockOk);
        ASSERT_EQ(netsock_SetSocketMode(1), kNetSockOk);
        ASSERT_EQ(netsock_Open("127.0.0.1"), kNetSockOk);
        const NetSockServerConfig request = test_Config(0);
        g_reported.clear();
        ASSERT_EQ(netsock_StartSearch(&request, 0, collect, 77, 0), kNetSockOk);
    }
    // Waits for a first packet, then runs a single pass. That pass has to take more than one
    // packet: the first test sends 35 answers and expects 32 sessions after one call.
    void search() {
        test_Readable(socket_State.socket, 3000);
        netsock_SearchPass(&netsock_State, TestClock::now);
    }
    NetSockHarness h;
};

TEST_F(NetSockClient, OneHostOnTwoPortsIsTwoSessionsAndThirtyThreeHostsAreThirtyTwo) {
    std::vector<std::unique_ptr<UdpPeer>> hosts;
    for (int i = 0; i < 33; ++i) hosts.push_back(std::make_unique<UdpPeer>());
    // The query goes to the first host's port alone. The others answer without being asked and are
    // stored all the same, since a session is known by the address and port its answer came from.
    startSearch(hosts[0]->port);
    ASSERT_TRUE(hosts[0]->takeType(kNetSockQuery).ok);
    for (int i = 0; i < 33; ++i) {
        NetSockServerConfig c = test_Config(4, ("host " + std::to_string(i)).c_str());
        hosts[i]->send(packet_Answer(c), h.port());
    }
    // One host answering many times is one session.
    hosts[0]->send(packet_Answer(test_Config(4, "host 0")), h.port());
    // Another application's session is never stored.
    NetSockServerConfig other = test_Config(4, "other");
    // One flipped bit in the application id is enough to make it another application.
    other.appGuid[0] ^= 1;
    hosts[1]->send(packet_Answer(other), h.port());
    search();
    uint32_t stored = 0;
    for (uint32_t i = 0; i < kNetSockFoundMax; ++i) stored += netsock_State.found[i].inUse;
    EXPECT_EQ(stored, 32u);
    // The same address at two ports is two sessions.
    EXPECT_EQ(netsock_State.found[0].address, netsock_State.found[1].address);
    EXPECT_NE(netsock_State.found[0].port, netsock_State.found[1].port);
    EXPECT_STREQ(netsock_State.found[0].config.name, "host 0");
    EXPECT_EQ(netsock_State.found[0].port, hosts[0]->port);
    // Bytes 4 and 5 of the session key hold the port, low byte first. The search fills them in
    // from the sender, and a join later finds its session by this key.
    EXPECT_EQ(netsock_State.found[0].config.key[4] | netsock_State.found[0].config.key[5] << 8, hosts[0]->port);
    g_reported.clear();
    // No new packet has come in, yet the pass reports each stored session again, so a callback
    // must expect repeats.
    netsock_SearchPass(&netsock_State, TestClock::now);
    EXPECT_EQ(g_reported.size(), 32u);
}

TEST_F(NetSockClient, ASecondSearchReportsTheKnownSessionsAgain) {
    UdpPeer host;
    startSearch(host.port);
    ASSERT_TRUE(host.takeType(kNetSockQuery).ok);
    host.send(packet_Answer(test_Config(4, "first")), h.port());
    search();
    g_reported.clear();
    const NetSockServerConfig request = test_Config(0);
    // The call is refused because a search is running, but the sessions already known are reported
    // before it returns.
    EXPECT_EQ(netsock_StartSearch(&request, 0, collect, 77, 0), kNetSockSearchRunning);
    ASSERT_EQ(g_reported.size(), 1u);
    EXPECT_STREQ(g_reported[0].name, "first");
    EXPECT_EQ(netsock_StopSearch(), kNetSockOk);
    EXPECT_EQ(netsock_StopSearch(), kNetSockSearchNotRunning);
}

TEST_F(NetSockClient, TheQueryIsSentAgainAfterFiftyPasses) {
    UdpPeer host;
    startSearch(host.port);
    ASSERT_TRUE(host.takeType(kNetSockQuery).ok);
    // The clock does not move here: the repeat is counted in passes, not in time. Fifty passes
    // stay silent and the 51st sends.
    for (int i = 0; i < 50; ++i) netsock_SearchPass(&netsock_State, TestClock::now);
    EXPECT_FALSE(host.take(100).ok);
    netsock_SearchPass(&netsock_State, TestClock::now);
    EXPECT_TRUE(host.takeType(kNetSockQuery).ok);
}

TEST_F(NetSockClient, TheRelayAnnouncementGoesOutWithTheQueryWhenOn) {
    UdpPeer host, relay;
    startSearch(host.port);
    netsock_SetRelayEndpoint(kLoopback, relay.port);
    netsock_SetRelayPeerEndpoint(htonl(0x0A000001), 5000);
    netsock_SetRelayId(31337);
    for (int i = 0; i < 51; ++i) netsock_SearchPass(&netsock_State, TestClock::now);
    // One query comes from netsock_StartSearch and one from the 51st pass. Setting the relay's
    // endpoint and id does not by itself switch the announcement on.
    EXPECT_EQ(host.count(kNetSockQuery, 100), 2u);
    EXPECT_FALSE(relay.take(100).ok);  // the announcement is off
    // The search has to stop first, because a second start during a running one only reports known
    // sessions. The new start then sends the announcement without needing a pass.
    ASSERT_EQ(netsock_StopSearch(), kNetSockOk);
    netsock_EnableRelay(1);
    const NetSockServerConfig request = test_Config(0);
    ASSERT_EQ(netsock_StartSearch(&request, 0, collect, 77, 0), kNetSockOk);
    Bytes expected(kNetSockRelaySize);
    netsock_BuildRelayAnnounce(expected.data(), 5000, htonl(0x0A000001), 31337);
    EXPECT_EQ(relay.take().payload, expected);
}

TEST_F(NetSockClient, AJoinNeedsAFoundSessionEvenForAKnownAddress) {
    UdpPeer host;
    startSearch(host.port);
    ASSERT_TRUE(host.takeType(kNetSockQuery).ok);
    ASSERT_EQ(netsock_StopSearch(), kNetSockOk);
    NetSockServerConfig join = test_Config(0);
    const uint32_t address = kLoopback;
    // The key is built by hand just as the search would fill it: the address in the first four
    // bytes, then the port, low byte first. The host has not answered the query, so no stored
    // session matches and no connect request goes out.
    std::memcpy(join.key, &address, 4);
    join.key[4] = static_cast<uint8_t>(host.port);
    join.key[5] = static_cast<uint8_t>(host.port >> 8);
    EXPECT_EQ(netsock_Join(&join), kNetSockNotFound);
    EXPECT_FALSE(host.take(200).ok);
}

TEST_F(NetSockClient, RefusedConnectsEndWithTheirStatus) {
    struct Case {
        uint16_t reason;
        int32_t status;
    } cases[] = {{1, kNetSockWrongPassword}, {2, kNetSockOtherApplication}, {3, kNetSockRefused}};
    // Each round starts from a new search and ends with netsock_Reset, so the next startSearch can
    // initialise again and no found session or status carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        UdpPeer host, impostor;
        startSearch(host.port);
        ASSERT_TRUE(host.takeType(kNetSockQuery).ok);
        host.send(packet_Answer(test_Config(4)), h.port());
        search();
        NetSockServerConfig join = test_Config(0, "", "guess");
        std::memcpy(join.key, netsock_State.found[0].config.key, 16);
        // The first call starts the attempt. Later calls with the same key ask how it stands:
        // kNetSockJoining while it runs, then its final status.
        ASSERT_EQ(netsock_Join(&join), kNetSockJoining);
        netsock_ConnectPass(&netsock_State, TestClock::now);
        const Taken request = host.takeType(kNetSockConnect);
        ASSERT_TRUE(request.ok);
        // The password travels as text at offset 20 of the connect request.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.payload.data() + 20)), "guess");
        // A reply from another endpoint, and one that says neither yes nor
        // no, leave the attempt running.
        impostor.send(connectReply(1, 0, 0x10000), h.port());
        host.send(connectReply(7, 0, 0x10000), h.port());
        test_Readable(socket_State.socket, 3000);
        netsock_ConnectPass(&netsock_State, TestClock::now);
        EXPECT_EQ(netsock_Join(&join), kNetSockJoining);
        // Result 2 is the refusal, and its reason selects the status: 1 gives the wrong password,
        // 2 another application, 3 the general refusal.
        host.send(connectReply(2, c.reason, kNetSockNone), h.port());
        test_Readable(socket_State.socket, 3000);
        netsock_ConnectPass(&netsock_State, TestClock::now);
        EXPECT_EQ(netsock_Join(&join), c.status);
        EXPECT_EQ(netsock_State.inSession, 0u);
        EXPECT_EQ(netsock_State.connectThread.running, 0u);
        netsock_Reset();
    }
}

TEST_F(NetSockClient, PlayerInfoOnAClientIsAllZero) {
    UdpPeer host;
    h.joinHost(host, 0x10004);
    NetSockPlayerDesc d;
    // Filled with a pattern first, so the zeros found afterwards must have been written by the
    // call.
    std::memset(&d, 0xCC, sizeof d);
    EXPECT_EQ(netsock_GetPlayerInfo(0x10004, &d), kNetSockOk);
    NetSockPlayerDesc zero{};
    EXPECT_EQ(std::memcmp(&d, &zero, sizeof d), 0);
    uint32_t id = 0;
    EXPECT_EQ(netsock_GetHostPlayerId(&id), kNetSockOk);
    EXPECT_EQ(id, 0x10004u);
    uint32_t address;
    // Player addresses and sending to a single player belong to the host; a client is turned away,
    // even for the host's own id.
    EXPECT_EQ(netsock_GetPlayerAddress(0x10004, &address), kNetSockNeedsHost);
    EXPECT_EQ(netsock_SendToPlayer(reinterpret_cast<const uint8_t*>("x"), 1, 0x10004), kNetSockNeedsHost);
}

TEST_F(NetSockClient, SilenceIsReportedFromThirtySecondsAndTheSessionLostAfterTheTimeOut) {
    UdpPeer host;
    h.joinHost(host);
    std::vector<std::pair<uint16_t, uint32_t>> seen;
    for (int s = 1; s <= 140; ++s) {
        seconds(1);
        for (const auto& n : notices()) seen.push_back(n);
        // Stops at 100 s, before the notice due at 105, so the expected list ends at 90.
        if (s == 100) {
            // Any packet from the host starts the silence again.
            host.send(packet_Empty(kNetSockPing), h.port());
            h.clientPass();
            for (const auto& n : notices()) seen.push_back(n);
            EXPECT_EQ(netsock_State.silenceSeconds, 0u);
            break;
        }
    }
    std::vector<std::pair<uint16_t, uint32_t>> expected;
    for (uint32_t s : {30u, 45u, 60u, 75u, 90u}) expected.emplace_back(kNetSockSilence, s);
    EXPECT_EQ(seen, expected);
    seen.clear();
    for (int s = 1; s <= 125; ++s) {
        seconds(1);
        // Adds the pass number, times 1000, to the value, so that the moment of each notice is
        // checked too: the 30 s notice in pass 30 becomes 30030.
        for (const auto& n : notices()) seen.push_back({n.first, n.second + 1000 * s});
    }
    expected.clear();
    for (uint32_t s : {30u, 45u, 60u, 75u, 90u, 105u, 120u}) expected.emplace_back(kNetSockSilence, s + 1000 * s);
    // The loss carries the value 0, so 121000 stands for pass 121, the first beyond 120 s. The
    // loop runs on to 125 to show that nothing follows it.
    expected.emplace_back(kNetSockSessionLost, 121000u);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(netsock_State.sessionLost, 1u);
}

TEST_F(NetSockClient, WithoutTimeOutTheSessionIsNeverLostButSilenceIsStillReported) {
    h.write("_nstmout.txt", "0");
    UdpPeer host;
    h.joinHost(host);
    seconds(400);
    uint32_t silences = 0;
    for (const auto& n : notices()) {
        EXPECT_EQ(n.first, kNetSockSilence);
        ++silences;
    }
    // Notices come at 30, 45 and so on up to 390: 370 / 15 is 24 in whole numbers, plus the first
    // makes 25.
    EXPECT_EQ(silences, (400u - 30u) / 15u + 1u);
    EXPECT_EQ(netsock_State.sessionLost, 0u);
}

TEST_F(NetSockClient, TheAddRequestRepeatsEveryHundredAndFirstPassUntilTheSessionIsLost) {
    h.write("_nstmout.txt", "2");
    UdpPeer host;
    h.joinHost(host);
    const uint32_t start = TestClock::now;
    NetSockPlayerDesc d{};
    std::strcpy(d.name, "Ranger");
    uint32_t id = 0;
    // The call blocks and runs the client's passes itself, moving the clock 10 ms for each. The
    // host stays silent, so only the loss of the session ends it.
    EXPECT_EQ(netsock_AddPlayer(&id, &d, 0), kNetSockRefused);
    // Passes 10 ms apart: the silence passes 2 s at the 304th.
    EXPECT_EQ(TestClock::now - start, 305u * 10u);
    // The first request and two repeats; the session is lost before a fourth goes out.
    EXPECT_EQ(host.count(kNetSockAddPlayer, 200), 3u);
    EXPECT_EQ(netsock_AddPlayer(&id, &d, 0), kNetSockRefused);
    // Still measured from the same start: once the session is lost, a new request is refused
    // without running a pass.
    EXPECT_EQ(TestClock::now - start, 305u * 10u);
}

TEST_F(NetSockClient, RemoveAndDisconnectGiveUpAfterTheirSeventyFifthPassEachTime) {
    UdpPeer host;
    h.joinHost(host);
    for (int request = 0; request < 2; ++request) {
        SCOPED_TRACE(request);
        const uint32_t start = TestClock::now;
        EXPECT_EQ(netsock_RemovePlayer(0x10001), kNetSockRefused);
        // The second round takes just as long and sends as many packets, so the pass count starts
        // afresh for each request.
        EXPECT_EQ(TestClock::now - start, 76u * 10u);
        EXPECT_EQ(host.count(kNetSockRemovePlayer, 200), 2u);
    }
    const uint32_t start = TestClock::now;
    // A host that does not answer cannot hold the client: leaving waits as long as a removal, then
    // reports success and ends the session.
    EXPECT_EQ(netsock_Leave(), kNetSockOk);
    EXPECT_EQ(TestClock::now - start, 76u * 10u);
    EXPECT_EQ(host.count(kNetSockDisconnect, 200), 3u);
    EXPECT_EQ(netsock_State.inSession, 0u);
    EXPECT_EQ(netsock_State.clientThread.running, 0u);
}

// The test's host answers from a thread of its own while the main thread
// waits in the request, running the client's passes.
TEST_F(NetSockClient, AnAddedPlayerCarriesTheCustomerIdAndGetsTheHostsId) {
    // The wait is counted on the test clock, but the answer comes from a real thread. The test
    // relies on no session time-out cutting the request short before that thread has replied.
    h.write("_nstmout.txt", "never");
    h.write("CUST_ID.DAT", "ABC-123\n");
    UdpPeer host;
    h.joinHost(host);
    // Read before the thread starts, so the thread works only with the host socket and its own
    // copy of the port.
    const uint16_t client = h.port();
    NetSockPlayerDesc received{};
    std::string data;
    // Writes to received and data, which the main thread must not read until answer.join(). If no
    // request arrives it returns without replying.
    std::thread answer([&] {
        const Taken t = host.takeType(kNetSockAddPlayer, 20000);
        if (!t.ok) return;
        netsock_ReadDescription(t.payload.data() + 8, &received);
        // The description starts at offset 8 and the player's own data at 160, running to the end
        // of the packet.
        data.assign(reinterpret_cast<const char*>(t.payload.data() + 160), t.payload.size() - 160);
        Bytes reply(kNetSockAddPlayerReplySize);
        // The new player id is the second word of the reply.
        netsock_BuildTwoWords(reply.data(), kNetSockAddPlayerReply, 0, 0x10002);
        host.send(reply, client);
    });
    NetSockPlayerDesc d{};
    std::strcpy(d.name, "Ranger");
    std::strcpy(d.idText, "overwritten");
    const std::string mine = "my data";
    d.userData = mine.data();
    d.userSize = static_cast<uint32_t>(mine.size());
    uint32_t id = 0;
    EXPECT_EQ(netsock_AddPlayer(&id, &d, 0), kNetSockOk);
    answer.join();
    EXPECT_EQ(id, 0x10002u);
    EXPECT_STREQ(received.name, "Ranger");
    // The id comes from the file with its line break removed and replaces what the caller had put
    // in idText.
    EXPECT_STREQ(received.idText, "ABC-123");
    EXPECT_EQ(data, "my data");
}

TEST_F(NetSockClient, DataGoesToTheHostAndComesFromIt) {
    UdpPeer host;
    h.joinHost(host, 0x10000);
    const Bytes payload = {1, 2, 3, 4, 5, 6, 7};
    ASSERT_EQ(netsock_SendToHost(payload.data(), 7), kNetSockOk);
    netsock_ClientPass(&netsock_State, TestClock::now);
    EXPECT_EQ(host.takeType(kNetSockData).payload, packet_Data(payload));
    host.send(packet_Data({9, 9}), h.port());
    h.clientPass();
    const auto messages = h.receiveAll();
    ASSERT_EQ(messages.size(), 1u);
    // Data from the host is delivered under the player id given in its connect reply.
    EXPECT_EQ(messages[0].first, 0x10000u);
    EXPECT_EQ(messages[0].second, Bytes({9, 9}));
}

TEST_F(NetSockClient, TheHostsLeavingIsANoticeAndEndsEveryRequest) {
    UdpPeer host;
    h.joinHost(host);
    host.send(packet_Empty(kNetSockSessionLost), h.port());
    host.send(packet_Empty(kNetSockSessionLost), h.port());
    h.clientPass();
    const auto n = notices();
    // The host said it twice, but only the first makes a notice.
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].first, kNetSockSessionLost);
    const uint32_t start = TestClock::now;
    EXPECT_EQ(netsock_RemovePlayer(0x10001), kNetSockRefused);
    // Ends after one 10 ms pass instead of the 76 it waits for a silent host.
    EXPECT_EQ(TestClock::now - start, 10u);
}

TEST_F(NetSockClient, OnlyTheHostsEndpointIsHeard) {
    UdpPeer host;
    h.joinHost(host);
    UdpPeer elsewhere(htonl(0x7F000002));  // 127.0.0.2
    UdpPeer samePlace;                     // the host's address, another port
    // One sender differs in address, the other in port alone, so the check has to compare both.
    // Two senders with three packets each make the six dropped.
    for (const UdpPeer* hostile : {&elsewhere, &samePlace}) {
        hostile->send(packet_Data({6, 6, 6}), h.port());
        hostile->send(packet_Empty(kNetSockSessionLost), h.port());
        hostile->send(packet_Word(kNetSockDisconnectReply, 0), h.port());
    }
    h.clientPass();
    // A second wait and pass pick up packets that came in after the first pass.
    test_Readable(socket_State.socket, 200);
    netsock_ClientPass(&netsock_State, TestClock::now);
    EXPECT_EQ(netsock_State.droppedClient, 6u);
    EXPECT_EQ(netsock_State.sessionLost, 0u);
    EXPECT_TRUE(h.receiveAll().empty());
    host.send(packet_Data({1}), h.port());
    h.clientPass();
    EXPECT_EQ(h.receiveAll().size(), 1u);
    EXPECT_EQ(netsock_State.inSession, 1u);
}

TEST_F(NetSockClient, MalformedPacketsFromTheHostAreDroppedAndUnknownOnesCounted) {
    UdpPeer host;
    h.joinHost(host);
    // Rewrites the length field, low byte first at offsets 2 and 3, and leaves the number of bytes
    // sent as it was.
    auto withLength = [](Bytes b, uint16_t length) {
        b[2] = static_cast<uint8_t>(length);
        b[3] = static_cast<uint8_t>(length >> 8);
        return b;
    };
    // The first is too short to hold even the type and length. The last is an add reply with one
    // word where a real one carries two, so it has no player id to read.
    const Bytes malformed[] = {
        {0x91, 0x10},
        withLength(packet_Data({1, 2, 3}), 11),
        withLength(packet_Data({1, 2, 3}), 16),
        withLength(packet_Word(kNetSockSessionLost, 0), 9),
        withLength(packet_Word(kNetSockAddPlayerReply, 0), 8),
    };
    for (const Bytes& b : malformed) host.send(b, h.port());
    host.send(packet_Word(4100, 0), h.port());
    host.send(packet_Answer(test_Config(2)), h.port());
    h.clientPass();
    test_Readable(socket_State.socket, 200);
    netsock_ClientPass(&netsock_State, TestClock::now);
    EXPECT_EQ(netsock_State.droppedClient, 5u);
    // A type the client does not handle is counted apart from the malformed ones. That includes a
    // search answer, a known packet that has no place in a joined session.
    EXPECT_EQ(netsock_State.unknownClient, 2u);
    EXPECT_EQ(netsock_State.sessionLost, 0u);
    EXPECT_TRUE(h.receiveAll().empty());
}

}  // namespace
