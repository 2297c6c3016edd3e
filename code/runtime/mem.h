// The memory manager: heaps carved once from the C runtime's allocator,
// each a list of named blocks in address order. An allocation takes the
// first gap where it fits; a release only unlinks the block, so its space
// becomes a gap again. An index over the storage's pages finds that gap and
// a block's predecessor without walking the whole list. Three global heaps (the main heap, "SYSMEM",
// "TEMPMEM") live from start-up to exit; other modules own private heaps
// that can be cut back to a mark.
#pragma once

#include <cstdint>
#include <cstdio>

// Stands in front of every block's data. The fields take 24 bytes on a
// 64-bit build; the header is padded to 32 so that data aligned to 32 keeps
// its header aligned too.
struct MemBlockHeader {
    uint32_t size;         // bytes requested, not rounded
    uint32_t id;           // below kMemFirstAutoId: a module id set by the owner
    const char* name;      // not copied: the text must outlive the block
    MemBlockHeader* next;  // next block in address order, none for the last
    uint64_t spare;
};

constexpr uint32_t kMemHeaderSize = 32;
static_assert(sizeof(MemBlockHeader) == kMemHeaderSize);

// Every block's data is aligned to at least this, whatever the caller asks,
// so headers (which hold pointers) are never misaligned and records with
// pointers can live in any block.
constexpr uint32_t kMemMinAlign = alignof(MemBlockHeader);

constexpr uint32_t kMemFirstAutoId = 0x1000000;     // the global heaps' base block id
constexpr uint32_t kMemDefaultHeapSize = 0xF00000;  // for a heap size of 0

struct MemHeap {
    uint8_t* base;          // storage, taken once from the C runtime
    uint32_t size;          // bytes of storage
    MemBlockHeader* first;  // the base block, at base, never released
    uint32_t nextId;        // the id of the next allocation
    int32_t dumpOff;        // on the main heap: mem_DumpStatsToFile writes nothing
    // The placement index, in front of the storage in the same allocation.
    // Per page of storage: the offset of the first block header in it, and
    // in a max tree over the pages, one more than the largest gap after a
    // block whose header lies in it (0 for a page without headers).
    uint32_t* pageFirst;
    uint32_t* gapTree;  // node 1 the root, leaf of page p at gapLeaves + p
    uint32_t gapLeaves;
};

// Process lifetime.
extern MemHeap mem_MainHeap;
extern MemHeap mem_SysHeap;
extern MemHeap mem_TempHeap;
// The heap of the implicit-heap operations: always the main heap, except
// inside the calls that switch it for their own duration.
extern MemHeap* mem_CurrentHeap;
// Debug-output lines: 1 initialisation, 2 failures, 10 every allocation.
extern uint32_t mem_DebugLevel;

// Implicit heap. The sizes come from SysMgr (runtime/sys.h).
int32_t mem_Init();      // 0, or -1 when the storage cannot be had
int32_t mem_InitSys();   // "SYSMEM"
int32_t mem_InitTemp();  // "TEMPMEM"
// The three global heaps at these sizes, which SysMgr then holds: what a
// program other than the game (a tool, a fuzz target, a benchmark, a test)
// runs on. 0, or -1 when any storage cannot be had; none is left made then.
int32_t mem_InitGlobalHeaps(uint32_t mainSize, uint32_t sysSize, uint32_t tempSize);
// align: a power of two (0 counts as 1); reserved is ignored. None when no
// gap fits or align is not a power of two.
void* mem_GetMemEx(uint32_t size, uint32_t align, uint32_t reserved, const char* name);
void* mem_GetMem(uint32_t size, uint32_t align, uint32_t reserved);
void* mem_GetMemId(uint32_t size, uint32_t align, uint32_t reserved, const char* name, uint32_t id);
// Any of the three global heaps: 0 when p is none or released, -1 when no
// global heap holds it.
int32_t mem_FreeMem(void* p);
// A live block of the main heap to a block of size bytes, keeping its id,
// name and first bytes. None when no place is found; the old block then
// stays where it was, untouched. None for p none.
void* mem_Resize(void* p, uint32_t size, uint32_t align);
void mem_SetBlockId(void* p, uint32_t id);
void mem_SetBlockName(void* p, const char* name);
// The bytes a live block was asked for (a loaded file's size).
uint32_t mem_BlockSize(const void* p);
// Of the current heap: blocks (the base included), the sum of their sizes,
// the sum of the gaps between them.
void mem_GetStats(uint32_t* count, uint32_t* total, uint32_t* gaps);
void* mem_SysAlloc(uint32_t size);  // SYSMEM, aligned to 32, no name
void mem_SysFree(void* p);
void* mem_TempAlloc(uint32_t size, const char* name);  // TEMPMEM, aligned to 32
void mem_TempFree(void* p);

// Explicit heap, a record the caller owns. mem_InitHeap does not release
// storage the record held before (mem_ReleaseHeap does).
int32_t mem_InitHeap(MemHeap* h, uint32_t baseId, uint32_t size, const char* baseName);
void* mem_GetMemHeap(MemHeap* h, uint32_t size, uint32_t align, uint32_t reserved, const char* name);
int32_t mem_FreeMemHeap(MemHeap* h, void* p);  // 0 released, -1 none or not held
void* mem_ResizeHeap(MemHeap* h, void* p, uint32_t size, uint32_t align);
// Releases every block whose id is at least the mark's id (unsigned), the
// mark included; returns how many met the condition.
int32_t mem_FreeHeapSince(MemHeap* h, void* mark);

// Gives a heap's storage back to the C runtime and clears its record; the
// global heaps then need their init again.
void mem_ReleaseHeap(MemHeap* h);
void mem_Shutdown();  // the three global heaps
// Back to the values at program start: the global heaps given back (every
// block in them goes too), the main heap current, debug output off.
void mem_Reset();

// Diagnostics. Addresses in the walk are offsets from the heap's base, so
// the texts are the same from run to run.
void module_CheckMem(std::FILE* f);                 // the walk of the current heap
void mem_DumpStatsToFile(const char* fileName);     // "_audovr.txt" at a fatal exit
void mem_DumpAllHeapsToFile(const char* fileName);  // "_crcfail.txt" for the mission check
