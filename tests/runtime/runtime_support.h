// The runtime tests' heap helpers: a private heap that cleans up after
// itself, its walk and its figures; with the testkit's global heaps, box
// recorder and file reading, which these tests all use.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/mem.h"
#include "testkit/boxes.h"
#include "testkit/files.h"
#include "testkit/heaps.h"

// A private heap released at the end.
struct PrivateHeap {
    explicit PrivateHeap(uint32_t size, uint32_t baseId = kMemFirstAutoId,
                         const char* baseName = "MemMgr Base") {
        mem_InitHeap(&heap, baseId, size, baseName);
    }
    ~PrivateHeap() { mem_ReleaseHeap(&heap); }
    MemHeap heap{};
};

// The walk of one heap as text; the main heap is current again afterwards.
inline std::string walkText(MemHeap* h) {
    char* text = nullptr;
    size_t length = 0;
    std::FILE* f = open_memstream(&text, &length);
    mem_CurrentHeap = h;
    module_CheckMem(f);
    mem_CurrentHeap = &mem_MainHeap;
    std::fclose(f);
    std::string s(text, length);
    std::free(text);
    return s;
}

struct HeapStats {
    uint32_t count, total, gaps;
};

inline HeapStats statsOf(MemHeap* h) {
    HeapStats s;
    mem_CurrentHeap = h;
    mem_GetStats(&s.count, &s.total, &s.gaps);
    mem_CurrentHeap = &mem_MainHeap;
    return s;
}
