// Shared by the reader fuzz targets: a check that ends the run, and the use
// of a heap, which must be the same after an input as before it.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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

// A private folder in /tmp (template: a path ending in XXXXXX) made the
// working folder for the whole run, and removed at its end.
inline void fuzz_EnterScratchFolder(const char* templatePath) {
    static std::string folder;
    std::string path = templatePath;
    fuzz_Check(mkdtemp(path.data()) != nullptr && chdir(path.c_str()) == 0);
    folder = path;
    std::atexit([] { std::filesystem::remove_all(folder); });
}

// The input as a file of the working folder.
inline void fuzz_WriteFile(const char* name, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(name, "wb");
    fuzz_Check(f != nullptr);
    if (size) fuzz_Check(std::fwrite(data, 1, size, f) == size);
    fuzz_Check(std::fclose(f) == 0);
}
