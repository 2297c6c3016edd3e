// The placement index: the heap's storage cut into pages of 1 KiB, each
// knowing the first block header that lies in it, and a max tree over the
// pages of the largest gap after a block whose header lies there. The first
// fit is then the first page whose gap is large enough for the block and
// its header, walked from its first block; a page can hold no more than 32
// headers, so no search walks the whole list. Only the two pages whose gaps
// a link or an unlink changes are counted again.
#include <cstring>

#include "runtime/mem_local.h"

namespace {

constexpr uint32_t kPageShift = 10;
constexpr uint32_t kNone = 0xFFFFFFFFu;

uint64_t roundUp(uint64_t v, uint64_t align) { return (v + align - 1) & ~(align - 1); }

uint32_t pagesOf(uint32_t heapSize) {
    return static_cast<uint32_t>((uint64_t{heapSize} + (1u << kPageShift) - 1) >> kPageShift);
}

uint32_t leavesFor(uint32_t pages) {
    uint32_t n = 1;
    while (n < pages) n <<= 1;
    return n;
}

uint32_t pageOf(const MemHeap* h, uintptr_t header) {
    return static_cast<uint32_t>((header - mem_Address(h->base)) >> kPageShift);
}

uint32_t offsetOf(const MemHeap* h, const MemBlockHeader* b) {
    return static_cast<uint32_t>(mem_Address(b) - mem_Address(h->base));
}

MemBlockHeader* firstIn(const MemHeap* h, uint32_t page) {
    const uint32_t at = h->pageFirst[page];
    return at == kNone ? nullptr : reinterpret_cast<MemBlockHeader*>(h->base + at);
}

uint64_t limitOf(const MemHeap* h, const MemBlockHeader* b) {
    return b->next ? mem_Address(b->next) : mem_Address(h->base) + h->size;
}

uint32_t gapOf(const MemHeap* h, const MemBlockHeader* b) {
    const uint64_t limit = limitOf(h, b), end = mem_DataEnd(b);
    return limit > end ? static_cast<uint32_t>(limit - end) : 0;
}

void setLeaf(MemHeap* h, uint32_t page, uint32_t value) {
    uint32_t* tree = h->gapTree;
    uint32_t i = h->gapLeaves + page;
    tree[i] = value;
    for (i >>= 1; i >= 1; i >>= 1) {
        const uint32_t v = tree[2 * i] > tree[2 * i + 1] ? tree[2 * i] : tree[2 * i + 1];
        if (tree[i] == v) break;
        tree[i] = v;
    }
}

void countPage(MemHeap* h, uint32_t page) {
    uint32_t best = 0;
    for (const MemBlockHeader* b = firstIn(h, page); b && pageOf(h, mem_Address(b)) == page; b = b->next) {
        const uint32_t v = gapOf(h, b) + 1;
        if (v > best) best = v;
    }
    setLeaf(h, page, best);
}

// The lowest page from that one on whose value is at least need.
uint32_t firstPageFrom(const MemHeap* h, uint32_t from, uint64_t need) {
    const uint32_t* tree = h->gapTree;
    const uint32_t leaves = h->gapLeaves;
    if (from >= leaves) return kNone;
    uint32_t i = leaves + from;
    if (tree[i] < need) {
        for (;;) {
            if (i == 1) return kNone;
            if ((i & 1) == 0 && tree[i + 1] >= need) {
                ++i;
                break;
            }
            i >>= 1;
        }
        while (i < leaves) {
            i *= 2;
            if (tree[i] < need) ++i;
        }
    }
    return i - leaves;
}

// The highest page below that one holding a block header.
uint32_t lastPageBefore(const MemHeap* h, uint32_t page) {
    const uint32_t* tree = h->gapTree;
    const uint32_t leaves = h->gapLeaves;
    for (uint32_t i = leaves + page; i > 1; i >>= 1) {
        if ((i & 1) != 0 && tree[i - 1] != 0) {
            --i;
            while (i < leaves) {
                i = 2 * i + 1;
                if (tree[i] == 0) --i;
            }
            return i - leaves;
        }
    }
    return kNone;
}

}  // namespace

size_t mem_IndexBytes(uint32_t heapSize) {
    const uint64_t bytes = uint64_t{pagesOf(heapSize)} * 4 + uint64_t{leavesFor(pagesOf(heapSize))} * 8;
    return static_cast<size_t>(roundUp(bytes, 64));
}

void mem_IndexInit(MemHeap* h, void* storage) {
    const uint32_t pages = pagesOf(h->size);
    h->pageFirst = static_cast<uint32_t*>(storage);
    h->gapLeaves = leavesFor(pages);
    h->gapTree = h->pageFirst + pages;
    std::memset(h->pageFirst, 0xFF, size_t{pages} * 4);
    std::memset(h->gapTree, 0, size_t{h->gapLeaves} * 8);
    h->pageFirst[0] = offsetOf(h, h->first);
    countPage(h, 0);
}

MemBlockHeader* mem_IndexFirstFit(const MemHeap* h, uint32_t size, uint64_t align, uint64_t* data) {
    const uint64_t need = uint64_t{size} + kMemHeaderSize + 1;
    if (!h->first || need > 0xFFFFFFFFu) return nullptr;
    for (uint32_t p = firstPageFrom(h, 0, need); p != kNone; p = firstPageFrom(h, p + 1, need)) {
        for (MemBlockHeader* b = firstIn(h, p); b && pageOf(h, mem_Address(b)) == p; b = b->next) {
            const uint64_t at = roundUp(mem_DataEnd(b) + kMemHeaderSize, align);
            if (at + size <= limitOf(h, b)) {
                *data = at;
                return b;
            }
        }
    }
    return nullptr;
}

MemBlockHeader* mem_IndexPredecessor(const MemHeap* h, uintptr_t header) {
    if (!h->first) return nullptr;
    const uintptr_t base = mem_Address(h->base);
    if (header < base || header - base >= h->size) return nullptr;
    const uint32_t page = pageOf(h, header);
    MemBlockHeader* before = nullptr;
    MemBlockHeader* b = firstIn(h, page);
    while (b && mem_Address(b) < header) {
        before = b;
        b = b->next;
    }
    if (mem_Address(b) != header) return nullptr;
    if (before) return before;
    const uint32_t earlier = lastPageBefore(h, page);
    if (earlier == kNone) return nullptr;
    for (before = firstIn(h, earlier); before->next && mem_Address(before->next) != header;)
        before = before->next;
    return mem_Address(before->next) == header ? before : nullptr;
}

void mem_IndexLinked(MemHeap* h, MemBlockHeader* before, MemBlockHeader* b) {
    const uint32_t page = pageOf(h, mem_Address(b)), at = offsetOf(h, b);
    if (h->pageFirst[page] == kNone || at < h->pageFirst[page]) h->pageFirst[page] = at;
    const uint32_t beforePage = pageOf(h, mem_Address(before));
    countPage(h, beforePage);
    if (page != beforePage) countPage(h, page);
}

void mem_IndexUnlinked(MemHeap* h, MemBlockHeader* before, MemBlockHeader* b) {
    const uint32_t page = pageOf(h, mem_Address(b));
    if (h->pageFirst[page] == offsetOf(h, b)) {
        const MemBlockHeader* after = before->next;
        h->pageFirst[page] = after && pageOf(h, mem_Address(after)) == page ? offsetOf(h, after) : kNone;
    }
    const uint32_t beforePage = pageOf(h, mem_Address(before));
    countPage(h, beforePage);
    if (page != beforePage) countPage(h, page);
}
