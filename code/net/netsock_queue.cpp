// The message rings between NetSock's threads and the main thread.
#include <cstring>

#include "net/netsock_queue.h"

namespace {

// Wraps at the end of the ring: slot 4,094 leads to 4,095, and 4,095 leads back to 0.
uint32_t advance(uint32_t slot) { return slot + 1 == kNetSockQueueSlots ? 0 : slot + 1; }

// Blocks come in steps of 256 bytes, so that messages of varying sizes
// reuse them.
constexpr uint32_t kBlockStep = 256;

// The capacity is zeroed with the pointer because push looks at the capacity alone to decide
// whether the slot needs a new block.
void release(NetSockSlot* slot) {
    netsock_Free(slot->data);
    slot->data = nullptr;
    slot->capacity = 0;
}

}  // namespace

void netsock_QueueInit(NetSockQueue* q) {
    // Called before the lock is taken here: QueueClear locks the same mutex, which is not
    // recursive.
    netsock_QueueClear(q);
    std::lock_guard<std::mutex> hold(q->lock);
    q->buffer = static_cast<NetSockSlot*>(
        netsock_Alloc(int64_t{kNetSockQueueSlots} * sizeof(NetSockSlot), kNetSockZeroFill, "que->QueBuffer"));
    q->read = q->write = 0;
    q->count = 0;
}

NetSockPush netsock_QueuePush(const void* data, uint32_t size, NetSockQueue* q, uint32_t from, uint32_t to,
                              uint32_t option) {
    std::lock_guard<std::mutex> hold(q->lock);
    NetSockPush result = NetSockPush::Stored;
    if (size == 0)
        return NetSockPush::Ignored;
    else if ((option & kNetSockDropable) && q->count >= kNetSockQueueLoadLimit)
        result = NetSockPush::Load;
    else if (q->count >= kNetSockQueueFull) {
        netsock_QueueLog("QUE FULL", q->count);
        result = NetSockPush::Full;
    } else if (!q->buffer) {
        netsock_QueueLog("QUE BUFFER IS NULL", q->count);
        result = NetSockPush::NoBuffer;
    }
    if (result != NetSockPush::Stored) {
        ++q->dropped;
        return result;
    }
    // At most 4,086 of the 4,096 slots are in use, so the write index cannot catch up with the
    // read index, and equal indices mean an empty ring.
    NetSockSlot& slot = q->buffer[q->write];
    slot.from = from;
    slot.size = size;
    slot.to = to;
    if (slot.capacity < size) {
        release(&slot);
        // A 300-byte message gets (300 + 255) / 256 * 256 = 512 bytes, so a later one of up to 512
        // fits the same block. Above 8,192 the size is exact, since pop frees such a block anyway.
        const uint32_t capacity = size <= kNetSockQueueKeep ? (size + kBlockStep - 1) / kBlockStep * kBlockStep : size;
        slot.data = static_cast<uint8_t*>(netsock_Alloc(capacity, 0, "entry->buffer"));
        if (!slot.data) {
            // The write index stays where it is, so the next push tries this slot again.
            ++q->dropped;
            return NetSockPush::NoMemory;
        }
        slot.capacity = capacity;
    }
    std::memcpy(slot.data, data, size);
    q->write = advance(q->write);
    ++q->count;
    return NetSockPush::Stored;
}

int32_t netsock_QueuePop(void* destination, uint32_t capacity, uint32_t* size, NetSockQueue* q, uint32_t* from,
                         uint32_t* to) {
    *size = *from = *to = 0;
    std::lock_guard<std::mutex> hold(q->lock);
    if (!q->buffer || q->read == q->write) return 0;
    NetSockSlot& slot = q->buffer[q->read];
    int32_t result = 1;
    if (slot.size > capacity || !destination) {
        // The read index still advances below, so a message that does not fit cannot hold up those
        // behind it.
        result = -1;
    } else {
        *size = slot.size;
        *from = slot.from;
        *to = slot.to;
        if (slot.data) std::memcpy(destination, slot.data, slot.size);
    }
    if (slot.capacity > kNetSockQueueKeep) release(&slot);
    q->read = advance(q->read);
    if (--q->count < 0) netsock_QueueLog("NEGATIVE QUE COUNT", q->count);
    return result;
}

// The messages' blocks go before the slot array, which holds the pointers to them.
void netsock_QueueClear(NetSockQueue* q) {
    std::lock_guard<std::mutex> hold(q->lock);
    if (q->buffer)
        for (uint32_t i = 0; i < kNetSockQueueSlots; ++i) release(&q->buffer[i]);
    netsock_Free(q->buffer);
    q->buffer = nullptr;
    q->read = q->write = 0;
}

int32_t netsock_QueueCount(NetSockQueue* q) {
    std::lock_guard<std::mutex> hold(q->lock);
    return q->count;
}

uint32_t netsock_QueueDropped(NetSockQueue* q) {
    std::lock_guard<std::mutex> hold(q->lock);
    return q->dropped;
}

// Nothing in the program opens NetSock's diagnostic log.
void netsock_QueueLog(const char*, int32_t) {}
