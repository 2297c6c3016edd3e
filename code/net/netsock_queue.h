// NetSock's memory and its message rings.
//
// Every block NetSock takes comes from its named allocator: each block
// carries its name and size and stays in one list, guarded by a mutex, until
// it is freed, so that what is still held can be counted and reported (the
// blocks left at exit are reported on stderr and freed).
//
// A ring carries messages between one of NetSock's threads and the main
// thread: 4,096 slots, each message copied into a block of its own so that
// the producer's buffer is free at once. A slot keeps its block for the
// next message it holds while the block is at most 8 KB (the largest game
// datagram and more), so a steady stream allocates nothing. A ring never
// holds more than 4,086 messages, and a message pushed as drop-able is
// refused from 2,048 waiting on, so a flood of data leaves room for the
// notices behind it.
#pragma once

#include <cstdint>
#include <mutex>

// netsock_Alloc's flag: the data comes zero-filled.
constexpr uint32_t kNetSockZeroFill = 1;

// A block of at least one byte (a size below 1 counts as 1) named by a
// copy of the name (none: ""); NULL when out of memory or above
// kNetSockAllocMax. Any thread.
constexpr int64_t kNetSockAllocMax = int64_t{1} << 30;
void* netsock_Alloc(int64_t size, uint32_t flags, const char* name);
// A block of netsock_Alloc, or NULL (nothing).
void netsock_Free(void* data);

struct NetSockAllocStats {
    uint32_t count;  // blocks held
    uint64_t total;  // their data bytes
};
NetSockAllocStats netsock_AllocStats();
// Calls line with the name and size of every block held, oldest first, and
// answers their count.
uint32_t netsock_AllocReport(void (*line)(const char* name, uint64_t size, void* user), void* user);

constexpr uint32_t kNetSockQueueSlots = 4096;
constexpr uint32_t kNetSockQueueKeep = 8192;  // the largest block a slot keeps
constexpr int32_t kNetSockQueueLoadLimit = 2048;  // drop-able messages refused from here on
constexpr int32_t kNetSockQueueFull = 4086;       // every message refused from here on
// netsock_QueuePush's option: the message may be dropped under load.
constexpr uint32_t kNetSockDropable = 1;

struct NetSockSlot {
    uint8_t* data;      // the message's own block ("entry->buffer"), or none
    uint32_t capacity;  // the block's bytes
    uint32_t size;
    uint32_t from;  // the sender's address or player id
    uint32_t to;    // a port, or 0
};

// Thread lifetime (a ring lives from its thread's start to its end). The
// lock guards every field.
struct NetSockQueue {
    NetSockSlot* buffer = nullptr;  // the slots ("que->QueBuffer"), none before init and after clear
    uint32_t read = 0;              // the next slot to take
    uint32_t write = 0;             // the next slot to fill
    int32_t count = 0;              // messages held
    uint32_t dropped = 0;           // pushes the ring refused
    std::mutex lock;
};

enum class NetSockPush {
    Stored,
    Ignored,    // a size of 0: nothing to store
    Load,       // a drop-able message while 2,048 wait
    Full,       // 4,086 wait ("QUE FULL")
    NoBuffer,   // the ring has no slots ("QUE BUFFER IS NULL")
    NoMemory,   // no block for the copy; the slot is left empty
};

// The slots (those held before given back) allocated and emptied; without
// memory the ring stays without slots, refusing every push and empty to
// every pop.
void netsock_QueueInit(NetSockQueue* q);
NetSockPush netsock_QueuePush(const void* data, uint32_t size, NetSockQueue* q, uint32_t from, uint32_t to,
                              uint32_t option);
// The oldest message into destination: 1 with it (its size, sender and
// port given out), 0 when the ring is empty, -1 when it is longer than
// capacity, in which case it is dropped unread and every out word is 0.
int32_t netsock_QueuePop(void* destination, uint32_t capacity, uint32_t* size, NetSockQueue* q, uint32_t* from,
                         uint32_t* to);
// Every message freed and the slots given back; the count is left.
void netsock_QueueClear(NetSockQueue* q);
int32_t netsock_QueueCount(NetSockQueue* q);
uint32_t netsock_QueueDropped(NetSockQueue* q);
// "\n***** text [num msgs = number] *****\n\n" into NetSock's diagnostic
// log, which nothing switches on: it writes nothing.
void netsock_QueueLog(const char* text, int32_t number);
