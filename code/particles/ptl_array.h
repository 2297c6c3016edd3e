// A growable array of fixed-size elements in one block of a heap: what the
// renderer's work arrays and the effect handles live in.
#pragma once

#include <cstdint>

#include "runtime/mem.h"

constexpr uint32_t kPtlArrayAlign = 16;

struct PtlArray {
    uint8_t* data = nullptr;
    uint32_t elementSize = 0;
    int32_t count = 0;
    int32_t capacity = 0;
    MemHeap* heap = nullptr;
};

// count and capacity elements from the heap; false, and an empty array,
// when the block cannot be had.
bool ptl_ArrayInit(PtlArray* array, MemHeap* heap, uint32_t elementSize, int32_t count);
// Element i. At or past the capacity the block first grows to n + n / 4
// elements (n = i + 1, sizes in 64 bits) and count becomes n; when it cannot
// grow the array lets go of its block (freed, count and capacity 0) and the
// answer is none. None for a negative i.
void* ptl_ArrayAt(PtlArray* array, int32_t i);
// The block back to its heap; count and capacity 0.
void ptl_ArrayFree(PtlArray* array);
