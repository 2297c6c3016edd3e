// Loads its input as the poly-data file over a height map, then decodes
// every cell of every level as the mesh cache does (vertices, then eight
// strips) into buffers of exactly the level's maxima: a file that loads
// has cells that decode inside them, with indexes and spans inside the
// level's vertices, and freeing the levels gives back every block.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "runtime/game/process_reset.h"
#include "terrain/polytrn_lod.h"
#include "terrain/polytrn_maps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool entered = false;
    if (!entered) {
        fuzz_EnterScratchFolder("/tmp/fuzz_terrain_polydata_XXXXXX");
        entered = true;
    }
    if (size > 0x100000) return 0;
    process_Reset();
    fuzz_InitHeaps();
    fuzz_WriteFile("f.pd", data, size);
    // The height map lives outside the heaps, made once; a height chunk
    // replaces the copy the load is given.
    static const std::vector<uint16_t> pattern = [] {
        std::vector<uint16_t> out(kTerrainMapSamples);
        for (int32_t i = 0; i < kTerrainMapSamples; ++i) out[i] = static_cast<uint16_t>(i * 7);
        return out;
    }();
    static std::vector<uint16_t> map;
    map = pattern;
    uint16_t* heights = map.data();
    const FuzzHeapUse before = fuzz_HeapUse(&mem_MainHeap);
    polytrn_InitLevels(1024, 64, heights, "f.pd");
    fuzz_Check(polytrn_Lod.levelCount >= 0 && polytrn_Lod.levelCount <= kLodLevelsUsed);
    for (int32_t level = 0; level < kLodLevelRecords; ++level) {
        if (!polytrn_LevelExists(level)) continue;
        fuzz_Check(level < polytrn_Lod.levelCount);
        const LodLevel* l = polytrn_GetLevel(level);
        const int32_t maxVertices = polytrn_GetLevelMaxVertices(level), maxIndices = polytrn_GetLevelMaxIndices(level);
        fuzz_Check(l->cellSize == 1024 >> level && maxVertices >= 0 && maxIndices >= 0);
        std::vector<LodVertex> vertices(static_cast<size_t>(maxVertices));
        std::vector<uint16_t> indices(static_cast<size_t>(maxIndices));
        const int32_t across = 1024 / l->cellSize;
        for (int32_t cell = 0; cell < l->cellCount; ++cell) {
            const uint32_t p = polytrn_PackCell((cell % across) * l->cellSize, (cell / across) * l->cellSize) |
                               (cell & 1 ? kLodFlatCell : 0);
            fuzz_Check(polytrn_DecodeCellVertices(l, p, vertices.data()) == 1);
            fuzz_Check(polytrn_BeginCellStrips(l, p) == 1);
            int32_t used = 0;
            for (int32_t s = 0; s < 8; ++s) {
                int32_t count = 0, span = 0, primitive = 0;
                uint16_t* out = indices.data() + used;
                if (polytrn_DecodeStrip(out, &count, &span, &primitive) == 0) {
                    fuzz_Check(count == 0 && span == 0);
                    continue;
                }
                fuzz_Check(count >= 0 && used + count <= maxIndices && span <= maxVertices);
                fuzz_Check(primitive == 0 || primitive == 1);
                for (int32_t i = 0; i < count; ++i) fuzz_Check(out[i] < maxVertices);
                used += count;
            }
        }
    }
    polytrn_FreeLevels();
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    process_Reset();
    return 0;
}
