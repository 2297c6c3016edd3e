// Loads its input as the mission's tile-information file through the file
// manager, as the host does at map load, then reads every record the
// accepted count gives: the count must fit the bytes loaded, a refused file
// leaves no tile information, and the loose-first flag is as before.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_support.h"
#include "mission/mission.h"
#include "runtime/file.h"
#include "runtime/game/process_reset.h"
#include "session/session.h"
#include "terrain/polytrn_maps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool entered = false;
    if (!entered) {
        fuzz_EnterScratchFolder("/tmp/fuzz_terrain_til_XXXXXX");
        entered = true;
    }
    if (size > 0x100000) return 0;
    process_Reset();
    fuzz_InitHeaps();
    fuzz_WriteFile("m1.til", data, size);
    std::snprintf(mission_Name, sizeof mission_Name, "m1.bms");
    mp_IsHost = 1;
    TerrainConfig config{};
    polytrn_TakeConfig(&config);
    const FuzzHeapUse before = fuzz_HeapUse(&mem_MainHeap);
    file_SetLooseFirst(0);
    polytrn_LoadTileInfo();
    fuzz_Check(file_LooseFirst == 0);
    const uint8_t* file = polytrn_Maps.tileInfo;
    if (file == nullptr) {
        fuzz_Check(polytrn_Maps.tileInfoCount == 0);
        fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    } else {
        fuzz_Check(kTileInfoHeaderBytes + uint64_t{kTileInfoRecordBytes} * polytrn_Maps.tileInfoCount <= size);
        // Every record read from the block is the file's.
        for (uint32_t i = 0; i < polytrn_Maps.tileInfoCount; ++i) {
            const size_t at = kTileInfoHeaderBytes + size_t{kTileInfoRecordBytes} * i;
            for (uint32_t b = 0; b < kTileInfoRecordBytes; ++b) fuzz_Check(file[at + b] == data[at + b]);
        }
    }
    polytrn_FreeMaps();
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    process_Reset();
    return 0;
}
