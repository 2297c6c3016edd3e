// The poly-data file's load and index, the level records, and the decoders
// the mesh cache drives one cell at a time.
#include "terrain/polytrn_lod.h"

#include <cstdio>
#include <cstring>

#include "runtime/errlog.h"
#include "runtime/file.h"
#include "runtime/game/game.h"
#include "runtime/mem.h"
#include "terrain/polytrn_local.h"

namespace {

// Loads the poly-data file into one block, walks it once as a bit stream to note where each cell's
// record and strips start, and later decodes single cells from those offsets. polytrn_InitLevels
// sets the level count and height buffer before the load, because indexing and the optional height
// chunk depend on them. Both decoders share the one stream in polytrn_Lod, so a cell's strips must
// be read to the end, after polytrn_BeginCellStrips, before another cell or its vertices are
// decoded. A cell's position packs the line in bits 0 to 11 and the column in bits 16 to 27.
constexpr uint32_t kSpareBytes = 4;
constexpr uint32_t kDepthBytes = kTerrainMapSamples * 2;
constexpr float kDefaultDetailScale = 0.125f;

// Packs the first character lowest, the same order as polytrn_ReadTag, so the two compare equal
// whatever the machine's byte order.
uint32_t polytrn_Tag(const char* text) {
    return uint32_t{static_cast<uint8_t>(text[0])} | uint32_t{static_cast<uint8_t>(text[1])} << 8 |
           uint32_t{static_cast<uint8_t>(text[2])} << 16 | uint32_t{static_cast<uint8_t>(text[3])} << 24;
}

uint32_t polytrn_ReadTag(BitStream* s) {
    uint8_t b[4] = {};
    bits_ReadBytes(s, b, 4);
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

// width is the bit count of one vertex coordinate, chunk the largest number of indices that share
// one base, and uniform nonzero means this one record serves every cell of its level.
struct CellHeader {
    uint32_t vertices, width, strips, uniform, chunk;
};

CellHeader polytrn_ReadCellHeader(BitStream* s) {
    CellHeader h;
    bits_Skip(s, 20);
    h.vertices = bits_Read(s, 16);
    h.width = bits_Read(s, 4);
    h.strips = bits_Read(s, 7);
    h.uniform = bits_Read(s, 1);
    h.chunk = bits_Read(s, 8);
    return h;
}

// Indexes one level's records from the stream's position; false when the
// file cannot be read whole.
bool polytrn_IndexLevel(BitStream* s, int32_t level, LodLevel* out) {
    // Level 0 is one cell of 1024 samples, and each further level halves the side: level 2 has 16
    // cells of 256.
    const int32_t cellSize = 1024 >> level, cells = (1024 / cellSize) * (1024 / cellSize);
    uint32_t uniform = 0;
    int64_t maxVertices = 0, maxIndices = 0;
    // A uniform record ends the walk after cell 0. Only offset 0 is then filled, which is the one
    // polytrn_Record uses for such a level.
    for (int32_t cell = 0; cell < cells && !uniform; ++cell) {
        bits_Align4(s);
        out->recordOffset[cell] = bits_Tell(s);
        const CellHeader h = polytrn_ReadCellHeader(s);
        bits_Skip(s, uint64_t{h.vertices} * 2 * h.width);
        bits_Align4(s);
        out->stripOffset[cell] = bits_Tell(s);
        int64_t indices = 0;
        for (uint32_t t = 0; t < h.strips && !s->failed; ++t) {
            bits_AlignByte(s);
            const uint32_t n = bits_Read(s, 16);
            bits_Skip(s, 16);
            // With a chunk of 0 the loop below would never reduce left.
            if (n > 0 && h.chunk == 0) return false;
            for (uint32_t left = n; left > 0 && !s->failed;) {
                // 100 indices with a chunk of 32 are stored as 32, 32, 32 and 4, each group led by
                // a 4-bit width and a 12-bit base.
                const uint32_t k = left < h.chunk ? left : h.chunk;
                const uint32_t w = bits_Read(s, 4);
                bits_Skip(s, 12 + uint64_t{k} * w);
                left -= k;
            }
            indices += n;
        }
        // Tested before the maxima are raised, so counts from a failed read do not reach the
        // level.
        if (s->failed) return false;
        maxVertices = h.vertices > maxVertices ? h.vertices : maxVertices;
        maxIndices = indices > maxIndices ? indices : maxIndices;
        uniform = h.uniform;
    }
    out->cellSize = cellSize;
    out->cellCount = cells;
    out->uniform = static_cast<int32_t>(uniform);
    out->maxVertices = static_cast<int32_t>(maxVertices);
    out->maxIndices = static_cast<int32_t>(maxIndices);
    return true;
}

// Indexes the whole block; the offset of a height chunk, 0 for none, or -1
// when the file cannot be read whole.
int64_t polytrn_IndexFile(BitStream* s, int32_t* levelsRead) {
    TerrainLod& lod = polytrn_Lod;
    if (s->size < kLodHeaderBytes) return -1;
    const uint8_t* head = s->buffer;
    const bool compact = std::memcmp(head, "CPT0", 4) == 0;
    const int32_t fileLevels = head[6] | head[7] << 8;
    int64_t depth = 0;
    bits_Seek(s, kLodHeaderBytes, 0);
    if (compact) bits_Align4(s);
    // Only the tagged form has this walk; a compact file's levels follow the header directly. A
    // tag that is neither name is stepped over by its own four bytes, and running out of data ends
    // the loop through failed.
    while (!compact && !s->failed) {
        bits_Align4(s);
        const uint32_t tag = polytrn_ReadTag(s);
        if (tag == polytrn_Tag("POLY")) break;
        if (tag == polytrn_Tag("DPTH")) {
            // A real chunk lies past the header and its tag, so 0 is free to mean none.
            depth = bits_Tell(s);
            bits_Skip(s, uint64_t{kDepthBytes} * 8);
        }
    }
    // Levels in the file beyond those set up are left unread.
    const int32_t levels = fileLevels < lod.levelSetup ? fileLevels : lod.levelSetup;
    *levelsRead = 0;
    for (int32_t level = 0; level < levels && !s->failed; ++level) {
        // Built aside so that a level which fails halfway never reaches polytrn_Lod. The copy
        // replaces the cache pointer too, so old caches must be freed beforehand, as
        // polytrn_ClearLevels does.
        LodLevel scratch{};
        if (!polytrn_IndexLevel(s, level, &scratch)) return -1;
        std::memcpy(&lod.levels[level], &scratch, sizeof scratch);
        *levelsRead = level + 1;
    }
    return s->failed ? -1 : depth;
}

void polytrn_ClearLevels() {
    for (LodLevel& level : polytrn_Lod.levels) {
        // Freed before the record is zeroed, which would lose the pointer.
        mem_FreeMem(level.cache);
        std::memset(&level, 0, sizeof level);
    }
    polytrn_Lod.levelCount = 0;
}

const uint8_t* polytrn_Record(const LodLevel* level, uint32_t position, const uint32_t* offsets) {
    TerrainLod& lod = polytrn_Lod;
    if (level == nullptr || level->cellCount == 0 || level->cellSize <= 0 || lod.block == nullptr) return nullptr;
    const int32_t line = static_cast<int32_t>(position & 0xFFF), column = static_cast<int32_t>((position >> 16) & 0xFFF);
    // The 12-bit fields reach 4095 but the map ends at 1023.
    if (line >= 1024 || column >= 1024) return nullptr;
    const int32_t across = 1024 / level->cellSize;
    const int32_t cell = across * (line / level->cellSize) + column / level->cellSize;
    if (cell >= level->cellCount || cell >= kLodMaxCells) return nullptr;
    return lod.block + offsets[level->uniform ? 0 : cell];
}

}  // namespace

// Zeroes the pointers without freeing what they hold, so it belongs before the first load or after
// polytrn_FreeLevels.
void polytrn_ResetLod() {
    std::memset(&polytrn_Lod, 0, sizeof polytrn_Lod);
    polytrn_Lod.detailScale = kDefaultDetailScale;
}

void polytrn_InitLevels(int32_t side, int32_t leaf, uint16_t* heights, const char* name) {
    TerrainLod& lod = polytrn_Lod;
    // Goes first because it clears heights, which is set again below.
    polytrn_FreeLevels();
    lod.side = side;
    lod.mask = side - 1;
    lod.heights = heights;
    lod.levelSetup = 0;
    // Side 1024 with leaf 64 counts 1024, 512, 256, 128 and 64: five levels, if kLodLevelsUsed
    // allows that many. A leaf of 0 or less gives none.
    for (int32_t s = side; leaf > 0 && s >= leaf && lod.levelSetup < kLodLevelsUsed; s /= 2) ++lod.levelSetup;
    polytrn_LoadPolyData(name);
}

void polytrn_LoadPolyData(const char* name) {
    TerrainLod& lod = polytrn_Lod;
    // Leaving here or at the size test keeps whatever was loaded before; past those, the old block
    // and levels are gone even if the new load fails.
    if (name == nullptr || name[0] == '\0' || !file_Exists(name)) return;
    const int32_t size = file_FileSizeEx(name);
    if (size < 0 || static_cast<uint32_t>(size) > 0x7FFFFFFFu - kSpareBytes) return;
    mem_FreeMem(lod.block);
    polytrn_ClearLevels();
    lod.block = static_cast<uint8_t*>(
        mem_GetMemId(static_cast<uint32_t>(size) + kSpareBytes, 32, 0, "LodStorageStream", kTerrainPolyDataModuleId));
    if (lod.block == nullptr) {
        game_AddCriticalError(1, kTerrainModule, "polydata");
        return;
    }
    std::memset(lod.block, 0, static_cast<uint32_t>(size) + kSpareBytes);
    const int32_t got = size > 0 ? file_RawLoaderEx(name, lod.block, size) : 0;
    // A short read gives the stream a size of 0, which sends polytrn_IndexFile down its failure
    // path rather than indexing the zeroed remainder.
    bits_SetBuffer(&lod.stream, lod.block, static_cast<uint32_t>(got == size ? size : 0), 0);
    int32_t levels = 0;
    const int64_t depth = polytrn_IndexFile(&lod.stream, &levels);
    if (depth < 0) {
        char line[kTerrainNameSize + 80];
        std::snprintf(line, sizeof line, "Polytrn: the poly data %s cannot be read whole; the terrain has no meshes",
                      name);
        errlog_Write(line);
        // Drops the levels indexed before the failure as well; levelCount is raised only once the
        // whole file has been walked.
        polytrn_FreeLevels();
        return;
    }
    lod.levelCount = levels;
    // The file's own heights overwrite those already in the buffer, put together from bytes, low
    // byte first.
    if (depth > 0 && lod.heights != nullptr) {
        const uint8_t* samples = lod.block + depth;
        for (int32_t i = 0; i < kTerrainMapSamples; ++i)
            lod.heights[i] = static_cast<uint16_t>(samples[2 * i] | samples[2 * i + 1] << 8);
    }
}

// Afterwards both decoders answer 0, as there is no block and no valid strip run. The locks, the
// detail scale and the level setup are kept.
void polytrn_FreeLevels() {
    TerrainLod& lod = polytrn_Lod;
    polytrn_ClearLevels();
    mem_FreeMem(lod.block);
    lod.block = nullptr;
    bits_Init(&lod.stream);
    lod.heights = nullptr;
    lod.stripsValid = 0;
}

int32_t polytrn_LevelExists(int32_t level) {
    return level >= 0 && level < kLodLevelRecords && polytrn_Lod.levels[level].cellCount != 0;
}

// A pointer comes back for any index in range, even for a level that was not loaded;
// polytrn_LevelExists tells the two apart.
LodLevel* polytrn_GetLevel(int32_t level) {
    return level >= 0 && level < kLodLevelRecords ? &polytrn_Lod.levels[level] : nullptr;
}

void polytrn_SetLevelScale(LodLevel* level, float scale) {
    if (level) level->scale = scale;
}

int32_t polytrn_GetLevelMaxVertices(int32_t level) {
    const LodLevel* l = polytrn_GetLevel(level);
    return l ? l->maxVertices : 0;
}

int32_t polytrn_GetLevelMaxIndices(int32_t level) {
    const LodLevel* l = polytrn_GetLevel(level);
    return l ? l->maxIndices : 0;
}

void polytrn_ResetLevelOfDetailScales() {
    for (int32_t level = 0; level < 7; ++level) polytrn_SetLevelScale(polytrn_GetLevel(level), 1.0f);
}

void polytrn_SetLodLocks(const int32_t topLeft[2], const int32_t topRight[2], const int32_t bottomLeft[2],
                         const int32_t bottomRight[2]) {
    // Stored as column half plus twice the line half, so top-right is 1 and bottom-left is 2. The
    // slots of polytrn_Slot number these two the other way round, so an index must not be carried
    // from one to the other.
    const int32_t* pairs[4] = {topLeft, topRight, bottomLeft, bottomRight};
    for (int32_t q = 0; q < 4; ++q) {
        polytrn_Lod.locks[q][0] = pairs[q][0];
        polytrn_Lod.locks[q][1] = pairs[q][1];
    }
}

void polytrn_SetDetailScale(int32_t detailDensity) {
    // A density of 64 gives 0.125, the default, and 512 samples then span 64 units of the second
    // texture coordinate.
    polytrn_Lod.detailScale = static_cast<float>(detailDensity) * (1.0f / 512.0f);
}

// out needs room for the cell's vertices, which polytrn_GetLevelMaxVertices bounds for the level.
// On a result of 0 it may be partly written.
int32_t polytrn_DecodeCellVertices(const LodLevel* level, uint32_t position, LodVertex* out) {
    TerrainLod& lod = polytrn_Lod;
    const uint8_t* record = polytrn_Record(level, position, level ? level->recordOffset : nullptr);
    if (record == nullptr || lod.heights == nullptr) return 0;
    BitStream* s = &lod.stream;
    // The flag outlives a call, so an earlier failed decode would otherwise make this one fail
    // too.
    s->failed = 0;
    bits_Seek(s, static_cast<uint32_t>(record - lod.block), 20);
    const uint32_t vertices = bits_Read(s, 16), width = bits_Read(s, 4);
    bits_Skip(s, 7 + 1 + 8);
    const int32_t line = static_cast<int32_t>(position & 0xFFF), column = static_cast<int32_t>((position >> 16) & 0xFFF);
    const bool flat = (position & kLodFlatCell) != 0;
    // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
    const int32_t* lock = lod.locks[((column & 0xFFF) >= 512 ? 1 : 0) + ((line & 0xFFF) >= 512 ? 2 : 0)];
    // A vertex on a cell's far edge can step out of the quadrant. With column 256 and a 256 the
    // sample column is 0 when locked and 512 when not.
    const int32_t columnMask = lock[0] ? 511 : 1023, columnBase = lock[0] ? (column & 512) : 0;
    const int32_t rowMask = lock[1] ? 511 : 1023, rowBase = lock[1] ? (line & 512) : 0;
    const float cell = static_cast<float>(level->cellSize), detail = lod.detailScale;
    for (uint32_t i = 0; i < vertices; ++i) {
        const int32_t a = static_cast<int32_t>(bits_Read(s, static_cast<int32_t>(width)));
        const int32_t b = static_cast<int32_t>(bits_Read(s, static_cast<int32_t>(width)));
        const int32_t sampleLine = ((b + line) & rowMask) + rowBase, sampleColumn = ((a + column) & columnMask) + columnBase;
        const uint32_t height = flat ? 0 : lod.heights[sampleLine * 1024 + sampleColumn];
        LodVertex& v = out[i];
        // Positions are relative to the quadrant, with x running along the lines and z along the
        // columns. They use the unwrapped offsets, so an edge vertex stays at the far edge even
        // when its height comes from the first sample.
        v.x = static_cast<float>((line & 511) + b);
        v.y = static_cast<float>(height) / 256.0f;
        v.z = static_cast<float>((column & 511) + a);
        v.diffuse = 0xFFFFFFFFu;
        v.u0 = flat ? 0.0f : static_cast<float>(a) / cell;
        v.v0 = flat ? 0.0f : static_cast<float>(b) / cell;
        // Taken from the place on the map rather than in the cell, so neighbouring cells agree
        // along their shared edge.
        v.u1 = static_cast<float>(a + column) * detail;
        v.v1 = static_cast<float>(b + line) * detail;
    }
    return s->failed ? 0 : 1;
}

int32_t polytrn_BeginCellStrips(const LodLevel* level, uint32_t position) {
    TerrainLod& lod = polytrn_Lod;
    // Cleared first, so that a start which fails leaves polytrn_DecodeStrip refusing.
    lod.stripsValid = 0;
    const uint8_t* record = polytrn_Record(level, position, level ? level->recordOffset : nullptr);
    if (record == nullptr) return 0;
    BitStream* s = &lod.stream;
    s->failed = 0;
    bits_Seek(s, static_cast<uint32_t>(record - lod.block), 20);
    lod.stripVertices = static_cast<int32_t>(bits_Read(s, 16));
    bits_Skip(s, 4);
    lod.stripsLeft = static_cast<int32_t>(bits_Read(s, 7));
    bits_Skip(s, 1);
    lod.stripChunk = static_cast<int32_t>(bits_Read(s, 8));
    // The stored strip offset jumps past the vertices. This lookup cannot give null, since the
    // same level and position have just passed the same tests.
    bits_Seek(s, static_cast<uint32_t>(polytrn_Record(level, position, level->stripOffset) - lod.block), 0);
    lod.stripsValid = s->failed ? 0 : 1;
    return lod.stripsValid;
}

// Gives the next strip, with room in out for polytrn_GetLevelMaxIndices entries. Once the strips
// are used up it keeps returning 1 with a count of 0; a return of 0 means the data was refused.
int32_t polytrn_DecodeStrip(uint16_t* out, int32_t* count, int32_t* vertexCount, int32_t* primitive) {
    TerrainLod& lod = polytrn_Lod;
    BitStream* s = &lod.stream;
    *count = 0;
    *vertexCount = 0;
    *primitive = 0;
    if (!lod.stripsValid) return 0;
    if (lod.stripsLeft == 0) return 1;
    --lod.stripsLeft;
    bits_AlignByte(s);
    const int32_t n = static_cast<int32_t>(bits_Read(s, 16));
    const int32_t span = static_cast<int32_t>(bits_Read(s, 15));
    const int32_t flag = static_cast<int32_t>(bits_Read(s, 1));
    const int32_t vertices = lod.stripVertices, chunk = lod.stripChunk;
    // A chunk of 0 would keep the loop from advancing, and span may not reach past the cell's
    // vertices.
    bool valid = span <= vertices && (n == 0 || chunk > 0);
    for (int32_t left = n, at = 0; left > 0 && valid; left -= chunk) {
        const int32_t k = left < chunk ? left : chunk;
        const int32_t w = static_cast<int32_t>(bits_Read(s, 4));
        const uint32_t base = bits_Read(s, 12);
        for (int32_t i = 0; i < k; ++i, ++at) {
            // Base 200 with a stored 5 is index 205. A bad index is still written, but it ends the
            // loop after its chunk and the strip is rejected below.
            const uint32_t index = base + bits_Read(s, w);
            valid = valid && index < static_cast<uint32_t>(vertices);
            out[at] = static_cast<uint16_t>(index);
        }
    }
    if (!valid || s->failed) {
        // The stream may now stand in the middle of a strip, so further calls are refused until
        // polytrn_BeginCellStrips seeks again.
        lod.stripsValid = 0;
        return 0;
    }
    *count = n;
    *vertexCount = span;
    *primitive = flag;
    return 1;
}
