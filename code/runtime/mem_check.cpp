// The heap walk and the dump files. Every address is written as its offset
// from the heap's base, in the same "%7x" fields; the next field of the last
// block shows the header size (none plus one header).
#include <cstdio>

#include "runtime/mem.h"
#include "runtime/mem_local.h"
#include "runtime/sys.h"

namespace {

// A next pointer that leaves the heap, points back or is misaligned would
// send the walk through memory the heap does not hold, or round in a circle.
bool corruptNext(const MemHeap* h, const MemBlockHeader* b, const MemBlockHeader* next) {
    if (!next) return false;
    const uintptr_t at = mem_Address(next), end = mem_Address(h->base) + h->size;
    return at < mem_Address(h->first) || at + kMemHeaderSize > end || at <= mem_Address(b) ||
           at % alignof(MemBlockHeader) != 0;
}

void walkHeap(std::FILE* f, const MemHeap* h) {
    const uintptr_t base = mem_Address(h->base);
    auto offset = [base](uintptr_t a) { return static_cast<unsigned>(a - base); };
    bool corrupt = false;
    for (const MemBlockHeader* b = h->first; b;) {
        const MemBlockHeader* next = b->next;
        corrupt = corruptNext(h, b, next);
        const unsigned ptr = offset(mem_Address(b) + kMemHeaderSize);
        const unsigned end = ptr + b->size;
        const unsigned nextData = next ? offset(mem_Address(next) + kMemHeaderSize) : kMemHeaderSize;
        if (b->name && !corrupt)
            std::fprintf(f, "ptr %7x, size = %7x, end = %7x, next = %7x, id = %7x, \"%s\"\n", ptr, b->size,
                         end, nextData, b->id, b->name);
        else
            std::fprintf(f, "ptr %7x, size = %7x, end = %7x, next = %7x, id = %7x\n", ptr, b->size, end,
                         nextData, b->id);
        if (next) {
            if (mem_DataEnd(b) > mem_Address(next)) {
                sys_MessageBox(SysMgr.hWnd, "Memory Overlap", "module_CheckMem", kSysMbOk);
                std::fputs("memory overlap ^^^^^^^\n", f);
            } else if (mem_Address(next) - mem_DataEnd(b) >= kMemHeaderSize) {
                std::fprintf(f, "Memory Fragment size = %7x\n",
                             static_cast<unsigned>(mem_Address(next) - mem_DataEnd(b)));
            }
        }
        if (corrupt) {
            std::fprintf(f, " **** Corrupt PTR %x ****", ptr);
            break;
        }
        b = next;
    }
    uint32_t count = 0, total = 0, gaps = 0;
    if (!corrupt) mem_CountBlocks(h, &count, &total, &gaps);
    std::fprintf(f, "\nMax Pointers used = %d. Total Memory used = %u bytes (%.2f megs)\n",
                 static_cast<int>(count), total, total / 1048576.0);
    std::fprintf(f, "Bytes Wasted = %d bytes (%.2fk)\n", static_cast<int>(gaps), gaps / 1024.0);
}

std::FILE* createDump(const char* fileName) {
    std::FILE* f = fileName ? std::fopen(fileName, "w+") : nullptr;
    if (!f) sys_MessageBox(SysMgr.hWnd, "Could not open file for writing", "mem_DumpStatsToFile", kSysMbOk);
    return f;
}

}  // namespace

void module_CheckMem(std::FILE* f) {
    if (f) walkHeap(f, mem_CurrentHeap);
}

void mem_DumpStatsToFile(const char* fileName) {
    if (mem_MainHeap.dumpOff) return;
    std::FILE* f = createDump(fileName);
    if (!f) return;
    walkHeap(f, mem_CurrentHeap);
    std::fclose(f);
}

void mem_DumpAllHeapsToFile(const char* fileName) {
    std::FILE* f = createDump(fileName);
    if (!f) return;
    std::fputs("[MEMMGR]\n", f);
    walkHeap(f, &mem_MainHeap);
    std::fputs("[SYSMEM]\n", f);
    walkHeap(f, &mem_SysHeap);
    std::fputs("[TEMPMEM]\n", f);
    walkHeap(f, &mem_TempHeap);
    std::fclose(f);
}
