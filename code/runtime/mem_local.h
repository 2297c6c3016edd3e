// Shared by the memory manager's heap operations, its placement index and
// its diagnostics.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/mem.h"

inline uintptr_t mem_Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

inline uintptr_t mem_DataEnd(const MemBlockHeader* b) { return mem_Address(b) + kMemHeaderSize + b->size; }

// Blocks (the base included), the sum of their sizes and of the gaps from
// each block's data end to the next header, as 32-bit sums.
void mem_CountBlocks(const MemHeap* h, uint32_t* count, uint32_t* total, uint32_t* gaps);

// The placement index (mem_index.cpp). Its bytes for a heap of that many
// bytes, a multiple of 64; set up over them once base, size and the base
// block are in place.
size_t mem_IndexBytes(uint32_t heapSize);
void mem_IndexInit(MemHeap* h, void* storage);
// The first block in address order whose gap takes size bytes at data
// aligned to align (a power of two, at least kMemMinAlign), with that data
// address; none when no gap fits.
MemBlockHeader* mem_IndexFirstFit(const MemHeap* h, uint32_t size, uint64_t align, uint64_t* data);
// The block whose next is the live block header at that address; none for
// the base block and for addresses that are no live block of the heap.
MemBlockHeader* mem_IndexPredecessor(const MemHeap* h, uintptr_t header);
// After b was linked in after before, or unlinked from behind it.
void mem_IndexLinked(MemHeap* h, MemBlockHeader* before, MemBlockHeader* b);
void mem_IndexUnlinked(MemHeap* h, MemBlockHeader* before, MemBlockHeader* b);
