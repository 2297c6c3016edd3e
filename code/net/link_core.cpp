// The steps of one link, whichever side holds it: taking a received
// datagram, the send pump, the answer to a request and the request itself.
#include "net/net_link.h"
#include "runtime/le32.h"
#include "runtime/sys_clock.h"

namespace {

uint8_t* header(uint8_t* d, uint32_t sequence, uint32_t acknowledge) {
    le32_Write(d, sequence);
    le32_Write(d + 4, acknowledge);
    return d + kLinkHeaderSize;
}

// Where a datagram is built: in the sink's own room when it lends it, else
// in the caller's stack buffer, which send then copies.
uint8_t* buildIn(const NetLink* link, uint8_t* stack) {
    if (link->reserve)
        if (uint8_t* room = link->reserve(link->sink)) return room;
    return stack;
}

int32_t sendOut(const NetLink* link, const uint8_t* d, const uint8_t* stack, uint32_t length) {
    return d == stack ? link->send(link->sink, d, length) : link->commit(link->sink, length);
}

void dispatch(const NetLink* link, const uint8_t* bytes, uint32_t length, uint32_t mode) {
    net_DispatchMessages(link->record, link->index, link->indexCount, link->fallback, link->peer,
                         bytes + kLinkHeaderSize, length - kLinkHeaderSize, mode);
}

// The words of a request from the peer: one request a frame, its first 32
// words; a word naming a sequence never sent gets nothing.
void answerRequest(const NetLink* link, const uint8_t* words, uint32_t size) {
    ConnectionRecord* r = link->record;
    if (size % 4) ++r->malformed;
    if (r->overflow || link->silenced || r->requestAnswered) return;
    r->requestAnswered = 1;
    uint32_t n = size / 4;
    if (n > kLinkRequestWords) n = kLinkRequestWords;
    bool next = false;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t w = le32_Read(words + 4 * i);
        if (w == 0) w = r->lastSent + 1;
        if (w > r->lastSent + 1) continue;
        if (w == r->lastSent + 1) next = true;
        link_ResendSequence(link, w);
    }
    if (next) ++r->lastSent;
}

// The nodes of one sequence from *from on, written behind the header while
// they fit; the datagram's length. They are the run of nodes stamped with it
// or, fresh, the unsent ones to the end of the list, which get it.
uint32_t fill(uint8_t* d, uint32_t sequence, bool fresh, MessageNode** from) {
    const uint32_t stamp = fresh ? 0 : sequence;
    uint32_t at = kLinkHeaderSize;
    for (MessageNode* n = *from; n && n->stamp == stamp; n = n->next) {
        const uint32_t size = net_MessageRecordSize(n->length);
        if (at + size > kLinkSendMax) {
            *from = n;  // the rest goes in the next datagram, in queue order
            return at;
        }
        n->stamp = sequence;
        at += net_WriteMessage(d + at, n->options, n->id, n->payload, n->length);
    }
    *from = nullptr;
    return at;
}

// The unsent nodes trail the sent list: the first of them, or null.
MessageNode* firstUnsent(const ConnectionRecord* r) {
    MessageNode* first = nullptr;
    for (MessageNode* n = r->sentTail; n && n->stamp == 0; n = n->prev) first = n;
    return first;
}

// The first node stamped with the sequence, or null.
MessageNode* firstStamped(const ConnectionRecord* r, uint32_t sequence) {
    MessageNode* n = r->sentHead;
    while (n && n->stamp != 0 && n->stamp < sequence) n = n->next;
    return n && n->stamp == sequence ? n : nullptr;
}

}  // namespace

void link_BeginReceive(const NetLink* link) {
    link->early->gap = 0;
    link->record->requestAnswered = 0;
}

int32_t link_Process(const NetLink* link, const uint8_t* bytes, uint32_t length, uint32_t mode) {
    if (length < kLinkHeaderSize) return 0;
    ConnectionRecord* r = link->record;
    const uint32_t sequence = le32_Read(bytes);
    if (sequence == 0) {
        answerRequest(link, bytes + kLinkHeaderSize, length - kLinkHeaderSize);
        return 0;
    }
    if (mode & kLinkFresh) {
        if (sequence <= r->lastInOrder) return 0;
        if (sequence > r->lastInOrder + 1) {
            ReorderList* early = link->early;
            // A full list drops the newcomer: it is asked for again.
            if (!que_FindStored(early, sequence) && early->count < kLinkStoredMax)
                que_StoreOutOfOrder(early, sequence, bytes, length);
            early->gap = 1;
            if (sequence > r->highest) {
                // Before the handlers run: one may rebuild the link.
                r->highest = sequence;
                dispatch(link, bytes, length, mode | kDispatchOnlyUnordered);
            }
            return 0;
        }
        // Taken fresh: a copy stored earlier is done with.
        StoredDatagram* stale = que_FindStored(link->early, sequence);
        que_FreeStored(&stale);
    }
    r->silenceDeadline = sys_GetTickCount() + kLinkSilenceMs;
    que_AckUpTo(r, le32_Read(bytes + 4));
    if (r->highest >= sequence)
        mode |= kDispatchSkipUnordered;
    else
        r->highest = sequence;
    r->lastInOrder = sequence;
    dispatch(link, bytes, length, mode);
    return 1;
}

int32_t link_SendPump(const NetLink* link) {
    ConnectionRecord* r = link->record;
    if (r->overflow || link->silenced || (!r->pending && !r->ackNow)) return -1;
    uint8_t stack[kLinkDatagramMax];
    int32_t sent = 0;
    MessageNode* from = firstUnsent(r);
    do {
        const uint32_t sequence = r->lastSent + 1;
        uint8_t* const d = buildIn(link, stack);
        header(d, sequence, r->lastInOrder);
        const uint32_t length = fill(d, sequence, true, &from);
        r->lastSent = sequence;
        if (sendOut(link, d, stack, length) == 0) ++sent;
    } while (from);
    r->ackNow = 0;
    r->pending = 0;
    return sent;
}

void link_ResendSequence(const NetLink* link, uint32_t sequence) {
    ConnectionRecord* r = link->record;
    if (sequence == 0 || r->overflow || link->silenced) return;
    uint8_t stack[kLinkDatagramMax];
    uint8_t* const d = buildIn(link, stack);
    header(d, sequence, r->lastInOrder);
    MessageNode* from = firstStamped(r, sequence);
    const uint32_t length = fill(d, sequence, false, &from);
    sendOut(link, d, stack, length);
    if (sequence == r->lastSent + 1 && !r->pending) r->lastSent = sequence;
}

void link_RequestResend(const NetLink* link, uint32_t mode) {
    ConnectionRecord* r = link->record;
    if (r->overflow || link->silenced) return;
    uint8_t stack[kLinkHeaderSize + 4 * kLinkRequestWords];
    uint8_t* const d = buildIn(link, stack);
    header(d, 0, r->lastInOrder);
    uint32_t words[kLinkRequestWords];
    const uint32_t n = que_ListMissing(words, kLinkRequestWords, r, link->early, mode == 2);
    for (uint32_t i = 0; i < n; ++i) le32_Write(d + kLinkHeaderSize + 4 * i, words[i]);
    sendOut(link, d, stack, kLinkHeaderSize + 4 * n);
}
