// Takes its input as a string table in a main-heap block, as the loader
// does, and looks up every entry and key name it offers; the main heap must
// be as it was afterwards.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "runtime/text.h"

namespace {

constexpr uint32_t kMostLookups = 256;

// The heap is one allocation, so a read past the block would not show:
// every text found must lie, zero included, inside the table's block.
const char* g_begin;
const char* g_end;

void touch(const char* text) {
    if (!text) return;
    fuzz_Check(text >= g_begin && text < g_end);
    fuzz_Check(std::memchr(text, 0, static_cast<size_t>(g_end - text)) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_InitHeaps();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    const FuzzHeapUse before = fuzz_HeapUse(&mem_MainHeap);
    void* block = mem_GetMemEx(static_cast<uint32_t>(size), 4, 0, "LOADED FILE");
    fuzz_Check(block != nullptr || size == 0);
    if (block) std::memcpy(block, data, size);
    g_begin = static_cast<const char*>(block);
    g_end = g_begin + size;
    if (TextTable* t = text_AdoptTable(block, 0x1000)) {
        const uint32_t count = text_GetCount(t);
        for (uint32_t n = 0; n < count && n < kMostLookups; ++n) {
            touch(text_EntryText(t, text_GetEntry(t, n)));
            const char* key = text_GetKeyName(t, static_cast<int32_t>(n));
            touch(key);
            if (!key) continue;
            for (const char* section : {"Misc", "Keys", key})
                touch(text_EntryText(t, text_Lookup(t, section, key)));
        }
        fuzz_Check(text_GetEntry(t, count) == nullptr);
        fuzz_Check(text_GetKeyName(t, -1) == nullptr);
        mem_FreeMem(t);
    }
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    return 0;
}
