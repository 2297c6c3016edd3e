// The joining side: the connect reply (on the connect thread), what the
// client takes from its host (on the client thread), its requests to the
// host, and its leaving.
#include <cstring>

#include "net/net_socket.h"
#include "net/netsock_local.h"
#include "net/netsock_wire.h"
#include "runtime/sys_clock.h"

namespace {

// Carries a client through its session by numbered requests: a caller raises a request's asked
// number and waits until answered catches up, while the client pass sends and repeats packets.
// Replies from the host are matched to the pending request in the dispatcher, which also queues
// game data and the loss of the session. The connect reply is handled apart, before the host
// address is fixed, and leaves its outcome in joinStatus. Becoming a client stores the host
// address before the thread starts, and leaving asks for a disconnect while that thread still
// runs.
constexpr uint32_t kWaitMs = 10;
// The comparison is "greater than", so a request is given up on pass 76; at 10 ms a wait in
// netsock_Ask, that is about three quarters of a second when driven.
constexpr uint32_t kGiveUpPasses = 75;
constexpr uint32_t kAddEvery = 101;
constexpr uint32_t kRemoveEvery = 51;
constexpr uint32_t kDisconnectEvery = 26;
constexpr uint32_t kGaveUp = 2;
constexpr uint32_t kAddRefused = 1;

// Sends the request's packet on its first pass and then every nth pass, and
// gives up when the session is lost or after 75 passes.
void repeatOrGiveUp(NetSockState* s, NetSockRequest* r, uint32_t every, const uint8_t* packet, uint32_t length) {
    if (s->sessionLost || r->passes > kGiveUpPasses) return netsock_Answer(r, kGaveUp, 0);
    // Passes count from 1, so with every = 26 the packet goes out on passes 1, 27 and 53.
    if ((r->passes - 1) % every == 0) socket_SendTo(packet, length, s->sessionHostAddress, s->sessionHostPort);
}

// The pass count of the request being worked, counted afresh for each one.
bool nextPass(NetSockRequest* r) {
    const uint32_t asked = r->asked.load(std::memory_order_acquire);
    if (asked == r->answered.load(std::memory_order_relaxed)) return false;
    // A changed number means a new request, so the passes left from the previous one must not
    // count towards its giving up.
    if (r->working != asked) {
        r->working = asked;
        r->passes = 0;
    }
    ++r->passes;
    return true;
}

}  // namespace

// Notices enter the queue with sender 0 and without the kNetSockDropable flag that game data
// carries. A lost session has no value to report, so its notice is built without the word.
void netsock_PushNotice(NetSockQueue* q, uint16_t type, uint32_t value) {
    uint8_t notice[kNetSockWordSize];
    const uint32_t n =
        type == kNetSockSessionLost ? netsock_BuildEmpty(notice, type) : netsock_BuildWord(notice, type, value);
    netsock_QueuePush(notice, n, q, 0, 0, 0);
}

bool netsock_Pending(const NetSockRequest* r) {
    return r->asked.load(std::memory_order_acquire) != r->answered.load(std::memory_order_acquire);
}

// One caller at a time per request: the number is read and stored in two steps, so two callers
// could take the same one. The request's packet or id must be filled in before the call, because
// the release store is what publishes them to the client thread.
uint32_t netsock_Ask(NetSockState* s, NetSockRequest* r) {
    const uint32_t number = r->asked.load(std::memory_order_relaxed) + 1;
    r->asked.store(number, std::memory_order_release);
    while (r->answered.load(std::memory_order_acquire) != number) {
        // In driven mode the caller itself runs the client pass; otherwise the client thread has
        // to answer, and if it is not running the wait ends with kGaveUp instead of hanging.
        if (s->driven)
            netsock_ClientPass(s, sys_GetTickCount());
        else if (!s->clientThread.running)
            return kGaveUp;
        sys_Sleep(kWaitMs);
    }
    return r->result;
}

// Result and id are written before the release store, so a waiter that sees its number also sees
// them. The number stored is the one nextPass picked up, not asked, so an answer cannot close a
// request that has not yet been worked.
void netsock_Answer(NetSockRequest* r, uint32_t result, uint32_t id) {
    r->result = result;
    r->id = id;
    r->answered.store(r->working, std::memory_order_release);
}

void netsock_StepRequests(NetSockState* s) {
    NetSockRequest* add = &s->addRequest;
    if (nextPass(add)) {
        if (s->sessionLost)
            netsock_Answer(add, kAddRefused, kNetSockNone);
        else if (add->passes % kAddEvery == 0)
            socket_SendTo(add->packet, add->packetLength, s->sessionHostAddress, s->sessionHostPort);
    }
    NetSockRequest* remove = &s->removeRequest;
    if (nextPass(remove)) {
        uint8_t packet[kNetSockWordSize];
        // The packet is built while the arguments are evaluated, so it is complete when
        // repeatOrGiveUp sends it. The id is the player to remove, and giving up overwrites it
        // with 0.
        repeatOrGiveUp(s, remove, kRemoveEvery, packet, netsock_BuildWord(packet, kNetSockRemovePlayer, remove->id));
    }
    NetSockRequest* disconnect = &s->disconnectRequest;
    if (nextPass(disconnect)) {
        uint8_t packet[kNetSockHeaderSize];
        repeatOrGiveUp(s, disconnect, kDisconnectEvery, packet, netsock_BuildEmpty(packet, kNetSockDisconnect));
    }
}

void netsock_HandleConnectReply(NetSockState* s, const uint8_t* packet, uint32_t length, uint32_t address,
                                uint16_t port) {
    NetSockPacket header;
    if (address != s->connectAddress || port != s->connectPort ||
        netsock_CheckPacket(packet, length, &header) == NetSockCheck::Malformed) {
        ++s->droppedClient;
        return;
    }
    if (header.type != kNetSockConnectReply) return;
    const uint16_t result = netsock_PacketHalf(packet, 4);
    const uint16_t reason = netsock_PacketHalf(packet, 6);
    if (result == kNetSockAccepted) {
        const uint32_t extra = header.length - kNetSockConnectReplySize;
        // Data of an earlier reply is released first, so a repeated acceptance replaces it rather
        // than leaking it.
        netsock_Free(s->connectData);
        s->connectData = nullptr;
        s->connectDataSize = 0;
        if (extra) {
            s->connectData = static_cast<uint8_t*>(netsock_Alloc(extra, 0, "connect_data_ptr"));
            // If the allocation fails the join still succeeds, with a null pointer and size 0.
            if (s->connectData) {
                std::memcpy(s->connectData, packet + kNetSockConnectReplySize, extra);
                s->connectDataSize = extra;
            }
        }
        s->clientHostPlayerId = netsock_PacketWord(packet, 8);
        s->replyAddress = address;
        s->replyPort = port;
        // Set last, once the connect data, the host's player id and the reply address are in
        // place.
        s->joinStatus = kNetSockOk;
    } else if (result == kNetSockRefusedReply) {
        s->clientHostPlayerId = kNetSockNone;
        s->joinStatus = reason == kNetSockReasonPassword ? kNetSockWrongPassword
                        : reason == kNetSockReasonNoRoom ? kNetSockRefused
                                                         : kNetSockOtherApplication;
    } else {
        // A reply that says neither leaves the attempt running.
        ++s->droppedClient;
    }
}

void netsock_ClientDispatch(NetSockState* s, const uint8_t* packet, uint32_t length, uint32_t address,
                            uint16_t port) {
    NetSockPacket header;
    const NetSockCheck check = netsock_CheckPacket(packet, length, &header);
    // Only the session host's exact address and port are heard; anything else is counted and
    // leaves the silence counter alone.
    if (address != s->sessionHostAddress || port != s->sessionHostPort || check == NetSockCheck::Malformed) {
        ++s->droppedClient;
        return;
    }
    // Any well-formed packet from the host counts as a sign of life, even one of unknown type.
    s->silenceSeconds = 0;
    s->reportCounter = 0;
    switch (check == NetSockCheck::Ok ? header.type : 0) {
        case kNetSockAddPlayerReply:
            // Repeated requests can bring several replies; those arriving after the first find
            // nothing pending and are ignored.
            if (netsock_Pending(&s->addRequest))
                netsock_Answer(&s->addRequest, netsock_PacketWord(packet, 4), netsock_PacketWord(packet, 8));
            return;
        case kNetSockRemovePlayerReply:
            if (netsock_Pending(&s->removeRequest))
                netsock_Answer(&s->removeRequest, netsock_PacketWord(packet, 4), s->removeRequest.id);
            return;
        case kNetSockDisconnectReply:
            if (netsock_Pending(&s->disconnectRequest))
                netsock_Answer(&s->disconnectRequest, netsock_PacketWord(packet, 4), 0);
            return;
        case kNetSockSessionLost:
            // The host's message may arrive more than once, but the notice is queued only the
            // first time. The flag then makes netsock_StepRequests close the requests still open.
            if (!s->sessionLost) {
                netsock_PushNotice(&s->clientIn, kNetSockSessionLost, 0);
                s->sessionLost = 1;
            }
            return;
        case kNetSockData:
            netsock_QueuePush(packet + kNetSockDataPayload, header.length - kNetSockDataOverhead, &s->clientIn,
                              s->clientHostPlayerId, 0, kNetSockDropable);
            return;
        case kNetSockPing:
        case kNetSockRelayProbe:
        case kNetSockRelayAnswer: return;
        default: ++s->unknownClient;
    }
}

void netsock_BecomeClient(NetSockState* s, uint32_t address, uint16_t port) {
    s->role = kNetSockRoleClient;
    s->inSession = 1;
    s->sessionHostAddress = address;
    s->sessionHostPort = port;
    // In broadcast mode the data goes straight to the host that answered; otherwise it goes to the
    // address given to netsock_Open and the game port.
    s->dataAddress = s->broadcastMode ? address : s->openAddress;
    s->dataPort = s->broadcastMode ? port : s->gamePort;
    // Started last, because netsock_ClientDispatch compares senders with the addresses stored
    // above.
    netsock_StartClient(s);
}

void netsock_ClientLeave(NetSockState* s) {
    // Must come before the thread is stopped, as the thread sends the request and receives its
    // reply. The result is ignored: the client leaves even when the host stays silent.
    netsock_Ask(s, &s->disconnectRequest);
    netsock_StopThread(s, &s->clientThread);
    s->inSession = 0;
}
