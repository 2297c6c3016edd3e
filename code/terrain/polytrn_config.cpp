// The terrain keyword file's line handler, its checks and the sector map's
// expansion.
#include "terrain/polytrn_config.h"

#include <cmath>
#include <cstring>

#include "frontend/frontend.h"
#include "gfx/mission_gfx.h"
#include "render/render.h"
#include "runtime/ascii.h"
#include "runtime/file_extension.h"
#include "runtime/game/game.h"
#include "runtime/game/gameloop.h"
#include "runtime/numparse.h"

// One bounded copy: a longer name is cut to the field.
static void polytrn_CopyName(char* field, const char* text) {
    // Looking at no more than 255 characters leaves the field's last byte for the terminator.
    const size_t length = strnlen(text, kTerrainNameSize - 1);
    std::memcpy(field, text, length);
    field[length] = '\0';
}

// Fills both strip names from one: the image name is kept as given, and the surface name is the
// same text with its extension replaced. When the extension cannot be set the surface name is left
// empty rather than half made.
static void polytrn_SetTileStrip(const char* image, const char* surfaceExtension) {
    TerrainConfig& config = polytrn_Read.config;
    polytrn_CopyName(config.tileStripImageName, image);
    polytrn_CopyName(config.tileStripSurfaceName, image);
    if (!file_SetExtension(config.tileStripSurfaceName, kTerrainNameSize, surfaceExtension))
        config.tileStripSurfaceName[0] = '\0';
}

// The reset has to come first, since it would wipe the defaults set below it. A scale or detail
// density line in the files replaces the 128.
void polytrn_BeginRead() {
    polytrn_ResetRead();
    TerrainConfig& config = polytrn_Read.config;
    config.scale = 128;
    config.detailDensity = 128;
    config.largeTiles = gamecfg_Config.terrain_detail == 3 || game_DebugOptions != 0;
}

static bool polytrn_Is(const TokenList* words, const char* key) { return ascii_SameIgnoringCase(words->token[0], key); }

static int32_t polytrn_Int(const TokenList* words, int32_t index) { return num_ParseInt(words->token[index]); }

// A fraction of a unit as 16.16, saturated; what is not a number reads 0.
static int32_t polytrn_Fixed(const char* text) {
    // "1.5" becomes 98304. The tests below come before the cast because converting NaN or a value
    // outside the int32_t range is undefined; what remains is cut toward zero.
    const double value = static_cast<double>(num_ParseFloat(text)) * 65536.0;
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Writes straight into the next free entry, which counts only once its "end" line is read. A block
// left open therefore keeps taking lines, but is not included in foliageCount.
static void polytrn_ParseFoliageLine(const TokenList* words) {
    if (polytrn_Read.foliageCount >= kTerrainFoliageBlocks) return;
    FoliageSpec& spec = polytrn_Read.foliage[polytrn_Read.foliageCount];
    if (polytrn_Is(words, "graphic")) {
        polytrn_CopyName(spec.graphic, words->token[1]);
    } else if (polytrn_Is(words, "stampdown_file")) {
        polytrn_CopyName(spec.stampdownFile, words->token[1]);
    } else if (polytrn_Is(words, "stampdown_color")) {
        spec.stampdownColor = static_cast<uint32_t>(polytrn_Int(words, 1));
    } else if (polytrn_Is(words, "stampdown_radius")) {
        spec.stampdownRadius = polytrn_Fixed(words->token[1]);
    } else if (polytrn_Is(words, "color_lower")) {
        spec.colorLower = static_cast<uint32_t>(polytrn_Int(words, 1));
    } else if (polytrn_Is(words, "color_upper")) {
        spec.colorUpper = static_cast<uint32_t>(polytrn_Int(words, 1));
    } else if (polytrn_Is(words, "match")) {
        // The count includes the key itself, so "match 3 7" has a count of 3 and sets only the
        // first two entries.
        for (int32_t i = 1; i < words->count && i <= 4; ++i)
            spec.match[i - 1] = static_cast<uint8_t>(polytrn_Int(words, i));
    } else if (polytrn_Is(words, "attrib")) {
        // Words other than "forceon" are passed over, and nothing here clears the flag once it is
        // set.
        for (int32_t i = 1; i < words->count && i <= 7; ++i)
            if (ascii_SameIgnoringCase(words->token[i], "forceon")) spec.flags |= kFoliageForceOn;
    } else if (polytrn_Is(words, "end")) {
        ++polytrn_Read.foliageCount;
        polytrn_Read.inFoliageBlock = 0;
    }
}

// Uses the sector count known when the line is met, so polytrn_sectorcount has to come before the
// first polytrn_sectors line. Without it the line's values are dropped, yet the line is still
// counted.
static void polytrn_ParseSectorLine(const TokenList* words) {
    const int32_t line = polytrn_Read.sectorLineCount;
    if (line < 16 && polytrn_Read.sectorCount > 0) {
        // At most 16 values are stored, the width of a map line; polytrn_FinishRead refuses a
        // larger count afterwards.
        const int32_t given = polytrn_Read.sectorCount < 16 ? polytrn_Read.sectorCount : 16;
        for (int32_t c = 0; c < given; ++c)
            polytrn_Read.config.sectorMap[line][c] = static_cast<uint32_t>(polytrn_Int(words, c + 1));
    }
    // Lines past the 16th are counted but not stored, so that polytrn_FinishRead can refuse them.
    // The test keeps the counter from overflowing.
    if (line < INT32_MAX) polytrn_Read.sectorLineCount = line + 1;
}

static void polytrn_ParseLock(const TokenList* words, int32_t (&lock)[2]) {
    lock[0] = polytrn_Int(words, 1);
    lock[1] = polytrn_Int(words, 2);
}

int32_t polytrn_ParseTerrainLine(TokenList* words, int32_t) {
    if (words == nullptr || words->count == 0) return 0;
    // An open foliage block takes every line before the terrain keys are tried, so a terrain key
    // inside a block has no effect.
    if (polytrn_Read.inFoliageBlock) {
        polytrn_ParseFoliageLine(words);
        return 0;
    }
    TerrainConfig& config = polytrn_Read.config;
    struct NameKey {
        const char* key;
        char* field;
    };
    // Each key is paired with the field it fills; a later line with the same key overwrites the
    // earlier one.
    const NameKey names[] = {
        {"polytrn_colormap", config.colorMapName},     {"polytrn_detailmap", config.detailMapName},
        {"polytrn_charmap", config.charMapName},       {"polytrn_depthmap", config.depthMapName},
        {"polytrn_polydata", config.polyDataName},     {"polytrn_foliagemap", config.foliageMapName},
        {"polytrn_tileinfo", config.tileInfoName},
    };
    for (const NameKey& name : names) {
        if (polytrn_Is(words, name.key)) {
            polytrn_CopyName(name.field, words->token[1]);
            return 0;
        }
    }
    struct IntKey {
        const char* key;
        int32_t* value;
    };
    const IntKey ints[] = {
        {"polytrn_wrapx", &config.wrapX},
        {"polytrn_wrapy", &config.wrapY},
        {"polytrn_detaildensity", &config.detailDensity},
        {"polytrn_sectorcount", &polytrn_Read.sectorCount},
        {"polytrn_scale", &config.scale},
    };
    for (const IntKey& entry : ints) {
        if (polytrn_Is(words, entry.key)) {
            *entry.value = polytrn_Int(words, 1);
            return 0;
        }
    }
    if (polytrn_Is(words, "polytrn_tilestrip")) {
        polytrn_SetTileStrip(words->token[1], "TSD");
    } else if (polytrn_Is(words, "polytrn_sectors")) {
        polytrn_ParseSectorLine(words);
    } else if (polytrn_Is(words, "polytrn_origin")) {
        config.originX = polytrn_Int(words, 1);
        config.originY = polytrn_Int(words, 2);
    } else if (polytrn_Is(words, "lock_topleft")) {
        polytrn_ParseLock(words, config.lockTopLeft);
    } else if (polytrn_Is(words, "lock_topright")) {
        polytrn_ParseLock(words, config.lockTopRight);
    } else if (polytrn_Is(words, "lock_bottomleft")) {
        polytrn_ParseLock(words, config.lockBottomLeft);
    } else if (polytrn_Is(words, "lock_bottomright")) {
        polytrn_ParseLock(words, config.lockBottomRight);
    } else if (polytrn_Is(words, "foliage")) {
        polytrn_Read.inFoliageBlock = 1;
    }
    return 0;
}

// Works in two passes, columns and then lines, because the second copies whole lines and needs
// them already 16 wide.
int32_t polytrn_ExpandSectorMap() {
    uint32_t(&map)[16][16] = polytrn_Read.config.sectorMap;
    // All values are tested before the first write. They are unsigned, so a negative number in the
    // file reads as a huge one and fails too.
    for (const auto& line : map)
        for (uint32_t value : line)
            if (value > 4) return -1;
    const int32_t given = polytrn_Read.sectorCount;
    const int32_t lines = polytrn_Read.sectorLineCount < 16 ? polytrn_Read.sectorLineCount : 16;
    // With no count or no lines nothing was stored, and the map stays all 0.
    if (given <= 0 || lines <= 0) return 0;
    if (given < 16) {
        // With 4 columns given and wrapping on, column 4 copies column 0, and column 8 copies
        // column 4, which is already filled, so the pattern repeats across. Without wrapping,
        // columns 4 to 15 all take column 3's value. This needs the columns filled from left to
        // right.
        for (int32_t r = 0; r < lines; ++r)
            for (int32_t c = given; c < 16; ++c)
                map[r][c] = polytrn_Read.config.wrapX ? map[r][c - given] : map[r][c - 1];
    }
    for (int32_t r = lines; r < 16; ++r)
        std::memcpy(map[r], polytrn_Read.config.wrapY ? map[r - lines] : map[r - 1], sizeof map[r]);
    return 0;
}

// A power of two has a single bit set, so clearing the lowest leaves nothing: 8 & 7 is 0, but 12 &
// 11 is 8.
static bool polytrn_PowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

const char* polytrn_FinishRead() {
    const TerrainReadState& read = polytrn_Read;
    if (read.config.colorMapName[0] == '\0') return "!Polytrn Color Map not specified";
    if (read.config.detailMapName[0] == '\0') return "!Polytrn Detail Map not specified";
    if (read.config.polyDataName[0] == '\0') return "!Polytrn PolyData not specified";
    if (read.sectorLineCount > 16) return "!Polytrn Sectors exceed 16 lines";
    if (read.sectorCount > 16) return "!Polytrn Sector Count exceeds 16";
    // Zero passes as "not given". A negative sector count gets past the limit of 16 above but is
    // refused by the power of two test.
    if (read.sectorLineCount != 0 && !polytrn_PowerOfTwo(read.sectorLineCount))
        return "!Polytrn Sector linecount not power of 2";
    if (read.sectorCount != 0 && !polytrn_PowerOfTwo(read.sectorCount)) return "!Polytrn Sector Count not power of 2";
    if (polytrn_ExpandSectorMap() != 0) return "!Polytrn Sector Map error";
    return nullptr;
}

// The record is cleared before the files are read and checked only after the tile-strip override,
// so the line handler starts from the defaults and the checks see the final settings.
void polytrn_ReadTerrainFile(const char* terrainBase, const char* environmentBase, const char* tileStripBase) {
    env_SetDefaults();
    polytrn_BeginRead();
    env_ReadTerrainEnvFiles(terrainBase, environmentBase, polytrn_ParseTerrainLine);
    if (tileStripBase != nullptr && tileStripBase[0] != '\0') {
        char image[kTerrainNameSize];
        polytrn_CopyName(image, tileStripBase);
        // The image name gets "TGA" here, and polytrn_SetTileStrip then derives the surface name
        // with "TSD" from it. A base that cannot take the extension passes on an empty image name,
        // which still replaces the one from the files.
        if (!file_SetExtension(image, sizeof image, "TGA")) image[0] = '\0';
        polytrn_SetTileStrip(image, "TSD");
    }
    if (const char* failure = polytrn_FinishRead()) game_FatalError(failure);
    gpm_SetVertexRgb(env_VertexRgb);
}
