// Helpers shared by the runtime tests: heaps that clean up after themselves
// and a recorder for message boxes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/mem.h"
#include "runtime/sys.h"

// Records every box as "caption|text" while it lives.
class BoxRecorder {
public:
    BoxRecorder() {
        boxes().clear();
        previous = sys_SetMessageBoxHook(record);
    }
    ~BoxRecorder() { sys_SetMessageBoxHook(previous); }
    static std::vector<std::string>& boxes() {
        static std::vector<std::string> b;
        return b;
    }

private:
    static int32_t record(void*, const char* text, const char* caption, uint32_t) {
        boxes().push_back(std::string(caption) + "|" + text);
        return kSysIdOk;
    }
    SysMessageBoxHook previous;
};

// The three global heaps with small sizes, released again at the end.
class GlobalHeaps {
public:
    explicit GlobalHeaps(uint32_t mainSize = 0x100000, uint32_t sysSize = 0x10000,
                         uint32_t tempSize = 0x40000)
        : saved(SysMgr) {
        ok = mem_InitGlobalHeaps(mainSize, sysSize, tempSize) == 0;
    }
    ~GlobalHeaps() {
        mem_Shutdown();
        SysMgr = saved;
    }
    bool ok;

private:
    SysMgrRecord saved;
};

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

inline std::string readWholeFile(const std::string& path) {
    std::string s;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}
