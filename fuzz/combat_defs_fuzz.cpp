// Reads its input as the combat definitions would: as charattr.def. Every
// record then holds its own character or none, every query answers within
// its codes, and the heaps are as they were once the file is freed.
#include <cstddef>
#include <cstdint>

#include "combat/charattr.h"
#include "combat/combat.h"
#include "fuzz_support.h"
#include "runtime/labelcfg.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_InitHeaps();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    const FuzzHeapUse sys = fuzz_HeapUse(&mem_SysHeap), temp = fuzz_HeapUse(&mem_TempHeap);
    combat_Reset();
    LabelConfig config{};
    if (config_LoadMemory(data, static_cast<uint32_t>(size), "charattr.def", &config)) {
        fuzz_Check(charattr_LoadConfig(&config) == 1);
        for (int32_t slot = 0; slot < kCharAttrSlots; ++slot) {
            const CharAttr& r = charattr_Table[slot];
            fuzz_Check(r.inUse ? slot < kCharAttrLoaded && r.character == slot + 1 : r.character == 0);
            fuzz_Check((r.attributes & ~0x3Fu) == 0);
        }
        for (int32_t c = 0; c <= kCharAttrSlots; ++c) {
            const bool used = charattr_Table[(c - 1) & (kCharAttrSlots - 1)].inUse != 0;
            for (int32_t code = -1; code <= kCharAttrCodes; ++code) {
                float value = 0;
                int32_t raw = 0;
                fuzz_Check(charattr_GetValue(c, code, &value) == (used && code >= 2 && code <= 12));
                fuzz_Check(charattr_GetRawValue(c, code, &raw) == (used && code >= 10 && code <= 13));
            }
            fuzz_Check((charattr_ChallengeCrc(c, 0) != 0) <= used);
        }
    }
    fuzz_Check(config_Free(&config) == 1);
    fuzz_Check(fuzz_HeapUse(&mem_SysHeap) == sys && fuzz_HeapUse(&mem_TempHeap) == temp);
    return 0;
}
