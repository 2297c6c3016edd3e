// The growable u32 array of the host's number lists.
#include <cstring>

#include "net/net_msg.h"
#include "runtime/mem.h"

// Keeps distinct u32 values in one heap block that grows by a fixed step when an add finds it
// full. Init frees the old block first, so the fields must be zero or left from earlier use. Every
// change of capacity goes through que_ArrayResize, which moves the entries to a new block, so a
// pointer from que_ArrayAddUnique holds only until the next resize.
void que_ArrayInit(QueArray* a, int32_t step) {
    que_ArrayFree(a);
    a->step = step < 1 ? 1u : static_cast<uint32_t>(step);
}

int32_t que_ArrayResize(QueArray* a, int32_t n) {
    if (n < 0) return -1;
    const uint32_t size = static_cast<uint32_t>(n);
    if (size == a->capacity) return 0;
    if (size == 0) {
        mem_FreeMem(a->entries);
        a->entries = nullptr;
        a->capacity = a->count = 0;
        return 0;
    }
    // The largest size accepted gives 0xFFFFFFFC bytes, so the multiplication by 4 still fits 32
    // bits.
    if (size > 0x3FFFFFFFu) return -1;
    auto* fresh = static_cast<uint32_t*>(mem_GetMemEx(size * 4, 4, 0, "que_Array"));
    // The old block is untouched until the new one exists, so a failed resize loses nothing.
    if (!fresh) return -1;
    std::memset(fresh, 0, size * 4);
    const uint32_t keep = a->capacity < size ? a->capacity : size;
    if (keep) std::memcpy(fresh, a->entries, keep * 4);
    mem_FreeMem(a->entries);
    a->entries = fresh;
    a->capacity = size;
    if (a->count > size) a->count = size;
    return 0;
}

void que_ArrayFree(QueArray* a) { que_ArrayResize(a, 0); }

uint32_t* que_ArrayAddUnique(QueArray* a, uint32_t value) {
    for (uint32_t i = 0; i < a->count; ++i)
        if (a->entries[i] == value) return &a->entries[i];
    if (a->count == a->capacity) {
        // Summed in 64 bits so that it cannot wrap before the check against the signed range.
        const uint64_t grown = static_cast<uint64_t>(a->capacity) + a->step;
        if (grown > 0x7FFFFFFF || que_ArrayResize(a, static_cast<int32_t>(grown)) != 0) return nullptr;
    }
    a->entries[a->count] = value;
    return &a->entries[a->count++];
}

int32_t que_ArrayGet(const QueArray* a, int32_t i, uint32_t* value) {
    *value = 0;
    if (a->count == 0 || i < 0 || static_cast<uint32_t>(i) >= a->count) return -2;
    *value = a->entries[i];
    return 0;
}
