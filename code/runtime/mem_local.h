// Shared by the memory manager's heap operations and its diagnostics.
#pragma once

#include <cstdint>

#include "runtime/mem.h"

inline uintptr_t mem_Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

inline uintptr_t mem_DataEnd(const MemBlockHeader* b) { return mem_Address(b) + kMemHeaderSize + b->size; }

// Blocks (the base included), the sum of their sizes and of the gaps from
// each block's data end to the next header, as 32-bit sums.
void mem_CountBlocks(const MemHeap* h, uint32_t* count, uint32_t* total, uint32_t* gaps);
