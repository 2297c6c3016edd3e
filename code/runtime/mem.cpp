// Heaps, allocation, release and resize. Addresses are compared and
// computed as 64-bit integers, so no size read from a file can wrap them.
#include "runtime/mem.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/mem_local.h"
#include "runtime/sys.h"

MemHeap mem_MainHeap;
MemHeap mem_SysHeap;
MemHeap mem_TempHeap;
// Calls that switch this set it back to the main heap, not to its former value, so another heap
// put here by hand is lost after the next mem_SysAlloc or mem_TempAlloc that succeeds.
MemHeap* mem_CurrentHeap = &mem_MainHeap;
uint32_t mem_DebugLevel = 0;

namespace {

// Storage is aligned past every alignment callers ask for, so where blocks
// land depends on the heap's history only.
constexpr uint64_t kStorageAlign = 64;

const char* const kBaseName = "MemMgr Base";

// The platform's debug output is stderr.
void debugLine(uint32_t level, const char* format, ...) {
    if (mem_DebugLevel < level) return;
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fputs(line, stderr);
}

// Blocks from mem_GetMem have no name, and a null must not reach %s.
const char* shown(const char* name) { return name ? name : "(null)"; }

MemBlockHeader* headerOf(void* p) {
    return reinterpret_cast<MemBlockHeader*>(static_cast<uint8_t*>(p) - kMemHeaderSize);
}

// align must be a power of two, since the mask is made from it: 100 at 64 gives 163 & ~63 = 128.
uint64_t roundUp(uint64_t v, uint64_t align) { return (v + align - 1) & ~(align - 1); }

// Clears the record without freeing storage it held, so a heap in use needs mem_ReleaseHeap first.
// After a failure first stays null, which allocateIn checks.
int32_t initHeap(MemHeap* h, uint32_t baseId, uint32_t size, const char* baseName) {
    *h = {};
    h->nextId = baseId;
    if (size == 0) size = kMemDefaultHeapSize;
    // The index goes in front, so an overrun past the storage's end still
    // leaves the allocation.
    const size_t indexBytes = mem_IndexBytes(size);
    void* block = std::aligned_alloc(kStorageAlign, indexBytes + roundUp(size, kStorageAlign));
    debugLine(1, "mem_Init()\n");
    if (!block) {
        debugLine(1, "mem_Init(): failed\n");
        return -1;
    }
    h->base = static_cast<uint8_t*>(block) + indexBytes;
    h->size = size;
    // A zero-sized block at the base uses up the first id. It gives later blocks a predecessor, so
    // linking and unlinking need no case for an empty list.
    h->first = new (h->base) MemBlockHeader{0, h->nextId, baseName, nullptr, 0};
    ++h->nextId;
    mem_IndexInit(h, block);
    return 0;
}

struct Place {
    MemBlockHeader* after;  // the new block is linked after this one
    uint8_t* data;
};

// First fit in address order: the first block whose gap takes a header and
// the data at the alignment.
bool findPlace(const MemHeap* h, uint32_t size, uint32_t align, Place* out) {
    // A power of two shares no bit with the number below it, so 24 is refused (24 & 23 is 16).
    // Small alignments are raised to kMemMinAlign further down, which keeps the header in front of
    // the data aligned.
    if (align == 0) align = 1;
    if ((align & (align - 1)) != 0) return false;
    uint64_t data = 0;
    out->after = mem_IndexFirstFit(h, size, align < kMemMinAlign ? kMemMinAlign : align, &data);
    out->data = reinterpret_cast<uint8_t*>(data);
    return out->after != nullptr;
}

MemBlockHeader* linkBlock(MemHeap* h, const Place& place, uint32_t size, const char* name) {
    // The new header takes over the successor of place.after before that block points to it; the
    // index is updated last, when both links stand.
    MemBlockHeader* b =
        new (place.data - kMemHeaderSize) MemBlockHeader{size, h->nextId++, name, place.after->next, 0};
    place.after->next = b;
    mem_IndexLinked(h, place.after, b);
    return b;
}

void* allocate(MemHeap* h, uint32_t size, uint32_t align, const char* name) {
    debugLine(10, "mem_GetMemEx(): %ld bytes ('%s')\n", static_cast<long>(size), shown(name));
    Place place;
    if (!findPlace(h, size, align, &place)) {
        debugLine(2, "mem_GetMemEx(): Failed to allocate %ld bytes ('%s')", static_cast<long>(size),
                  shown(name));
        return nullptr;
    }
    linkBlock(h, place, size, name);
    return place.data;
}

// Looks the address up in the index before touching the block, so a pointer for which it finds no
// predecessor gives false and leaves the list alone.
bool release(MemHeap* h, const void* p) {
    MemBlockHeader* before = mem_IndexPredecessor(h, mem_Address(p) - kMemHeaderSize);
    if (!before) return false;
    MemBlockHeader* b = before->next;
    before->next = b->next;
    mem_IndexUnlinked(h, before, b);
    return true;
}

void failedFree(const void* p) { debugLine(2, "mem_FreeMem(): Failed to free pointer 0x%p\n", p); }

// Released first, so the block can grow into its own space; when no place is
// found it goes back where it was, its bytes untouched. The new header is
// written only after the copy, since it may fall inside the old data.
void* resize(MemHeap* h, void* p, uint32_t size, uint32_t align) {
    if (!p) return nullptr;
    MemBlockHeader* old = headerOf(p);
    // Saved now, because the move or the new header may overwrite the old header.
    const uint32_t id = old->id, oldSize = old->size;
    const char* name = old->name;
    MemBlockHeader* before = mem_IndexPredecessor(h, mem_Address(old));
    if (before) {
        before->next = old->next;
        mem_IndexUnlinked(h, before, old);
    } else {
        failedFree(p);
    }
    Place place;
    if (!findPlace(h, size, align, &place)) {
        debugLine(2, "mem_GetMemEx(): Failed to allocate %ld bytes ('%s')", static_cast<long>(size),
                  shown(name));
        // The old header still holds its next link and nothing was linked in the meantime, so
        // putting it back behind its predecessor restores both list and index.
        if (before) {
            before->next = old;
            mem_IndexLinked(h, before, old);
        }
        return nullptr;
    }
    // Old and new data may overlap, hence memmove. The smaller size is copied: 100 bytes resized
    // to 40 move 40.
    if (place.data != p) std::memmove(place.data, p, oldSize < size ? oldSize : size);
    // linkBlock uses up a fresh id, which the old one then replaces, so mem_FreeHeapSince still
    // judges the block by its former id.
    linkBlock(h, place, size, name)->id = id;
    return place.data;
}

void* allocateIn(MemHeap* h, uint32_t size, const char* name) {
    if (!h->first) return nullptr;
    mem_CurrentHeap = h;
    void* p = mem_GetMemEx(size, 32, 0, name);
    mem_CurrentHeap = &mem_MainHeap;
    return p;
}

void freeIn(MemHeap* h, void* p) {
    mem_CurrentHeap = h;
    if (!p)
        debugLine(2, "mem_FreeMem(): Cannot free NULL pointer\n");
    else if (!release(h, p))
        failedFree(p);
    mem_CurrentHeap = &mem_MainHeap;
}

}  // namespace

// The base counts as a block of 0 bytes. gaps sums the space from one block's data end to the next
// header, alignment padding included; free space behind the last block is not in it.
void mem_CountBlocks(const MemHeap* h, uint32_t* count, uint32_t* total, uint32_t* gaps) {
    uint32_t n = 0, sum = 0, wasted = 0;
    for (const MemBlockHeader* b = h->first; b; b = b->next) {
        ++n;
        sum += b->size;
        if (b->next) wasted += static_cast<uint32_t>(mem_Address(b->next) - mem_DataEnd(b));
    }
    *count = n;
    *total = sum;
    *gaps = wasted;
}

int32_t mem_Init() { return initHeap(mem_CurrentHeap, kMemFirstAutoId, SysMgr.mainHeapSize, kBaseName); }

int32_t mem_InitSys() {
    mem_CurrentHeap = &mem_SysHeap;
    const int32_t r = initHeap(mem_CurrentHeap, kMemFirstAutoId, SysMgr.sysHeapSize, kBaseName);
    mem_CurrentHeap = &mem_MainHeap;
    return r;
}

int32_t mem_InitTemp() {
    mem_CurrentHeap = &mem_TempHeap;
    const int32_t r = initHeap(mem_CurrentHeap, kMemFirstAutoId, SysMgr.tempHeapSize, kBaseName);
    mem_CurrentHeap = &mem_MainHeap;
    return r;
}

// Stops at the first heap that fails, and mem_Shutdown then gives back those already made. The
// sizes stay in SysMgr even after a failure.
int32_t mem_InitGlobalHeaps(uint32_t mainSize, uint32_t sysSize, uint32_t tempSize) {
    SysMgr.mainHeapSize = mainSize;
    SysMgr.sysHeapSize = sysSize;
    SysMgr.tempHeapSize = tempSize;
    if (mem_Init() == 0 && mem_InitSys() == 0 && mem_InitTemp() == 0) return 0;
    mem_Shutdown();
    return -1;
}

void* mem_GetMemEx(uint32_t size, uint32_t align, uint32_t, const char* name) {
    return allocate(mem_CurrentHeap, size, align, name);
}

void* mem_GetMem(uint32_t size, uint32_t align, uint32_t reserved) {
    return mem_GetMemEx(size, align, reserved, nullptr);
}

void* mem_GetMemId(uint32_t size, uint32_t align, uint32_t reserved, const char* name, uint32_t id) {
    void* p = mem_GetMemEx(size, align, reserved, name);
    if (p) mem_SetBlockId(p, id);
    return p;
}

// Tries the current heap, then SYSMEM, then TEMPMEM, so callers needn't know where a block came
// from. Each miss writes a level 2 line, so a block freed from TEMPMEM still leaves two failure
// lines.
int32_t mem_FreeMem(void* p) {
    if (!p) return 0;
    if (release(mem_CurrentHeap, p)) return 0;
    failedFree(p);
    mem_CurrentHeap = &mem_SysHeap;
    const bool fromSys = release(mem_CurrentHeap, p);
    if (!fromSys) failedFree(p);
    mem_CurrentHeap = &mem_MainHeap;
    if (fromSys) return 0;
    mem_CurrentHeap = &mem_TempHeap;
    const bool fromTemp = release(mem_CurrentHeap, p);
    if (!fromTemp) failedFree(p);
    mem_CurrentHeap = &mem_MainHeap;
    return fromTemp ? 0 : -1;
}

void* mem_Resize(void* p, uint32_t size, uint32_t align) { return resize(mem_CurrentHeap, p, size, align); }

// Ids from kMemFirstAutoId up are ignored and the block keeps the one it has, so mem_GetMemId can
// succeed without its id being used.
void mem_SetBlockId(void* p, uint32_t id) {
    if (p && id < kMemFirstAutoId) headerOf(p)->id = id;
}

void mem_SetBlockName(void* p, const char* name) {
    if (p) headerOf(p)->name = name;
}

uint32_t mem_BlockSize(const void* p) {
    return reinterpret_cast<const MemBlockHeader*>(static_cast<const uint8_t*>(p) - kMemHeaderSize)->size;
}

void mem_GetStats(uint32_t* count, uint32_t* total, uint32_t* gaps) {
    mem_CountBlocks(mem_CurrentHeap, count, total, gaps);
}

void* mem_SysAlloc(uint32_t size) { return allocateIn(&mem_SysHeap, size, nullptr); }
void mem_SysFree(void* p) { freeIn(&mem_SysHeap, p); }
void* mem_TempAlloc(uint32_t size, const char* name) { return allocateIn(&mem_TempHeap, size, name); }
void mem_TempFree(void* p) { freeIn(&mem_TempHeap, p); }

int32_t mem_InitHeap(MemHeap* h, uint32_t baseId, uint32_t size, const char* baseName) {
    if (!h) return -1;
    return initHeap(h, baseId, size, baseName);
}

void* mem_GetMemHeap(MemHeap* h, uint32_t size, uint32_t align, uint32_t, const char* name) {
    if (!h) return nullptr;
    return allocate(h, size, align, name);
}

// Unlike in mem_FreeMem, a null pointer counts as a failure here.
int32_t mem_FreeMemHeap(MemHeap* h, void* p) {
    if (!p) {
        debugLine(2, "mem_FreeMem(): Cannot free NULL pointer\n");
        return -1;
    }
    if (!h || !release(h, p)) {
        failedFree(p);
        return -1;
    }
    return 0;
}

void* mem_ResizeHeap(MemHeap* h, void* p, uint32_t size, uint32_t align) {
    if (!h) return nullptr;
    return resize(h, p, size, align);
}

int32_t mem_FreeHeapSince(MemHeap* h, void* mark) {
    if (!h || !h->first || !mark) return 0;
    // Read before the loop, which releases the mark's own block. New blocks get rising ids: with
    // ids 10 to 13 and the mark at 12, blocks 12 and 13 go and the result is 2. A block given a
    // lower id by mem_SetBlockId, or resized from before the mark, stays.
    const uint32_t markId = headerOf(mark)->id;
    int32_t count = 0;
    for (MemBlockHeader* b = h->first; b;) {
        MemBlockHeader* next = b->next;
        if (b->id >= markId) {
            ++count;
            void* data = reinterpret_cast<uint8_t*>(b) + kMemHeaderSize;
            if (!release(h, data)) failedFree(data);
        }
        b = next;
    }
    return count;
}

void mem_ReleaseHeap(MemHeap* h) {
    if (!h) return;
    // The index lies in front of the storage in the same allocation, so pageFirst goes to free,
    // not base. In a cleared record it is null, which free ignores.
    std::free(h->pageFirst);
    *h = {};
}

void mem_Shutdown() {
    mem_ReleaseHeap(&mem_MainHeap);
    mem_ReleaseHeap(&mem_SysHeap);
    mem_ReleaseHeap(&mem_TempHeap);
    mem_CurrentHeap = &mem_MainHeap;
}

void mem_Reset() {
    mem_Shutdown();
    mem_DebugLevel = 0;
}
