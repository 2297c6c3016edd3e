// NetSock's named allocator: each block is one allocation of its header,
// its data and a copy of its name, kept in one list under a mutex.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/netsock_queue.h"

namespace {

// Hands out blocks that carry their own bookkeeping: a header in front of the data links each
// block into one process-wide list, and a copy of the name sits behind the data. Allocation fills
// the block in before taking the mutex and only then appends it at the tail, so list walkers see
// finished headers. Freeing steps back from the data pointer to the header, unlinks it and lowers
// the totals under the same mutex. The statistics and the report read that list, and whatever is
// still on it at exit is printed and released.
struct BlockHeader {
    BlockHeader* previous;
    BlockHeader* next;
    const char* name;  // the copy behind the data
    uint64_t size;
};
static_assert(sizeof(BlockHeader) == 32, "the data keeps the allocation's alignment");

// Process lifetime: every block held. At exit the blocks still listed are
// reported and freed.
struct BlockList {
    std::mutex lock;
    BlockHeader* head = nullptr;
    BlockHeader* tail = nullptr;
    uint32_t count = 0;
    uint64_t total = 0;

    ~BlockList() {
        for (BlockHeader* b = head; b;) {
            BlockHeader* next = b->next;
            std::fprintf(stderr, "NetSock: block \"%s\" of %llu bytes still held at exit\n", b->name,
                         static_cast<unsigned long long>(b->size));
            std::free(b);
            b = next;
        }
    }
};

// Built on the first call, so allocations made while other globals are being constructed already
// find a working list.
BlockList& blocks() {
    static BlockList list;
    return list;
}

// Valid only for a pointer that netsock_Alloc returned; an address inside the data would yield a
// false header.
BlockHeader* headerOf(void* data) { return static_cast<BlockHeader*>(data) - 1; }

}  // namespace

void* netsock_Alloc(int64_t size, uint32_t flags, const char* name) {
    if (size > kNetSockAllocMax) return nullptr;
    // Sizes of zero or less become one byte, so success gives a distinct pointer, and that one
    // byte is what the totals count.
    const uint64_t bytes = size < 1 ? 1 : static_cast<uint64_t>(size);
    const char* n = name ? name : "";
    const size_t nameLength = std::strlen(n);
    // For size 5 and name "ab" this is 32 + 5 + 2 + 1 = 40 bytes: data at offset 32, name at 37.
    auto* b = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + bytes + nameLength + 1));
    if (!b) return nullptr;
    uint8_t* data = reinterpret_cast<uint8_t*>(b + 1);
    if (flags & kNetSockZeroFill) std::memset(data, 0, bytes);
    char* nameCopy = reinterpret_cast<char*>(data + bytes);
    std::memcpy(nameCopy, n, nameLength + 1);
    b->name = nameCopy;
    b->size = bytes;
    b->next = nullptr;
    BlockList& list = blocks();
    std::lock_guard<std::mutex> hold(list.lock);
    b->previous = list.tail;
    if (list.tail)
        list.tail->next = b;
    else
        list.head = b;
    list.tail = b;
    ++list.count;
    list.total += bytes;
    return data;
}

void netsock_Free(void* data) {
    if (!data) return;
    BlockHeader* b = headerOf(data);
    BlockList& list = blocks();
    {
        std::lock_guard<std::mutex> hold(list.lock);
        if (b->previous)
            b->previous->next = b->next;
        else
            list.head = b->next;
        if (b->next)
            b->next->previous = b->previous;
        else
            list.tail = b->previous;
        --list.count;
        list.total -= b->size;
    }
    // Outside the lock, since the block is already unlinked and no list walker can reach it.
    std::free(b);
}

NetSockAllocStats netsock_AllocStats() {
    BlockList& list = blocks();
    std::lock_guard<std::mutex> hold(list.lock);
    return {list.count, list.total};
}

// The callback runs with the list locked, so it must not allocate, free or ask for statistics
// through this allocator: the mutex is not recursive. With a null callback only the count is
// returned.
uint32_t netsock_AllocReport(void (*line)(const char* name, uint64_t size, void* user), void* user) {
    BlockList& list = blocks();
    std::lock_guard<std::mutex> hold(list.lock);
    for (BlockHeader* b = list.head; b; b = b->next)
        if (line) line(b->name, b->size, user);
    return list.count;
}
