// Message records in and out of game datagrams, and the handler index.
#include <cstring>

#include "net/net_link.h"
#include "runtime/mem.h"

void net_IgnoreMessage(uintptr_t, const uint8_t*, uint32_t) {}

namespace {

// Length bytes by a record's length code (flags >> 6): 0xC0 has none.
constexpr uint8_t kLengthBytes[4] = {0, 2, 1, 0};

}  // namespace

int32_t net_DispatchMessages(ConnectionRecord* record, const MessageTableRecord* const* index, uint32_t count,
                             MessageHandler fallback, uintptr_t peer, const uint8_t* bytes, uint32_t length,
                             uint32_t mode) {
    if (!bytes) length = 0;
    const uint32_t epoch = record ? record->epoch : 0;
    // Which records are delivered, by their unordered flag: bit 0 the
    // ordered ones, bit 1 the unordered.
    const uint32_t deliver = (mode & kDispatchOnlyUnordered)   ? 2u
                             : (mode & kDispatchSkipUnordered) ? 1u
                                                               : 3u;
    uint32_t at = 0;
    while (at < length) {
        const uint32_t left = length - at;
        const uint8_t flags = bytes[at];
        const uint32_t lengthBytes = kLengthBytes[flags >> 6];
        if (left < 2 + lengthBytes) break;
        const uint8_t id = bytes[at + 1];
        const uint32_t size = lengthBytes == 1   ? bytes[at + 2]
                              : lengthBytes == 2 ? static_cast<uint32_t>(bytes[at + 2] | bytes[at + 3] << 8)
                                                 : 0u;
        const uint32_t head = 2 + lengthBytes;
        if (size > left - head) break;
        const uint8_t* const payload = bytes + at + head;
        at += head + size;
        if ((flags & kMsgAckNow) && record) record->ackNow = 1;
        if (!(deliver >> ((flags & kMsgUnordered) >> 3) & 1)) continue;
        const MessageTableRecord* const row = id < count ? index[id] : nullptr;
        const MessageHandler h = row ? row->handler : fallback;
        if (h) h(peer, payload, size);
        // A handler that rebuilt or closed the link: the rest of the
        // datagram was meant for the link that is gone, and the index read
        // here may be freed.
        if (record && record->epoch != epoch) return 0;
    }
    if (at == length) return 0;
    if (record) ++record->malformed;
    return -1;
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
