// Message records in and out of game datagrams, and the handler index.
#include <cstring>

#include "net/net_link.h"
#include "runtime/mem.h"

uint32_t net_WriteMessage(uint8_t* destination, uint32_t options, uint8_t id, const uint8_t* payload,
                          uint32_t length) {
    uint8_t flags = 0;
    if (options & kQueSendOnce) flags |= kMsgUnordered;
    if (options & kQueKeep) flags |= kMsgAckNow;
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

void net_IgnoreMessage(uintptr_t, const uint8_t*, uint32_t) {}

int32_t net_DispatchMessages(ConnectionRecord* record, const MessageTableRecord* const* index, uint32_t count,
                             MessageHandler fallback, uintptr_t peer, const uint8_t* bytes, uint32_t length,
                             uint32_t mode) {
    const uint32_t epoch = record ? record->epoch : 0;
    MsgReader in = msg_Reader(bytes, length);
    while (msg_Left(&in) > 0) {
        const uint8_t flags = msg_GetU8(&in);
        const uint8_t id = msg_GetU8(&in);
        const uint8_t code = flags & 0xC0;
        const uint32_t size = code == kMsgLength8 ? msg_GetU8(&in) : code == kMsgLength16 ? msg_GetU16(&in) : 0;
        const uint8_t* payload = msg_GetBytes(&in, size);
        if (in.failed) {
            if (record) ++record->malformed;
            return -1;
        }
        if ((flags & kMsgAckNow) && record) record->ackNow = 1;
        const bool unordered = flags & kMsgUnordered;
        const bool deliver = (mode & kDispatchOnlyUnordered)   ? unordered
                             : (mode & kDispatchSkipUnordered) ? !unordered
                                                               : true;
        if (!deliver) continue;
        const MessageHandler h = id < count && index[id] ? index[id]->handler : fallback;
        if (h) h(peer, payload, size);
        // A handler that rebuilt or closed the link: the rest of the
        // datagram was meant for the link that is gone, and the index read
        // here may be freed.
        if (record && record->epoch != epoch) return 0;
    }
    return 0;
}

void net_FreeHandlerIndex(const MessageTableRecord*** index, uint32_t* count) {
    mem_FreeMem(static_cast<void*>(*index));
    *index = nullptr;
    *count = 0;
}

int32_t net_BuildHandlerIndex(const MessageTableRecord*** index, uint32_t* count, const MessageTableRecord* table) {
    if (!table || table[0].marker == 0) {
        net_FreeHandlerIndex(index, count);
        return 0;
    }
    uint32_t highest = 0;
    for (const MessageTableRecord* r = table; r->marker; ++r)
        if (r->id > highest) highest = r->id;
    if (highest >= 0x100000u) return -1;  // no table has ids that far apart
    const uint32_t n = highest + 1;
    if (n != *count || !*index) {
        auto* fresh = static_cast<const MessageTableRecord**>(
            mem_GetMemEx(n * static_cast<uint32_t>(sizeof(void*)), alignof(void*), 0, "net handler index"));
        if (!fresh) return -1;
        net_FreeHandlerIndex(index, count);
        *index = fresh;
        *count = n;
    }
    std::memset(static_cast<void*>(*index), 0, n * sizeof(void*));
    for (const MessageTableRecord* r = table; r->marker; ++r) (*index)[r->id] = r;
    return 0;
}
