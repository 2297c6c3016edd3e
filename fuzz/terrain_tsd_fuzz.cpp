// Reads its input as the tile strip's surface file with the terrain's line
// handler, over a table first filled with a marker: every entry then holds
// the marker or a surface code, and a second read of the same input leaves
// the table as the first did.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "runtime/defread.h"
#include "runtime/game/process_reset.h"
#include "terrain/polytrn_surface.h"

namespace {

constexpr uint8_t kMarker = 0xA5;

void readFile(const uint8_t* data, size_t size) {
    std::vector<char> copy(data, data + size);
    copy.push_back(0);
    fuzz_Check(def_ReadKeywordBuffer(copy.data(), static_cast<uint32_t>(size), polytrn_ParseSurfaceLine, 0) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    process_Reset();
    std::memset(polytrn_Surface.table, kMarker, sizeof polytrn_Surface.table);
    readFile(data, size);
    uint8_t first[kTerrainSurfaceTableSize];
    std::memcpy(first, polytrn_Surface.table, sizeof first);
    for (uint8_t code : first) fuzz_Check(code == kMarker || code < kTerrainSurfaceCount);
    readFile(data, size);
    fuzz_Check(std::memcmp(first, polytrn_Surface.table, sizeof first) == 0);
    process_Reset();
    return 0;
}
