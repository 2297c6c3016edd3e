// Any bytes as the symbol map beside the program: parsed, every symbol
// checked against the table it claims, and looked up at its own address and
// past it; nothing may be left allocated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/sys_dump.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    MapSymbolTable* t = sys_ParseMapText("fuzz.map", text.c_str());
    check(t != nullptr);
    int32_t count = 0;
    for (const MapSymbol* s = t->first; s != nullptr; s = s->next) {
        check(s->table == t && s->name != nullptr && s->objectFile != nullptr);
        check(std::strlen(s->name) < kSysMapLineMax);
        const MapSymbol* at = sys_FindMapSymbol(t, s->address);
        check(at != nullptr && at->address == s->address);
        if (s->address <= UINT64_MAX - kSysSymbolReach) {
            const MapSymbol* past = sys_FindMapSymbol(t, s->address + kSysSymbolReach - 1);
            check(past != nullptr && past->address >= s->address);
        }
        ++count;
    }
    check(count == t->count);
    sys_FreeMapTable(t);
    return 0;
}
