// Shared by the reader fuzz targets: a check that ends the run, and the use
// of a heap, which must be the same after an input as before it.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "runtime/mem.h"
#include "runtime/sys.h"

inline void fuzz_Check(bool ok) {
    if (!ok) std::abort();
}

struct FuzzHeapUse {
    uint32_t count, total;
    bool operator==(const FuzzHeapUse&) const = default;
};

inline FuzzHeapUse fuzz_HeapUse(MemHeap* h) {
    uint32_t gaps;
    FuzzHeapUse u;
    mem_CurrentHeap = h;
    mem_GetStats(&u.count, &u.total, &gaps);
    mem_CurrentHeap = &mem_MainHeap;
    return u;
}

// The three global heaps at the sizes the program gives them.
inline void fuzz_InitHeaps() {
    fuzz_Check(mem_InitGlobalHeaps(0x400000, kSysSysHeapSize, kSysTempHeapSize) == 0);
}
