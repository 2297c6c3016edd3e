// A NetSock host in this process, its server thread's passes run by the
// test at chosen times, against plain sockets on 127.0.0.1 playing its
// clients: the order of the connect checks, the service endpoint, players
// added and removed, data, session queries, time-outs, the table dump,
// relay probes, hostile packets and the host's leaving.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "net/net.h"
#include "net/net_socket.h"
#include "netsock_support.h"
#include "runtime/le32.h"
#include "testkit/files.h"

namespace {

// The tables as text: what a hostile packet must leave as it was.
std::string tables() {
    std::ostringstream o;
    NetSockState& s = netsock_State;
    // The lock is held over the whole walk, so that the text shows one state of both tables and
    // not rows from before and after a change.
    std::lock_guard<std::mutex> hold(s.tableLock);
    for (uint32_t i = 0; i < s.tableSize; ++i) {
        const NetSockConnection& c = s.connections[i];
        const NetSockPlayer& p = s.players[i];
        // A player's connection is written as its slot index, or -1 for none, and not as a
        // pointer. Two texts are then equal only if the players still hang on the same slots.
        o << c.inUse << ' ' << c.address << ':' << c.port << ' ' << c.hasPlayer << c.remote << ' ' << c.silence
          << " | " << p.inUse << ' ' << p.id << ' ' << p.remote << ' ' << p.dataPackets << ' '
          << (p.connection ? p.connection - s.connections : -1) << ' ' << p.description.name << ' '
          << p.description.idText << ' ' << p.description.userSize << '\n';
    }
    o << "players " << s.hostConfig.currentPlayers;
    return o.str();
}

uint32_t connections() {
    uint32_t n = 0;
    // Slot 0 is the host's own and is in use without any client, so the count starts at 1: a host
    // with one client gives 1, not 2.
    for (uint32_t i = 1; i < netsock_State.tableSize; ++i) n += netsock_State.connections[i].inUse;
    return n;
}

struct Reply {
    uint16_t result, reason;
    uint32_t hostPlayer;
};

// The fixture's tests follow one pattern: a peer sends, h.serve() lets the host work through what
// has arrived, and the peer or h.receiveAll() then takes the result. Without the serve between
// them the packet would stay unread and the take would find nothing.
class NetSockHost : public ::testing::Test {
protected:
    Reply connect(const UdpPeer& peer, const Bytes& request) {
        peer.send(request, h.port());
        h.serve();
        const Taken t = peer.takeType(kNetSockConnectReply);
        EXPECT_TRUE(t.ok);
        EXPECT_EQ(t.payload.size(), kNetSockConnectReplySize);
        // The word at byte 4 packs two values, the result in the low half and the reason in the
        // high half: 0x00030002 is result 2 with reason 3. The word at byte 8 is the id of the
        // host's player.
        return {static_cast<uint16_t>(t.word(4)), static_cast<uint16_t>(t.word(4) >> 16), t.word(8)};
    }
    // The host's own player: its id.
    uint32_t addOwnPlayer() {
        uint32_t id = 0;
        NetSockPlayerDesc d{};
        std::strcpy(d.name, "Host");
        EXPECT_EQ(netsock_AddPlayer(&id, &d, 1), kNetSockOk);
        return id;
    }
    // Asserts that the peer gets nothing from the host before the answer to
    // a query it sends now.
    void expectNothingBeforeAnAnswer(const UdpPeer& peer) {
        // The answer serves as a marker: anything the host had sent this peer earlier would be
        // taken first and fail the type check. The query also drops the connection of a peer that
        // is a client, so such a test must do this last.
        peer.send(packet_Query(), h.port());
        h.serve();
        const Taken t = peer.take();
        ASSERT_TRUE(t.ok);
        EXPECT_EQ(t.type(), kNetSockAnswer);
    }
    NetSockHarness h;
};

TEST_F(NetSockHost, AConfigMustSayItIs256Bytes) {
    h.open();
    // One byte short and zero are both refused on the size alone, since the rest of the config is
    // valid. A null config has a different error code, and none of these calls starts a session.
    for (uint32_t size : {255u, 0u}) {
        NetSockServerConfig c = test_Config(4);
        c.size = size;
        EXPECT_EQ(netsock_Host(&c), kNetSockBadConfig);
        EXPECT_EQ(netsock_Join(&c), kNetSockBadConfig);
    }
    EXPECT_EQ(netsock_Host(nullptr), kNetSockBadArgument);
    EXPECT_EQ(netsock_Join(nullptr), kNetSockBadArgument);
    EXPECT_EQ(netsock_State.inSession, 0u);
}

TEST_F(NetSockHost, OperationsAnswerTheirStateBeforeAnything) {
    const NetSockServerConfig c = test_Config(4);
    uint8_t b[4] = {};
    // The same call climbs through the states: not initialised before netsock_Init, not open until
    // there is a socket, and only then are its arguments looked at, as the config for 0 players
    // shows at the end.
    EXPECT_EQ(netsock_Host(&c), kNetSockNotInitialised);
    EXPECT_EQ(netsock_SendToHost(b, 4), kNetSockNotInitialised);
    ASSERT_EQ(netsock_Init(), kNetSockOk);
    EXPECT_EQ(netsock_Host(&c), kNetSockNotOpen);
    EXPECT_EQ(netsock_IsSocketOpen(), kNetSockNotOpen);
    h.open();
    EXPECT_EQ(netsock_IsSocketOpen(), kNetSockOk);
    EXPECT_EQ(netsock_SendToHost(b, 4), kNetSockNotInSession);
    EXPECT_EQ(netsock_Leave(), kNetSockNotInSession);
    uint32_t id;
    EXPECT_EQ(netsock_GetHostPlayerId(&id), kNetSockNotInSession);
    NetSockServerConfig none = test_Config(0);
    EXPECT_EQ(netsock_Host(&none), kNetSockBadArgument);
}

TEST_F(NetSockHost, AJoinOfAnUnknownKeyIsRefusedWithoutAThread) {
    h.open();
    NetSockServerConfig c = test_Config(4);
    // Changing one byte of the key is enough to make it unknown. The refusal comes before the
    // connect thread is started, so there is nothing to join afterwards.
    c.key[0] = 9;
    EXPECT_EQ(netsock_Join(&c), kNetSockNotFound);
    EXPECT_EQ(netsock_State.connectThread.running, 0u);
    EXPECT_FALSE(netsock_State.connectThread.thread.joinable());
}

TEST_F(NetSockHost, ConnectRequestsAreCheckedInOrder) {
    h.host(4, "pw");
    const uint32_t own = addOwnPlayer();
    EXPECT_EQ(own, 0x10000u);
    UdpPeer peer;
    uint8_t other[16] = {'o', 't', 'h', 'e', 'r'};
    Bytes unterminated = packet_Connect("pw");
    // The password field is the 64 bytes after the 4-byte header and the 16-byte GUID. Filled to
    // the end it has no terminator, and the host must treat it as a wrong password without reading
    // on past the field.
    std::memset(unterminated.data() + 20, 'p', 64);
    // Reason 2 stands for the GUID and reason 1 for the password. The first case has both wrong
    // and gets 2, which fixes the order of the checks. "PW" against "pw" shows that case counts.
    struct Case {
        const char* name;
        Bytes request;
        uint16_t result, reason;
    } cases[] = {
        {"other GUID and password", packet_Connect("nope", other), 2, 2},
        {"other GUID", packet_Connect("pw", other), 2, 2},
        {"wrong password", packet_Connect("PW"), 2, 1},
        {"password without terminator", unterminated, 2, 1},
        {"right", packet_Connect("pw"), 1, 0},
        {"again", packet_Connect("pw"), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply r = connect(peer, c.request);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.reason, c.reason);
        // A refused client is not told the host player's id; it gets kNetSockNone in that place.
        EXPECT_EQ(r.hostPlayer, c.result == 1 ? own : kNetSockNone);
    }
    // The request accepted twice came from one address and port, so it holds one slot and not two.
    EXPECT_EQ(connections(), 1u);
}

TEST_F(NetSockHost, AHostForThreeTakesTwoRemoteConnections) {
    h.host(3);
    // The host itself takes one of the three places, in slot 0, which leaves slots 1 and 2 for
    // clients.
    UdpPeer a, b, c;
    EXPECT_EQ(connect(a, packet_Connect("")).result, 1);
    EXPECT_EQ(connect(b, packet_Connect("")).result, 1);
    const Reply third = connect(c, packet_Connect(""));
    EXPECT_EQ(third.result, 2);
    EXPECT_EQ(third.reason, 3);
    // One already connected is taken again on its slot.
    EXPECT_EQ(connect(a, packet_Connect("")).result, 1);
    EXPECT_EQ(connections(), 2u);
}

TEST_F(NetSockHost, WithTheNoJoinFileEveryRequestIsRefused) {
    h.write("_nsnoj.txt", "");
    h.host(4);
    UdpPeer peer;
    const Reply r = connect(peer, packet_Connect(""));
    // The refusal looks the same as that of a full host, result 2 with reason 3, so a client
    // cannot tell the two apart.
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(r.reason, 3);
    EXPECT_EQ(connections(), 0u);
}

TEST_F(NetSockHost, AnInvisibleHostAnswersNoQuery) {
    h.write("_nsinv.txt", "");
    h.host(4);
    UdpPeer peer;
    peer.send(packet_Query(), h.port());
    h.serve();
    // A connect request still gets its reply, and nothing came before it.
    peer.send(packet_Connect(""), h.port());
    h.serve();
    EXPECT_EQ(peer.take().type(), kNetSockConnectReply);
}

TEST_F(NetSockHost, TheServiceEndpointEvictsSlotOneOfAFullHost) {
    h.host(2);
    UdpPeer player, service, other;
    // A host for two has a single remote slot, and this player fills it. Anyone admitted later
    // must push it out.
    const uint32_t id = h.join(player, "Ranger");
    netsock_SetServiceEndpoint(htonl(0x7F000063), service.port);  // 127.0.0.99: the same /24
    const Reply refused = connect(other, packet_Connect(""));
    EXPECT_EQ(refused.result, 2);
    EXPECT_EQ(refused.reason, 3);
    // Takes the notice of the player's joining out of the queue, so that the single message
    // counted below can only be the notice of its removal.
    h.receiveAll();
    const Reply admitted = connect(service, packet_Connect(""));
    EXPECT_EQ(admitted.result, 1);
    // The evicted client is told by a disconnect reply it never asked for, with the same result 0
    // that a requested disconnect gets.
    const Taken evicted = player.takeType(kNetSockDisconnectReply);
    ASSERT_TRUE(evicted.ok);
    EXPECT_EQ(evicted.word(4), 0u);
    const auto messages = h.receiveAll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].second, packet_Word(kNetSockPlayerRemoved, id));
    EXPECT_EQ(netsock_State.connections[1].port, service.port);
    // The service has taken the slot but has added no player, so the count falls from 1 to 0.
    EXPECT_EQ(netsock_State.hostConfig.currentPlayers, 0u);
}

TEST_F(NetSockHost, ARepeatedAddPlayerGetsTheSameIdAndOneNotice) {
    h.host(4);
    UdpPeer peer;
    const uint32_t id = h.join(peer, "Ranger");
    EXPECT_EQ(id, 0x10000u);
    peer.send(packet_AddPlayer("Ranger", "", 2), h.port());
    h.serve();
    const Taken again = peer.takeType(kNetSockAddPlayerReply);
    EXPECT_EQ(again.word(4), 0u);
    // A client whose reply was lost has to ask again, so the host must answer with the id it gave
    // before. A new id would leave a second player on the connection.
    EXPECT_EQ(again.word(8), id);
    const auto messages = h.receiveAll();
    ASSERT_EQ(messages.size(), 1u);
    // Sender 0 marks a notice from NetSock itself. Data carries the id of its player, and these
    // begin at 0x10000, so the two cannot be mixed up.
    EXPECT_EQ(messages[0].first, 0u);
    EXPECT_EQ(messages[0].second, packet_Word(kNetSockPlayerJoined, id));
    EXPECT_EQ(netsock_State.hostConfig.currentPlayers, 1u);
}

TEST_F(NetSockHost, APlayerKeepsItsDescriptionAndTheHostsCopyOfItsData) {
    h.write("unused", "");
    h.host(4);
    UdpPeer peer;
    // The join is done step by step here because the add-player packet has to carry user data.
    peer.send(packet_Connect(""), h.port());
    h.serve();
    peer.send(packet_AddPlayer("Ranger", "loadout bytes"), h.port());
    h.serve();
    const uint32_t id = peer.takeType(kNetSockAddPlayerReply).word(8);
    NetSockPlayerDesc d{};
    ASSERT_EQ(netsock_GetPlayerInfo(id, &d), kNetSockOk);
    EXPECT_STREQ(d.name, "Ranger");
    ASSERT_EQ(d.userSize, 13u);
    EXPECT_EQ(std::string(static_cast<const char*>(d.userData), 13), "loadout bytes");
    EXPECT_STREQ(d.idText, "");  // only the first 136 bytes are given out
    char idText[16];
    // The host's table holds an id text made from the sender's endpoint: eight hex digits, a colon
    // and four more, 13 characters that fit the 16 with their terminator.
    std::snprintf(idText, sizeof idText, "%08x:%04x", kLoopback, peer.port);
    EXPECT_STREQ(netsock_State.players[0].description.idText, idText);
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_EQ(netsock_GetPlayerAddressPort(id, &address, &port), kNetSockOk);
    EXPECT_EQ(address, kLoopback);
    EXPECT_EQ(port, peer.port);
    EXPECT_EQ(netsock_GetPlayerInfo(id + 1, &d), kNetSockNoPlayer);
    EXPECT_EQ(netsock_GetPlayerAddress(id + 1, &address), kNetSockNoPlayer);
}

TEST_F(NetSockHost, ARemoveNamingAnotherConnectionsPlayerRemovesNothing) {
    h.host(4);
    UdpPeer a, b;
    const uint32_t idA = h.join(a, "A");
    const uint32_t idB = h.join(b, "B");
    h.receiveAll();
    // The id is valid but belongs to the other connection. The host compares it with the sender's
    // own player and answers 1, without a notice; otherwise any client could remove any other by
    // its id.
    a.send(packet_Word(kNetSockRemovePlayer, idB), h.port());
    h.serve();
    EXPECT_EQ(a.takeType(kNetSockRemovePlayerReply).word(4), 1u);
    EXPECT_TRUE(h.receiveAll().empty());
    a.send(packet_Word(kNetSockRemovePlayer, idA), h.port());
    h.serve();
    EXPECT_EQ(a.takeType(kNetSockRemovePlayerReply).word(4), 0u);
    const auto messages = h.receiveAll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].second, packet_Word(kNetSockPlayerRemoved, idA));
    // Two players joined and one removed itself, so B is still counted.
    EXPECT_EQ(netsock_State.hostConfig.currentPlayers, 1u);
}

TEST_F(NetSockHost, DisconnectDropsTheConnectionAndItsPlayers) {
    h.host(4);
    UdpPeer peer, stranger;
    const uint32_t id = h.join(peer, "A");
    h.receiveAll();
    peer.send(packet_Empty(kNetSockDisconnect), h.port());
    h.serve();
    EXPECT_EQ(peer.takeType(kNetSockDisconnectReply).word(4), 0u);
    EXPECT_EQ(h.receiveAll()[0].second, packet_Word(kNetSockPlayerRemoved, id));
    EXPECT_EQ(connections(), 0u);
    stranger.send(packet_Empty(kNetSockDisconnect), h.port());
    h.serve();
    // Result 1 tells a sender without a connection that there was nothing to drop; it still gets a
    // reply, unlike a stranger's data.
    EXPECT_EQ(stranger.takeType(kNetSockDisconnectReply).word(4), 1u);
}

TEST_F(NetSockHost, DataFromAConnectedPlayerArrivesAndFromAStrangerIsDroppedUnanswered) {
    h.host(4);
    UdpPeer peer, stranger;
    const uint32_t id = h.join(peer, "A");
    h.receiveAll();
    const Bytes payload = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                           20, 21, 22, 23, 24, 25};
    stranger.send(packet_Data(payload), h.port());
    h.serve();
    // Data from an endpoint without a connection is counted and goes no further. The stranger has
    // no connection to lose, so the query that proves the silence is harmless here.
    EXPECT_EQ(netsock_State.droppedHost, 1u);
    expectNothingBeforeAnAnswer(stranger);
    peer.send(packet_Data(payload), h.port());
    h.serve();
    const auto messages = h.receiveAll();
    ASSERT_EQ(messages.size(), 1u);
    // The sender's id comes from the connection the packet arrived on, and the payload is handed
    // over without its packet header.
    EXPECT_EQ(messages[0].first, id);
    EXPECT_EQ(messages[0].second, payload);
    EXPECT_EQ(netsock_State.players[0].dataPackets, 1u);
}

TEST_F(NetSockHost, AConnectedClientsQueryFromItsGamePortDropsItFirst) {
    h.host(4);
    UdpPeer peer;
    const uint32_t id = h.join(peer, "A");
    h.receiveAll();
    peer.send(packet_Query(), h.port());
    h.serve();
    const Taken answer = peer.takeType(kNetSockAnswer);
    ASSERT_TRUE(answer.ok);
    // The session's config follows the 4-byte header, and its current players are the word at 12.
    // A 1 here would mean that the answer was built before the connection was dropped.
    EXPECT_EQ(netsock_PacketWord(answer.payload.data(), 4 + 12), 0u);  // current players, after the drop
    EXPECT_EQ(h.receiveAll()[0].second, packet_Word(kNetSockPlayerRemoved, id));
    EXPECT_EQ(connections(), 0u);
}

TEST_F(NetSockHost, TheAnswerCarriesTheSessionButNotItsPassword) {
    h.host(6, "secret");
    UdpPeer peer;
    peer.send(packet_Query(), h.port());
    h.serve();
    const Taken t = peer.takeType(kNetSockAnswer);
    ASSERT_EQ(t.payload.size(), kNetSockAnswerSize);
    NetSockServerConfig c{};
    ASSERT_TRUE(netsock_ReadConfig(t.payload.data() + 4, &c));
    // The password flag is added to the session's own flags, so a client learns that a password is
    // needed without seeing it.
    EXPECT_EQ(c.flags, 7u | kNetSockFlagPassword);
    EXPECT_EQ(c.maxPlayers, 6u);
    EXPECT_STREQ(c.name, "session");
    // Bytes 144 to 207 of the config are the password field. All 64 must be zero, not just the
    // first, or the text could be read behind an early terminator.
    EXPECT_EQ(Bytes(t.payload.begin() + 4 + 144, t.payload.begin() + 4 + 208), Bytes(64, 0));
    // A query for another application gets nothing.
    uint8_t other[16] = {1};
    peer.send(packet_Query(other), h.port());
    h.serve();
    expectNothingBeforeAnAnswer(peer);
}

TEST_F(NetSockHost, ASilentConnectionGoesAtItsHundredAndTwentyFirstSecond) {
    h.host(4);
    UdpPeer peer;
    const uint32_t id = h.join(peer, "A");
    h.receiveAll();
    // Ticks are called directly, so two minutes pass without waiting. After 120 of them the
    // silence equals the limit of 120 but does not exceed it, and the connection stays.
    for (int second = 1; second <= 120; ++second) netsock_ServerSecondTick(&netsock_State);
    EXPECT_EQ(connections(), 1u);
    EXPECT_EQ(netsock_State.players[0].seconds, 120u);
    // A data packet restarts the count.
    peer.send(packet_Data({1}), h.port());
    h.serve();
    EXPECT_EQ(netsock_State.connections[1].silence, 0u);
    h.receiveAll();
    // The count starts from 0 again, so another 120 ticks are survived although 240 have passed
    // since the join. The tick after them brings the silence to 121 and removes connection and
    // player.
    for (int second = 1; second <= 120; ++second) netsock_ServerSecondTick(&netsock_State);
    EXPECT_EQ(connections(), 1u);
    netsock_ServerSecondTick(&netsock_State);
    EXPECT_EQ(connections(), 0u);
    EXPECT_EQ(h.receiveAll()[0].second, packet_Word(kNetSockPlayerRemoved, id));
}

TEST_F(NetSockHost, TheSecondTickRunsFromThePassAfterMoreThanASecond) {
    h.host(4);
    UdpPeer peer;
    h.join(peer, "A");
    // Exactly 1000 on the clock is not yet enough, so this pass must not tick. One more makes 1001
    // and the silence goes to 1.
    TestClock::now += 1000;
    netsock_ServerPass(&netsock_State, TestClock::now);
    EXPECT_EQ(netsock_State.connections[1].silence, 0u);
    TestClock::now += 1;
    netsock_ServerPass(&netsock_State, TestClock::now);
    EXPECT_EQ(netsock_State.connections[1].silence, 1u);
}

TEST_F(NetSockHost, WithoutTimeOutASilentConnectionStays) {
    // The word sets the limit to 0, which means no time-out and not an instant one. The silence is
    // still counted, up to 1000 here, far beyond the default of 120.
    h.write("_nstmout.txt", "never");
    h.host(4);
    UdpPeer peer;
    h.join(peer, "A");
    for (int second = 1; second <= 1000; ++second) netsock_ServerSecondTick(&netsock_State);
    EXPECT_EQ(connections(), 1u);
    EXPECT_EQ(netsock_State.connections[1].silence, 1000u);
}

TEST_F(NetSockHost, TheHostsTicksCountPlayersPairedWithTheirConnectionByIndex) {
    h.host(4);
    // The host's own player must come first. It takes player slot 0 and pushes the client's player
    // to slot 1, level with its connection; without it the client would be player 0 on connection
    // 1 and the indexes would differ.
    addOwnPlayer();
    UdpPeer peer;
    h.join(peer, "A");  // player slot 1 on connection slot 1
    ASSERT_EQ(netsock_TickPlayers(), kNetSockOk);
    ASSERT_EQ(netsock_TickPlayers(), kNetSockOk);
    EXPECT_EQ(netsock_State.players[0].ticks, 0u);
    EXPECT_EQ(netsock_State.players[1].ticks, 2u);
}

TEST_F(NetSockHost, TheTableDumpListsConnectionsAndPlayers) {
    h.host(3);
    addOwnPlayer();
    UdpPeer peer;
    // The line break in the name would start a line of its own if the dump printed names. The
    // expected text has no trace of it.
    h.join(peer, "A\r\nforged line");
    netsock_ServerSecondTick(&netsock_State);
    // This pointer is a signal and not a place for an address. Together with the id kNetSockNone
    // it makes the lookup write the dump file, while the call still reports that there is no such
    // player.
    uint32_t* const dumpPointer = reinterpret_cast<uint32_t*>(kNetSockDumpPointer);
    EXPECT_EQ(netsock_GetPlayerAddress(kNetSockNone, dumpPointer), kNetSockNoPlayer);
    // The host is for three, so each table has three rows, free ones included. RecTicks is 1 after
    // the single tick above, and ConSlot is -1 both for the host's own player and for a free row.
    const std::string expected =
        "CONNECTIONS\n\n"
        "Slot 000 - InUse = 1 - IP = ffffffff HasPlayer = 0 RecTicks =    0 Remote = 0\n"
        "Slot 001 - InUse = 1 - IP =  100007f HasPlayer = 1 RecTicks =    1 Remote = 1\n"
        "Slot 002 - InUse = 0 - IP =        0 HasPlayer = 0 RecTicks =    0 Remote = 0\n"
        "PLAYERS\n\n"
        "Player   0 - InUse = 1 - ID =    10000 ConSlot =  -1 Remote = 0\n"
        "Player   1 - InUse = 1 - ID =    10001 ConSlot =   1 Remote = 1\n"
        "Player   2 - InUse = 0 - ID =        0 ConSlot =  -1 Remote = 0\n";
    EXPECT_EQ(readWholeFile("netdump.txt"), expected);
}

TEST_F(NetSockHost, ARelayProbeIsAnsweredAtTheNamedEndpointOnlyWhenOnAndItsIdMatches) {
    // The cases are on with a matching id, on with a wrong id, and off with a matching id. Only
    // the first may be answered, so neither the switch nor the id is enough alone.
    struct Case {
        uint32_t enabled, hostId, probeId;
        bool answered;
    } cases[] = {{1, 424242, 424242, true}, {1, 424242, 1, false}, {0, 5, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probeId);
        net_Front.relayProbeEnabled = c.enabled;
        net_Front.relayProbeId = c.hostId;
        h.host(4);
        UdpPeer relay, named;
        Bytes probe(kNetSockRelaySize);
        // The probe carries the endpoint to answer. The relay sends it, but the answer must reach
        // the other socket and the relay itself must hear nothing.
        netsock_BuildRelayProbe(probe.data(), kLoopback, named.port, c.probeId);
        relay.send(probe, h.port());
        h.serve();
        const Taken answer = named.take(200);
        EXPECT_EQ(answer.ok, c.answered);
        if (c.answered) {
            EXPECT_EQ(answer.payload, packet_Empty(kNetSockRelayAnswer));
        }
        EXPECT_FALSE(relay.take(50).ok);
        // Ends this round's host, so that the next case starts a new one with its own settings.
        netsock_Reset();
    }
}

TEST_F(NetSockHost, HostilePacketsAreDroppedCountedAndLeaveTheTables) {
    h.host(4);
    UdpPeer peer;
    h.join(peer, "A");
    h.receiveAll();
    // Taken with one client joined, so that the tables have something a bad packet could damage.
    const std::string before = tables();

    Bytes longName = packet_AddPlayer("x");
    // The description starts at byte 8 of the packet: the name in its first 128 bytes, the user
    // data's size at 132 and the id text in the 16 bytes from 136. Filling a text field completely
    // leaves it without a terminator.
    std::memset(longName.data() + 8, 'n', 128);
    Bytes longId = packet_AddPlayer("x");
    std::memset(longId.data() + 8 + 136, 'i', 16);
    Bytes pastEnd = packet_AddPlayer("x", "1234");
    // The packet claims five bytes of user data but carries four, so believing it would read one
    // byte past the end.
    pastEnd[8 + 132] = 5;
    // Writes the length field in bytes 2 and 3, low byte first, and leaves the real bytes alone. A
    // connect request of 84 bytes can thus claim 83, too short for its type, or 85, more than
    // arrived.
    auto withLength = [](Bytes b, uint16_t length) {
        b[2] = static_cast<uint8_t>(length);
        b[3] = static_cast<uint8_t>(length >> 8);
        return b;
    };
    Bytes probe(kNetSockRelaySize);
    netsock_BuildRelayProbe(probe.data(), kLoopback, peer.port, 0);
    struct Case {
        const char* name;
        Bytes payload;
        bool unknown;
    } cases[] = {
        {"three bytes", {0x10, 0x10, 20}, false},
        {"query below its size", withLength(packet_Query(), 19), false},
        {"connect below its size", withLength(packet_Connect(""), 83), false},
        {"connect above the bytes", withLength(packet_Connect(""), 85), false},
        {"add player below its size", withLength(packet_AddPlayer("x"), 159), false},
        {"add player above the bytes", withLength(packet_AddPlayer("x"), 161), false},
        {"unterminated 128-byte name", longName, false},
        {"unterminated id text", longId, false},
        {"add-player data past the end", pastEnd, false},
        {"remove below its size", withLength(packet_Word(kNetSockRemovePlayer, 0x10000), 7), false},
        {"remove above the bytes", withLength(packet_Word(kNetSockRemovePlayer, 0x10000), 9), false},
        {"disconnect above the bytes", withLength(packet_Empty(kNetSockDisconnect), 5), false},
        {"data below its size", withLength(packet_Data({1, 2}), 11), false},
        {"data above the bytes", withLength(packet_Data({1, 2}), 15), false},
        {"probe below its size", withLength(probe, 47), false},
        {"unknown type", packet_Word(4100, 1), true},
        {"a reply, which no host takes", packet_Word(kNetSockRemovePlayerReply, 0), true},
    };
    uint32_t dropped = 0, unknown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.send(c.payload, h.port());
        h.serve();
        // Both counters are compared after each case, so a packet counted twice or under the wrong
        // heading fails at once and by name.
        c.unknown ? ++unknown : ++dropped;
        EXPECT_EQ(netsock_State.droppedHost, dropped);
        EXPECT_EQ(netsock_State.unknownHost, unknown);
        EXPECT_EQ(tables(), before);
        EXPECT_TRUE(h.receiveAll().empty());
    }
    expectNothingBeforeAnAnswer(peer);
}

// An empty datagram is no datagram the socket layer takes; what comes
// after it is still heard.
TEST_F(NetSockHost, AnEmptyDatagramDoesNotStopTheHostHearing) {
    h.host(4);
    UdpPeer peer;
    peer.sendRaw({}, h.port());
    peer.send(packet_Query(), h.port());
    h.serve();
    EXPECT_EQ(peer.take().type(), kNetSockAnswer);
}

TEST_F(NetSockHost, WithLossMaskOneAboutHalfOfTheDatagramsAreKept) {
    h.write("LOSEPCKT.NFO", "1");
    TestClock::now = 12345;  // the generator's seed
    h.host(4);
    UdpPeer peer;
    // Reading the mask again seeds the generator anew from this clock value, so the draws of the
    // loop below start from a known point whatever the start of the host has used up.
    TestClock::now = 12345;
    netsock_ReadLossMask(&netsock_State.serverThread);
    // Joining too may lose its packets: repeat each until it is answered.
    for (int i = 0; i < 50 && !netsock_State.players[0].inUse; ++i) {
        // Both requests go out on each try. Repeating one that already got through does no harm,
        // since the host keeps the connection's slot and the player's id.
        peer.send(packet_Connect(""), h.port());
        peer.send(packet_AddPlayer("A"), h.port());
        h.serve();
    }
    ASSERT_TRUE(netsock_State.players[0].inUse);
    h.receiveAll();
    uint32_t kept = 0;
    for (int batch = 0; batch < 100; ++batch) {
        // A batch of 100 stays far below the 2048 waiting messages at which the ring itself drops
        // data, so what is missing was lost to the mask.
        for (int i = 0; i < 100; ++i) peer.send(packet_Data({static_cast<uint8_t>(i)}), h.port());
        h.serve();
        // Notices have sender 0 and are left out; only data counts.
        for (const auto& m : h.receiveAll()) kept += m.first != 0;
    }
    // Half of 10000 is 5000, with a standard deviation of 50, so the band of 200 to either side is
    // four deviations wide.
    EXPECT_GE(kept, 4800u);
    EXPECT_LE(kept, 5200u);
}

TEST_F(NetSockHost, SendsAreCheckedAndReachThePlayersConnection) {
    h.host(4);
    const uint32_t own = addOwnPlayer();
    UdpPeer peer;
    const uint32_t id = h.join(peer, "A");
    const Bytes payload(300, 0x5A);
    // The host's own player exists but has no connection to send to, so it is refused like an
    // unknown id.
    EXPECT_EQ(netsock_SendToPlayer(payload.data(), 300, own), kNetSockNoPlayer);
    EXPECT_EQ(netsock_SendToPlayer(payload.data(), 300, id + 7), kNetSockNoPlayer);
    EXPECT_EQ(netsock_SendToPlayer(payload.data(), 0, id), kNetSockBadArgument);
    EXPECT_EQ(netsock_SendToPlayer(nullptr, 3, id), kNetSockBadArgument);
    const Bytes tooLong(kNetSockDataMax + 1);
    EXPECT_EQ(netsock_SendToPlayer(tooLong.data(), kNetSockDataMax + 1, id), kNetSockBadArgument);
    EXPECT_EQ(netsock_SendToHost(payload.data(), 300), kNetSockNeedsClient);
    // None of the refused sends may have left anything in the outgoing ring.
    EXPECT_EQ(netsock_QueueCount(&netsock_State.serverOut), 0);
    ASSERT_EQ(netsock_SendToPlayer(payload.data(), 300, id), kNetSockOk);
    // A send only queues the message; it leaves the socket in the server's next pass.
    netsock_ServerPass(&netsock_State, TestClock::now);
    const Taken t = peer.takeType(kNetSockData);
    EXPECT_EQ(t.payload, packet_Data(payload));
}

TEST_F(NetSockHost, CompressedHostDataComesBackWhole) {
    h.host(4);
    ASSERT_EQ(netsock_SetCompression(1), kNetSockOk);
    UdpPeer peer;
    const uint32_t id = h.join(peer, "A");
    Bytes payload(2000);
    // A run of 0 to 9 repeated 200 times compresses well, so a datagram under 1000 bytes cannot be
    // the plain one.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i % 10);
    ASSERT_EQ(netsock_SendToPlayer(payload.data(), 2000, id), kNetSockOk);
    netsock_ServerPass(&netsock_State, TestClock::now);
    // Reads the raw socket and undoes the layers by hand, because the test must see the form on
    // the wire: first the socket layer's framing, then the compression.
    ASSERT_TRUE(test_Readable(peer.socket, 3000));
    Bytes datagram(70000);
    const ssize_t n = ::recv(peer.socket, datagram.data(), datagram.size(), 0);
    ASSERT_GT(n, 0);
    ASSERT_LT(n, 1000);  // it went out compressed, in the long form
    Bytes decoded(70000);
    SocketDecoded out{};
    ASSERT_EQ(socket_Decode(datagram.data(), static_cast<uint32_t>(n), decoded.data(), 70000, &out), 0);
    ASSERT_EQ(out.compressed, 1u);
    Bytes expanded(70000);
    const int32_t e = plat_ExpandBuffer(decoded.data(), out.length, expanded.data(), 70000);
    // The data packet has a 12-byte header before its 2000 bytes, and both were compressed
    // together.
    ASSERT_EQ(e, 2012);
    expanded.resize(2012);
    EXPECT_EQ(expanded, packet_Data(payload));
}

TEST_F(NetSockHost, AMessageTooLongForTheReceiversBufferIsDroppedAndTheNextTaken) {
    h.host(4);
    UdpPeer peer;
    const uint32_t id = h.join(peer, "A");
    h.receiveAll();
    // The first message cannot fit the 16-byte buffer. One call to netsock_Receive must discard it
    // and go on to the second, as otherwise it would block the queue for good.
    peer.send(packet_Data(Bytes(100, 1)), h.port());
    peer.send(packet_Data(Bytes(10, 2)), h.port());
    h.serve();
    uint8_t buffer[16];
    uint32_t length = sizeof buffer, from = 0;
    ASSERT_EQ(netsock_Receive(buffer, &length, &from), kNetSockOk);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(from, id);
    EXPECT_EQ(netsock_State.droppedReceive, 1u);
    // The call has overwritten the length with the message's 10, so the buffer's size must be set
    // again before the next one.
    length = sizeof buffer;
    EXPECT_EQ(netsock_Receive(buffer, &length, &from), kNetSockNothing);
}

TEST_F(NetSockHost, LeavingTellsEveryClientAndFreesTheTables) {
    // Read before the host allocates anything, so that equal counts after the shutdown mean that
    // each block was given back.
    const NetSockAllocStats start = netsock_AllocStats();
    h.host(4);
    addOwnPlayer();
    UdpPeer a, b;
    h.join(a, "A");
    h.join(b, "B");
    ASSERT_EQ(netsock_Leave(), kNetSockOk);
    // No h.serve() comes between, so the packets to the clients have to go out within
    // netsock_Leave itself.
    EXPECT_EQ(a.takeType(kNetSockSessionLost).payload, packet_Empty(kNetSockSessionLost));
    EXPECT_EQ(b.takeType(kNetSockSessionLost).payload, packet_Empty(kNetSockSessionLost));
    EXPECT_EQ(netsock_State.inSession, 0u);
    EXPECT_EQ(netsock_State.players, nullptr);
    EXPECT_EQ(netsock_State.connections, nullptr);
    EXPECT_EQ(netsock_Leave(), kNetSockNotInSession);
    ASSERT_EQ(netsock_Shutdown(), kNetSockOk);
    EXPECT_EQ(netsock_AllocStats().count, start.count);
}

}  // namespace
