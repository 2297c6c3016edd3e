/*
 * Tests the bit reader and the poly-data terrain levels: what a file's load leaves behind, and
 * what its cells decode to. The state under test is global, in polytrn_Maps and polytrn_Lod, so a
 * test loads heights first, then the levels over them, and frees the maps before the next file of
 * a loop. Cell vertices come from one call, while strips need polytrn_BeginCellStrips and then one
 * polytrn_DecodeStrip call a strip, in file order. Expected meshes come from the writer's side
 * (terrain_SampleCell, terrain_TinyCell), and expected heights from the samples in the map.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "mkterrain/polydata_write.h"
#include "runtime/errlog.h"
#include "runtime/mem.h"
#include "terrain/polytrn_bits.h"
#include "terrain/polytrn_height.h"
#include "terrain/polytrn_lod.h"
#include "terrain_fixture.h"
#include "testkit/scratch.h"
#include "tool_support.h"

using namespace terraintest;

namespace {

// The tiny cell of polydata_write_test.cpp, as the writer gives it and the
// test there pins byte for byte.
const std::vector<uint32_t> kTinyIndices = {0, 1, 2, 2, 1, 0, 0, 2, 1, 2};

// Loads in two steps, heights and then levels, so that a test can tell what the level file changed
// in the map.
class TerrainLevels : public TerrainHeapsTest {
protected:
    // The "polydata" set's depth map, then one of its poly-data files.
    void load(const char* name) {
        // The heights must be there first: the level loader is handed their array and overwrites
        // it when the file carries depth of its own.
        loadHeights("polydata");
        // Held until load returns, because the level file is opened by its bare name from the
        // set's folder.
        InVariant in("polydata");
        polytrn_InitLevels(1024, 64, polytrn_Maps.heights, name);
    }
    // Returns a copy, so a snapshot taken before a load stays as it was when the load writes to
    // the map.
    std::vector<uint16_t> heightsNow() const {
        return std::vector<uint16_t>(polytrn_Maps.heights, polytrn_Maps.heights + kTerrainMapSamples);
    }
};

TEST(TerrainBitStream, FieldsComeLeastSignificantBitFirst) {
    // The stream is given a size of 8, so the last four zeros lie outside it and the failures
    // below come from that size, not from the array's end.
    const uint8_t bytes[] = {0xB4, 0x01, 0xFF, 0x80, 0x5A, 0xC3, 0x0F, 0xF0, 0, 0, 0, 0};
    BitStream s;
    bits_SetBuffer(&s, bytes, 8, 0);
    // Byte 0 is 0xB4, so the low four bits give 4 and the high four, 0xB, are left for the next
    // read.
    EXPECT_EQ(bits_Read(&s, 4), 0x4u);
    EXPECT_EQ(bits_Read(&s, 6), 0x1Bu);  // 1011 from byte 0, then the low bits 01 of byte 1
    EXPECT_EQ(s.bytePosition, 1u);
    EXPECT_EQ(s.bitPosition, 2);
    EXPECT_EQ(bits_Read(&s, 16), 0x3FC0u);  // 0x5A80FF01 from byte 1, shifted by 2
    // A bit offset over 7 carries into the byte position: 2 bytes and 9 bits is byte 3, bit 1.
    bits_Seek(&s, 2, 9);  // byte 3, bit 1
    EXPECT_EQ(s.bytePosition, 3u);
    EXPECT_EQ(s.bitPosition, 1);
    EXPECT_EQ(bits_Read(&s, 8), (0x80u >> 1) | ((0x5Au & 1) << 7));
    bits_Seek(&s, 4, 3);
    bits_Align4(&s);  // finishes byte 4 first: 5, then 8
    EXPECT_EQ(bits_Tell(&s), 8u);
    bits_Seek(&s, 4, 0);
    bits_Align4(&s);
    EXPECT_EQ(bits_Tell(&s), 4u);
    // One bit into byte 4, so the byte copy has to round up and start at byte 5.
    bits_Seek(&s, 4, 1);
    uint8_t two[2] = {};
    bits_ReadBytes(&s, two, 2);  // from byte 5
    EXPECT_EQ(two[0], 0xC3);
    EXPECT_EQ(two[1], 0x0F);
    // This read ends exactly at the size, which is still allowed; only the next bit fails.
    EXPECT_EQ(bits_Read(&s, 8), 0xF0u);
    EXPECT_EQ(s.failed, 0);
    // Nothing is read past the size, and the stream stays failed.
    EXPECT_EQ(bits_Read(&s, 1), 0u);
    EXPECT_EQ(s.failed, 1);
    EXPECT_EQ(bits_Tell(&s), 8u);
    // Seeking back doesn't clear the failure. Byte 0 would give 4 here, so the 0 shows that the
    // stream is still refusing, and only a new bits_SetBuffer makes it usable.
    bits_Seek(&s, 0, 0);
    EXPECT_EQ(bits_Read(&s, 4), 0u);
    bits_SetBuffer(&s, bytes, 8, 0);
    // 60 bits is byte 7, bit 4, so the next read takes the high half of 0xF0 and leaves the stream
    // at its end, where skipping one more bit fails.
    bits_Skip(&s, 60);
    EXPECT_EQ(bits_Read(&s, 4), 0xFu);
    bits_Skip(&s, 1);
    EXPECT_EQ(s.failed, 1);
}

// Builds the smallest file by hand, a header with one cell record straight after it, so that
// offsets and vertices can be checked against plain numbers.
TEST_F(TerrainLevels, TheTinyCellDecodesFromItsBytes) {
    loadHeights("default");
    ScratchFolder folder("terrain_lod");
    TerrainBytes file(kLodHeaderBytes, 0);
    std::memcpy(file.data(), "CPT0", 4);
    file[6] = 1;
    TerrainBitWriter record;
    terrain_WriteCell(&record, terrain_TinyCell());
    file.insert(file.end(), record.Bytes().begin(), record.Bytes().end());
    ASSERT_TRUE(tool_WriteFile("tiny.pd", file));
    polytrn_InitLevels(1024, 64, polytrn_Maps.heights, "tiny.pd");
    ASSERT_TRUE(polytrn_LevelExists(0));
    EXPECT_FALSE(polytrn_LevelExists(1));
    // With a single cell in the level, the maxima are that cell's own 3 vertices and 10 indices.
    EXPECT_EQ(polytrn_GetLevelMaxVertices(0), 3);
    EXPECT_EQ(polytrn_GetLevelMaxIndices(0), 10);
    const LodLevel* level = polytrn_GetLevel(0);
    EXPECT_EQ(level->recordOffset[0], 160u);
    // The strips start 12 bytes after the record, behind its vertices.
    EXPECT_EQ(level->stripOffset[0], 172u);
    LodVertex v[3];
    ASSERT_EQ(polytrn_DecodeCellVertices(level, polytrn_PackCell(0, 0), v), 1);
    EXPECT_EQ(v[1].z, 3.0f);
    EXPECT_EQ(v[1].x, 0.0f);
    EXPECT_EQ(v[2].z, 1.0f);
    EXPECT_EQ(v[2].x, 2.0f);
    EXPECT_EQ(v[2].y, sampleAt(1, 2) / 256.0f);
    // Sets the position that polytrn_DecodeStrip goes on from; that call takes no cell of its own.
    ASSERT_EQ(polytrn_BeginCellStrips(level, polytrn_PackCell(0, 0)), 1);
    uint16_t indices[10] = {};
    int32_t count = 0, span = 0, primitive = 0;
    ASSERT_EQ(polytrn_DecodeStrip(indices, &count, &span, &primitive), 1);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(span, 3);
    EXPECT_EQ(primitive, 1);
    EXPECT_EQ(std::vector<uint32_t>(indices, indices + 10), kTinyIndices);
    // Past the cell's one strip, empty ones.
    EXPECT_EQ(polytrn_DecodeStrip(indices, &count, &span, &primitive), 1);
    EXPECT_EQ(count, 0);
}

// The maxima are per level but equal across the levels of these files: 6 * 384 + 2 * 158 = 2620
// indices over eight strips, or 4 * 384 = 1536 over four.
TEST_F(TerrainLevels, LevelCountsAndMaxima) {
    struct Case {
        const char* file;
        int32_t levels;
        int32_t uniformLevel;
        int32_t maxIndices;
    } cases[] = {
        {"sample.pd", 5, -1, 6 * 384 + 2 * 158},
        {"pd_tagged.pd", 5, -1, 6 * 384 + 2 * 158},
        {"pd_levels8.pd", 5, -1, 6 * 384 + 2 * 158},
        {"pd_levels3.pd", 3, -1, 6 * 384 + 2 * 158},
        {"pd_uniform4.pd", 5, 4, 6 * 384 + 2 * 158},
        {"pd_strips4.pd", 5, -1, 4 * 384},
        {"missing.pd", 0, -1, 0},
    };
    for (const Case& c : cases) {
        load(c.file);
        EXPECT_EQ(polytrn_Lod.levelCount, c.levels) << c.file;
        // Runs over all the records, not just the loaded levels, so that a level left over from
        // the file before would show.
        for (int32_t level = 0; level < kLodLevelRecords; ++level) {
            const bool exists = level < c.levels;
            EXPECT_EQ(polytrn_LevelExists(level), exists ? 1 : 0) << c.file << " " << level;
            EXPECT_EQ(polytrn_GetLevelMaxVertices(level), exists ? 81 : 0) << c.file << " " << level;
            EXPECT_EQ(polytrn_GetLevelMaxIndices(level), exists ? c.maxIndices : 0) << c.file << " " << level;
            if (!exists) continue;
            const LodLevel* l = polytrn_GetLevel(level);
            // Each level halves the cell side and quadruples the cells: level 4 has cells of 64
            // samples and 256 of them.
            EXPECT_EQ(l->cellSize, 1024 >> level);
            EXPECT_EQ(l->cellCount, 1 << (2 * level));
            EXPECT_EQ(l->uniform, level == c.uniformLevel ? 1 : 0) << c.file << " " << level;
        }
        polytrn_FreeMaps();
    }
    // Indexes outside the records give null rather than a neighbouring record, and
    // polytrn_LevelExists accepts them too.
    EXPECT_EQ(polytrn_GetLevel(8), nullptr);
    EXPECT_EQ(polytrn_GetLevel(-1), nullptr);
    EXPECT_EQ(polytrn_LevelExists(8), 0);
}

// Every cell of every level against the writer's mesh: positions from the
// cell's corner, heights from the map (no locks), both texture pairs, and
// the eight strips index for index.
void expectWritersMesh(int32_t levels, int32_t uniformFrom) {
    std::vector<LodVertex> v(81);
    // Level 0's maximum is enough for every level here, since the levels of the files used share
    // one maximum.
    std::vector<uint16_t> indices(static_cast<size_t>(polytrn_GetLevelMaxIndices(0)));
    for (int32_t level = 0; level < levels; ++level) {
        const LodLevel* l = polytrn_GetLevel(level);
        const int32_t size = 1024 >> level, across = 1 << level;
        for (int32_t cell = 0; cell < across * across; ++cell) {
            const int32_t column = (cell % across) * size, line = (cell / across) * size;
            // From uniformFrom on, each cell has the mesh of cell 0; a value above the last level
            // means that no level is uniform.
            const PolyCell want = terrain_SampleCell(size, level >= uniformFrom ? 0 : cell);
            ASSERT_EQ(polytrn_DecodeCellVertices(l, polytrn_PackCell(column, line), v.data()), 1);
            for (size_t i = 0; i < 81; ++i) {
                const int32_t a = static_cast<int32_t>(want.a[i]), b = static_cast<int32_t>(want.b[i]);
                // The far edge of the last cells wraps round the map: column 960 plus 64 is 1024,
                // which reads column 0.
                const uint32_t sample = sampleAt((column + a) & 1023, (line + b) & 1023);
                ASSERT_EQ(v[i].x, static_cast<float>((line & 511) + b)) << level << " " << cell << " " << i;
                ASSERT_EQ(v[i].z, static_cast<float>((column & 511) + a));
                ASSERT_EQ(v[i].y, static_cast<float>(sample) / 256.0f) << level << " " << cell << " " << i;
                ASSERT_EQ(v[i].diffuse, 0xFFFFFFFFu);
                // The first texture pair runs from 0 to 1 over the cell, whatever its size.
                ASSERT_EQ(v[i].u0, static_cast<float>(a) / static_cast<float>(size));
                ASSERT_EQ(v[i].v0, static_cast<float>(b) / static_cast<float>(size));
                // The second pair counts from the map's corner, not the quadrant's, times the
                // detail scale: column 512 gives 128 at a scale of 0.25.
                ASSERT_EQ(v[i].u1, static_cast<float>(column + a) * 0.25f);
                ASSERT_EQ(v[i].v1, static_cast<float>(line + b) * 0.25f);
            }
            ASSERT_EQ(polytrn_BeginCellStrips(l, polytrn_PackCell(column, line)), 1);
            for (const PolyStrip& strip : want.strips) {
                int32_t count = 0, span = 0, primitive = 0;
                ASSERT_EQ(polytrn_DecodeStrip(indices.data(), &count, &span, &primitive), 1);
                ASSERT_EQ(count, static_cast<int32_t>(strip.indices.size()));
                // The span covers the cell's 81 vertices for each strip, even one that uses fewer.
                ASSERT_EQ(span, 81);
                ASSERT_EQ(primitive, strip.primitive);
                for (int32_t i = 0; i < count; ++i) ASSERT_EQ(indices[i], strip.indices[i]) << level << " " << cell;
            }
        }
    }
}

TEST_F(TerrainLevels, EveryCellOfBothFormsDecodesToTheWritersMesh) {
    for (const char* file : {"sample.pd", "pd_tagged.pd"}) {
        load(file);
        // The scale is the density over 512, so 128 gives the 0.25 that expectWritersMesh
        // multiplies by.
        polytrn_SetDetailScale(128);
        expectWritersMesh(5, 99);
        polytrn_FreeMaps();
    }
}

TEST_F(TerrainLevels, AUniformLevelServesEveryCellWithItsOwnHeights) {
    load("pd_uniform4.pd");
    polytrn_SetDetailScale(128);
    // Level 4 repeats cell 0's layout and strips, but each cell still reads heights and positions
    // at its own corner.
    expectWritersMesh(5, 4);
}

TEST_F(TerrainLevels, DepthChunksReplaceTheHeightMapAndKeepHighSamples) {
    for (bool high : {false, true}) {
        load(high ? "pd_tagged_high.pd" : "pd_tagged.pd");
        EXPECT_EQ(heightsNow(), terrain_PolyDepth(high));
        // Has to follow the load: bounds built earlier would describe the heights that the file
        // has just replaced.
        ASSERT_EQ(polytrn_BuildBounds(), 0);
        const uint32_t sample = sampleAt(700, 300);
        // The height comes back in 16.16 fixed point, so it is the sample times 256, where a
        // vertex has the sample over 256.
        EXPECT_EQ(polytrn_GetHeightSample(worldX(700), worldY(300)), static_cast<int32_t>(sample * 256));
        // The pyramid bounds every sample as the file gives it.
        const TerrainBounds& b = polytrn_Maps.boundsLevel[0][150 * 512 + 350];
        EXPECT_LE(b.low * 128u, sample);
        EXPECT_GE(b.high * 128u, sample);
        if (high) {
            // A high bound over 255 doesn't fit a byte, so this fails if the bounds are ever
            // narrowed.
            EXPECT_GT(b.high, 255);
        }
        polytrn_FreeMaps();
    }
}

TEST_F(TerrainLevels, TheMapLoadBuildsTheBoundsOverTheFilesHeights) {
    ASSERT_EQ(readVariant("polydata"), "");
    // Set between reading the config and polytrn_LoadMaps, which takes the level file's name from
    // it.
    std::snprintf(polytrn_Read.config.polyDataName, kTerrainNameSize, "pd_tagged_high.pd");
    std::snprintf(mission_Name, sizeof mission_Name, "sample.bms");
    {
        InVariant in("polydata");
        polytrn_LoadMaps(&polytrn_Read.config);
    }
    ASSERT_EQ(polytrn_Lod.levelCount, 5);
    EXPECT_EQ(heightsNow(), terrain_PolyDepth(true));
    // Every bound over samples above 32,640 holds them: no wrap to a byte.
    for (int32_t r = 0; r < 512; r += 37)
        for (int32_t c = 0; c < 512; c += 41) {
            const TerrainBounds& b = polytrn_Maps.boundsLevel[0][r * 512 + c];
            // A sample above 32,640 divided by 128 is at least 255; cut to a byte, 256 would come
            // back as 0 and fail here.
            EXPECT_GT(b.low, 254);
            EXPECT_GE(b.high * 128u, sampleAt(2 * c, 2 * r));
        }
    EXPECT_EQ(polytrn_Lod.detailScale, polytrn_Maps.config.detailDensity / 512.0f);
}

TEST_F(TerrainLevels, DamagedFilesLeaveEveryLevelAbsentAndTheHeightsAlone) {
    for (const char* file : {"pd_s0.pd", "pd_cut.pd", "pd_dpth_cut.pd", "pd_no_poly.pd"}) {
        loadHeights("polydata");
        const std::vector<uint16_t> before = heightsNow();
        uint32_t count = 0, total = 0, gaps = 0;
        // Taken after the heights are loaded, so that any difference later is memory the failed
        // level load kept.
        mem_GetStats(&count, &total, &gaps);
        {
            // In a folder of its own, with the error log on: one line names the file.
            TerrainBytes bytes;
            ASSERT_TRUE(tool_ReadFile((variantFolder("polydata") / file).string(), &bytes));
            ScratchFolder folder("terrain_lod");
            ASSERT_TRUE(tool_WriteFile(file, bytes));
            // Both loads run under one capture: the damaged file must log its line, while a
            // missing file counts as having no levels and logs nothing.
            const std::vector<std::string> lines = errlogLines([&] {
                polytrn_InitLevels(1024, 64, polytrn_Maps.heights, file);
                polytrn_InitLevels(1024, 64, polytrn_Maps.heights, "missing.pd");
            });
            ASSERT_EQ(lines.size(), 1u) << file;
            EXPECT_NE(lines[0].find(file), std::string::npos) << lines[0];
        }
        EXPECT_EQ(polytrn_Lod.levelCount, 0) << file;
        for (int32_t level = 0; level < kLodLevelRecords; ++level) EXPECT_EQ(polytrn_LevelExists(level), 0) << file;
        EXPECT_EQ(polytrn_Lod.block, nullptr) << file;
        uint32_t countAfter = 0, totalAfter = 0;
        mem_GetStats(&countAfter, &totalAfter, &gaps);
        EXPECT_EQ(countAfter, count) << file;
        EXPECT_EQ(totalAfter, total) << file;
        EXPECT_EQ(heightsNow(), before) << file;
        LodVertex v[81];
        // The record of an absent level can still be fetched; it is the decoders that must turn it
        // down by returning 0.
        EXPECT_EQ(polytrn_DecodeCellVertices(polytrn_GetLevel(0), 0, v), 0);
        EXPECT_EQ(polytrn_BeginCellStrips(polytrn_GetLevel(0), 0), 0);
        polytrn_FreeMaps();
    }
}

TEST_F(TerrainLevels, IndexesAndSpansPastTheCellsVerticesLeaveItWithoutAMesh) {
    struct Case {
        const char* file;
        int32_t goodStrips;  // of level 1's cell 2 before the bad one
    } cases[] = {{"pd_index200.pd", 0}, {"pd_span.pd", 3}};
    for (const Case& c : cases) {
        load(c.file);
        ASSERT_EQ(polytrn_Lod.levelCount, 5) << c.file;
        const LodLevel* l = polytrn_GetLevel(1);
        std::vector<uint16_t> indices(static_cast<size_t>(polytrn_GetLevelMaxIndices(1)));
        // Starts at -1 so that the zeros checked below must have been written by the failing call.
        int32_t count = -1, span = -1, primitive = -1;
        ASSERT_EQ(polytrn_BeginCellStrips(l, polytrn_PackCell(0, 512)), 1);
        for (int32_t s = 0; s < c.goodStrips; ++s)
            EXPECT_EQ(polytrn_DecodeStrip(indices.data(), &count, &span, &primitive), 1) << c.file;
        // After the bad strip the rest of the cell fails as well, since the strips follow one
        // another and the place of the next is no longer known.
        for (int32_t s = c.goodStrips; s < 8; ++s) {
            EXPECT_EQ(polytrn_DecodeStrip(indices.data(), &count, &span, &primitive), 0) << c.file << " " << s;
            EXPECT_EQ(count, 0);
            EXPECT_EQ(span, 0);
        }
        // Its neighbours keep their meshes.
        ASSERT_EQ(polytrn_BeginCellStrips(l, polytrn_PackCell(512, 512)), 1);
        for (int32_t s = 0; s < 8; ++s)
            EXPECT_EQ(polytrn_DecodeStrip(indices.data(), &count, &span, &primitive), 1) << c.file;
        polytrn_FreeMaps();
    }
}

TEST_F(TerrainLevels, LocksChooseWhichSamplesTheEdgeVerticesRead) {
    load("sample.pd");
    const LodLevel* l = polytrn_GetLevel(4);  // 64 samples a cell
    // The top-left quadrant's last cell on line 256: its east edge (a = 64)
    // reaches column 512; its south edge on line 448 reaches line 512.
    const int32_t column = 448, line = 448;
    // Level 4 has 16 cells across, and 448 / 64 is 7 both ways.
    const int32_t cell = 7 * 16 + 7;
    const PolyCell want = terrain_SampleCell(64, cell);
    LodVertex v[81];
    // A pair holds the column lock, then the row lock.
    const int32_t off[2] = {0, 0}, onColumn[2] = {1, 0}, onRow[2] = {0, 1};
    struct Case {
        const int32_t* lock;
        int32_t columnBack, lineBack;  // subtracted at the edge
    } cases[] = {{off, 0, 0}, {onColumn, 512, 0}, {onRow, 0, 512}};
    for (const Case& c : cases) {
        // The first pair serves the top-left quadrant, where this cell lies; the other three stay
        // off so that only it can have an effect.
        polytrn_SetLodLocks(c.lock, off, off, off);
        ASSERT_EQ(polytrn_DecodeCellVertices(l, polytrn_PackCell(column, line), v), 1);
        for (int32_t i = 0; i < 81; ++i) {
            int32_t sc = column + static_cast<int32_t>(want.a[i]), sl = line + static_cast<int32_t>(want.b[i]);
            // A locked edge reads the start of its own quadrant: column 512 becomes 0. The
            // vertices inside the cell stay below 512 and aren't touched.
            if (sc >= 512) sc -= c.columnBack;
            if (sl >= 512) sl -= c.lineBack;
            ASSERT_EQ(v[i].y, sampleAt(sc, sl) / 256.0f) << i;
        }
        // The two columns must differ halfway down the cell's east edge, or the locked and
        // unlocked cases couldn't be told apart.
        EXPECT_NE(sampleAt(512, 480), sampleAt(0, 480));
    }
    // The bottom-right quadrant's lock pair serves a cell there.
    polytrn_SetLodLocks(off, off, off, onColumn);
    ASSERT_EQ(polytrn_DecodeCellVertices(l, polytrn_PackCell(960, 960), v), 1);
    // Without the lock, column 960 + 64 = 1024 would wrap to 0; with it, the edge goes back to
    // where this quadrant starts.
    EXPECT_EQ(v[8].y, sampleAt(512, 960) / 256.0f);  // vertex (a 64, b 0) wraps to column 512
}

TEST_F(TerrainLevels, TheFlatBitZeroesHeightAndTheCellsTexturePair) {
    load("sample.pd");
    const LodLevel* l = polytrn_GetLevel(3);
    LodVertex plain[81], flat[81];
    ASSERT_EQ(polytrn_DecodeCellVertices(l, polytrn_PackCell(640, 128), plain), 1);
    // The flag travels in the packed cell itself, in a bit that polytrn_PackCell leaves clear, so
    // the cell's position still decodes the same.
    ASSERT_EQ(polytrn_DecodeCellVertices(l, polytrn_PackCell(640, 128) | kLodFlatCell, flat), 1);
    bool someHeight = false;
    for (int32_t i = 0; i < 81; ++i) {
        someHeight = someHeight || plain[i].y != 0;
        EXPECT_EQ(flat[i].y, 0.0f);
        EXPECT_EQ(flat[i].u0, 0.0f);
        EXPECT_EQ(flat[i].v0, 0.0f);
        EXPECT_EQ(flat[i].x, plain[i].x);
        EXPECT_EQ(flat[i].z, plain[i].z);
        EXPECT_EQ(flat[i].u1, plain[i].u1);
        EXPECT_EQ(flat[i].v1, plain[i].v1);
    }
    // Guards against a cell that is level at 0 anyway, where the flat case would prove nothing.
    EXPECT_TRUE(someHeight);
    // Outside the level and before a load there is nothing to decode.
    EXPECT_EQ(polytrn_DecodeCellVertices(l, polytrn_PackCell(4000, 0), plain), 0);
    polytrn_FreeMaps();
    // The level pointer outlives the free: it names a fixed record, now empty, so the same call
    // returns 0.
    EXPECT_EQ(polytrn_DecodeCellVertices(l, polytrn_PackCell(640, 128), plain), 0);
}

TEST_F(TerrainLevels, DetailScaleAndLevelScales) {
    // The value before any density is set, equal to a density of 64 over 512.
    EXPECT_EQ(polytrn_Lod.detailScale, 0.125f);
    polytrn_SetDetailScale(256);
    EXPECT_EQ(polytrn_Lod.detailScale, 0.5f);
    load("sample.pd");
    polytrn_ResetLevelOfDetailScales();
    // The reset gives 1 to the first seven records, though the file has only five levels, and
    // leaves the eighth at 0.
    for (int32_t level = 0; level < kLodLevelRecords; ++level)
        EXPECT_EQ(polytrn_GetLevel(level)->scale, level < 7 ? 1.0f : 0.0f);
    polytrn_SetLevelScale(polytrn_GetLevel(2), 0.5f);
    EXPECT_EQ(polytrn_GetLevel(2)->scale, 0.5f);
    // Drops the levels alone, without freeing the whole map.
    polytrn_FreeLevels();
    EXPECT_EQ(polytrn_Lod.levelCount, 0);
    EXPECT_EQ(polytrn_LevelExists(0), 0);
}

}  // namespace
