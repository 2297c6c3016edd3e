// Reads its input as the terrain's two keyword files (the ".trn" up to the
// first byte 0, the ".env" after it) with the terrain's line handler, then
// runs the checks: every name stays inside its field, at most four foliage
// blocks are read, and a terrain the checks pass has its three required
// names and only sector values 0..4.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "runtime/defread.h"
#include "runtime/game/process_reset.h"
#include "terrain/polytrn_config.h"

namespace {

void readFile(const uint8_t* data, size_t size) {
    std::vector<char> copy(data, data + size);
    copy.push_back(0);
    def_ReadKeywordBuffer(copy.data(), static_cast<uint32_t>(size), polytrn_ParseTerrainLine, 0);
}

void checkName(const char* name) { fuzz_Check(memchr(name, 0, kTerrainNameSize) != nullptr); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    process_Reset();
    const uint8_t* split = static_cast<const uint8_t*>(memchr(data, 0, size));
    const size_t first = split ? static_cast<size_t>(split - data) : size;
    polytrn_BeginRead();
    readFile(data, first);
    if (split) readFile(split + 1, size - first - 1);
    const char* failure = polytrn_FinishRead();
    const TerrainConfig& c = polytrn_Read.config;
    for (const char* name : {c.depthMapName, c.colorMapName, c.detailMapName, c.charMapName, c.polyDataName,
                             c.tileStripImageName, c.tileStripSurfaceName, c.tileInfoName, c.foliageMapName})
        checkName(name);
    fuzz_Check(polytrn_Read.foliageCount >= 0 && polytrn_Read.foliageCount <= kTerrainFoliageBlocks);
    for (const FoliageSpec& spec : polytrn_Read.foliage) {
        checkName(spec.graphic);
        checkName(spec.stampdownFile);
    }
    if (failure == nullptr) {
        fuzz_Check(c.colorMapName[0] && c.detailMapName[0] && c.polyDataName[0]);
        for (const auto& line : c.sectorMap)
            for (uint32_t value : line) fuzz_Check(value <= 4);
    }
    return 0;
}
