// The front object over tables made in the test: selection, the facades'
// answers with and without a started table, the send retry, the receive
// loop with its reports, the host-id message and the session list.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "net/net.h"
#include "runtime/le32.h"
#include "runtime/mem.h"
#include "testkit/heaps.h"

namespace {

// What the test tables saw: the slots called, in order, and per table its
// init and shutdown calls.
std::vector<int> g_slots;
// The A counters belong to kFull and the B counters to kEmpty. SetUp zeroes them, so a test can
// expect exact counts.
int g_initA = 0, g_shutdownA = 0, g_initB = 0, g_shutdownB = 0;
// What kFull's init returns: 0 lets the table start, and the tests set 1 or -1 to make selection
// fail.
int32_t g_initAnswer = 0;
// The bytes of the last guaranteed send to a player, followed by the low byte of the player id it
// was sent to.
std::vector<uint8_t> g_sent;
// Only the address matters here: asNumber recognises &g_record, whatever the record holds.
SessionRecord g_record{};
const uint8_t kZero[16] = {};
const char kName[] = "name";

// Every slot of a full table answers 100 + its number, or g_record, or kName.
int32_t answer(int slot) {
    // Logging comes with the answer, so g_slots shows both which slots ran and how often. A second
    // or wrong call from a facade changes the vector.
    g_slots.push_back(slot);
    return 100 + slot;
}
// Built once by a lambda that runs at start-up. The slots are lambdas without captures, which
// convert to plain function pointers, so whatever they record has to go into the globals above.
const TransportTable kFull = [] {
    TransportTable t{};
    t.createSession = [](const char*, const uint8_t*, const uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t,
                         uint32_t, uint32_t, uint32_t) {
        answer(0);
        return &g_record;
    };
    t.destroySession = [](SessionRecord*) { answer(1); };
    t.destroyAllSessions = [] { answer(2); };
    t.findSession = [](const uint8_t*) {
        answer(3);
        return &g_record;
    };
    t.sessionByIndex = [](uint32_t) {
        answer(4);
        return &g_record;
    };
    t.renumberSessions = [] { answer(5); };
    // init and shutdown take the places of slots 6 and 7 but are counted instead of logged.
    // Selecting a table therefore leaves g_slots empty, and any entry in it comes from another
    // slot.
    t.init = [] {
        ++g_initA;
        return g_initAnswer;
    };
    t.shutdown = [] { ++g_shutdownA; };
    t.open = [](const char**) { return answer(8); };
    t.openModem = [](const char**) { return answer(9); };
    t.openSerial = [](const uint8_t*) { return answer(10); };
    t.openIpx = [] { return answer(11); };
    t.close = [] { answer(12); };
    t.startSearch = [] { return answer(13); };
    t.stopSearch = [] { answer(14); };
    t.join = [](SessionRecord*, const char*) { return answer(15); };
    t.host = [](const char*, const char*, uint32_t, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {
        return answer(16);
    };
    t.leave = [] { answer(17); };
    t.addLocalPlayer = [](const char*, uint32_t, const void*, uint32_t) { return answer(18); };
    t.removeLocalPlayer = [] { answer(19); };
    t.countWaiting = [] { return static_cast<uint32_t>(answer(20)); };
    // Hands out kName's address as if it were a datagram. The bytes are not read; asNumber turns
    // the address into 2.
    t.receiveNext = [] {
        answer(21);
        return reinterpret_cast<const uint8_t*>(kName);
    };
    t.sendToHost = [](const uint8_t*, uint32_t) { return answer(22); };
    t.sendToHostGuaranteed = [](const uint8_t*, uint32_t) { return answer(23); };
    t.sendToPlayer = [](const uint8_t*, uint32_t, uint32_t) { return answer(24); };
    // Besides answering 125, this slot keeps a copy of the payload, because the sender's buffer
    // need not outlive the call. TheHostIdMessage reads it back from g_sent.
    t.sendToPlayerGuaranteed = [](const uint8_t* d, uint32_t n, uint32_t player) {
        g_sent.assign(d, d + n);
        g_sent.push_back(static_cast<uint8_t>(player));
        return answer(25);
    };
    t.sendToAll = [](const uint8_t*, uint32_t) { return answer(26); };
    t.playerName = [](uint32_t) {
        answer(27);
        return kName;
    };
    t.setPlayerName = [](uint32_t, const char*) { return answer(28); };
    t.fetchHostPlayerId = [](uint32_t) { return answer(29); };
    t.cancelJoin = [] { answer(30); };
    t.setPorts = [](uint32_t, uint32_t) { return answer(31); };
    t.setSocketMode = [](uint32_t) { return answer(32); };
    t.localPort = [](uint32_t*) { return answer(33); };
    t.setCompression = [](uint32_t) { return answer(34); };
    t.playerAddress = [](uint32_t, uint32_t*) { return answer(35); };
    t.sendRaw = [](const uint8_t*, uint32_t, uint32_t, uint32_t) { return answer(36); };
    t.tickPlayers = [] { answer(37); };
    t.isSocketOpen = [](uint32_t) { return answer(38); };
    t.setRelayEndpoint = [](uint32_t, uint32_t) { answer(39); };
    t.setRelayPeerEndpoint = [](uint32_t, uint32_t) { answer(40); };
    t.setRelayId = [](uint32_t) { answer(41); };
    t.enableRelay = [](uint32_t) { answer(42); };
    t.playerAddressPort = [](uint32_t, uint32_t*, uint16_t*) { return answer(43); };
    return t;
}();
// A second table that starts and holds nothing else.
const TransportTable kEmpty = [] {
    // Value initialisation leaves each slot that is not set below null, so the facades meet a
    // started table with nothing to call.
    TransportTable t{};
    t.init = [] {
        ++g_initB;
        return 0;
    };
    t.shutdown = [] { ++g_shutdownB; };
    return t;
}();

// A facade, the slot it calls and what it answers without one. Pointers
// and nothing read as numbers: NULL 0, g_record 1, kName 2, nothing -99.
constexpr int64_t kNothing = -99;
// Any other pointer becomes -1, which no row expects, so a stray address cannot pass for null, the
// record or the name.
int64_t asNumber(const void* p) { return p == nullptr ? 0 : p == &g_record ? 1 : p == kName ? 2 : -1; }
struct Facade {
    const char* name;
    int slot;
    // The answer expected in three situations: no table selected, a table whose init failed, and a
    // started table with this slot null.
    int64_t without;
    // Calls the facade with fixed arguments and widens the result to 64 bits, so pointers, codes
    // and kNothing can be compared as one type.
    std::function<int64_t()> call;
};
// Serves as a session key and also as the payload of the send rows, which pass a length of 4 and
// so stay inside its 16 bytes.
const uint8_t kKey[16] = {1};
const std::vector<Facade>& facades() {
    // Built on the first call and shared by the tests after that. Rows for facades that return
    // nothing use the comma operator: the call runs first, then kNothing is the value.
    static const std::vector<Facade> rows = {
        {"net_CreateSession", 0, 0,
         [] { return asNumber(net_CreateSession("s", kKey, kKey, 0, 1, 8, 0, 0, 0, 0)); }},
        {"net_DestroyAllSessions", 2, kNothing, [] { return net_DestroyAllSessions(), kNothing; }},
        {"net_FindSession", 3, 0, [] { return asNumber(net_FindSession(kKey)); }},
        {"net_RenumberSessions", 5, kNothing, [] { return net_RenumberSessions(), kNothing; }},
        {"net_Open", 8, 1,
         [] {
             // The facade takes a pointer to the text pointer, so the text needs a variable whose
             // address can be passed.
             const char* address = "127.0.0.1";
             return int64_t{net_Open(&address)};
         }},
        {"net_OpenModem", 9, 1,
         [] {
             const char* number = "5551234";
             return int64_t{net_OpenModem(&number)};
         }},
        {"net_OpenSerial", 10, 1,
         [] {
             const uint8_t settings[20] = {};
             return int64_t{net_OpenSerial(settings)};
         }},
        {"net_OpenIpx", 11, 1, [] { return int64_t{net_OpenIpx()}; }},
        {"net_Close", 12, kNothing, [] { return net_Close(), kNothing; }},
        {"net_EnumSessions", 13, -1, [] { return int64_t{net_EnumSessions()}; }},
        {"net_JoinSession", 15, -1, [] { return int64_t{net_JoinSession(&g_record, "pw")}; }},
        {"net_HostSession", 16, -1, [] { return int64_t{net_HostSession("s", "", 8, "", 1, 2, 3, 4)}; }},
        {"net_LeaveSession", 17, kNothing, [] { return net_LeaveSession(), kNothing; }},
        {"net_AddLocalPlayer", 18, 0, [] { return int64_t{net_AddLocalPlayer("me", 1, nullptr, 0)}; }},
        {"net_ReceiveNext", 21, 0, [] { return asNumber(net_ReceiveNext()); }},
        {"net_SendToHost", 22, 1, [] { return int64_t{net_SendToHost(kKey, 4)}; }},
        {"net_SendToPlayer", 24, 1, [] { return int64_t{net_SendToPlayer(kKey, 4, 7)}; }},
        {"net_SendToPlayerGuaranteed", 25, 1, [] { return int64_t{net_SendToPlayerGuaranteed(kKey, 4, 7)}; }},
        {"net_GetPlayerName", 27, 0, [] { return asNumber(net_GetPlayerName(7)); }},
        {"net_GetOwnPlayerId", 29, -2, [] { return int64_t{net_GetOwnPlayerId(5)}; }},
        {"net_SetPorts", 31, 1, [] { return int64_t{net_SetPorts(3874, 3874)}; }},
        {"net_SetSocketMode", 32, 1, [] { return int64_t{net_SetSocketMode(1)}; }},
        {"net_GetLocalPort", 33, 1,
         [] {
             uint32_t port = 0;
             return int64_t{net_GetLocalPort(&port)};
         }},
        {"net_SetCompression", 34, 1, [] { return int64_t{net_SetCompression(1)}; }},
        {"net_SendRaw", 36, 1, [] { return int64_t{net_SendRaw(kKey, 4, 0x0100007F, 3874)}; }},
        {"net_TickPlayers", 37, kNothing, [] { return net_TickPlayers(), kNothing; }},
        {"net_IsSocketOpen", 38, 1, [] { return int64_t{net_IsSocketOpen(0)}; }},
        {"net_SetRelayEndpoint", 39, kNothing, [] { return net_SetRelayEndpoint(1, 2), kNothing; }},
        {"net_SetRelayPeerEndpoint", 40, kNothing, [] { return net_SetRelayPeerEndpoint(1, 2), kNothing; }},
        {"net_SetRelayId", 41, kNothing, [] { return net_SetRelayId(3), kNothing; }},
        {"net_EnableRelay", 42, kNothing, [] { return net_EnableRelay(1), kNothing; }},
        {"net_GetPlayerAddress", 43, 1,
         [] {
             // The test slot never writes through these pointers; the row checks only the returned
             // code.
             uint32_t address = 0;
             uint16_t port = 0;
             return int64_t{net_GetPlayerAddress(7, &address, &port)};
         }},
    };
    return rows;
}

// What a full table's slot answers through its facade.
int64_t slotAnswer(const Facade& f) {
    // A facade without a return value gives kNothing with or without a table, so for those rows
    // only the g_slots check tells the two apart.
    if (f.without == kNothing) return kNothing;
    // Slots 0 and 3 return &g_record, which reads as 1, and 21 and 27 return kName, which reads as
    // 2. The others return their code: slot 25 gives 125.
    switch (f.slot) {
        case 0:
        case 3:
            return 1;
        case 21:
        case 27:
            return 2;
        default:
            return 100 + f.slot;
    }
}

// Puts the two test tables in the places of the real transports, so that net_SelectTransport picks
// kEmpty for kTransportDirectPlay and kFull for kTransportInet.
class NetFrontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(heaps.ok);
        // The reset has to come before the tables are put in, since it also restores the table
        // entries. TheTablesStillToComeFailCleanly uses that to get rid of the test tables.
        net_Reset();
        g_slots.clear();
        g_initA = g_shutdownA = g_initB = g_shutdownB = 0;
        g_initAnswer = 0;
        g_sent.clear();
        net_TransportTables[kTransportDirectPlay] = &kEmpty;
        net_TransportTables[kTransportInet] = &kFull;
    }
    // Runs before the fixture's members are destroyed, so the heaps still exist during the reset.
    void TearDown() override { net_Reset(); }
    GlobalHeaps heaps{0x100000};
};

TEST_F(NetFrontTest, NoTableLeavesEveryFacadeItsOwnAnswer) {
    // None of these types has a table, yet selecting one succeeds and marks the front as
    // initialised. The facades must therefore cope with a null table even when the flag is set.
    for (int32_t type : {0, 3, -1}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(net_SelectTransport(type), 0);
        EXPECT_EQ(transportTable, nullptr);
        EXPECT_EQ(net_Front.initialised, 1u);
        for (const Facade& f : facades()) EXPECT_EQ(f.call(), f.without) << f.name;
        // Without a table the announcement gives 1, the same answer as the guaranteed send it goes
        // through.
        EXPECT_EQ(net_AnnounceHostId(7), 1);
    }
}

// Here the table is set and started but its slots are null, so a facade has to check the slot
// itself as well as the table.
TEST_F(NetFrontTest, AStartedTableWithoutTheSlotAnswersAsNoTable) {
    ASSERT_EQ(net_SelectTransport(kTransportDirectPlay), 0);
    EXPECT_EQ(transportTable, &kEmpty);
    for (const Facade& f : facades()) EXPECT_EQ(f.call(), f.without) << f.name;
}

TEST_F(NetFrontTest, EachFacadeCallsItsSlotAndGivesItsAnswer) {
    ASSERT_EQ(net_SelectTransport(kTransportInet), 0);
    for (const Facade& f : facades()) {
        g_slots.clear();
        EXPECT_EQ(f.call(), slotAnswer(f)) << f.name;
        // Comparing the whole vector demands exactly one slot call per facade, not merely that the
        // right slot was among them.
        EXPECT_EQ(g_slots, std::vector<int>{f.slot}) << f.name;
    }
}

TEST_F(NetFrontTest, SelectingTwiceShutsTheFirstDownOnce) {
    ASSERT_EQ(net_SelectTransport(kTransportInet), 0);
    ASSERT_EQ(net_SelectTransport(kTransportDirectPlay), 0);
    EXPECT_EQ(g_initA, 1);
    EXPECT_EQ(g_shutdownA, 1);
    EXPECT_EQ(g_initB, 1);
    EXPECT_EQ(g_shutdownB, 0);
    EXPECT_EQ(transportTable, &kEmpty);
    // The table that was replaced stays reachable here after its shutdown has run.
    EXPECT_EQ(transportPreviousTable, &kFull);
    net_ShutdownTransport();
    EXPECT_EQ(g_shutdownB, 1);
    EXPECT_EQ(net_Front.initialised, 0u);
    // The flag is already 0, so a second shutdown must not reach the table again; kEmpty's count
    // stays at 1.
    net_ShutdownTransport();
    EXPECT_EQ(g_shutdownB, 1);
}

TEST_F(NetFrontTest, AFailedStartLeavesTheTableRefused) {
    g_initAnswer = 1;
    EXPECT_EQ(net_SelectTransport(kTransportInet), 1);
    EXPECT_EQ(net_Front.initialised, 0u);
    // A failed init leaves the table pointer set. What makes the facades refuse is the cleared
    // flag, not a null pointer.
    EXPECT_EQ(transportTable, &kFull);
    for (const Facade& f : facades()) EXPECT_EQ(f.call(), f.without) << f.name;
    EXPECT_TRUE(g_slots.empty());
    // A table that never started must not be shut down, neither by this call nor by the selection
    // after it, so g_shutdownA stays 0.
    net_ShutdownTransport();
    ASSERT_EQ(net_SelectTransport(0), 0);
    EXPECT_EQ(g_shutdownA, 0);
}

TEST_F(NetFrontTest, ANegativeStartFailsToo) {
    g_initAnswer = -1;
    // The init's own code is not passed on: -1 comes back as 1.
    EXPECT_EQ(net_SelectTransport(kTransportInet), 1);
    EXPECT_EQ(net_Front.initialised, 0u);
}

TEST_F(NetFrontTest, TheTablesStillToComeFailCleanly) {
    // Drops the tables SetUp installed, so both types now select the entries that net_Reset
    // leaves, and those refuse to start.
    net_Reset();
    for (int32_t type : {kTransportDirectPlay, kTransportInet}) {
        EXPECT_EQ(net_SelectTransport(type), 1);
        EXPECT_EQ(net_Front.initialised, 0u);
        EXPECT_EQ(net_Open(nullptr), 1);
        EXPECT_EQ(net_ReceiveNext(), nullptr);
    }
}

int g_pumps = 0;
// Counts its calls, so SendRetry can tell how often the hook ran between attempts.
int pump() { return ++g_pumps; }
// This and silence only supply non-null addresses, to show that selection clears the report hooks.
void callback() {}
void silence(uint32_t) {}

TEST_F(NetFrontTest, SelectionKeepsTheGuidAndHookAndClearsTheRest) {
    const uint8_t guid[16] = {0xB1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xF6};
    netfront_Init(&net_Front, guid);
    // Set before the selection, because the pump and the application id are what selection must
    // carry over while it clears the rest.
    net_Front.pump = pump;
    net_Front.onPlayerAdded = net_Front.onPlayerRemoved = net_Front.onSessionLost = net_Front.onHostLost =
        callback;
    net_Front.onSilence = silence;
    // Non-zero start values make the clearing visible; a word that selection missed would still
    // read 5 below.
    net_Front.recvErrors = net_Front.recvDatagrams = net_Front.recvBanned = net_Front.recvTooBig = 5;
    net_Front.recvBadCheck = net_Front.recvNoCompression = net_Front.recvOk = 5;
    net_Front.relayProbeEnabled = 1;
    net_Front.relayProbeId = 77;
    ASSERT_EQ(net_SelectTransport(kTransportInet), 0);
    uint8_t got[16] = {};
    net_GetAppGuid(got);
    EXPECT_EQ(std::memcmp(got, guid, sizeof guid), 0);
    EXPECT_EQ(net_Front.pump, pump);
    EXPECT_EQ(net_Front.initialised, 1u);
    EXPECT_EQ(net_Front.reserved, 0u);
    EXPECT_EQ(net_Front.onPlayerAdded, nullptr);
    EXPECT_EQ(net_Front.onPlayerRemoved, nullptr);
    EXPECT_EQ(net_Front.onSessionLost, nullptr);
    EXPECT_EQ(net_Front.onHostLost, nullptr);
    EXPECT_EQ(net_Front.onSilence, nullptr);
    // Pointers to members let one loop check the counters and both relay probe words. A new word
    // that selection must clear needs adding to this list.
    for (uint32_t NetFront::*word :
         {&NetFront::recvErrors, &NetFront::recvDatagrams, &NetFront::recvBanned, &NetFront::recvTooBig,
          &NetFront::recvBadCheck, &NetFront::recvNoCompression, &NetFront::recvOk,
          &NetFront::relayProbeEnabled, &NetFront::relayProbeId})
        EXPECT_EQ(net_Front.*word, 0u);
    // A null id stores sixteen zero bytes. The buffer still holds the old id at this point, so the
    // comparison also shows that net_GetAppGuid overwrote it.
    net_SetAppGuid(nullptr);
    net_GetAppGuid(got);
    EXPECT_EQ(std::memcmp(got, kZero, sizeof got), 0);
}

// A send attempt that answers from a script, busy past its end.
std::deque<int32_t> g_script;
int g_attempts = 0;
int32_t scripted(void*) {
    ++g_attempts;
    // An empty script stays busy for good, which drives the retry loop to its limit.
    if (g_script.empty()) return kTransportBusy;
    const int32_t r = g_script.front();
    g_script.pop_front();
    return r;
}

TEST_F(NetFrontTest, SendRetry) {
    struct Case {
        std::deque<int32_t> script;
        bool hook;
        int32_t result;
        int attempts;
        int pumps;
    };
    // Staying busy costs 2049 attempts, the first and 2048 retries, and the hook runs after each
    // busy answer, the last one included. Busy, busy, sent makes 3 attempts and 2 pumps. An
    // unknown negative answer such as -7 ends at once as kTransportFailed.
    const Case cases[] = {
        {{}, true, kTransportBusy, 2049, 2049},
        {{}, false, kTransportBusy, 2049, 0},
        {{kTransportFailed}, true, kTransportFailed, 1, 0},
        {{-7}, true, kTransportFailed, 1, 0},
        {{kTransportSent}, true, kTransportSent, 1, 0},
        {{kTransportBusy, kTransportBusy, kTransportSent}, true, kTransportSent, 3, 2},
    };
    for (const Case& c : cases) {
        g_script = c.script;
        g_attempts = g_pumps = 0;
        // Without a hook the loop still makes all its attempts; it only leaves out the pumping.
        net_Front.pump = c.hook ? pump : nullptr;
        EXPECT_EQ(transport_SendRetry(scripted, nullptr), c.result);
        EXPECT_EQ(g_attempts, c.attempts);
        EXPECT_EQ(g_pumps, c.pumps);
        // transportSendAttempts counts the busy answers, not the calls: 2 for busy, busy, sent, 0
        // when the first answer settles it, and 2049 when it stays busy to the end.
        EXPECT_EQ(transportSendAttempts,
                  static_cast<uint32_t>(c.attempts - (c.result == kTransportBusy ? 0 : 1)));
    }
}

// Datagrams a test transport hands out: bytes and sender.
struct Incoming {
    std::vector<uint8_t> bytes;
    uint32_t from;
};
std::deque<Incoming> g_incoming;
// Owns the bytes of the datagram just taken. The pointer handed out stays valid until the next
// take, although the queue entry is gone.
Incoming g_current;
std::vector<std::string> g_events;
int32_t take(const uint8_t** data, uint32_t* length, uint32_t* from) {
    // A non-zero answer means nothing was taken and makes transport_ReceiveNext return null.
    if (g_incoming.empty()) return 12;
    g_current = g_incoming.front();
    g_incoming.pop_front();
    *data = g_current.bytes.data();
    *length = static_cast<uint32_t>(g_current.bytes.size());
    *from = g_current.from;
    return 0;
}
// System messages here: a first byte 1 adds the player of byte 1, 2 removes it.
void systemMessage(const uint8_t* data, uint32_t length) {
    // Logged before the report is made, so the event order shows the message arriving ahead of the
    // hook it sets off.
    g_events.push_back("system:" + std::to_string(length));
    // The whole message is passed on as the player's data, so its length of 3 is what
    // transportPlayerDataSize shows later.
    if (data[0] == 1) transport_PlayerAdded(data[1], data, length);
    if (data[0] == 2) transport_PlayerRemoved(data[1]);
}

TEST_F(NetFrontTest, SystemMessagesAreReportedBetweenDatagrams) {
    // The hooks take no arguments; they learn the player from transportFromId, which must hold the
    // player's id while they run.
    net_Front.onPlayerAdded = [] { g_events.push_back("added:" + std::to_string(transportFromId)); };
    net_Front.onPlayerRemoved = [] { g_events.push_back("removed:" + std::to_string(transportFromId)); };
    // Sender 0 marks the middle entry as a system message, which goes to systemMessage instead of
    // being returned. The other two come back to the caller.
    g_incoming = {{{10, 11}, 5}, {{1, 9, 0}, 0}, {{20, 21, 22}, 6}};
    const uint8_t* first = transport_ReceiveNext(take, systemMessage);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0], 10);
    EXPECT_EQ(transportFromId, 5u);
    EXPECT_EQ(transportLastLength, 2u);
    g_events.push_back("datagram");
    // This one call handles the system message, then goes on and returns the datagram behind it.
    // The sender must be 6 again afterwards, not the 9 set for the report.
    const uint8_t* second = transport_ReceiveNext(take, systemMessage);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second[0], 20);
    EXPECT_EQ(transportLastData, second);
    EXPECT_EQ(transportFromId, 6u);
    EXPECT_EQ(transportLastLength, 3u);
    EXPECT_EQ(g_events, (std::vector<std::string>{"datagram", "system:3", "added:9"}));
    // System messages count as datagrams too: three were taken, one of them a system message.
    EXPECT_EQ(transportDatagramsReceived, 3u);
    EXPECT_EQ(transportSystemMessages, 1u);
    EXPECT_EQ(transportPlayerCount, 1u);
    EXPECT_EQ(transportJoinCount, 1u);
    EXPECT_EQ(transportPlayerDataSize, 3u);
    EXPECT_EQ(transport_ReceiveNext(take, systemMessage), nullptr);
    // A removal counts only while this side hosts.
    g_incoming = {{{2, 9}, 0}};
    EXPECT_EQ(transport_ReceiveNext(take, systemMessage), nullptr);
    EXPECT_EQ(transportPlayerCount, 1u);
    transportIsHost = 1;
    g_incoming = {{{2, 9}, 0}};
    EXPECT_EQ(transport_ReceiveNext(take, systemMessage), nullptr);
    EXPECT_EQ(transportPlayerCount, 0u);
    EXPECT_EQ(g_events.back(), "removed:9");
    // The addition and both removals are counted, even the removal that left the player count
    // alone.
    EXPECT_EQ(transportSystemMessages, 3u);
}

TEST_F(NetFrontTest, UnsetReportsAreSkipped) {
    // Hosting is switched on so the removal counts. The player count goes from 0 to 1 and back to
    // 0 although no hook is set, while the join count stays at 1.
    transportIsHost = 1;
    transport_PlayerAdded(3, nullptr, 0);
    transport_PlayerRemoved(3);
    transport_HostLost();
    transport_SessionLost();
    transport_Silence(30);
    EXPECT_EQ(transportJoinCount, 1u);
    EXPECT_EQ(transportPlayerCount, 0u);
    // Static, because the hooks are plain function pointers and their lambdas cannot capture local
    // variables.
    static uint32_t seconds = 0;
    static int lost = 0;
    net_Front.onSilence = [](uint32_t s) { seconds = s; };
    net_Front.onHostLost = [] { ++lost; };
    // Adding 10 here and 1 for the lost host makes the sum 11 only if each hook ran once.
    net_Front.onSessionLost = [] { lost += 10; };
    transport_Silence(45);
    transport_HostLost();
    transport_SessionLost();
    EXPECT_EQ(seconds, 45u);
    EXPECT_EQ(lost, 11);
}

TEST_F(NetFrontTest, TheHostIdMessage) {
    ASSERT_EQ(net_SelectTransport(kTransportInet), 0);
    transportHostPlayerId = 0x10002;
    // 125 is the answer of slot 25, so the message went out as a guaranteed send to one player.
    EXPECT_EQ(net_AnnounceHostId(9), 125);
    // The host id 0x10002 follows the first four bytes in little-endian order as 02 00 01 00. The
    // closing 9 is the receiver's id, added by the test slot and not part of the eight-byte
    // message.
    EXPECT_EQ(g_sent, (std::vector<uint8_t>{0x01, 0x40, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 9}));
}

TEST_F(NetFrontTest, TheSessionList) {
    uint32_t blocks = 0, total = 0, gaps = 0;
    // The block count before anything is created; the last check compares against it to show that
    // every record was freed.
    mem_GetStats(&blocks, &total, &gaps);
    const uint8_t keys[3][16] = {{1}, {2}, {3}};
    const uint8_t guid[16] = {0xAA, 0xBB};
    SessionRecord* a = sessionlist_Create("_NET_SESSION", "first", keys[0], guid, 1, 2, 8, 11, 12, 13, 14);
    // A null name becomes an empty string and a null id sixteen zeros; the record after this one
    // does the same with a null key.
    SessionRecord* b = sessionlist_Create("_NET_SESSION", nullptr, keys[1], nullptr, 0, 0, 4, 0, 0, 0, 0);
    SessionRecord* c = sessionlist_Create("_NET_SESSION", "third", nullptr, guid, 0, 0, 4, 0, 0, 0, 0);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(sessionlist_List.count, 3u);
    EXPECT_STREQ(a->name, "first");
    // The name lies directly behind the record in the same block, so freeing the record frees its
    // name as well.
    EXPECT_EQ(a->name, reinterpret_cast<char*>(a + 1));
    EXPECT_STREQ(b->name, "");
    EXPECT_EQ(std::memcmp(a->appGuid, guid, 16), 0);
    EXPECT_EQ(std::memcmp(b->appGuid, kZero, 16), 0);
    EXPECT_EQ(std::memcmp(c->key, kZero, 16), 0);
    EXPECT_EQ(a->passwordRequired, 1u);
    EXPECT_EQ(a->currentPlayers, 2u);
    EXPECT_EQ(a->maxPlayers, 8u);
    EXPECT_EQ(a->user[0], 11u);
    EXPECT_EQ(a->user[3], 14u);
    EXPECT_EQ(c->index, 2u);
    EXPECT_EQ(sessionlist_Find(keys[1]), b);
    EXPECT_EQ(sessionlist_Find(keys[2]), nullptr);
    // A null key finds nothing, even though the third record was created with one and holds zeros.
    EXPECT_EQ(sessionlist_Find(nullptr), nullptr);
    // Removing the middle record has to join its neighbours and renumber those behind it: the
    // third record's index falls from 2 to 1.
    sessionlist_Destroy(b);
    sessionlist_Destroy(nullptr);
    EXPECT_EQ(sessionlist_List.count, 2u);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->previous, a);
    EXPECT_EQ(c->index, 1u);
    EXPECT_EQ(sessionlist_ByIndex(1), c);
    EXPECT_EQ(sessionlist_ByIndex(2), nullptr);
    // Removing the last record must move the tail back, or the next creation would link onto freed
    // memory.
    sessionlist_Destroy(c);
    EXPECT_EQ(sessionlist_List.tail, a);
    // Leaves two records in the list, so DestroyAll has to walk past the first one.
    sessionlist_Create("_NET_SESSION", "fourth", keys[2], guid, 0, 0, 4, 0, 0, 0, 0);
    sessionlist_DestroyAll();
    EXPECT_EQ(sessionlist_List.count, 0u);
    EXPECT_EQ(sessionlist_List.head, nullptr);
    EXPECT_EQ(sessionlist_List.tail, nullptr);
    uint32_t blocksAfter = 0;
    mem_GetStats(&blocksAfter, &total, &gaps);
    EXPECT_EQ(blocksAfter, blocks);
}

}  // namespace
