/*
 * Puts a heap allocator through allocation, release, resizing, block ids and text reports, first
 * in small scenarios with known addresses and then in long random runs. A block is a header
 * followed directly by its data, and the headers form a list that starts at a base block, which is
 * counted but cannot be released. Scenarios use either a private heap or the three global ones;
 * calls that name no heap depend on mem_CurrentHeap, which must point to the main heap again
 * afterwards. The random runs work out where a block has to land before they call the allocator,
 * since the call changes the list they read.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/mem.h"
#include "runtime_support.h"

namespace {

// Addresses become integers so that blocks can be subtracted and compared freely. A null result
// becomes 0, the value the reference searches below use for "nothing fits".
uintptr_t at(const void* p) { return reinterpret_cast<uintptr_t>(p); }
uintptr_t offsetIn(const MemHeap& h, const void* p) { return at(p) - at(h.base); }
// Valid only for a pointer to a block's data, since the header is found by stepping back a fixed
// distance.
const MemBlockHeader* headerOf(const void* p) {
    return reinterpret_cast<const MemBlockHeader*>(static_cast<const uint8_t*>(p) - kMemHeaderSize);
}
// The process id keeps test processes that share a folder from writing the same file.
std::string uniqueName(const char* stem) {
    return std::string(stem) + "_" + std::to_string(getpid()) + ".txt";
}

// Positions, sizes and ids in the block lines are hexadecimal, and positions are offsets of the
// data from the heap's base. The base block's data starts at 20, right behind its header, and has
// size 0. The last block in the list prints 20 as its next. The base block is included in the
// pointer count.
const char* const kFreshWalk =
    "ptr      20, size =       0, end =      20, next =      20, id = 1000000, \"MemMgr Base\"\n"
    "\nMax Pointers used = 1. Total Memory used = 0 bytes (0.00 megs)\n"
    "Bytes Wasted = 0 bytes (0.00k)\n";

TEST(MemHeap, FreshGlobalHeapsHoldOnlyTheirBase) {
    GlobalHeaps heaps;
    ASSERT_TRUE(heaps.ok);
    for (MemHeap* h : {&mem_MainHeap, &mem_SysHeap, &mem_TempHeap}) {
        EXPECT_EQ(walkText(h), kFreshWalk);
        EXPECT_EQ(h->nextId, 0x1000001u);
    }
    void* p = mem_GetMemEx(10, 32, 0, "first");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(headerOf(p)->id, 0x1000001u);
    // Two headers precede the first data: the base block's and its own.
    EXPECT_EQ(offsetIn(mem_MainHeap, p), 2 * kMemHeaderSize);
    EXPECT_STREQ(headerOf(p)->name, "first");
}

TEST(MemHeap, TheGameSizesCanBeHad) {
    GlobalHeaps heaps(kSysMainHeapSize, kSysSysHeapSize, kSysTempHeapSize);
    ASSERT_TRUE(heaps.ok);
    EXPECT_EQ(mem_MainHeap.size, 0x3C00000u);
    EXPECT_EQ(mem_SysHeap.size, 0x200000u);
    EXPECT_EQ(mem_TempHeap.size, 0x100000u);
}

// A heap made again later (start-up's order, a reader's test) takes the same
// size, since the system manager holds the sizes the global heaps were given.
TEST(MemHeap, TheSystemManagerHoldsTheSizesOfTheGlobalHeaps) {
    GlobalHeaps heaps(0x20000, 0x8000, 0x10000);
    ASSERT_TRUE(heaps.ok);
    EXPECT_EQ(mem_SysHeap.size, 0x8000u);
    EXPECT_EQ(SysMgr.mainHeapSize, 0x20000u);
    EXPECT_EQ(SysMgr.sysHeapSize, 0x8000u);
    EXPECT_EQ(SysMgr.tempHeapSize, 0x10000u);
    // mem_InitTemp takes no size, so after the release the only way back to 0x10000 is the value
    // kept in SysMgr.
    mem_ReleaseHeap(&mem_TempHeap);
    ASSERT_EQ(mem_InitTemp(), 0);
    EXPECT_EQ(mem_TempHeap.size, 0x10000u);
}

TEST(MemHeap, SizeZeroMeansFifteenMegabytes) {
    GlobalHeaps heaps(0, 0, 0);
    ASSERT_TRUE(heaps.ok);
    EXPECT_EQ(mem_MainHeap.size, 0xF00000u);
    EXPECT_EQ(mem_TempHeap.size, 0xF00000u);
}

TEST(MemHeap, DataMeetsEveryAlignment) {
    PrivateHeap ph(0x10000);
    // Alignments below 8, zero included, are raised to 8.
    const struct {
        uint32_t align, expectedMultiple;
    } cases[] = {{0, 8}, {1, 8}, {4, 8}, {8, 8}, {16, 16}, {32, 32}, {64, 64}, {4096, 4096}};
    for (const auto& c : cases) {
        // Three bytes of data leave the free space starting off any multiple of 8, so the next
        // block has to be rounded up to meet its alignment.
        void* odd = mem_GetMemHeap(&ph.heap, 3, 1, 0, "odd");
        void* p = mem_GetMemHeap(&ph.heap, 5, c.align, 0, "aligned");
        ASSERT_NE(odd, nullptr);
        ASSERT_NE(p, nullptr) << c.align;
        EXPECT_EQ(at(p) % c.expectedMultiple, 0u) << c.align;
        EXPECT_GE(at(p), at(odd) + 3 + kMemHeaderSize);
    }
    EXPECT_EQ(mem_GetMemHeap(&ph.heap, 5, 12, 0, "not a power of two"), nullptr);
}

TEST(MemHeap, TooSmallGapAtTheEndLeavesTheHeapUnchanged) {
    PrivateHeap ph(1024);
    ASSERT_NE(mem_GetMemHeap(&ph.heap, 900, 1, 0, "big"), nullptr);
    const std::string before = walkText(&ph.heap);
    const uint32_t nextId = ph.heap.nextId;
    // The 900 bytes run from offset 64 to 964, so the next data could start at 1000, with 24 bytes
    // left. The two sizes near 2^32 would wrap in 32-bit arithmetic: 1000 + 0xFFFFFFFF becomes 999
    // and would seem to fit.
    const uint32_t sizes[] = {100, 0xFFFFFFFFu, 0xFFFFFFF0u};
    for (uint32_t size : sizes) EXPECT_EQ(mem_GetMemHeap(&ph.heap, size, 1, 0, "too big"), nullptr) << size;
    EXPECT_EQ(mem_GetMemHeap(&ph.heap, 1, 0x80000000u, 0, "huge align"), nullptr);
    EXPECT_EQ(walkText(&ph.heap), before);
    // A refused request must not use up an id either.
    EXPECT_EQ(ph.heap.nextId, nextId);
}

TEST(MemHeap, BlockFillsTheHeapExactly) {
    PrivateHeap ph(1024);
    // 1024 less two headers of 32 is 960, so the data runs from offset 64 to the heap's last byte.
    // After that even an empty block is refused, because it still needs a header.
    void* p = mem_GetMemHeap(&ph.heap, 1024 - 2 * kMemHeaderSize, 1, 0, "all");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(at(p) + 1024 - 2 * kMemHeaderSize, at(ph.heap.base) + 1024);
    EXPECT_EQ(mem_GetMemHeap(&ph.heap, 0, 1, 0, "none left"), nullptr);
}

TEST(MemHeap, ReleasedMiddleBlockIsReusedAtTheSameAddress) {
    PrivateHeap ph(0x10000);
    void* a = mem_GetMemHeap(&ph.heap, 100, 4, 0, "a");
    void* b = mem_GetMemHeap(&ph.heap, 200, 4, 0, "b");
    void* c = mem_GetMemHeap(&ph.heap, 300, 4, 0, "c");
    ASSERT_TRUE(a && b && c);
    // a's data is at offset 64, b's at 200 and c's at 432 with its header at 400. The space
    // released by b therefore takes 200 bytes again to the last byte.
    EXPECT_EQ(mem_FreeMemHeap(&ph.heap, b), 0);
    EXPECT_EQ(mem_GetMemHeap(&ph.heap, 200, 4, 0, "b again"), b);
    // A smaller block fits the gap of a larger one; a larger one goes to the end.
    EXPECT_EQ(mem_FreeMemHeap(&ph.heap, b), 0);
    void* bigger = mem_GetMemHeap(&ph.heap, 400, 4, 0, "bigger");
    EXPECT_GT(at(bigger), at(c));
    EXPECT_EQ(mem_GetMemHeap(&ph.heap, 50, 4, 0, "smaller"), b);
}

// Packed blocks of every size from a fraction of a page to several: the
// space of released neighbours is found again as one gap, and a block whose
// predecessor lies pages before it, with no gap between them, is released.
TEST(MemHeap, ReleasedSpaceIsFoundAgainWhateverPagesItSpans) {
    for (uint32_t size : {40u, 1000u, 1504u, 3000u, 9000u}) {
        SCOPED_TRACE(size);
        PrivateHeap ph(0x20000);
        void* blocks[6];
        for (void*& b : blocks) ASSERT_NE(b = mem_GetMemHeap(&ph.heap, size, 8, 0, "packed"), nullptr);
        // The sizes are all multiples of 8, so rounding adds no padding and blocks lie one header
        // apart.
        for (int i = 1; i < 6; ++i) ASSERT_EQ(at(blocks[i]), at(blocks[i - 1]) + size + kMemHeaderSize);
        ASSERT_EQ(mem_FreeMemHeap(&ph.heap, blocks[1]), 0);
        ASSERT_EQ(mem_FreeMemHeap(&ph.heap, blocks[2]), 0);
        // The two released blocks span 2 * (size + header). One header goes to the new block,
        // which leaves 2 * size + header for its data.
        EXPECT_EQ(mem_GetMemHeap(&ph.heap, 2 * size + kMemHeaderSize, 8, 0, "both"), blocks[1]);
        ASSERT_EQ(mem_FreeMemHeap(&ph.heap, blocks[4]), 0);
        EXPECT_EQ(mem_GetMemHeap(&ph.heap, size, 8, 0, "again"), blocks[4]);
        // blocks[2] is left out because its space now belongs to the larger block at blocks[1].
        // The order is mixed, so neighbours are released both before and after each other.
        for (void* b : {blocks[5], blocks[4], blocks[3], blocks[1], blocks[0]})
            EXPECT_EQ(mem_FreeMemHeap(&ph.heap, b), 0);
        uint32_t count = 0, total = 0, gaps = 0;
        // mem_GetStats takes no heap and reads the current one, so the pointer is redirected and
        // then put back for later tests.
        mem_CurrentHeap = &ph.heap;
        mem_GetStats(&count, &total, &gaps);
        mem_CurrentHeap = &mem_MainHeap;
        EXPECT_EQ(count, 1u);
    }
}

TEST(MemHeap, ZeroSizeBlocksTakeOnlyAHeader) {
    PrivateHeap ph(0x1000);
    void* a = mem_GetMemHeap(&ph.heap, 0, 1, 0, "z1");
    void* b = mem_GetMemHeap(&ph.heap, 0, 1, 0, "z2");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(at(b) - at(a), kMemHeaderSize);
    const HeapStats s = statsOf(&ph.heap);
    // The count of 3 includes the base block.
    EXPECT_EQ(s.count, 3u);
    EXPECT_EQ(s.total, 0u);
    EXPECT_EQ(s.gaps, 0u);
}

TEST(MemHeap, ReleaseResults) {
    GlobalHeaps heaps;
    ASSERT_TRUE(heaps.ok);
    PrivateHeap ph(0x1000);
    // Null is accepted by mem_FreeMem but reported as an error by the call that names a heap.
    EXPECT_EQ(mem_FreeMem(nullptr), 0);
    EXPECT_EQ(mem_FreeMemHeap(&ph.heap, nullptr), -1);
    void* p = mem_GetMem(16, 4, 0);
    EXPECT_EQ(mem_FreeMem(p), 0);
    EXPECT_EQ(mem_FreeMem(p), -1);
    void* q = mem_GetMemHeap(&ph.heap, 16, 4, 0, "q");
    EXPECT_EQ(mem_FreeMemHeap(&ph.heap, q), 0);
    EXPECT_EQ(mem_FreeMemHeap(&ph.heap, q), -1);
    // An address on the stack belongs to no heap, so the release has to refuse it without reading
    // a header in front of it.
    int local = 0;
    EXPECT_EQ(mem_FreeMem(&local), -1);
    EXPECT_EQ(mem_FreeMem(mem_MainHeap.base + kMemHeaderSize), -1);  // the base block stays
    // The refused releases must leave the list as it was, with just the base block in it.
    EXPECT_EQ(walkText(&mem_MainHeap), kFreshWalk);
}

TEST(MemHeap, FreeMemFindsSysAndTempBlocksAndKeepsTheMainHeapCurrent) {
    GlobalHeaps heaps;
    ASSERT_TRUE(heaps.ok);
    void* s = mem_SysAlloc(40);
    void* t = mem_TempAlloc(40, "temp");
    ASSERT_TRUE(s && t);
    EXPECT_EQ(at(s) % 32, 0u);
    EXPECT_EQ(at(t) % 32, 0u);
    EXPECT_EQ(headerOf(s)->name, nullptr);
    EXPECT_STREQ(headerOf(t)->name, "temp");
    EXPECT_EQ(mem_CurrentHeap, &mem_MainHeap);
    // The caller names no heap here: the release has to find the one that holds the block, and the
    // main heap must still be current afterwards.
    EXPECT_EQ(mem_FreeMem(t), 0);
    EXPECT_EQ(mem_CurrentHeap, &mem_MainHeap);
    EXPECT_EQ(mem_FreeMem(s), 0);
    EXPECT_EQ(mem_CurrentHeap, &mem_MainHeap);
    EXPECT_EQ(walkText(&mem_SysHeap), kFreshWalk);
    EXPECT_EQ(walkText(&mem_TempHeap), kFreshWalk);
    void* t2 = mem_TempAlloc(8, "t2");
    mem_TempFree(t2);
    mem_TempFree(t2);  // not held any more: nothing changes
    mem_SysFree(nullptr);
    EXPECT_EQ(mem_CurrentHeap, &mem_MainHeap);
    EXPECT_EQ(walkText(&mem_TempHeap), kFreshWalk);
}

TEST(MemHeap, HeapsWithoutStorageGiveNone) {
    // After the shutdown the global heaps have no storage. Allocating from them must return null
    // and still leave the main heap current.
    mem_Shutdown();
    EXPECT_EQ(mem_SysAlloc(8), nullptr);
    EXPECT_EQ(mem_TempAlloc(8, "x"), nullptr);
    EXPECT_EQ(mem_GetMem(8, 4, 0), nullptr);
    EXPECT_EQ(mem_CurrentHeap, &mem_MainHeap);
}

TEST(MemHeap, ModuleIds) {
    GlobalHeaps heaps;
    ASSERT_TRUE(heaps.ok);
    // An id below 0x1000000 is stored as given, while 0x1000000 asks for the heap's own numbering.
    // The counter advances in both cases: the base block has 0x1000000, a skips 0x1000001, and b
    // gets 0x1000002.
    void* a = mem_GetMemId(8, 4, 0, "a", 0x1234);
    void* b = mem_GetMemId(8, 4, 0, "b", 0x1000000);
    EXPECT_EQ(headerOf(a)->id, 0x1234u);
    EXPECT_EQ(headerOf(b)->id, 0x1000002u);
    mem_SetBlockId(b, 0xFFFFFF);
    EXPECT_EQ(headerOf(b)->id, 0xFFFFFFu);
    // 0x2000000 lies in the range of the heap's own numbers, so the call is ignored and the
    // earlier id stays.
    mem_SetBlockId(b, 0x2000000);
    EXPECT_EQ(headerOf(b)->id, 0xFFFFFFu);
    mem_SetBlockId(nullptr, 1);
    mem_SetBlockName(b, "renamed");
    EXPECT_STREQ(headerOf(b)->name, "renamed");
}

TEST(MemResize, KeepsIdNameAndContents) {
    const struct {
        const char* what;
        uint32_t first, second, blocker;  // blocker 0: nothing after the block
        bool moves;
    } cases[] = {
        {"shrinks in place", 100, 40, 16, false},
        {"grows in place at the end", 100, 400, 0, false},
        {"grows into the gap behind it", 100, 180, 16, false},
        {"moves past a block in the way", 100, 4000, 16, true},
    };
    for (const auto& c : cases) {
        PrivateHeap ph(0x10000);
        void* p = mem_GetMemHeap(&ph.heap, c.first, 4, 0, "resized");
        void* blocker = nullptr;
        if (c.blocker) {
            // Releasing the spacer leaves a gap behind p. With p at offset 64 and the blocker's
            // header at 304, p can reach 240 bytes where it is: 180 fits, 4000 has to move.
            void* spacer = mem_GetMemHeap(&ph.heap, 100, 4, 0, "spacer");
            blocker = mem_GetMemHeap(&ph.heap, c.blocker, 4, 0, "blocker");
            mem_FreeMemHeap(&ph.heap, spacer);
        }
        // The byte value depends on the position, so data copied to the wrong offset shows up.
        for (uint32_t i = 0; i < c.first; ++i) static_cast<uint8_t*>(p)[i] = static_cast<uint8_t>(i * 7 + 1);
        const uint32_t id = headerOf(p)->id;
        void* q = mem_ResizeHeap(&ph.heap, p, c.second, 4);
        ASSERT_NE(q, nullptr) << c.what;
        EXPECT_EQ(q != p, c.moves) << c.what;
        EXPECT_EQ(headerOf(q)->id, id) << c.what;
        EXPECT_STREQ(headerOf(q)->name, "resized") << c.what;
        EXPECT_EQ(headerOf(q)->size, c.second) << c.what;
        // Only the bytes that both sizes share are kept. Whatever a larger block adds has no
        // defined contents here.
        for (uint32_t i = 0; i < std::min(c.first, c.second); ++i)
            ASSERT_EQ(static_cast<uint8_t*>(q)[i], static_cast<uint8_t>(i * 7 + 1))
                << c.what << " byte " << i;
        if (blocker) {
            EXPECT_EQ(mem_FreeMemHeap(&ph.heap, blocker), 0) << c.what;
        }
        EXPECT_EQ(walkText(&ph.heap).find("overlap"), std::string::npos) << c.what;
    }
}

// The new header of a block that moves within its own space can fall inside
// the old data; the contents must come through whole.
TEST(MemResize, MovingWithinItsOwnSpaceKeepsTheContents) {
    PrivateHeap ph(0x10000);
    // The pad pushes p off a multiple of 64, so the resize below must move it.
    void* pad = mem_GetMemHeap(&ph.heap, 8, 8, 0, "pad");
    void* p = mem_GetMemHeap(&ph.heap, 256, 8, 0, "moved");
    ASSERT_TRUE(pad && p);
    ASSERT_NE(at(p) % 64, 0u);
    for (int i = 0; i < 256; ++i) static_cast<uint8_t*>(p)[i] = static_cast<uint8_t>(i);
    // If the heap starts on a multiple of 64, p is at offset 104 and q at 128, with q's header at
    // 96 to 128. That header covers the first 24 bytes of the old data, so the contents have to be
    // moved before the header is written.
    void* q = mem_ResizeHeap(&ph.heap, p, 300, 64);
    ASSERT_NE(q, nullptr);
    ASSERT_GT(at(q), at(p));
    ASSERT_LT(at(q) - kMemHeaderSize, at(p) + 256);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(static_cast<uint8_t*>(q)[i], i) << i;
}

TEST(MemResize, FailureKeepsTheOldBlockWhereItWas) {
    GlobalHeaps heaps(0x1000);
    ASSERT_TRUE(heaps.ok);
    void* p = mem_GetMemEx(100, 4, 0, "kept");
    void* after = mem_GetMemEx(10, 4, 0, "after");
    ASSERT_TRUE(p && after);
    std::memset(p, 0x5A, 100);
    const std::string before = walkText(&mem_MainHeap);
    // Null means that nothing happened: the caller still owns p, and its contents, its place and
    // the right to release it remain. The second size checks that a sum near 2^32 does not wrap
    // into a fit.
    EXPECT_EQ(mem_Resize(p, 0x2000, 4), nullptr);
    EXPECT_EQ(mem_Resize(p, 0xFFFFFFF0u, 4), nullptr);
    EXPECT_EQ(walkText(&mem_MainHeap), before);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(static_cast<uint8_t*>(p)[i], 0x5A);
    EXPECT_EQ(mem_FreeMem(p), 0);
    EXPECT_EQ(mem_Resize(nullptr, 10, 4), nullptr);
}

TEST(MemHeap, FreeHeapSinceCutsBackToTheMark) {
    PrivateHeap ph(0x10000, 0xBAD00000u, "SCAR MEM BASE");
    void* mark = mem_GetMemHeap(&ph.heap, 10, 4, 0, "mark");
    mem_GetMemHeap(&ph.heap, 20, 4, 0, "b");
    void* kept = mem_GetMemHeap(&ph.heap, 30, 4, 0, "module block");
    mem_GetMemHeap(&ph.heap, 40, 4, 0, "d");
    mem_SetBlockId(kept, 77);
    // Releases the blocks whose id is at least the mark's: the mark, b and d. The third block was
    // given id 77, below the mark's, and survives although it was allocated later.
    EXPECT_EQ(mem_FreeHeapSince(&ph.heap, mark), 3);
    const HeapStats s = statsOf(&ph.heap);
    EXPECT_EQ(s.count, 2u);
    EXPECT_EQ(s.total, 30u);
    EXPECT_EQ(mem_FreeHeapSince(&ph.heap, kept), 2);  // the base block's id is higher: counted, but it stays
    const std::string text = walkText(&ph.heap);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "ptr      20, size =       0, end =      20, next =      20, id = bad00000, \"SCAR MEM BASE\"");
    EXPECT_EQ(mem_FreeHeapSince(nullptr, mark), 0);
}

TEST(MemCheck, WalkLinesFragmentsAndTotals) {
    PrivateHeap ph(0x1000);
    void* a = mem_GetMemHeap(&ph.heap, 0x10, 4, 0, "a");
    void* b = mem_GetMemHeap(&ph.heap, 0x40, 4, 0, nullptr);
    mem_GetMemHeap(&ph.heap, 0x8, 4, 0, "c");
    ASSERT_TRUE(a && b);
    // b occupied 70 to b0 and c's header starts at b0. With b gone, the free stretch runs from a's
    // end at 50 to b0, which is 0x60 or 96 bytes and includes the space of b's header.
    mem_FreeMemHeap(&ph.heap, b);
    EXPECT_EQ(walkText(&ph.heap),
              "ptr      20, size =       0, end =      20, next =      40, id = 1000000, \"MemMgr Base\"\n"
              "ptr      40, size =      10, end =      50, next =      d0, id = 1000001, \"a\"\n"
              "Memory Fragment size =      60\n"
              "ptr      d0, size =       8, end =      d8, next =      20, id = 1000003, \"c\"\n"
              "\nMax Pointers used = 3. Total Memory used = 24 bytes (0.00 megs)\n"
              "Bytes Wasted = 96 bytes (0.09k)\n");
}

TEST(MemCheck, OverlapAndCorruptionAreReported) {
    BoxRecorder boxes;
    PrivateHeap ph(0x1000);
    void* a = mem_GetMemHeap(&ph.heap, 0x10, 4, 0, "a");
    mem_GetMemHeap(&ph.heap, 0x10, 4, 0, "b");
    MemBlockHeader* ha = const_cast<MemBlockHeader*>(headerOf(a));
    // a now claims to end at 80, although b's data starts at 70. The walk marks the overlap in the
    // text and also raises one message box.
    ha->size = 0x40;
    std::string text = walkText(&ph.heap);
    EXPECT_NE(text.find("ptr      40, size =      40, end =      80, next =      70, id = 1000001, \"a\"\n"
                        "memory overlap ^^^^^^^\n"),
              std::string::npos)
        << text;
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0], "module_CheckMem|Memory Overlap");
    ha->size = 0x10;

    MemBlockHeader* const sound = ha->next;
    // Four kinds of broken link: just past the heap, in front of it, back to the same block, and
    // one byte off. Following the third would walk in a circle for good.
    const uintptr_t bad[] = {at(ph.heap.base) + 0x1000, at(ph.heap.base) - 64, at(ha), at(sound) + 1};
    for (uintptr_t next : bad) {
        ha->next = reinterpret_cast<MemBlockHeader*>(next);
        text = walkText(&ph.heap);
        // The line for the damaged block ends after the id, without a name, and the totals are
        // printed as zero.
        EXPECT_NE(text.find(", id = 1000001\n"), std::string::npos) << text;
        EXPECT_NE(
            text.find(" **** Corrupt PTR 40 ****\nMax Pointers used = 0. Total Memory used = 0 bytes (0.00 "
                      "megs)\nBytes Wasted = 0 bytes (0.00k)\n"),
            std::string::npos)
            << text;
    }
    // With the true link restored the walk is clean again, which shows that reporting the damage
    // changed nothing else in the list.
    ha->next = sound;
    EXPECT_EQ(walkText(&ph.heap).find("Corrupt"), std::string::npos);
}

TEST(MemCheck, DumpFiles) {
    BoxRecorder boxes;
    GlobalHeaps heaps;
    ASSERT_TRUE(heaps.ok);
    mem_SysAlloc(16);
    const std::string all = uniqueName("crcfail");
    mem_DumpAllHeapsToFile(all.c_str());
    const std::string sysWalk = walkText(&mem_SysHeap);
    EXPECT_EQ(readWholeFile(all),
              std::string("[MEMMGR]\n") + kFreshWalk + "[SYSMEM]\n" + sysWalk + "[TEMPMEM]\n" + kFreshWalk);
    EXPECT_EQ(mem_CurrentHeap, &mem_MainHeap);
    std::remove(all.c_str());

    const std::string stats = uniqueName("audovr");
    // While dumpOff is set no file may be created, not even an empty one.
    mem_MainHeap.dumpOff = 1;
    mem_DumpStatsToFile(stats.c_str());
    EXPECT_EQ(access(stats.c_str(), F_OK), -1);
    mem_MainHeap.dumpOff = 0;
    mem_DumpStatsToFile(stats.c_str());
    EXPECT_EQ(readWholeFile(stats), kFreshWalk);
    std::remove(stats.c_str());

    EXPECT_TRUE(boxes.boxes().empty());
    // The missing folder makes opening fail. Both functions report it with the same text, under
    // the name mem_DumpStatsToFile.
    mem_DumpStatsToFile("no_such_folder/_audovr.txt");
    mem_DumpAllHeapsToFile("no_such_folder/_crcfail.txt");
    EXPECT_EQ(boxes.boxes(),
              std::vector<std::string>(2, "mem_DumpStatsToFile|Could not open file for writing"));
}

// Thousands of allocations, releases and resizes against a plain list of the
// live blocks: every result is the first gap in address order that fits,
// blocks never overlap, contents survive, and the walk stays clean.
TEST(MemModel, RandomOperationsAgainstAReference) {
    constexpr uint32_t kHeapSize = 0x20000;
    PrivateHeap ph(kHeapSize);
    // What the test believes about a live block. fill is the value of its first byte, and each
    // later byte is one higher, modulo 256.
    struct Live {
        uint8_t* data;
        uint32_t size, id;
        uint8_t fill;
    };
    std::vector<Live> live;
    // A fixed, non-zero start makes the run repeatable. Zero would stay zero under the shifts
    // below.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state](uint32_t bound) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state % bound);
    };
    const uint32_t aligns[] = {1, 4, 8, 16, 32, 64};
    const uintptr_t heapEnd = at(ph.heap.base) + kHeapSize;

    auto sorted = [&live] {
        std::vector<Live> s = live;
        std::sort(s.begin(), s.end(), [](const Live& a, const Live& b) { return a.data < b.data; });
        return s;
    };
    // Where first fit must put a block, or 0 when nothing fits.
    auto expectedPlace = [&](const std::vector<Live>& blocks, uint32_t size, uint32_t align) -> uintptr_t {
        const uint64_t a = std::max<uint64_t>(align, kMemMinAlign);
        // The first gap starts behind the base block's header. The loop runs one past the last
        // block to cover the stretch up to the heap's end.
        uintptr_t gapStart = at(ph.heap.base) + kMemHeaderSize;
        for (size_t i = 0; i <= blocks.size(); ++i) {
            const uintptr_t gapEnd = i < blocks.size() ? at(blocks[i].data) - kMemHeaderSize : heapEnd;
            // Rounds up past the room for a header. With the gap at 104 and alignment 32, (104 +
            // 32 + 31) & ~31 gives 160, so the header sits at 128.
            const uint64_t data = (gapStart + kMemHeaderSize + a - 1) & ~(a - 1);
            if (data + size <= gapEnd) return data;
            if (i < blocks.size()) gapStart = at(blocks[i].data) + blocks[i].size;
        }
        return 0;
    };
    auto fill = [](const Live& b, uint32_t from) {
        for (uint32_t i = from; i < b.size; ++i) b.data[i] = static_cast<uint8_t>(b.fill + i);
    };
    auto intact = [](const Live& b) {
        for (uint32_t i = 0; i < b.size; ++i)
            if (b.data[i] != static_cast<uint8_t>(b.fill + i)) return false;
        return true;
    };

    for (int step = 0; step < 6000; ++step) {
        // 0 to 4 allocates, 5 to 7 releases and 8 or 9 resizes. With no live block the step
        // allocates whatever was drawn.
        const uint32_t op = next(10);
        if (op < 5 || live.empty()) {
            // One request in eight may reach 7999 bytes, which helps to fill the heap and bring
            // about refusals.
            const uint32_t size = next(8) == 0 ? next(8000) : next(600), align = aligns[next(6)];
            const uintptr_t want = expectedPlace(sorted(), size, align);
            uint8_t* p = static_cast<uint8_t*>(mem_GetMemHeap(&ph.heap, size, align, 0, "model"));
            ASSERT_EQ(at(p), want) << "step " << step << " size " << size << " align " << align;
            if (p) {
                live.push_back({p, size, headerOf(p)->id, static_cast<uint8_t>(next(256))});
                fill(live.back(), 0);
            }
        } else if (op < 8) {
            const uint32_t i = next(static_cast<uint32_t>(live.size()));
            ASSERT_TRUE(intact(live[i])) << "step " << step;
            ASSERT_EQ(mem_FreeMemHeap(&ph.heap, live[i].data), 0);
            ASSERT_EQ(mem_FreeMemHeap(&ph.heap, live[i].data), -1);
            live.erase(live.begin() + i);
        } else {
            const uint32_t i = next(static_cast<uint32_t>(live.size()));
            Live b = live[i];
            const uint32_t size = next(8) == 0 ? next(8000) : next(900), align = aligns[next(6)];
            // The block leaves the list before the place is computed, because a resize may reuse
            // the block's own space.
            live.erase(live.begin() + i);
            const uintptr_t want = expectedPlace(sorted(), size, align);
            uint8_t* q = static_cast<uint8_t*>(mem_ResizeHeap(&ph.heap, b.data, size, align));
            ASSERT_EQ(at(q), want) << "resize at step " << step;
            if (q) {
                const uint32_t kept = std::min(b.size, size);
                b.data = q;
                // The size is first cut to the shared length so that intact checks just the bytes
                // that had to survive. After that the new size is set and the added tail is
                // filled.
                b.size = kept;
                ASSERT_TRUE(intact(b)) << "step " << step;
                b.size = size;
                fill(b, kept);
                ASSERT_EQ(headerOf(q)->id, b.id);
            }
            // Also covers a failed resize, where b still describes the old block at its old
            // address.
            ASSERT_TRUE(intact(b)) << "step " << step;
            live.push_back(b);
        }

        const std::vector<Live> s = sorted();
        for (size_t k = 0; k < s.size(); ++k) {
            // The lowest possible data lies behind the base block's header and the block's own.
            ASSERT_GE(at(s[k].data), at(ph.heap.base) + 2 * kMemHeaderSize);
            ASSERT_LE(at(s[k].data) + s[k].size, heapEnd);
            if (k + 1 < s.size()) {
                ASSERT_LE(at(s[k].data) + s[k].size, at(s[k + 1].data) - kMemHeaderSize);
            }
        }
        // Checking all contents and the walk text is costly, so it is done at intervals, while the
        // order and bounds above are checked at each step.
        if (step % 500 == 0) {
            for (const Live& b : live) ASSERT_TRUE(intact(b));
            const std::string text = walkText(&ph.heap);
            ASSERT_EQ(text.find("Corrupt"), std::string::npos);
            ASSERT_EQ(text.find("overlap"), std::string::npos);
            ASSERT_NE(text.find("Max Pointers used = " + std::to_string(live.size() + 1) + "."),
                      std::string::npos);
        }
    }
    for (const Live& b : live) EXPECT_TRUE(intact(b));
}

// The heap's blocks as the list links them, one left out (as a resize
// releases it before it looks for a place).
struct ListedBlock {
    uintptr_t header, dataEnd;
};
// Passing null for without leaves no block out. The base block comes first, so the result is not
// empty and the search below can start at index 0.
std::vector<ListedBlock> listedBlocks(const MemHeap& h, const MemBlockHeader* without) {
    std::vector<ListedBlock> blocks;
    for (const MemBlockHeader* b = h.first; b; b = b->next)
        if (b != without) blocks.push_back({at(b), at(b) + kMemHeaderSize + b->size});
    return blocks;
}

// The first fit walked block by block as the list gives it: a candidate just
// past a block's data, tried in the gap its header falls in, the walk going
// on from the block its end falls in. 0 when nothing fits.
uintptr_t walkedPlace(const MemHeap& h, const std::vector<ListedBlock>& blocks, uint32_t size,
                      uint32_t align) {
    const uint64_t a = std::max<uint64_t>(align, kMemMinAlign);
    const uint64_t heapEnd = at(h.base) + h.size;
    auto limit = [&](size_t i) { return i + 1 < blocks.size() ? blocks[i + 1].header : heapEnd; };
    for (size_t x = 0;;) {
        const uint64_t data = (blocks[x].dataEnd + kMemHeaderSize + a - 1) & ~(a - 1);
        const uint64_t header = data - kMemHeaderSize, end = data + size;
        // Rounding up to a large alignment can carry the candidate past later blocks, so the gap
        // has to be looked up from the header's position.
        size_t b = x;
        while (b + 1 < blocks.size() && blocks[b + 1].header <= header) ++b;
        if (header >= blocks[b].dataEnd && end <= limit(b)) return data;
        if (x + 1 == blocks.size()) return 0;
        // Jumping to c loses no place, since data put behind a skipped block would run into the
        // next header too. With data ends at 32 and 200, a second header at 80, size 100 and
        // alignment 8, the candidate at 64 ends at 164, beyond 80. The search moves to the second
        // block and finds 232.
        size_t c = b;
        while (c + 1 < blocks.size() && blocks[c + 1].header <= end) ++c;
        x = c;
    }
}

// Allocations, releases, resizes and cuts to a mark on heaps of many pages,
// with runs of tiny blocks, blocks spanning pages and alignments up to a
// page: every place found is the one the block-by-block walk of the list
// finds, and every pointer that is no live block is refused.
TEST(MemModel, PlacementsMatchTheWalkOfTheList) {
    // tinyPercent is the chance of a size below 48; other sizes are drawn below bigMax.
    struct Case {
        uint32_t heapSize, tinyPercent, bigMax;
    };
    // 0x2345 and 100000 are not multiples of 4096, so those heaps end partway through a page.
    const Case cases[] = {{0x40000, 60, 6000}, {0x2345, 50, 600}, {100000, 85, 3000}, {0x10000, 20, 2500}};
    const uint32_t aligns[] = {0, 1, 4, 16, 32, 64, 256, 1024, 4096};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heapSize);
        PrivateHeap ph(c.heapSize, 100, "index");
        MemHeap& h = ph.heap;
        std::vector<uint8_t*> live;
        uint64_t state = 0x2545F4914F6CDD1Dull ^ c.heapSize;
        auto next = [&state](uint32_t bound) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return static_cast<uint32_t>(state % bound);
        };
        auto blockSize = [&] { return next(100) < c.tinyPercent ? next(48) : next(c.bigMax); };
        // Compares addresses along the list without reading through p, so it also works for a
        // pointer that was just released. The base block is skipped.
        auto listed = [&h](const void* p) {
            for (const MemBlockHeader* b = h.first->next; b; b = b->next)
                if (at(b) + kMemHeaderSize == at(p)) return true;
            return false;
        };
        for (int step = 0; step < 8000; ++step) {
            // Out of 200 draws, 100 allocate, 60 release, 39 resize and one cuts back to a mark.
            const uint32_t op = next(200);
            if (op < 100 || live.empty()) {
                const uint32_t size = blockSize(), align = aligns[next(9)];
                const uintptr_t want = walkedPlace(h, listedBlocks(h, nullptr), size, align);
                void* p = mem_GetMemHeap(&h, size, align, 0, "b");
                ASSERT_EQ(at(p), want) << "step " << step << " size " << size << " align " << align;
                if (p) live.push_back(static_cast<uint8_t*>(p));
            } else if (op < 160) {
                const uint32_t i = next(static_cast<uint32_t>(live.size()));
                uint8_t* p = live[i];
                // The offsets 8, 16 and 24 are smaller than a header, so even behind an empty
                // block they cannot hit the data of the next one.
                ASSERT_EQ(mem_FreeMemHeap(&h, p + 8 * (1 + next(3))), -1) << "step " << step;
                ASSERT_EQ(mem_FreeMemHeap(&h, p), 0) << "step " << step;
                ASSERT_FALSE(listed(p));
                ASSERT_EQ(mem_FreeMemHeap(&h, p), -1) << "step " << step;
                live.erase(live.begin() + i);
            } else if (op < 199) {
                const uint32_t i = next(static_cast<uint32_t>(live.size()));
                // One resize in eight asks for the whole heap, which cannot fit beside the headers
                // and so tests that a failure keeps the block.
                const uint32_t size = next(8) == 0 ? c.heapSize : blockSize(), align = aligns[next(9)];
                const MemBlockHeader* old = headerOf(live[i]);
                // Computed before the resize, while old is still in the list and can be left out
                // by its address.
                const uintptr_t want = walkedPlace(h, listedBlocks(h, old), size, align);
                void* q = mem_ResizeHeap(&h, live[i], size, align);
                ASSERT_EQ(at(q), want) << "resize at step " << step << " size " << size << " align " << align;
                if (q)
                    live[i] = static_cast<uint8_t*>(q);
                else
                    ASSERT_TRUE(listed(live[i])) << "a failed resize keeps the block, step " << step;
            } else {
                uint8_t* mark = live[next(static_cast<uint32_t>(live.size()))];
                const uint32_t markId = headerOf(mark)->id;
                auto cut = [markId](uint8_t* p) { return headerOf(p)->id >= markId; };
                const auto count = std::count_if(live.begin(), live.end(), cut);
                // Counting and erasing read the ids from the headers, so both come before the call
                // that releases the blocks. A resized block keeps its id and is judged by when it
                // was first allocated.
                live.erase(std::remove_if(live.begin(), live.end(), cut), live.end());
                ASSERT_EQ(mem_FreeHeapSince(&h, mark), count) << "step " << step;
            }
            // The extra one is the base block.
            ASSERT_EQ(listedBlocks(h, nullptr).size(), live.size() + 1) << "step " << step;
        }
        for (uint8_t* p : live) EXPECT_TRUE(listed(p));
    }
}

}  // namespace
