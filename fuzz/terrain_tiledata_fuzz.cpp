// Hands a sequence of peer payloads to the tile-data receiver, as a client's
// message handler does with host message 66, then reads every record the
// received count gives through the surface queries. Input: repeated u16
// length (little-endian) and that many payload bytes (cut at the input's
// end). The count never passes the block's header, the records beyond it
// stay zero, and the blocks all go back with the maps.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "runtime/game/process_reset.h"
#include "session/session.h"
#include "terrain/polytrn_map.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_surface.h"

namespace {

uint32_t word(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    process_Reset();
    fuzz_InitHeaps();
    mp_IsHost = 0;
    const FuzzHeapUse before = fuzz_HeapUse(&mem_MainHeap);
    for (size_t at = 0; at + 2 <= size;) {
        size_t length = data[at] | data[at + 1] << 8;
        at += 2;
        if (length > size - at) length = size - at;
        const uint8_t* block = polytrn_Maps.tileInfo;
        const uint32_t count = polytrn_Maps.tileInfoCount;
        const int32_t result = polytrn_ReceiveTileData(data + at, length);
        fuzz_Check(result == 0 || result == 1);
        const bool header = length >= 2 && data[at] == 0xFF && data[at + 1] == 0xFF;
        if (result == 1 && !header) fuzz_Check(polytrn_Maps.tileInfo == block && polytrn_Maps.tileInfoCount == count);
        at += length;
        const uint8_t* file = polytrn_Maps.tileInfo;
        if (file == nullptr) {
            fuzz_Check(polytrn_Maps.tileInfoCount == 0);
            continue;
        }
        const uint32_t total = word(file + 4);
        fuzz_Check(word(file) == kTileInfoMagic && total <= kTileDataMaxRecords);
        fuzz_Check(word(file + 8) == kTileInfoHeaderBytes + kTileInfoRecordBytes * total);
        fuzz_Check(polytrn_Maps.tileInfoCount <= total);
        for (uint32_t i = 0; i < polytrn_Maps.tileInfoCount; ++i) {
            const TerrainTileInfo record = polytrn_GetTileInfo(i);
            polytrn_IsNearTileInfo(record.x, static_cast<int32_t>(0u - static_cast<uint32_t>(record.s)), 1);
        }
        for (size_t b = kTileInfoHeaderBytes + size_t{kTileInfoRecordBytes} * polytrn_Maps.tileInfoCount;
             b < kTileInfoHeaderBytes + size_t{kTileInfoRecordBytes} * total && b < 0x4000; ++b)
            fuzz_Check(file[b] == 0);
    }
    polytrn_FreeMaps();
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    process_Reset();
    return 0;
}
