/*
 * Keeps fixed-size elements in one heap block that grows when an element past its end is asked
 * for. Growth may move the block, so a pointer from ptl_ArrayAt holds only until the next call
 * that grows the array or frees it.
 */
#include "particles/ptl_array.h"

#include <limits>

namespace {

// The heap and element size stay, so a dropped array can still get a new block through
// ptl_ArrayAt.
void dropBlock(PtlArray* a) {
    if (a->data) mem_FreeMemHeap(a->heap, a->data);
    a->data = nullptr;
    a->count = 0;
    a->capacity = 0;
}

}  // namespace

bool ptl_ArrayInit(PtlArray* a, MemHeap* heap, uint32_t elementSize, int32_t count) {
    *a = PtlArray{};
    a->heap = heap;
    a->elementSize = elementSize;
    // Multiplied in 64 bits so that an oversized request fails below instead of wrapping to a
    // small block.
    const uint64_t bytes = static_cast<uint64_t>(elementSize) * static_cast<uint64_t>(count < 0 ? 0 : count);
    if (!heap || count <= 0 || bytes > std::numeric_limits<uint32_t>::max()) return false;
    a->data = static_cast<uint8_t*>(
        mem_GetMemHeap(heap, static_cast<uint32_t>(bytes), kPtlArrayAlign, 0, "PtlArray"));
    if (!a->data) return false;
    a->count = count;
    a->capacity = count;
    return true;
}

void* ptl_ArrayAt(PtlArray* a, int32_t i) {
    if (i < 0 || !a->heap || a->elementSize == 0) return nullptr;
    if (i >= a->capacity) {
        const uint64_t n = static_cast<uint64_t>(i) + 1;
        // A quarter more than needed, so filling in order doesn't resize each time: i = 9 at
        // capacity 8 gives n = 10 and capacity 12.
        const uint64_t capacity = n + n / 4;
        const uint64_t bytes = capacity * a->elementSize;
        void* grown = nullptr;
        if (capacity <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) &&
            bytes <= std::numeric_limits<uint32_t>::max()) {
            const auto size = static_cast<uint32_t>(bytes);
            grown = a->data ? mem_ResizeHeap(a->heap, a->data, size, kPtlArrayAlign)
                            : mem_GetMemHeap(a->heap, size, kPtlArrayAlign, 0, "PtlArray");
        }
        if (!grown) {
            dropBlock(a);
            return nullptr;
        }
        a->data = static_cast<uint8_t*>(grown);
        a->capacity = static_cast<int32_t>(capacity);
        a->count = static_cast<int32_t>(n);
    }
    return a->data + static_cast<size_t>(i) * a->elementSize;
}

void ptl_ArrayFree(PtlArray* a) { dropBlock(a); }
