// Loads its input as a label configuration, compiled or text, and reads
// every item of every key of every label; SYSMEM and TEMPMEM must be as
// they were once it is freed.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "runtime/ascii.h"
#include "runtime/labelcfg.h"

namespace {

// The heaps are one allocation each, so a read past a block would not show:
// a compiled file's strings must lie, zero included, inside its text.
void checkCompiledStrings(const LabelConfig& c) {
    if (!c.isCompiled) return;
    const char* end = c.text + c.size;
    auto inside = [&](const char* s) {
        fuzz_Check(s >= c.text && s < end && std::memchr(s, 0, static_cast<size_t>(end - s)) != nullptr);
    };
    for (int32_t i = 0; i < c.labelCount; ++i) {
        const ConfigLabel& l = c.labels[i];
        inside(l.name);
        for (int32_t j = 0; j < l.elementCount; ++j) {
            inside(l.elements[j].key);
            for (int32_t k = 0; k < l.elements[j].dataCount; ++k)
                if (l.elements[j].data[k].type == kConfigDataText) inside(l.elements[j].data[k].textValue);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_InitHeaps();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    const FuzzHeapUse sys = fuzz_HeapUse(&mem_SysHeap), temp = fuzz_HeapUse(&mem_TempHeap);
    LabelConfig c{};
    if (config_LoadMemory(data, static_cast<uint32_t>(size), "fuzz input", &c)) {
        checkCompiledStrings(c);
        for (int32_t i = 0; i < c.labelCount; ++i) {
            const ConfigLabel& label = c.labels[i];
            // Every label is found by its name, as the first label of that name.
            fuzz_Check(config_SelectLabel(label.name, &c) == 1 &&
                       ascii_SameIgnoringCase(c.currentLabel->name, label.name) && c.currentLabel <= &label);
            for (int32_t j = 0; j < label.elementCount; ++j) {
                const char* key = label.elements[j].key;
                char buffer[300];
                int32_t n;
                float f;
                config_GetValue(key, buffer, sizeof buffer, &n, 1, 1, &c);
                for (int32_t item = 0; item <= label.elements[j].dataCount + 1; ++item) {
                    config_GetValueAt(key, buffer, sizeof buffer, &n, 1, item, &c);
                    config_GetValueAt(key, buffer, 3, &f, 2, item, &c);
                }
                config_GetLine(key, buffer, sizeof buffer, &n, &c);
                config_SelectLabel(label.name, &c);
                config_GetLine(key, buffer, 2, nullptr, &c);
            }
        }
    }
    fuzz_Check(config_Free(&c) == 1);
    fuzz_Check(fuzz_HeapUse(&mem_SysHeap) == sys && fuzz_HeapUse(&mem_TempHeap) == temp);
    return 0;
}
