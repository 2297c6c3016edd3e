// A link's queue of messages: 256 nodes owned by the record, moved between
// its free list and its sent list, so queueing never allocates.
#include <cstring>

#include "net/net_link.h"
#include "runtime/dlist.h"
#include "runtime/errlog.h"
#include "runtime/sys_clock.h"

namespace {

DList<MessageNode> freeList(ConnectionRecord* r) { return {r->freeHead, r->freeTail, r->freeCount}; }
DList<MessageNode> sentList(ConnectionRecord* r) { return {r->sentHead, r->sentTail, r->sentCount}; }

// The nodes of `from` up to `last` (k of them) moved whole, in order, to the
// tail of `to`.
void moveFirstRun(DList<MessageNode> from, MessageNode* last, int32_t k, DList<MessageNode> to) {
    MessageNode* const first = from.head;
    from.head = last->next;
    if (from.head)
        from.head->prev = nullptr;
    else
        from.tail = nullptr;
    from.count -= k;
    first->prev = to.tail;
    if (to.tail)
        to.tail->next = first;
    else
        to.head = first;
    last->next = nullptr;
    to.tail = last;
    to.count += k;
}

// The sent node with the smallest countdown that is not kept until
// acknowledged; the first of equals.
MessageNode* takeBack(ConnectionRecord* r) {
    MessageNode* best = nullptr;
    for (MessageNode* n = r->sentHead; n; n = n->next)
        if (n->countdown != -1 && (!best || n->countdown < best->countdown)) best = n;
    if (best) dlist_Unlink(sentList(r), best);
    return best;
}

// A copy whose length the compiler knows to be small becomes a string
// instruction that costs more than the library's copy; the length is hidden
// from it.
void copyPayload(uint8_t* to, const uint8_t* from, size_t length) {
    asm("" : "+r"(length));
    std::memcpy(to, from, length);
}

int32_t refuse(ConnectionRecord* r, bool mustDeliver) {
    if (mustDeliver && !r->overflow) {
        r->overflow = 1;
        // The link stops here without a word to the peer: said once.
        errlog_Write("Network link lost: a message that had to be delivered could not be queued");
    }
    return -1;
}

}  // namespace

void que_InitConnection(ConnectionRecord* record, uint32_t kind) {
    const uint32_t epoch = record->epoch + 1;
    std::memset(record, 0, sizeof *record);
    record->epoch = epoch;
    for (MessageNode& n : record->nodes) {
        n.owner = record;
        dlist_Append(freeList(record), &n);
    }
    record->silenceDeadline = sys_GetTickCount() + kLinkSilenceMs;
    record->kind = kind;
}

int32_t que_QueueMessage(ConnectionRecord* record, uint8_t id, uint32_t options, int32_t countdown,
                         const uint8_t* payload, int32_t length) {
    if (record->overflow) return 0;
    const bool mustDeliver = countdown == -1 || ((options & kQueKeep) && !(options & kQueSendOnce));
    if (length < 0 || length > static_cast<int32_t>(kLinkPayloadMax) || (length > 0 && !payload))
        return refuse(record, mustDeliver);
    MessageNode* n = record->freeHead;
    if (n)
        dlist_Unlink(freeList(record), n);
    else if (!(n = takeBack(record)))
        return refuse(record, mustDeliver);
    dlist_Append(sentList(record), n);
    n->inUse = 1;
    n->id = id;
    n->stamp = 0;
    n->length = static_cast<uint16_t>(length);
    n->reserved = 0;
    int32_t cd = countdown;
    if (options & kQueSendOnce) {
        cd = 0;
        options &= ~(kQueOrdered | kQueKeep);
    }
    if (options & kQueKeep) {
        cd = -1;
        options |= kQueOrdered | kQueKeep;
    } else if (cd == -1) {
        options |= kQueOrdered | kQueKeep;
    }
    n->countdown = static_cast<int16_t>(cd < -32768 ? -32768 : cd > 32767 ? 32767 : cd);
    n->options = options;
    if (length) copyPayload(n->payload, payload, static_cast<size_t>(length));
    record->pending = 1;
    return 0;
}

int32_t que_QueueWriter(ConnectionRecord* record, uint8_t id, uint32_t options, int32_t countdown,
                        const MsgWriter* writer) {
    if (writer->failed) return -1;
    const int32_t length = writer->cursor > kLinkPayloadMax ? -1 : static_cast<int32_t>(writer->cursor);
    return que_QueueMessage(record, id, options, countdown, writer->data, length);
}

// The stamped nodes lead the sent list in the order of their stamps (see
// MessageNode), so the acknowledged ones are its first nodes: they move to
// the free list's tail as one run, in the order single frees would give.
void que_AckUpTo(ConnectionRecord* record, uint32_t sequence) {
    MessageNode* last = nullptr;
    int32_t k = 0;
    for (MessageNode* n = record->sentHead; n && n->stamp != 0 && n->stamp <= sequence; n = n->next, ++k) {
        n->inUse = 0;
        last = n;
    }
    if (last) moveFirstRun(sentList(record), last, k, freeList(record));
}

int32_t que_TickResend(MessageNode* node) {
    if (node->countdown < 0) return 0;
    --node->countdown;
    return node->countdown <= 0 ? 1 : 0;
}

void que_FreeMessage(MessageNode** node) {
    MessageNode* n = *node;
    if (!n || !n->inUse) return;
    ConnectionRecord* r = n->owner;
    dlist_Unlink(sentList(r), n);
    dlist_Append(freeList(r), n);
    n->inUse = 0;
    *node = nullptr;
}

void link_TickResends(ConnectionRecord* record) {
    for (MessageNode* n = record->sentHead; n && n->stamp != 0; n = n->next) que_TickResend(n);
}
