// The level load of the terrain's maps, the char and foliage maps, the tile
// information, their release and the renderer's quality values.
#include <cstdio>
#include <cstring>

#include "gfx/glib2/ghw.h"
#include "gfx/image.h"
#include "mission/mission.h"
#include "runtime/file.h"
#include "runtime/file_extension.h"
#include "runtime/game/game.h"
#include "runtime/mem.h"
#include "session/session.h"
#include "terrain/polytrn_local.h"
#include "terrain/polytrn_lod.h"

// Fills and empties polytrn_Maps, the one record that holds a level's terrain blocks and settings.
// polytrn_LoadMaps drives the sequence: polytrn_TakeConfig releases the previous level and copies
// the settings, then the height map, detail levels, bounds, index maps, quadtree, shadow map and
// tile information follow in that order. A failed height map or bounds step ends the load and
// leaves the later members zero. Blocks from polytrn_Alloc arrive zeroed, or null after a critical
// error is logged. polytrn_FreeMaps undoes it all, while polytrn_Quality is set separately and
// outlives the maps.
void* polytrn_Alloc(uint32_t bytes, const char* label, const char* item) {
    void* block = mem_GetMemId(bytes, 32, 0, label, kTerrainModuleId);
    if (block == nullptr) {
        game_AddCriticalError(1, kTerrainModule, item);
        return nullptr;
    }
    std::memset(block, 0, bytes);
    return block;
}

void polytrn_Free(void* block) { mem_FreeMem(block); }

void polytrn_MissionFileName(char (&out)[kTerrainNameSize], const char* extension) {
    // The precision bounds how much of mission_Name is read, so the name need not be terminated
    // within its kMissionNameSize characters.
    std::snprintf(out, sizeof out, "%.*s", static_cast<int>(kMissionNameSize), mission_Name);
    // An empty name marks failure; the tile-information loader treats it as a missing file.
    if (!file_SetExtension(out, sizeof out, extension)) out[0] = '\0';
}

namespace {

// A square palette image whose side is a power of 2 no wider than 1024,
// copied under its label; anything else counts as missing.
TerrainIndexMap polytrn_LoadIndexMap(const char* name, const char* label, const char* item) {
    TerrainIndexMap map{};
    if (name[0] == '\0' || !file_Exists(name)) return map;
    ImageDescPal image;
    img_InitImage48(&image);
    // A power of two shares no bit with the number below it: 256 & 255 is 0, but 300 & 299 is 296,
    // so a side of 300 is refused.
    if (img_LoadPcxPalettized(&image, name) == kImgOk && image.pixels != nullptr && image.width == image.height &&
        image.width > 0 && image.width <= kTerrainMaxIndexMapSide && (image.width & (image.width - 1)) == 0) {
        const uint32_t bytes = static_cast<uint32_t>(image.width) * static_cast<uint32_t>(image.width);
        map.cells = static_cast<uint8_t*>(polytrn_Alloc(bytes, label, item));
        if (map.cells != nullptr) {
            std::memcpy(map.cells, image.pixels, bytes);
            // Set only once the cells exist, so a side above 0 implies a valid block. A side of
            // 256 gives a sideLog2 of 8.
            map.side = image.width;
            while ((1 << map.sideLog2) < map.side) ++map.sideLog2;
        }
    }
    img_FreeImage48(&image);
    return map;
}

}  // namespace

// Returns one bit for each foliage block whose match list holds the index: an index listed by
// blocks 0 and 2 gives 5. Index 0 means no foliage, so zeros in a match list have no effect. The
// specs in polytrn_Read must be in place first.
uint8_t polytrn_MatchFoliage(uint8_t index) {
    if (index == 0) return 0;
    uint8_t mask = 0;
    for (int32_t k = 0; k < kTerrainFoliageBlocks; ++k) {
        const FoliageSpec& spec = polytrn_Read.foliage[k];
        if (spec.graphic[0] == '\0') continue;
        for (uint8_t value : spec.match)
            if (value == index) mask |= static_cast<uint8_t>(1 << k);
    }
    return mask;
}

void polytrn_LoadFoliageMap() {
    TerrainIndexMap& map = polytrn_Maps.foliageMap;
    map = polytrn_LoadIndexMap(polytrn_Maps.config.foliageMapName, "PolyTrn Foliagemap", "foliagemap");
    // Replaces the palette indexes by block masks in place, so the originals are gone afterwards.
    // A missing map has side 0 and the loop does not run.
    for (int32_t i = 0; i < map.side * map.side; ++i) map.cells[i] = polytrn_MatchFoliage(map.cells[i]);
}

// Returns the record count, or -1 when the data is too short or has the wrong magic. With a
// 16-byte header and 12-byte records, a count of 3 needs 52 bytes; extra bytes at the end are
// accepted.
int64_t polytrn_CheckTileInfo(const uint8_t* file, int64_t size) {
    if (file == nullptr || size < kTileInfoHeaderBytes) return -1;
    auto word = [file](int at) {
        return uint32_t{file[at]} | uint32_t{file[at + 1]} << 8 | uint32_t{file[at + 2]} << 16 | uint32_t{file[at + 3]} << 24;
    };
    if (word(0) != kTileInfoMagic) return -1;
    const int64_t count = word(4);
    // The count is 64 bits wide here, so a huge value from the file cannot wrap the product and
    // pass the test.
    if (kTileInfoHeaderBytes + kTileInfoRecordBytes * count > size) return -1;
    return count;
}

namespace {

// 1 taken, 0 missing or refused (try the next name), -1 unloadable.
int32_t polytrn_TryTileInfo(const char* name) {
    if (name[0] == '\0' || !file_Exists(name)) return 0;
    const int32_t size = file_FileSizeEx(name);
    if (size < 0) return -1;
    if (static_cast<uint32_t>(size) < kTileInfoHeaderBytes) return 0;
    uint8_t* file = static_cast<uint8_t*>(mem_GetMemId(static_cast<uint32_t>(size), 32, 0, "PolyTrn tileinfo", kTerrainModuleId));
    if (file == nullptr) return -1;
    const int32_t got = file_RawLoaderEx(name, file, size);
    // Checks only the bytes really read, so a short read cannot validate records that never
    // arrived.
    const int64_t count = polytrn_CheckTileInfo(file, got < size ? got : size);
    if (got <= 0 || count < 0) {
        mem_FreeMem(file);
        return got <= 0 ? -1 : 0;
    }
    // Ownership passes to polytrn_Maps, and polytrn_FreeMaps releases the block.
    polytrn_Maps.tileInfo = file;
    polytrn_Maps.tileInfoCount = static_cast<uint32_t>(count);
    return 1;
}

}  // namespace

void polytrn_LoadTileInfo() {
    // Clients get their tile information from the host through polytrn_ReceiveTileData.
    if (!mp_IsHost) return;
    const int32_t looseFirst = file_SetLooseFirst(1);
    const int32_t first = polytrn_TryTileInfo(polytrn_Maps.config.missionTileInfoName);
    // Only a missing or refused mission file falls back to the configured name; one that exists
    // but could not be loaded (-1) does not.
    if (first == 0) polytrn_TryTileInfo(polytrn_Maps.config.tileInfoName);
    file_SetLooseFirst(looseFirst);
}

void polytrn_TakeConfig(const TerrainConfig* config) {
    // This zeroes polytrn_Maps, so config must not point into it.
    polytrn_FreeMaps();
    TerrainMaps& maps = polytrn_Maps;
    maps.config = *config;
    polytrn_MissionFileName(maps.config.missionTileInfoName, "TIL");
    if (maps.config.tileInfoName[0] != '\0' &&
        !file_SetExtension(maps.config.tileInfoName, kTerrainNameSize, "TIL"))
        maps.config.tileInfoName[0] = '\0';
    maps.tileSize = maps.config.largeTiles ? 256 : 128;
    maps.tileSizeLarge = maps.config.largeTiles ? 512 : 256;
    // -16 has all bits set but the low four, so ANDing with it gives 0 just for 0 to 15; a mask of
    // 0 gives 0 for any value.
    maps.wrapMaskX = maps.config.wrapX ? 0 : -16;
    maps.wrapMaskY = maps.config.wrapY ? 0 : -16;
}

void polytrn_ReadDeviceFlags() {
    CapsSummary caps{};
    Ghw::GetCaps(&caps);
    polytrn_Maps.streams = caps.dx8Level != 0;
    polytrn_Maps.shaders = caps.dx8Level != 0 && caps.hwPixelShaders != 0;
}

void polytrn_LoadMaps(const TerrainConfig* config) {
    polytrn_TakeConfig(config);
    TerrainMaps& maps = polytrn_Maps;
    polytrn_ReadDeviceFlags();
    loading_Tick();
    polytrn_LoadHeightMap();
    if (maps.heights == nullptr) return;
    // 1024 halved down to 64 allows five levels. The poly-data file may replace the height
    // samples, so this comes before the steps that follow from them.
    polytrn_InitLevels(1024, 64, maps.heights, maps.config.polyDataName);
    polytrn_SetLodLocks(maps.config.lockTopLeft, maps.config.lockTopRight, maps.config.lockBottomLeft,
                        maps.config.lockBottomRight);
    polytrn_SetDetailScale(maps.config.detailDensity);
    loading_Tick();
    if (polytrn_BuildBounds() != 0) return;
    loading_Tick();
    maps.charMap = polytrn_LoadIndexMap(maps.config.charMapName, "PolyTrn Charmap", "charmap");
    polytrn_LoadFoliageMap();
    polytrn_CreateQuadtreeRoot();
    loading_Tick();
    polytrn_BuildShadowMap();
    polytrn_LoadTileInfo();
}

void polytrn_FreeMaps() {
    TerrainMaps& maps = polytrn_Maps;
    for (void* block : {static_cast<void*>(maps.tileInfo), static_cast<void*>(maps.heights),
                        static_cast<void*>(maps.shadow), static_cast<void*>(maps.charMap.cells),
                        static_cast<void*>(maps.foliageMap.cells), static_cast<void*>(maps.colorMap),
                        static_cast<void*>(maps.bounds)})
        mem_FreeMem(block);
    polytrn_FreeQuadtree();
    polytrn_FreeLevels();
    // Clears the settings along with the pointers, so no freed block stays reachable. It must come
    // after the releases, which read those pointers.
    std::memset(&maps, 0, sizeof maps);
}

void polytrn_SetDetailLevel(float detail, int32_t highDetail, int32_t shadowQuality, int32_t foliageMode) {
    const float clamped = detail > 1.0f ? 1.0f : detail >= 0.0f ? detail : 0.0f;  // NaN reads 0
    polytrn_Quality.detail = clamped;
    // Maps 0..1 onto 0.25..1: a detail of 0.5 gives 0.625.
    polytrn_Quality.detailBlend = 0.25f + 0.75f * clamped;
    polytrn_Quality.highDetail = highDetail;
    polytrn_Quality.shadowQuality = shadowQuality;
    polytrn_Quality.foliageMode = foliageMode;
}

void polytrn_SetTerrainColor(uint32_t rgb) {
    polytrn_Quality.color = 0xFF000000u | (rgb & 0xFFFFFF);
    // Halves the three channels at once; the mask drops the bit each one shifts into its
    // neighbour. 0x0180FF becomes 0x00407F.
    polytrn_Quality.halfColor = 0xFF000000u | ((rgb >> 1) & 0x7F7F7F);
}
