// The game's message layer: every link between two peers queues messages,
// packs them into numbered game datagrams, carries acknowledgements, asks
// its peer for what went missing, holds early datagrams until the gap
// before them is filled, and hands each message to the handler of its id.
// The receiver drives recovery: a sender keeps what it sent until the peer
// acknowledges it and sends a datagram again only when the peer names it.
//
// Game datagram (little-endian):
//   u32 sequence      1, 2, 3 ... per link and direction; 0: a request
//   u32 acknowledge   the last sequence the sender took in order (0 before any)
//   then for a sequence: message records back to back to the end;
//   for a request: u32 sequences to send again (0: the one after the last
//   the receiver of the request sent).
// Message record:
//   u8 flags   0x08 unordered, 0x10 acknowledge now; 0x80 a u8 length
//              follows, 0x40 a u16 length, 0x00 (or 0xC0) no length, empty
//   u8 id      the row of the receiver's message table
//   length, then the payload.
//
// A host plays through its own client: the two exchange the same datagrams
// through two in-memory loopback queues instead of the transport.
#pragma once

#include <cstdint>
#include <cstring>

#include "net/net_msg.h"

constexpr uint32_t kLinkHeaderSize = 8;
constexpr uint32_t kLinkDatagramMax = 8192;  // receive buffers and loopback queues
// The largest datagram a link sends: what an empty loopback queue takes
// (its length word makes the entry reach the queue's size otherwise).
constexpr uint32_t kLinkSendMax = kLinkDatagramMax - 5;
constexpr uint32_t kLinkPayloadMax = 640;
constexpr uint32_t kLinkRecordMax = kLinkPayloadMax + 4;
constexpr int32_t kLinkNodes = 256;
constexpr int32_t kLinkStoredMax = 256;    // early datagrams one link holds
constexpr uint32_t kLinkRequestWords = 32;  // words a request holds, and answered of one
constexpr uint32_t kLinkSilenceMs = 10000;

// Options of a queued message.
constexpr uint32_t kQueOrdered = 1;   // the ordinary message
constexpr uint32_t kQueKeep = 2;      // keep until acknowledged, acknowledge now
constexpr uint32_t kQueSendOnce = 4;  // unordered, countdown 0
// Record flags.
constexpr uint8_t kMsgUnordered = 0x08;
constexpr uint8_t kMsgAckNow = 0x10;
constexpr uint8_t kMsgLength8 = 0x80;
constexpr uint8_t kMsgLength16 = 0x40;
// Processing and dispatch modes.
constexpr uint32_t kLinkFresh = 0x10;             // | the datagram's kind
constexpr uint32_t kLinkReplay = 0x24;            // a stored datagram taken in order
constexpr uint32_t kDispatchOnlyUnordered = 0x100;
constexpr uint32_t kDispatchSkipUnordered = 0x200;
// Datagram kinds.
constexpr uint32_t kLinkKindTransport = 1;
constexpr uint32_t kLinkKindLoopback = 2;
// Link kinds a client stores.
constexpr uint32_t kLinkToRemoteHost = 2;
constexpr uint32_t kLinkToOwnHost = 6;

struct ConnectionRecord;

// The sent list holds its stamped nodes first, their stamps rising, and the
// unsent ones after them: a pump stamps the unsent nodes in list order with
// rising sequences, and a node taken back is queued again, unsent, at the
// tail. Acknowledging, ticking and pumping walk only the part they change.
struct MessageNode {
    ConnectionRecord* owner;
    MessageNode* prev;
    MessageNode* next;
    uint32_t stamp;  // the sequence it first went out in; 0 not sent
    uint16_t reserved;
    int16_t countdown;  // -1 keep until acknowledged
    uint16_t length;
    uint8_t id;
    uint8_t inUse;
    uint32_t options;
    uint8_t payload[kLinkPayloadMax];
};

struct ConnectionRecord {
    MessageNode* freeHead;
    MessageNode* freeTail;
    int32_t freeCount;
    MessageNode* sentHead;  // queued, in queue order, sent or not
    MessageNode* sentTail;
    int32_t sentCount;
    uint8_t overflow;  // a message that had to be delivered was lost: the link is dead
    uint8_t ackNow;    // a received message asked for an acknowledgement
    uint8_t pending;   // queued since the last send pump
    uint32_t lastSent;
    uint32_t lastInOrder;
    uint32_t highest;          // received, in order or not
    uint32_t silenceDeadline;  // tick count after which a silent peer is probed
    MessageNode nodes[kLinkNodes];
    TrafficRecord traffic;
    uint32_t kind;
    uint32_t malformed;       // datagrams whose records or words ran past their end
    uint8_t requestAnswered;  // one request a frame is answered
    // Counts the record's constructions: a handler that rebuilds or closes
    // the link ends the dispatch of the datagram it came from.
    uint32_t epoch;
};

struct ReorderList;

struct StoredDatagram {
    ReorderList* owner;
    StoredDatagram* prev;
    StoredDatagram* next;
    uint32_t sequence;
    uint8_t* bytes;  // the whole datagram, header included, right behind the record
    uint32_t length;
};

struct ReorderList {
    StoredDatagram* head;
    StoredDatagram* tail;
    int32_t count;
    uint32_t gap;  // a datagram arrived ahead of a gap in this receive pump
};

// The entries {u32 length; bytes} lie back to back from data + held; before
// them, the entry a receiver is still reading in place. The queue takes
// 8,192 bytes of entries whatever is held, hence twice the room.
struct LoopbackQueue {
    uint8_t data[2 * kLinkDatagramMax];
    uint32_t used;  // bytes of the entries
    uint32_t count;
    uint32_t held;  // bytes at the front read in place; 0 none
};

// peer: 0 on the client, the client record on the host.
using MessageHandler = void (*)(uintptr_t peer, const uint8_t* payload, uint32_t length);
struct MessageTableRecord {
    uint32_t id;
    uint32_t marker;  // 0 ends the table
    MessageHandler handler;
    uint32_t zero;
};

// Connection records.
void que_InitConnection(ConnectionRecord* record, uint32_t kind);
// 0 queued (or dropped on a dead link), -1 refused: a length outside
// 0..640 or no node to be had. A refused message that had to be delivered
// (countdown -1 or keep) kills the link.
int32_t que_QueueMessage(ConnectionRecord* record, uint8_t id, uint32_t options, int32_t countdown,
                         const uint8_t* payload, int32_t length);
// As que_QueueMessage with the writer's payload; a failed writer is refused.
int32_t que_QueueWriter(ConnectionRecord* record, uint8_t id, uint32_t options, int32_t countdown,
                        const MsgWriter* writer);
void que_AckUpTo(ConnectionRecord* record, uint32_t sequence);
int32_t que_TickResend(MessageNode* node);
void que_FreeMessage(MessageNode** node);

// Records and handlers.
// Inline: every message a pump sends is written by it; the bytes written.
inline uint32_t net_WriteMessage(uint8_t* destination, uint32_t options, uint8_t id, const uint8_t* payload,
                                 uint32_t length) {
    uint8_t flags = static_cast<uint8_t>((options & kQueSendOnce ? kMsgUnordered : 0) |
                                         (options & kQueKeep ? kMsgAckNow : 0));
    uint32_t at = 2;
    if (length >= 256) {
        flags |= kMsgLength16;
        destination[2] = static_cast<uint8_t>(length);
        destination[3] = static_cast<uint8_t>(length >> 8);
        at = 4;
    } else if (length > 0) {
        flags |= kMsgLength8;
        destination[2] = static_cast<uint8_t>(length);
        at = 3;
    }
    destination[0] = flags;
    destination[1] = id;
    if (length) std::memcpy(destination + at, payload, length);
    return at + length;
}
inline uint32_t net_MessageRecordSize(uint32_t length) { return 2 + (length == 0 ? 0 : length < 256 ? 1 : 2) + length; }
// 0, or -1 when a record ran past the end (counted on the record).
int32_t net_DispatchMessages(ConnectionRecord* record, const MessageTableRecord* const* index, uint32_t count,
                             MessageHandler fallback, uintptr_t peer, const uint8_t* bytes, uint32_t length,
                             uint32_t mode);
int32_t net_BuildHandlerIndex(const MessageTableRecord*** index, uint32_t* count, const MessageTableRecord* table);
void net_FreeHandlerIndex(const MessageTableRecord*** index, uint32_t* count);
void net_IgnoreMessage(uintptr_t peer, const uint8_t* payload, uint32_t length);

// Early datagrams.
uint32_t que_ListMissing(uint32_t* words, uint32_t n, const ConnectionRecord* record, const ReorderList* list,
                         bool probe);
StoredDatagram* que_StoreOutOfOrder(ReorderList* list, uint32_t sequence, const uint8_t* bytes, uint32_t length);
StoredDatagram* que_FindStored(const ReorderList* list, uint32_t sequence);
void que_FreeStored(StoredDatagram** node);
void que_ReorderListInit(ReorderList* list);
void que_ReorderListReset(ReorderList* list);
void que_ReorderListFree(ReorderList* list);

// One side of a link as its steps see it: the record, its early datagrams,
// its handlers and where its datagrams go. The client's steps and the
// host's per client record wrap the same steps.
struct NetLink {
    ConnectionRecord* record;
    ReorderList* early;
    const MessageTableRecord* const* index;
    uint32_t indexCount;
    MessageHandler fallback;
    uintptr_t peer;
    int32_t (*send)(void* sink, const uint8_t* bytes, uint32_t length);  // 0 sent, -1 not
    void* sink;
    bool silenced;  // the session is lost: nothing more is sent
    // A sink that lends its own room: reserve gives kLinkSendMax bytes to
    // build the datagram in, or null (then it goes through send); commit
    // sends what was built there, as send would. Without them every
    // datagram is built on the stack and copied by send.
    uint8_t* (*reserve)(void* sink) = nullptr;
    int32_t (*commit)(void* sink, uint32_t length) = nullptr;
};
// 1 when taken in order, else 0 (ignored, a duplicate, stored early, a request).
int32_t link_Process(const NetLink* link, const uint8_t* bytes, uint32_t length, uint32_t mode);
// Every unsent message, in as many datagrams as it takes; the datagrams
// handed on, or -1 when there was nothing to send.
int32_t link_SendPump(const NetLink* link);
void link_ResendSequence(const NetLink* link, uint32_t sequence);
// mode 1 after a gap, 2 the silence probe.
void link_RequestResend(const NetLink* link, uint32_t mode);
// Ticks the countdown of every sent message that went out.
void link_TickResends(ConnectionRecord* record);
// A new receive pump: the gap flag and the request answered are cleared.
void link_BeginReceive(const NetLink* link);

// Loopback queues: 0, or -1 when the queue refuses the datagram (it would
// reach the queue's size) or the bytes are missing; pop -2 when empty, -1
// when the entry (taken anyway) is larger than the buffer.
int32_t que_LoopbackPush(LoopbackQueue* queue, const uint8_t* bytes, uint32_t length);
int32_t que_LoopbackPop(LoopbackQueue* queue, uint8_t* buffer, uint32_t size, uint32_t* length);
void que_LoopbackReset(LoopbackQueue* queue);
// The first entry taken as a pop takes it, but read where it lies: its
// bytes stay untouched by pushes, pops and resets until it is released.
// 0, -2 when empty, -3 when an entry is held already (pop this one).
int32_t que_LoopbackHold(LoopbackQueue* queue, const uint8_t** bytes, uint32_t* length);
// Releases the held entry when bytes are its bytes; anything else is left.
void que_LoopbackRelease(LoopbackQueue* queue, const uint8_t* bytes);
// Room behind the entries to build a datagram of up to kLinkSendMax bytes
// in, or null when the room is not there (push it instead); the commit that
// follows, with nothing done to the queue in between, is a push of that
// many bytes from there.
uint8_t* que_LoopbackReserve(LoopbackQueue* queue);
int32_t que_LoopbackCommit(LoopbackQueue* queue, uint32_t length);
// Process lifetime: host to own client, own client to host.
extern LoopbackQueue que_HostToClient;
extern LoopbackQueue que_ClientToHost;

// The datagram primitives: only they know the loopback from the transport.
int32_t client_SendDatagram(const uint8_t* bytes, uint32_t length);
int32_t client_RecvDatagram(uint8_t* buffer, uint32_t size, uint32_t* length, uint32_t* from, uint32_t* kind);
// As client_RecvDatagram, with *bytes at the datagram: a loopback one read
// where it lies when it can be, until client_ReleaseDatagram (bytes), any
// other copied into the buffer.
int32_t client_TakeDatagram(uint8_t* buffer, uint32_t size, const uint8_t** bytes, uint32_t* length, uint32_t* from,
                            uint32_t* kind);
void client_ReleaseDatagram(const uint8_t* bytes);
struct ClientRecord;
int32_t server_SendDatagram(uint32_t player, const uint8_t* bytes, uint32_t length);
int32_t server_RecvDatagram(ClientRecord** record, uint8_t* buffer, uint32_t size, uint32_t* length, uint32_t* kind);
// The host's link to one client record: peer and sink are the record; its
// datagrams go to the record's player, the host's own player's built in the
// loopback queue in place.
NetLink server_ClientLink(ConnectionRecord* record, ReorderList* early, const MessageTableRecord* const* index,
                          uint32_t indexCount, ClientRecord* client);

// Connection lifetime: the client's link to its host.
extern ConnectionRecord client_Link;
extern ReorderList client_Early;
extern const MessageTableRecord** client_HandlerIndex;
extern uint32_t client_HandlerCount;
// A session's link: the record built for the kind, no early datagram, the
// host-to-own-client queue emptied, the handlers of the table. 0, or -1 when
// the handler index cannot be had.
int32_t client_OpenLink(uint32_t kind, const MessageTableRecord* table);
void client_CloseLink();  // the index and the early datagrams freed

// The client's link steps, every frame.
int32_t client_ProcessDatagram(const uint8_t* bytes, uint32_t length, uint32_t mode);
int32_t client_ReceivePump();
void client_SendPump();
void client_ResendSequence(uint32_t sequence);
void client_RequestResend(uint32_t mode);
void client_TickResends();
